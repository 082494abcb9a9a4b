/*
 * These tests cover the run loop: delayed work, timers, tasks posted from other threads,
 * descriptors watched during a wait, and work kept for the end of a batch. Most use the fixture's
 * loop, whose clock moves when a test calls advance or hold, so seconds of timer work need no real
 * waiting. Tests with threads use waitFor, which serves the loop until a condition holds or a time
 * bound passes. One test runs a loop of its own in real time, and the last checks that state bound
 * to one thread ends the process when another thread uses it.
 */
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "foundation/run_loop.h"
#include "foundation/thread_check.h"
#include "support/app_test.h"

using fnd::Timer;
namespace dispatch = fnd::dispatch;

class RunLoopTest : public AppTest {};

TEST_F(RunLoopTest, AdvanceFiresDueWorkInTimeOrderIncludingWorkScheduledOnTheWay) {
  std::vector<std::string> log;
  dispatch::after(2.0, [&] { log.push_back("b@2"); });
  // This runs at 1 and schedules work for 1 + 0.5 = 1.5, which must still run inside the same
  // advance and before the task due at 2. The task given to main runs ahead of both.
  dispatch::after(1.0, [&] {
    log.push_back("a@1");
    dispatch::after(0.5, [&] { log.push_back("c@1.5"); });
    dispatch::main([&] { log.push_back("main-after-a"); });
  });
  dispatch::after(5.0, [&] { log.push_back("late"); });
  // Work due exactly at the end of the step is included, so the task at 2.0 runs here and the one
  // at 5.0 waits for the next step of 3.
  advance(2.0);
  EXPECT_EQ(log, (std::vector<std::string>{"a@1", "main-after-a", "c@1.5", "b@2"}));
  advance(3.0);
  EXPECT_EQ(log.back(), "late");
}

TEST_F(RunLoopTest, RepeatingTimerFiresOnEachIntervalUntilInvalidated) {
  int fired = 0;
  // The timer is invalidated from inside its own callback. The later advance of 10 has room for
  // many more ticks, yet the count must stay at 3 and nothing may remain scheduled.
  auto t = Timer::scheduled(1.0, true, [&](Timer& self) {
    if (++fired == 3) self.invalidate();
  });
  advance(0.999);
  EXPECT_EQ(fired, 0);
  advance(10);
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(t->isValid());
  EXPECT_EQ(loop().scheduledCount(), 0u);
}

TEST_F(RunLoopTest, FireDateInThePastFiresAtOnceAndDistantFuturePauses) {
  int fired = 0;
  auto t = Timer::scheduled(1.0, true, [&](Timer&) { ++fired; });
  // A distant fire date pauses the timer without invalidating it, so it can be started again by
  // setting another date.
  t->setFireDate(Timer::distantFuture);
  advance(100);
  EXPECT_EQ(fired, 0);
  // A date 5 seconds back gives a single firing, not one for each missed second. The next one
  // comes a full interval later.
  t->setFireDate(loop().now() - 5);
  advance(0);
  EXPECT_EQ(fired, 1);
  advance(1.0);
  EXPECT_EQ(fired, 2);
  t->invalidate();
}

TEST_F(RunLoopTest, AHeldLoopFiresARepeatingTimerOnceAndKeepsItsBeat) {
  std::vector<double> fired;
  auto t = Timer::scheduled(1.0, true, [&](Timer&) { fired.push_back(loop().now()); });
  const double start = loop().now();
  advance(1);
  // Counted from start, the clock goes from 1 to 6.5 and the ticks at 2, 3, 4, 5 and 6 are missed.
  // They run as one at 6.5, and the next comes at 7, not at 7.5.
  loop().hold(5.5);
  EXPECT_EQ(fired.size(), 1u) << "nothing runs while held";
  advance(0);
  advance(0.5);
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_DOUBLE_EQ(fired[1] - start, 6.5) << "the missed ticks run as one, late";
  EXPECT_DOUBLE_EQ(fired[2] - start, 7) << "then on the timer's own beat";
  t->invalidate();
}

TEST_F(RunLoopTest, ScheduledOneShotTimerIsKeptAliveByTheLoopAndReleasedAfterFiring) {
  // The weak pointer watches the timer without owning it. Once the inner block ends the test holds
  // no strong reference, so whatever keeps the timer alive until it fires is the loop's.
  std::weak_ptr<Timer> weak;
  int fired = 0;
  {
    auto t = Timer::scheduled(0.5, false, [&](Timer&) { ++fired; });
    weak = t;
  }
  EXPECT_FALSE(weak.expired());
  advance(1);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoopTest, CancelledDelayedTaskNeverRuns) {
  bool ran = false;
  auto id = loop().scheduleAt(loop().now() + 1, [&] { ran = true; });
  loop().cancel(id);
  advance(5);
  EXPECT_FALSE(ran);
}

TEST_F(RunLoopTest, TasksPostedFromOtherThreadsRunOnTheWaitingThread) {
  auto mainId = std::this_thread::get_id();
  std::atomic<int> posted{0};
  // No lock is needed, because the tasks that write here all run on the main thread. Arrival order
  // depends on the threads, so the test checks the size alone.
  std::vector<int> order;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      loop().post([&, i] {
        EXPECT_EQ(std::this_thread::get_id(), mainId);
        order.push_back(i);
      });
      ++posted;
    });
  for (auto& t : threads) t.join();
  EXPECT_TRUE(waitFor([&] { return order.size() == 4; }));
}

