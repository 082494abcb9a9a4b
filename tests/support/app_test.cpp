/*
 * Sets up and tidies the process-wide state around each test, and implements two helpers that a
 * test holds as locals. SetUp points the sandbox at a new folder before it resets the loop, the
 * singletons and the recorders; TearDown ends the network first, then the screens, the background
 * work and the loop, and removes the folder last. LoggedLines and BusyPool act on the global log
 * sink and the global background queue, so their effect reaches the whole process while they live.
 */
#include "support/app_test.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

#include "foundation/file_writer.h"
#include "foundation/http_client.h"
#include "foundation/lifetime.h"
#include "foundation/reachability.h"
#include "foundation/sandbox.h"
#include "services/camera_authorization.h"
#include "ui/application.h"

void AppTest::SetUp() {
  static std::atomic<int> counter{0};
  // The pid keeps test processes running side by side apart, the counter the tests within one: the
  // third test of process 812 gets tarvomall-test-812-2.
  auto base = std::filesystem::temp_directory_path() /
              ("tarvomall-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(base);
  home_ = base;
  fnd::Sandbox::setHome(home_);
  loop().reset();
  loop().useVirtualClock();
  fnd::runTestResets();                    // singletons of the code under test go back to their first state
  ui::Application::shared().clearShown();  // toasts and alerts of an earlier test are not this one's
  console_ = std::make_unique<fnd::LogCapture>();
  notes_ = std::make_unique<fnd::NotificationRecorder>();
  fnd::Reachability::setAnyRouteFlags(fnd::ReachabilityFlags::ViaWiFi);
  sdk::CameraAuthorization::reset();
}

void AppTest::TearDown() {
  // Requests still in flight end here, and their connections close so the server stops at once.
  fnd::HttpClient::shared().cancelAll();
  store.stop();
  if (ui_.used()) {
    if (HasFailure()) std::cerr << "--- screen ---\n" << ui_.screen();
    ui_.reset();
  }
  notes_.reset();
  sdk::CameraAuthorization::reset();
  // Must come before the folder is removed, since tasks and file writers may still be using it;
  // the console capture is still in place for what they log.
  drainBackgroundWork(kDrainSeconds);
  loop().reset();
  if (HasFailure() && !console_->text().empty()) std::cerr << "--- console ---\n" << console_->text();
  console_.reset();
  // With an error code, remove_all reports a failure there instead of throwing out of TearDown.
  std::error_code ec;
  std::filesystem::remove_all(home_, ec);
}

bool AppTest::pollFor(const std::function<bool()>& pred, double seconds) {
  using Clock = std::chrono::steady_clock;
  // Real time, which the loop's virtual clock does not move. pred() is checked before the
  // deadline, so even 0 seconds gives it one try.
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (!pred()) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void AppTest::drainBackgroundWork(double seconds) {
  pollFor([] { return fnd::dispatch::pendingBackground() == 0; }, seconds);
  if (const std::size_t left = fnd::dispatch::pendingBackground())
    ADD_FAILURE() << "background work left running at the end of the test: " << left << " task(s) still queued or busy after "
                  << seconds << " s (it could reach into the next test's data folder)";
  fnd::FileWriter::flushAll();
}

LoggedLines::LoggedLines(std::string text) : text_(std::move(text)) {
  // The sink holds `this`, so the object must stay where it is until its destructor puts the
  // previous sink back; nested counters must end in reverse order.
  previous_ = fnd::setLogSink([this](std::string_view line) {
    if (line.find(text_) != std::string_view::npos) ++count_;
  });
}

LoggedLines::~LoggedLines() { fnd::setLogSink(std::move(previous_)); }

BusyPool::BusyPool() {
  const std::size_t threads = fnd::dispatch::backgroundThreadCount();
  // One task per thread is enough: a task blocks its thread until the gate opens, so no thread can
  // take two. Each task shares ownership of the gate, which therefore outlives this object if a
  // task wakes late.
  for (std::size_t i = 0; i < threads; ++i)
    fnd::dispatch::global([gate = gate_] {
      std::unique_lock lock(gate->mutex);
      ++gate->holding;
      gate->changed.notify_all();
      gate->changed.wait(lock, [&] { return gate->open; });
    });
  std::unique_lock lock(gate_->mutex);
  // Returns only once all threads are held, so work queued after the constructor cannot slip in
  // ahead.
  gate_->changed.wait(lock, [&] { return gate_->holding == threads; });
}

void BusyPool::release() {
  std::lock_guard lock(gate_->mutex);
  gate_->open = true;
  gate_->changed.notify_all();
}
