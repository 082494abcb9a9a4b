// Threads started beside their creator.
#include <gtest/gtest.h>

#include <sched.h>

#include "foundation/thread_start.h"

namespace {

cpu_set_t cpusOfThisThread() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  return set;
}

// The thread runs its body and, once running, may use every CPU its creator may: made away from
// its creator's CPU, it is not kept off it. A creator held to one CPU makes an ordinary thread.
TEST(StartThreadTest, TheThreadMayUseEveryCpuOfItsCreator) {
  const cpu_set_t all = cpusOfThisThread();
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(::sched_getcpu(), &one);
  for (const cpu_set_t* creator : {&all, static_cast<const cpu_set_t*>(&one)}) {
    SCOPED_TRACE(CPU_COUNT(creator) == 1 ? "one CPU" : "every CPU");
    ASSERT_EQ(::sched_setaffinity(0, sizeof *creator, creator), 0);
    cpu_set_t seen;
    CPU_ZERO(&seen);
    bool ran = false;
    std::thread thread = fnd::startThread([&] {
      seen = cpusOfThisThread();
      ran = true;
    });
    thread.join();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(CPU_EQUAL(&seen, creator));
  }
  ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
