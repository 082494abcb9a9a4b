/*
 * Creates the shared notifier on first use; its constructor obtains the internet reachability
 * object.
 */
#include "network/NetWorkNotifier.h"

namespace mall {

NetWorkNotifier::NetWorkNotifier() : reachability_(fnd::Reachability::reachabilityForInternetConnection()) {}

NetWorkNotifier& NetWorkNotifier::shareInstance() {
  static NetWorkNotifier notifier;
  return notifier;
}

}  // namespace mall