TEST_F(RunLoopTest, BackgroundWorkHandsItsResultBackToMain) {
  auto mainId = std::this_thread::get_id();
  std::thread::id workId;
  int result = 0;
  dispatch::background<int>(
      [&] {
        workId = std::this_thread::get_id();
        return 41 + 1;
      },
      [&](int r) {
        EXPECT_EQ(std::this_thread::get_id(), mainId);
        result = r;
      });
  // The worker's result, 42, is stored by the second callback, which needs the waiting thread to
  // serve the loop. Blocking here in another way would keep it from running.
  EXPECT_TRUE(waitFor([&] { return result == 42; }));
  EXPECT_NE(workId, mainId);
}

TEST_F(RunLoopTest, WaitUntilGivesUpAfterItsBound) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(waitFor([] { return false; }, 0.05));
  // The bound asked for is 0.05 seconds. The limit of 2 seconds is wide so that a busy machine
  // does not fail the test.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(RealClockRunLoopTest, RunStopsWhenAskedAndFiresTimersInRealTime) {
  // This loop is separate from the fixture's, so it has to be passed to the timer explicitly. The
  // third tick calls stop, which lets run return.
  fnd::RunLoop loop;
  int fired = 0;
  auto t = Timer::scheduled(
      0.01, true,
      [&](Timer& self) {
        if (++fired == 3) {
          self.invalidate();
          loop.stop();
        }
      },
      loop);
  loop.run();
  EXPECT_EQ(fired, 3);
}

TEST_F(RunLoopTest, AWaitSourceIsServedOnTheWaitingThreadAndToldWhenTheWaitEnds) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto mainId = std::this_thread::get_id();
  std::vector<std::string> seen;
  fnd::RunLoop::WaitSource source;
  source.fd = fds[0];
  // Called with true when a wait begins and with false when it ends, so the reads fall between
  // "waiting" and "done".
  source.watching = [&](bool waiting) { seen.push_back(waiting ? "waiting" : "done"); };
  source.readable = [&] {
    char c;
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    EXPECT_EQ(std::this_thread::get_id(), mainId);
    seen.push_back(std::string("read ") + c);
  };
  auto id = loop().addWaitSource(source);
  std::thread writer([&] {
    for (char c : {'a', 'b'}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_EQ(write(fds[1], &c, 1), 1);
    }
  });
  // The wait ends at three entries: "waiting" and the two reads. Ending it adds "done", which
  // makes the four checked below.
  EXPECT_TRUE(waitFor([&] { return seen.size() == 3; }));
  writer.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"waiting", "read a", "read b", "done"}));

  loop().removeWaitSource(id);
  char c = 'c';
  ASSERT_EQ(write(fds[1], &c, 1), 1);
  // The byte written after removal stays unread in the pipe. This wait must add no entry, neither
  // a read nor a "waiting", so the count stays at 4.
  waitFor([] { return false; }, 0.05);
  EXPECT_EQ(seen.size(), 4u);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(RunLoopTest, WorkLeftForTheEndOfABatchRunsOnceItsTasksHaveRunBeforeRunPendingReturns) {
  std::vector<std::string> log;
  EXPECT_FALSE(loop().inBatch());
  loop().post([&] {
    EXPECT_TRUE(loop().inBatch());
    log.push_back("a");
    // The deferred work waits for "b" too, although it was asked for during "a". What it posts
    // itself goes to the next runPending call.
    loop().atBatchEnd([&] {
      EXPECT_FALSE(loop().inBatch());  // work done at the end is not deferred again
      log.push_back("end of a");
      loop().post([&] { log.push_back("next batch"); });
    });
  });
  loop().post([&] { log.push_back("b"); });
  loop().runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "end of a"}));
  EXPECT_FALSE(loop().inBatch());
  loop().runPending();
  EXPECT_EQ(log.back(), "next batch");

  // Another thread is never inside the loop's batch.
  bool elsewhere = true;
  // The thread is joined inside the task, so the loop is still in its batch when the other thread
  // asks.
  loop().post([&] { std::thread([&] { elsewhere = loop().inBatch(); }).join(); });
  loop().runPending();
  EXPECT_FALSE(elsewhere);
}

// State that belongs to one thread fails loudly, naming it, when another thread touches it or
// lets it go: the loop's batch state, and any state with a sequence check of its own.
TEST(SequenceCheckDeathTest, StateTouchedOrLetGoOffItsThreadFailsLoudly) {
  // In this style the death test's child process starts the program afresh instead of going on
  // from a plain fork, which suits a test that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto elsewhere = [](std::function<void()> work) { std::thread(std::move(work)).join(); };
  fnd::RunLoop::main().runPending();  // the batch state is this thread's
  EXPECT_DEATH(elsewhere([] { fnd::RunLoop::main().atBatchEnd([] {}); }),
               "the run loop's batch state touched off the thread it belongs to");

  auto state = std::make_unique<fnd::SequenceCheck>("a test's state");
  state->check();
  EXPECT_DEATH(elsewhere([&] { state->check(); }), "a test's state touched off the thread it belongs to");
  // The reset happens in the child process, so this process still owns the state and can use it
  // below.
  EXPECT_DEATH(elsewhere([&] { state.reset(); }), "a test's state touched off the thread it belongs to");
  // Its own thread goes on using it and lets it go.
  state->check();
  state.reset();
}
