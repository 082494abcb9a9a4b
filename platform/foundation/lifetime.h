#pragma once
// Things that end with their owner: a Subscription undoes what it stands for (an observer, a
// request in flight) when it is destroyed or ended; weakly() wraps a block so that it does nothing
// once its owner is gone.

#include <functional>
#include <memory>
#include <utility>

namespace fnd {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
  Subscription(Subscription&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      end();
      end_ = std::exchange(other.end_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { end(); }

  // Ends it now (once); later calls do nothing.
  void end() {
    if (auto f = std::exchange(end_, nullptr)) f();
  }
  // Lets it live on: the destructor no longer ends it.
  void release() { end_ = nullptr; }
  bool active() const { return static_cast<bool>(end_); }

 private:
  std::function<void()> end_;
};

// A block that calls `f(owner, args...)` while `owner` lives and does nothing after.
template <class T, class F>
auto weakly(const std::shared_ptr<T>& owner, F f) {
  return [weak = std::weak_ptr<T>(owner), f = std::move(f)](auto&&... args) {
    if (auto strong = weak.lock()) f(strong, std::forward<decltype(args)>(args)...);
  };
}

// Process-wide state that tests put back between tests: singletons register how to reset
// themselves (once, on first use), and the test fixture runs every registered reset.
void registerTestReset(std::function<void()> reset);
void runTestResets();

// The process-wide state of type T (one per type: give each its own), made on first use and never
// destroyed, which the test resets put back to T{}.
template <class T>
T& processState() {
  static T* state = [] {
    auto* created = new T();
    registerTestReset([created] { *created = T{}; });
    return created;
  }();
  return *state;
}

}  // namespace fnd
