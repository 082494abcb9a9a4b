// The end of every test: the background work it started is waited for and the file writers are
// flushed, so that nothing of it reaches into the next test's data folder; work that does not end
// fails the test.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest-spi.h>

#include "foundation/file_writer.h"
#include "foundation/run_loop.h"
#include "foundation/sandbox.h"
#include "support/app_test.h"

namespace {

class BackgroundDrainTest : public AppTest {
 public:
  static BackgroundDrainTest* current;
};
BackgroundDrainTest* BackgroundDrainTest::current = nullptr;

TEST_F(BackgroundDrainTest, WorkThatEndsIsWaitedForAndWorkThatDoesNotFailsTheTest) {
  std::atomic<bool> done{false};
  fnd::dispatch::global([&done] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    done = true;
  });
  fnd::FileWriter writer(home() / "behind.txt", 3600);
  writer.schedule([] { return std::optional<std::string>("flushed"); });
  drainBackgroundWork(kDrainSeconds);
  EXPECT_TRUE(done);
  EXPECT_EQ(fnd::Sandbox::readFile(home() / "behind.txt"), "flushed");

  current = this;
  BusyPool stuck;  // work that does not end by itself
  EXPECT_NONFATAL_FAILURE(current->drainBackgroundWork(0.05),
                          "background work left running at the end of the test");
  stuck.release();
}

}  // namespace
