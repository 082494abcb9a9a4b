#include "support/app_test.h"

#include <atomic>
#include <iostream>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "foundation/http_client.h"
#include "foundation/lifetime.h"
#include "foundation/reachability.h"
#include "foundation/sandbox.h"
#include "services/camera_authorization.h"
#include "ui/application.h"

void AppTest::SetUp() {
  static std::atomic<int> counter{0};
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
  loop().reset();
  if (HasFailure() && !console_->text().empty()) std::cerr << "--- console ---\n" << console_->text();
  console_.reset();
  std::error_code ec;
  std::filesystem::remove_all(home_, ec);
}
