#pragma once
// The gift-card pages against the loopback store: a logged-in member, the pages on a navigation
// stack, the toasts posted in order.
#include <memory>
#include <string>
#include <vector>

#include "client_support/member_pages_fixture.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace giftcard_fixture {

inline constexpr const char* kGiftCardListPath = "/api/app/100/memberGiftcard/getMemberGiftcardList.json";
inline constexpr const char* kLogPath = "/api/app/100/memberGiftcard/getCardLog.json";
inline constexpr const char* kCaptchaPath = "/api/app/100/memberGiftcard/sendGiftcardCaptcha.json";
inline constexpr const char* kBindPath = "/api/app/100/memberGiftcard/binduser.json";

class GiftCardTest : public MemberPagesTest {
 protected:
  // Runs main-loop work until the page's spinner is gone.
  void waitForSpinner(ui::ViewController& page) {
    EXPECT_TRUE(waitFor([&] { return sdk::ProgressHUD::HUDsForView(*page.view()).empty(); }));
    ui_.settle();
  }
};

}  // namespace giftcard_fixture
