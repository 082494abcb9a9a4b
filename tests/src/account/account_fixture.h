#pragma once
// The account pages against the loopback store: the member database open, the rotation check's
// draws scripted, the toasts posted in order, pages shown in a presented login stack or on a
// tab's stack.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/Qev_RotateView.h"
#include "client_support/session_fixture.h"
#include "client_support/shell_fixture.h"
#include "kit/ShellSingletons.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/tab_bar.h"

class AccountPageTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    drawEvery(0);  // every picture upright unless a test says otherwise
  }
  void TearDown() override {
    mall::ShoppingCartBadge::install({});
    SessionTest::TearDown();
  }

  // From now on the cart badge's values land in `badge`.
  void recordBadge() {
    mall::ShoppingCartBadge::install([this](const std::string& value) { badge = value; });
  }
  std::optional<std::string> badge;

  // Every later draw of the rotation check takes `value` for each random number: 0 draws every
  // tile upright, 3 draws every tile three quarter turns round (one tap each to pass).
  static void drawEvery(std::uint32_t value) {
    mall::Qev_RotateView::setRandomSource([value] { return value; });
  }
  // Taps every tile of the check until it stands upright.
  void solve(mall::Qev_RotateView& check) {
    for (const auto& tile : check.itemArray()) {
      const auto index = static_cast<std::size_t>(tile->tag());
      while ((fnd::longLongValue(std::string_view(check.randomDirectionArray[index])) & 3) != 0) ui_.tap(tile);
    }
  }

  // The rows of table T in the member database.
  template <class T>
  static int rows() {
    int n = -1;
    mall::VTDAOBase::shardVTDAOBase().getTotalRowsIn<T>([&](int count) { n = count; });
    return n;
  }
  static std::string lastToast() {
    auto all = posted();
    return all.empty() ? std::string() : all.back();
  }

  // A home page with `page` presented over it as the root of a new presented login stack.
  template <class Page>
  std::shared_ptr<Page> presentInNavigation(std::shared_ptr<Page> page) {
    if (home_ && home_->presentedViewController()) home_->dismissViewControllerAnimated(false);
    home_ = ui::make<ui::ViewController>();
    ui_.show(home_);
    home_->presentViewController(ui::make<mall::PNavigationController>(page), false);
    ui_.settle();
    return page;
  }
  // A tab root whose tab stack shows a cart page with `page` pushed onto it.
  template <class Page>
  std::shared_ptr<Page> pushOnTab(std::shared_ptr<Page> page) {
    home_ = ui::make<ui::ViewController>();
    home_->setTitle("购物车");
    tabStack_ = ui::make<ui::NavigationController>(home_);
    auto tabs = ui::make<ui::TabBarController>();
    tabs->setViewControllers({tabStack_});
    ui_.show(tabs);
    tabStack_->pushViewController(page, false);
    ui_.settle();
    return page;
  }
  // Runs main-loop work until the top page is a T.
  template <class T>
  std::shared_ptr<T> waitForTop(double seconds = 5) {
    std::shared_ptr<T> found;
    waitFor(
        [&] {
          ui_.settle();
          auto* top = ui_.top();
          found = top ? std::dynamic_pointer_cast<T>(top->self()) : nullptr;
          return found != nullptr;
        },
        seconds);
    return found;
  }
  // Runs main-loop work until the page's request has come back (its spinner is gone).
  void waitForReply(ui::ViewController& page) {
    EXPECT_TRUE(waitFor([&] { return sdk::ProgressHUD::HUDsForView(*page.view()).empty(); }));
    ui_.settle();
  }

  std::shared_ptr<ui::ViewController> home_;
  std::shared_ptr<ui::NavigationController> tabStack_;
};
