#pragma once
// A fixture for the application delegate: the store on loopback, stand-in screens where the intro
// pages, the tab root and the pay-result page will be, and a launch as the platform runs it.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "client_support/session_fixture.h"
#include "foundation/user_defaults.h"
#include "kit/ScreenRegistry.h"
#include "storage/LocalResourceModel.h"
#include "ui/navigation.h"
#include "ui/tab_bar.h"

// A screen standing in for one that other code provides, known by its title.
class StandInScreen : public ui::ViewController {
 public:
  explicit StandInScreen(std::string title) { setTitle(std::move(title)); }
};

class LaunchTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    mall::ScreenRegistry::registerScreen("IntroPageViewController",
                                         [](const fnd::AnyMap&) { return ui::make<StandInScreen>("引导页"); });
  }
  void TearDown() override {
    if (previousTerminate_) std::set_terminate(previousTerminate_);
    ui::Application::shared().delegate.reset();
    delegate.reset();
    ui_.reset();
    mall::LocalResourceModel::attemptDealloc();
    SessionTest::TearDown();
  }

  // The launch as the platform runs it, with this delegate as the application's.
  void launch(const fnd::AnyMap& options = {}) {
    delegate = ui::make<mall::AppDelegate>();
    auto& app = ui::Application::shared();
    app.delegate = delegate;
    const auto before = std::get_terminate();
    EXPECT_TRUE(delegate->didFinishLaunchingWithOptions(app, options));
    if (!previousTerminate_) previousTerminate_ = before;
  }
  // A launch that is not the first.
  static void setLaunchedBefore() { fnd::UserDefaults::standardUserDefaults().setBool("FirLaunch", true); }
  // The title of the window's root screen.
  std::string rootTitle() const {
    auto root = delegate && delegate->window ? delegate->window->rootViewController() : nullptr;
    auto vc = std::dynamic_pointer_cast<ui::ViewController>(root);
    if (std::dynamic_pointer_cast<ui::TabBarController>(root)) return "tab root";
    return vc ? vc->title() : "";
  }
  // Paths of the requests the store received, "METHOD path", in arrival order.
  std::vector<std::string> requestLines() const {
    std::vector<std::string> lines;
    for (const auto& r : store.all()) lines.push_back(r.method + " " + r.path);
    return lines;
  }

  std::shared_ptr<mall::AppDelegate> delegate;

 private:
  std::terminate_handler previousTerminate_ = nullptr;
};
