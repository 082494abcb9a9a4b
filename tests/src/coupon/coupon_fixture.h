#pragma once
// The coupon pages against the loopback store: the member database open with a member, a tab
// root of five stacks whose delegate is the app shell the pages ask for the Home tab, and the
// toasts posted so far.
#include <memory>
#include <string>
#include <vector>

#include "client_support/session_fixture.h"
#include "client_support/shell_fixture.h"
#include "kit/AppShell.h"
#include "kit/PPHudView.h"
#include "kit/WSAlertCenter.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/tab_bar.h"

class CouponPageTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    storeMember("member-token");
    shell = std::make_shared<TestShell>();
    ui::Application::shared().delegate = shell;
    shell->tabs = ui::make<ui::TabBarController>();
    std::vector<std::shared_ptr<ui::ViewController>> stacks;
    for (int i = 0; i < 5; ++i) stacks.push_back(ui::make<ui::NavigationController>(ui::make<ui::ViewController>()));
    shell->tabs->setViewControllers(stacks);
    ui_.show(shell->tabs);
    shell->tabs->setSelectedIndex(4);
  }
  void TearDown() override {
    ui::Application::shared().delegate.reset();
    SessionTest::TearDown();
  }
  static void clearToasts() { clearPostedToasts(); }
  static bool spinnerShown() { return mall::PPHudView::sharedHud().superview() != nullptr; }
  // The stack of the Mine tab.
  ui::NavigationController& mineStack() {
    return dynamic_cast<ui::NavigationController&>(*shell->tabs->viewControllers().at(4));
  }
  std::shared_ptr<TestShell> shell;
};
