#pragma once
// The main-thread check. Views and view controllers belong to the main thread, the one the main
// loop runs on (the process's first thread): FND_CHECK_MAIN_THREAD() at the top of an operation
// that changes one fails loudly when it is called from any other thread, naming the operation,
// instead of leaving a race for a later crash. The check is compiled into the test configuration
// (TARVOMALL_THREAD_CHECKS); elsewhere it is nothing.

namespace fnd {

// True on the process's first thread.
bool isMainThread();
// Reports `operation` as called off the main thread on standard error, and aborts.
[[noreturn]] void failOffMainThread(const char* operation);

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
