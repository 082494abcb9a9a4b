// The T码 page: the code with the order to the store, an accepted code posted as
// "TMarNotification" before going back, a refused one kept for another try.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/http_client.h"
#include "giftcard/MyTYardController.h"
#include "giftcard_fixture.h"
#include "kit/PPHudView.h"
#include "kit/Router.h"
#include "kit/routes/TCodeRoute.h"
#include "ui/navigation.h"

namespace tyard_page_test {

using giftcard_fixture::GiftCardTest;
using mall::MyTYardController;

constexpr const char* kVerifyPath = "/api/app/100/memberCouponCode/verifyCoupons.json";

class TYardPageTest : public GiftCardTest {
 protected:
  // The page as the order page (orderPage_, at the bottom of the stack) opens it, by its route
  // with the order.
  std::shared_ptr<MyTYardController> openTYard(const fnd::Value& order) {
    auto page = std::dynamic_pointer_cast<MyTYardController>(mall::Router::make(mall::TCodeRoute{order, orderPage_}));
    EXPECT_TRUE(page);
    nav_ = ui::make<ui::NavigationController>(orderPage_);
    ui_.show(nav_);
    nav_->pushViewController(page, false);
    ui_.settle();
    return page;
  }
  void submit(MyTYardController& page, const std::string& code) {
    ui_.clear(page.textField);
    ui_.type(page.textField, code);
    ui_.tap(page.submitBut);
  }
  // A reply the store keeps back until store.release().
  static StoreReply heldTYardReply(std::string body) {
    StoreReply reply;
    reply.body = std::move(body);
    reply.held = true;
    return reply;
  }
  void waitForAnswer(MyTYardController& page) {
    EXPECT_TRUE(waitFor([&] { return store.count() >= 1 && !page.isWaiting(); }));
    ui_.settle();
  }
  const fnd::Value order_ = {{"productIds", "5001,5002"}, {"numbers", "1,2"}, {"regionId", "135"}};
  std::shared_ptr<ui::ViewController> orderPage_ = ui::make<ui::ViewController>();
};

TEST_F(TYardPageTest, AnEmptyCodeIsNotSentAndATypedOneGoesAsTypedWithTheOrder) {
  auto page = openTYard(order_);
  EXPECT_EQ(page->submitBut->layer().cornerRadius, 4);
  ui_.tap(page->submitBut);
  EXPECT_EQ(posted(), (std::vector<std::string>{"请填写T码"}));
  advance(1);
  EXPECT_EQ(store.count(), 0u);

  store.reply("POST", kVerifyPath, R"({"success":0,"message":"T码不存在"})");
  submit(*page, "tm50new ");
  waitForAnswer(*page);
  const StoreRequest sent = store.last();
  EXPECT_EQ(sent.header("Authorization"), "Bearer api-1 member-7");
  EXPECT_EQ(sent.formPairs, (StorePairs{{"productIds", "5001,5002"},
                                        {"numbers", "1,2"},
                                        {"regionId", "135"},
                                        {"couponCode", "tm50new "}}));

  // An order without an address has no region to send.
  store.clearRequests();
  page = openTYard({{"productIds", "5001"}, {"numbers", "1"}});
  submit(*page, "TM50NEW");
  waitForAnswer(*page);
  EXPECT_EQ(store.last().formPairs, (StorePairs{{"productIds", "5001"}, {"numbers", "1"}, {"couponCode", "TM50NEW"}}));
}

TEST_F(TYardPageTest, AnAcceptedCodeIsPostedAsTheStoreWroteItAndThePageGoesBack) {
  store.reply("POST", kVerifyPath,
              heldTYardReply(R"({"success":"1","message":"","data":{"couponCode":"TM50NEW","couponValue":50}})"));
  auto page = openTYard(order_);
  submit(*page, "tm50new");
  EXPECT_TRUE(page->isWaiting());
  ui_.tap(page->submitBut);  // a second tap while the store checks sends nothing more
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  waitForAnswer(*page);
  EXPECT_EQ(store.count(), 1u);
  const auto posts = notes().named(mall::kTMarNotification);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].sender, orderPage_.get()) << "posted for the order page that opened it";
  EXPECT_EQ(posts[0].userInfo.get<std::string>("couponCode"), "TM50NEW");
  EXPECT_EQ(posts[0].userInfo.get<std::string>("couponValue"), "50");
  EXPECT_NE(nav_->topViewController(), page) << "back to the order page";
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
  ASSERT_TRUE(page->tYard);
  EXPECT_EQ(page->tYard->couponCode, "TM50NEW");

  // A value missing from the answer is left out of the notification.
  notes().clear();
  store.clearRequests();
  store.reply("POST", kVerifyPath, R"({"success":1,"data":{"couponCode":"TM50NEW"}})");
  page = openTYard(order_);
  submit(*page, "TM50NEW");
  waitForAnswer(*page);
  const auto second = notes().named(mall::kTMarNotification);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(second[0].userInfo.contains("couponCode"));
  EXPECT_FALSE(second[0].userInfo.contains("couponValue"));
}

TEST_F(TYardPageTest, ARefusedOrLostCheckKeepsThePageAndTheCode) {
  struct Case {
    int status;
    std::string body;
    std::vector<std::string> toasts;
  };
  for (const Case& c : {Case{200, R"({"success":0,"message":"该T码已过期"})", {"该T码已过期"}},
                        Case{500, R"({"success":1})", {}}}) {
    SCOPED_TRACE(c.status);
    clearToasts();
    store.clearRequests();
    store.reply("POST", kVerifyPath, c.body, c.status);
    auto page = openTYard(order_);
    submit(*page, "TMSUMMER2025");
    waitForAnswer(*page);
    EXPECT_EQ(posted(), c.toasts);
    EXPECT_TRUE(notes().named(mall::kTMarNotification).empty());
    EXPECT_EQ(nav_->topViewController(), page);
    EXPECT_EQ(page->textField->text(), "TMSUMMER2025");
    EXPECT_FALSE(page->isWaiting()) << "another try is possible";
  }
}

// The spinner over the window while the store checks the code goes with the page: "返回" still
// leaves the page before the answer, which leaves the page below free to take taps. The code the
// person walked away from is then neither applied to the order page nor, refused, told there.
TEST_F(TYardPageTest, AnAnswerAfterThePageWasLeftDoesNothing) {
  for (const char* answer : {R"({"success":1,"data":{"couponCode":"TM50NEW","couponValue":"50"}})",
                             R"({"success":0,"message":"该T码已过期"})"}) {
    SCOPED_TRACE(answer);
    notes().clear();
    clearToasts();
    StoreReply held;
    held.body = answer;
    held.held = true;
    store.reply("POST", kVerifyPath, held);
    auto page = openTYard(order_);
    submit(*page, "TM50NEW");
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    auto& spinner = mall::PPHudView::sharedHud();
    EXPECT_NE(spinner.window(), nullptr);
    ui_.tap("返回");
    EXPECT_EQ(nav_->topViewController(), orderPage_);
    EXPECT_EQ(spinner.superview(), nullptr);
    std::weak_ptr<MyTYardController> left = std::exchange(page, nullptr);
    EXPECT_TRUE(left.expired()) << "the check does not keep the page";

    store.release();
    ASSERT_TRUE(waitFor([&] { return fnd::HttpClient::shared().inFlight() == 0; }));
    ui_.settle();
    EXPECT_TRUE(notes().named(mall::kTMarNotification).empty());
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(nav_->viewControllers().size(), 1u);
  }
}

}  // namespace tyard_page_test
