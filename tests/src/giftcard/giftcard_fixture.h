#pragma once
// The gift-card pages against the loopback store: a logged-in member, the pages on a navigation
// stack, the toasts posted in order.
#include <memory>
#include <string>
#include <vector>

#include "client_support/session_fixture.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace giftcard_fixture {

inline constexpr const char* kGiftCardListPath = "/api/app/100/memberGiftcard/getMemberGiftcardList.json";
inline constexpr const char* kLogPath = "/api/app/100/memberGiftcard/getCardLog.json";
inline constexpr const char* kCaptchaPath = "/api/app/100/memberGiftcard/sendGiftcardCaptcha.json";
inline constexpr const char* kBindPath = "/api/app/100/memberGiftcard/binduser.json";

class GiftCardTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    setApiToken("api-1");
    storeMember("member-7", "501");
  }

  // A navigation stack with a plain root page and `page` pushed onto it.
  template <class Page>
  std::shared_ptr<Page> pushPage(std::shared_ptr<Page> page) {
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    ui_.show(nav_);
    nav_->pushViewController(page, false);
    ui_.settle();
    return page;
  }
  // Runs main-loop work until the page's spinner is gone.
  void waitForSpinner(ui::ViewController& page) {
    EXPECT_TRUE(waitFor([&] { return sdk::ProgressHUD::HUDsForView(*page.view()).empty(); }));
    ui_.settle();
  }
  // Runs main-loop work until the store has seen `n` requests.
  void waitForRequests(std::size_t n) {
    EXPECT_TRUE(waitFor([&] { return store.count() >= n; }));
    ui_.settle();
  }
  std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace giftcard_fixture
