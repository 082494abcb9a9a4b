#include "foundation/lifetime.h"

#include <mutex>
#include <vector>

namespace fnd {

namespace {
std::mutex& resetsMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::function<void()>>& resets() {
  static std::vector<std::function<void()>> list;
  return list;
}
}  // namespace

void registerTestReset(std::function<void()> reset) {
  std::lock_guard lock(resetsMutex());
  resets().push_back(std::move(reset));
}

void runTestResets() {
  std::vector<std::function<void()>> copy;
  {
    std::lock_guard lock(resetsMutex());
    copy = resets();
  }
  for (auto& r : copy) r();
}

}  // namespace fnd
