#include "network/MessagePresenter.h"

#include <mutex>
#include <string>

#include "foundation/log.h"

namespace mall {

namespace {
std::mutex& presenterMutex() {
  static std::mutex m;
  return m;
}
MessagePresenter::Present& presenter() {
  static MessagePresenter::Present p;
  return p;
}
}  // namespace

void MessagePresenter::install(Present present) {
  std::lock_guard lock(presenterMutex());
  presenter() = std::move(present);
}

void MessagePresenter::show(std::string_view message) {
  Present p;
  {
    std::lock_guard lock(presenterMutex());
    p = presenter();
  }
  if (p) p(message);
  else fnd::log("message: " + std::string(message));
}

}  // namespace mall
