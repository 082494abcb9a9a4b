#pragma once
// The main-thread check. Views and view controllers belong to the main thread, the one the main
// loop runs on (the process's first thread): FND_CHECK_MAIN_THREAD() at the top of an operation
// that changes one fails loudly when it is called from any other thread, naming the operation,
// instead of leaving a race for a later crash. The check is compiled into the test configuration
// (TARVOMALL_THREAD_CHECKS); elsewhere it is nothing.
//
// The per-object check, SequenceCheck: state that belongs to one thread (the one a loop runs on)
// keeps one beside it and checks it wherever the state is touched, and again when it is destroyed.
// It belongs to the first thread that checks it; a check from any other thread fails loudly,
// naming the state.

#include <atomic>
#include <thread>

namespace fnd {

// True on the process's first thread.
bool isMainThread();
// Reports `operation` as called off the main thread on standard error, and aborts.
[[noreturn]] void failOffMainThread(const char* operation);
// Reports `what` as touched off the thread it belongs to on standard error, and aborts.
[[noreturn]] void failOffSequence(const char* what);

#if defined(TARVOMALL_THREAD_CHECKS) && TARVOMALL_THREAD_CHECKS
class SequenceCheck {
 public:
  // `what` names the state in the report (a literal).
  explicit SequenceCheck(const char* what) : what_(what) {}
  ~SequenceCheck() {
    const std::thread::id owner = owner_.load(std::memory_order_relaxed);
    if (owner != std::thread::id() && owner != std::this_thread::get_id()) failOffSequence(what_);
  }
  SequenceCheck(const SequenceCheck&) = delete;
  SequenceCheck& operator=(const SequenceCheck&) = delete;
  // On the first call, makes the calling thread the owner; fails on any other thread after that.
  void check() const {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id owner;
    if (!owner_.compare_exchange_strong(owner, self, std::memory_order_relaxed) && owner != self)
      failOffSequence(what_);
  }

 private:
  const char* what_;
  mutable std::atomic<std::thread::id> owner_{};
};
#else
class SequenceCheck {
 public:
  explicit SequenceCheck(const char*) {}
  void check() const {}
};
#endif

}  // namespace fnd

#if defined(TARVOMALL_THREAD_CHECKS) && TARVOMALL_THREAD_CHECKS
#define FND_CHECK_MAIN_THREAD()                                               \
  do {                                                                        \
    if (!::fnd::isMainThread()) ::fnd::failOffMainThread(__PRETTY_FUNCTION__); \
  } while (0)
#else
#define FND_CHECK_MAIN_THREAD() \
  do {                          \
  } while (0)
#endif
