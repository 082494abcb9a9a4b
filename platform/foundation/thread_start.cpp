#include "foundation/thread_start.h"

#include <atomic>
#include <memory>
#include <utility>

#include <pthread.h>
#include <sched.h>

namespace fnd {

std::thread startThread(std::function<void()> body) {
  cpu_set_t all;
  CPU_ZERO(&all);
  const int here = ::sched_getcpu();
  if (::sched_getaffinity(0, sizeof all, &all) != 0 || here < 0 || CPU_COUNT(&all) < 2 || !CPU_ISSET(here, &all))
    return std::thread(std::move(body));
  cpu_set_t elsewhere = all;
  CPU_CLR(here, &elsewhere);
  // The thread takes back every CPU only after it has been moved: otherwise the move, coming
  // later, would keep it off this CPU for good.
  auto moved = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([body = std::move(body), all, moved] {
    while (!moved->load(std::memory_order_acquire)) ::sched_yield();
    ::sched_setaffinity(0, sizeof all, &all);
    body();
  });
  // A refused move (a CPU set changed meanwhile) leaves the thread where it was: it still runs.
  ::pthread_setaffinity_np(thread.native_handle(), sizeof elsewhere, &elsewhere);
  moved->store(true, std::memory_order_release);
  return thread;
}

}  // namespace fnd
