#pragma once
// The fixture every test builds on: a fresh sandbox folder, the virtual clock on the main loop,
// a recorder of posted notifications, the captured console, reachability via Wi-Fi and a loopback
// store server (`store`, started on first use) and the UI driver (`ui_`, tidied only when used),
// all tidied afterwards.

#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "support/store_server.h"
#include "support/ui_driver.h"

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  fnd::RunLoop& loop() { return fnd::RunLoop::main(); }
  // Moves the virtual clock, firing what falls due.
  void advance(double seconds) { loop().advance(seconds); }
  // Runs main-loop work posted from other threads until pred() holds, for at most `seconds` of real time.
  bool waitFor(const std::function<bool()>& pred, double seconds = 5.0) { return loop().waitUntil(pred, seconds); }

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
