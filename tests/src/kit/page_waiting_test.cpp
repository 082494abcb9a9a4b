// Buttons that spend the member's money, against a loopback store that holds its answer: taps
// meanwhile send nothing more; the pages that show a spinner while they wait (the instalments'
// payment and a coupon claim show none) take it away with the answer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_support/payment_results.h"
#include "client_support/session_fixture.h"
#include "coupon/CouponEventListController.h"
#include "foundation/http_client.h"
#include "giftcard/EmployNewCardController.h"
#include "giftcard/MyGiftCardController.h"
#include "kit/PPHudView.h"
#include "kit/Router.h"
#include "kit/routes/CouponEventListRoute.h"
#include "kit/routes/NewGiftCardRoute.h"
#include "kit/routes/PayGiftCardsRoute.h"
#include "pay/HBStagingController.h"
#include "pay/OrderPayNewViewController.h"
#include "services/progress_hud.h"
#include "ui/scene.h"

namespace page_waiting_test {

// Both gift-card pages submit to this one address, so their cases share the path and the refusal.
constexpr const char* kCardPath = "/api/app/100/memberGiftcard/submitGiftCard.json";
constexpr const char* kCardRefused = R"({"success":0,"message":"支付密码错误"})";
// Here `success` is a string, while the card answer has a number; the pages must take both forms
// as a refusal.
constexpr const char* kPayRefused = R"({"success":"0","message":"订单已支付","data":null})";

class PageWaitingTest : public LoggedInSessionTest {
 protected:
  // The screens are registered before any case runs, because the cases build their pages through
  // the router and the storyboard and not by calling constructors.
  void SetUp() override {
    LoggedInSessionTest::SetUp();
    mall::registerGiftCardCheckoutScreens();
    mall::registerEmployNewCardScene();
    mall::registerPayScreens();
    mall::registerCouponEventScreens();
    order_ = push(ui::make<ui::ViewController>());
  }
  // The spinner is one shared object for all pages, so having a superview is what tells that it is
  // showing.
  static bool spinnerShown() { return mall::PPHudView::sharedHud().superview() != nullptr; }
  // Puts the page on the stack and returns once its opening work has settled: neither the shared
  // spinner nor a progress prompt on the page's own view may be left. Otherwise a loading spinner
  // could be mistaken for the one the button brings up.
  std::shared_ptr<ui::ViewController> push(std::shared_ptr<ui::ViewController> page) {
    EXPECT_TRUE(page);
    ui_.pushController(page);
    EXPECT_TRUE(waitFor([&] { return !spinnerShown() && sdk::ProgressHUD::HUDsForView(*page->view()).empty(); }));
    ui_.settle();
    return page;
  }
  // The root of the stack, as the order page the gift-card pages were opened from.
  std::shared_ptr<ui::ViewController> order_;
};

// Each case opens its page with its store answers and readies its button, whose request the store
// holds. Every tap while it is held sends nothing; the refusal that ends it frees the page.
TEST_F(PageWaitingTest, AMoneyButtonTappedAgainWhileTheStoreIsSlowSendsOneRequest) {
  // One button under test. `body` is the refusal the store gives, `spinner` tells whether the page
  // shows the shared spinner while waiting, and `open` pushes the page, fills it in and returns
  // the button ready to tap.
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    const char* body;
    bool spinner;
    std::function<std::shared_ptr<ui::View>()> open;
  };
  const std::vector<Case> cases = {
      {"bound gift card 确定", "POST", kCardPath, kCardRefused, true,
       [&] {
         auto card = std::make_shared<mall::MyGiftCardListModel>();
         card->id = "1";
         card->balance = "100";
         card->cardPassword = "CARD-1";
         card->addTime = "1893499200";
         auto page = std::dynamic_pointer_cast<mall::MyGiftCardController>(
             push(mall::Router::make(mall::PayGiftCardsRoute{{card}, std::string("0"), order_})));
         ui_.type(page->footerView->textField, "pay123");
         return std::static_pointer_cast<ui::View>(page->submitButton);
       }},
      {"new gift card 确定", "POST", kCardPath, kCardRefused, true,
       [&] {
         auto page = std::dynamic_pointer_cast<mall::EmployNewCardController>(
             push(mall::Router::make(mall::NewGiftCardRoute{order_})));
         ui_.type(page->Password, "TRVM2026GIFTCARD", true);
         ui_.type(page->payPassword, "pay123");
         return std::static_pointer_cast<ui::View>(page->DetermineBut);
       }},
      {"立即支付", "GET", "/api/app/100/alipay/request.json", kPayRefused, true,
       [&] {
         auto page = ui::Storyboard::instantiateAs<mall::OrderPayNewViewController>(mall::kAboutVCStoryboard,
                                                                                    mall::kOrderPayNewScene);
         // The order goes in before the push, so the page has it by the time it is put on the
         // stack.
         page->returnDictionary = {{"orderSn", payment_results::kOrderSn},
                                   {"orderAmount", "1999.50"},
                                   {"paymentCode", "alipaymobile"},
                                   {"paymentName", "支付宝"}};
         push(page);
         return std::static_pointer_cast<ui::View>(page->DefButton);
       }},
      {"花呗 确认支付", "GET", "/api/app/100/alipay/hb/request.json", kPayRefused, false,
       [&] {
         // The page's cost request needs its answer in place before the push, since `push` already
         // lets the page load. The offer is free of interest: three parts of 1333 make up the
         // 3999.
         store.reply("GET", "/api/app/100/order/hbCost.json",
                     R"({"success":1,"data":{"freeInfo":"3期","payList":[{"number":3,"prinAndFee":3999,)"
                     R"("eachFee":0,"eachPrin":1333,"isFree":1}]}})");
         auto page =
             ui::Storyboard::instantiateAs<mall::HBStagingController>(mall::kAboutVCStoryboard, mall::kHBStagingScene);
         page->setPrice("3999");
         page->setOrderSn(payment_results::kOrderSn);
         push(page);
         // Paying needs a chosen term, so the button in the first row is tapped before the pay
         // button is handed back.
         auto term = std::dynamic_pointer_cast<mall::HBStagingCell>(page->tableView->cellForRowAtIndexPath({0, 0}));
         ui_.tap(term->button);
         return std::static_pointer_cast<ui::View>(page->payButton);
       }},
      {"coupon 立即领取", "GET", "/api/app/100/memberCoupon/getCoupons.json",
       R"({"success":0,"data":0,"message":"活动尚未开始"})", false,
       [&] {
         // The list must hold a coupon that can still be claimed: none received so far, against a
         // limit of two for each member.
         store.reply("GET", "/api/app/100/memberCoupon/getCanUseCoupons.json",
                     R"({"success":1,"data":[{"id":"31","category":"全场通用","couponValue":"50",)"
                     R"("minOrderAmount":"500","percent":"0.5","totalLimitNum":"100","personLimitNum":"2",)"
                     R"("myReceiveNum":"0","remainingTime":"0","startTimeNum":"1796097600",)"
                     R"("endTimeNum":"1830225600"}]})");
         push(mall::Router::make(mall::CouponEventListRoute{}));
         // Looked up by its text, so the case needs no access to the page's cells.
         return ui_.find("立即领取");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the order page again, with the former case's page off the stack.
    ui_.navigation()->popToRootViewControllerAnimated(false);
    StoreReply held;
    held.body = c.body;
    held.held = true;
    // The held answer is in place before the page opens, so even the first tap meets a slow store.
    store.reply(c.method, c.path, held);
    auto button = c.open();
    ASSERT_TRUE(button);
    // Forgets the requests made while opening the page, so the counts below start from the first
    // tap.
    store.clearRequests();
    ui_.tap(button);
    // Waits until the request has really reached the store. Without this the spinner check and the
    // further taps could come before anything was sent.
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    EXPECT_EQ(spinnerShown(), c.spinner);
    ui_.tap(button);
    ui_.tap(button);
    store.release();
    // Waiting for all traffic to end makes the count below final: a second request sent by the
    // extra taps would have been recorded by then.
    ASSERT_TRUE(waitFor([&] { return fnd::HttpClient::shared().inFlight() == 0 && !spinnerShown(); }));
    EXPECT_EQ(store.count(c.method, c.path), 1u);
    // Answered, the page takes the next tap.
    store.reply(c.method, c.path, c.body);
    ui_.tap(button);
    // The count goes on from before: one request from the held round and one from this tap. It
    // shows that the guard against repeated taps is lifted after a refusal.
    ASSERT_TRUE(waitFor([&] { return store.count(c.method, c.path) == 2 && !spinnerShown(); }));
  }
}

}  // namespace page_waiting_test
