// The crash log, written by the handler of uncaught exceptions in a child process that throws.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "foundation/dates.h"
#include "foundation/plist.h"
#include "foundation/sandbox.h"
#include "launch_fixture.h"

namespace {

// Runs in the child: the handler installed as at launch, then an exception nobody catches.
template <class E>
void crashWith(E exception) {
  mall::AppDelegate::installUncaughtExceptionHandler();
  std::thread([exception] { throw exception; }).join();
}

// The child of a death test is this program started again (a fork would copy a process that
// runs threads): it is told the parent's sandbox, and writes its crash log there.
constexpr const char* kParentHome = "TARVOMALL_CRASH_TEST_HOME";

class CrashLogTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (const char* parent = std::getenv(kParentHome)) {
      std::filesystem::remove_all(home());
      fnd::Sandbox::setHome(parent);
    } else {
      ::setenv(kParentHome, home().c_str(), 1);
    }
  }
  void TearDown() override {
    ::unsetenv(kParentHome);
    fnd::setDeviceTimeZone("");
    LaunchTest::TearDown();
  }
};

TEST_F(CrashLogTest, EveryCrashAddsItsReasonUnderItsTimeAndReplacesTheStack) {
  fnd::setDeviceTimeZone("Europe/Berlin");  // the keys carry the device's time, 06:46:40 here
  mall::LocalResourceModel::sharedLocalResourceModel().initWithCommonFile();
  const std::string file = mall::LocalResourceModel::getLocalCrashFile();
  EXPECT_EXIT(crashWith(std::runtime_error("购物车数据损坏")), testing::KilledBySignal(SIGABRT), "");
  const auto first = fnd::plist::readFile(file);
  ASSERT_TRUE(first && first->is_object());

  advance(2);
  EXPECT_EXIT(crashWith(std::out_of_range("订单下标越界")), testing::KilledBySignal(SIGABRT), "");
  advance(2);
  EXPECT_EXIT(crashWith(42), testing::KilledBySignal(SIGABRT), "");  // no reason: only the stack

  const auto log = fnd::plist::readFile(file);
  ASSERT_TRUE(log && log->is_object());
  const std::string stars29(29, '*'), stars24(24, '*');
  EXPECT_EQ(log->size(), 3u) << fnd::toJson(*log, true);
  EXPECT_EQ(log->value(stars29 + "2025-12-06 06:46:40" + stars24, ""), "购物车数据损坏");
  EXPECT_EQ(log->value(stars29 + "2025-12-06 06:46:42" + stars24, ""), "订单下标越界");
  ASSERT_TRUE((*log)["STACKINFO"].is_array());
  EXPECT_FALSE((*log)["STACKINFO"].empty());
  EXPECT_NE((*log)["STACKINFO"], (*first)["STACKINFO"]);
}

}  // namespace
