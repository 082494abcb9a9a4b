#pragma once
// A shared reachability monitor for the internet connection and its current status.
#include <memory>

#include "foundation/reachability.h"

namespace mall {

class NetWorkNotifier {
 public:
  static NetWorkNotifier& shareInstance();
  fnd::NetworkStatus getNetworkStatus() const { return reachability_->currentReachabilityStatus(); }

 private:
  NetWorkNotifier();
  std::shared_ptr<fnd::Reachability> reachability_;
};

}  // namespace mall
