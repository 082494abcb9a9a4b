#pragma once
// The fixture every test builds on: a fresh sandbox folder, the virtual clock on the main loop,
// a recorder of posted notifications, the captured console, reachability via Wi-Fi and a loopback
// store server (`store`, started on first use) and the UI driver (`ui_`, tidied only when used),
// all tidied afterwards. At the end the background work the test started is drained and the file
// writers flushed, before the next test's sandbox: a test whose background work does not end
// fails.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "support/store_server.h"
#include "support/ui_driver.h"

class AppTest : public ::testing::Test {
 public:
  // Waits at most `seconds` of real time for the background queue to finish its work; the work
  // still running then fails the test. Then writes what the file writers hold.
  void drainBackgroundWork(double seconds);
  static constexpr double kDrainSeconds = 20;

 protected:
  void SetUp() override;
  void TearDown() override;

  fnd::RunLoop& loop() { return fnd::RunLoop::main(); }
  // Moves the virtual clock, firing what falls due.
  void advance(double seconds) { loop().advance(seconds); }
  // Runs main-loop work posted from other threads until pred() holds, for at most `seconds` of real time.
  bool waitFor(const std::function<bool()>& pred, double seconds = 5.0) { return loop().waitUntil(pred, seconds); }
  // Checks pred() every millisecond, without running the loop, until it holds or `seconds` of real
  // time pass (for what other threads do without posting to the loop: file writes, say).
  static bool pollFor(const std::function<bool()>& pred, double seconds = 5.0);

  const std::filesystem::path& home() const { return home_; }
  fnd::NotificationRecorder& notes() { return *notes_; }
  fnd::LogCapture& console() { return *console_; }

  // The loopback store server: store.reply(...), store.url(path), store.last().form("k").
  StoreServer store;
  // Screens: ui_.push<Page>(), ui_.tap(ui_.find("登录")), ui_.toasts(), ...
  UiDriver ui_;

 private:
  std::filesystem::path home_;
  std::unique_ptr<fnd::NotificationRecorder> notes_;
  std::unique_ptr<fnd::LogCapture> console_;
};

// Counts the log lines holding `text` while it lives, whichever thread writes them (the HTTP
// client's I/O thread logs each request's outcome as its transfer ends); the console's capture
// goes without them meanwhile.
class LoggedLines {
 public:
  explicit LoggedLines(std::string text);
  ~LoggedLines();
  LoggedLines(const LoggedLines&) = delete;
  LoggedLines& operator=(const LoggedLines&) = delete;
  int count() const { return count_.load(); }

 private:
  std::string text_;
  std::atomic<int> count_{0};
  fnd::LogSink previous_;
};

// Keeps every thread of the background queue busy until release() (or its end): work sent to the
// queue meanwhile waits its turn, as on a machine under load.
class BusyPool {
 public:
  BusyPool();
  ~BusyPool() { release(); }
  BusyPool(const BusyPool&) = delete;
  BusyPool& operator=(const BusyPool&) = delete;
  void release();

 private:
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t holding = 0;
    bool open = false;
  };
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};
