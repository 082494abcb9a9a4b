#include "foundation/thread_check.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace fnd {

bool isMainThread() {
  // The first thread's id is the process id (also in a child of fork(), whose one thread it is).
  thread_local const bool main = ::gettid() == ::getpid();
  return main;
}

void failOffMainThread(const char* operation) {
  std::fprintf(stderr, "thread check: %s called off the main thread (views and view controllers are main-thread only)\n",
               operation);
  std::fflush(stderr);
  std::abort();
}

void failOffSequence(const char* what) {
  std::fprintf(stderr, "thread check: %s touched off the thread it belongs to\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace fnd
