#include "foundation/lifetime.h"

#include <mutex>
#include <vector>

namespace fnd {

namespace {
// Never destroyed: a background thread may register while the process is ending.
std::mutex& resetsMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<std::function<void()>>& resets() {
  static auto* list = new std::vector<std::function<void()>>;
  return *list;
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
