#pragma once
// A logged-in member's pages against the loopback store: the member row and the API token set,
// a page pushed on a navigation stack of its own, and waits for the store's requests.
#include <cstddef>
#include <memory>

#include "client_support/session_fixture.h"
#include "ui/navigation.h"

class MemberPagesTest : public LoggedInSessionTest {
 protected:

  // A navigation stack with a plain root page and `page` pushed onto it.
  template <class Page>
  std::shared_ptr<Page> pushPage(std::shared_ptr<Page> page) {
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    ui_.show(nav_);
    nav_->pushViewController(page, false);
    ui_.settle();
    return page;
  }
  // Runs main-loop work until the store has seen `n` requests.
  void waitForRequests(std::size_t n) {
    EXPECT_TRUE(waitFor([&] { return store.count() >= n; }));
    ui_.settle();
  }
  std::shared_ptr<ui::NavigationController> nav_;
};
