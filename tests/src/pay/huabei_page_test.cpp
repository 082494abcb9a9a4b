// The Huabei instalment page against the loopback store: the terms shown and marked, the
// explanation header, and a payment that counts only after its result's signature verifies
// (the tests' own payment service key, held in memory).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pay/HBStagingController.h"
#include "pay/OrderPayNewViewController.h"
#include "pay/PaySuccessViewController.h"
#include "pay/XMPayManager.h"
#include "client_support/payment_results.h"
#include "client_support/session_fixture.h"
#include "foundation/http_client.h"
#include "services/payment_client.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace huabei_page_test {

using mall::HBStagingController;

constexpr const char* kTermsPath = "/api/app/100/order/hbCost.json";
constexpr const char* kHbPayPath = "/api/app/100/alipay/hb/request.json";

const char* const kThreeTerms =
    R"({"success":1,"data":{"orderSn":"TM20251206001","isFree":"1","freeInfo":"3期","eachPrin":"1333.00",)"
    R"("payList":[{"number":3,"prinAndFee":3999,"eachFee":0,"eachPrin":1333,"isFree":1,"yuan":"3999"},)"
    R"({"number":6,"prinAndFee":4178.956,"eachFee":29.994,"eachPrin":666.5,"isFree":0,"yuan":"3999"},)"
    R"({"number":12,"prinAndFee":4298.92,"eachFee":24.99,"eachPrin":333.25,"isFree":0,"yuan":"3999"}]}})";

class HuabeiPageTest : public LoggedInSessionTest {
 protected:
  void SetUp() override {
    LoggedInSessionTest::SetUp();
    payment_results::trustTheTestService();
    sdk::PaymentClient::reset();
  }

  // The page as the pay page opens it, after the terms reply.
  std::shared_ptr<HBStagingController> openPage(const std::string& terms, const std::string& price = "3999") {
    store.reply("GET", kTermsPath, terms);
    auto page = ui::Storyboard::instantiateAs<HBStagingController>(mall::kAboutVCStoryboard, mall::kHBStagingScene);
    EXPECT_TRUE(page);
    auto hb = std::make_shared<mall::PaymentTypeData>();
    hb->paymentCode = "alipaymobile";  // whatever the pay page hands in, instalments pay as "hb"
    page->setData(hb);
    page->setPrice(price);
    page->setOrderSn(payment_results::kOrderSn);
    ui_.pushController(page);
    EXPECT_TRUE(waitFor([&] { return sdk::ProgressHUD::HUDsForView(*page->view()).empty(); }));
    ui_.settle();
    return page;
  }
  std::shared_ptr<mall::HBStagingCell> row(HBStagingController& page, int r) {
    return std::dynamic_pointer_cast<mall::HBStagingCell>(page.tableView->cellForRowAtIndexPath({0, r}));
  }
};

TEST_F(HuabeiPageTest, TheTermsAreListedWithTheirAmountsAndOneIsMarkedAtATime) {
  auto page = openPage(kThreeTerms);
  EXPECT_EQ(store.last().path, kTermsPath);
  EXPECT_EQ(store.query("orderSn"), payment_results::kOrderSn);
  EXPECT_EQ(page->orderAmount->text(), "￥3999.00");
  EXPECT_EQ(page->freePrompt->text(), "3期免息");
  ASSERT_EQ(page->payArray.size(), 3u);
  struct Shown {
    std::string terms, each, fee, total;
    bool badge;
  };
  const Shown shown[] = {{"3", "1333.00", "0.00", "3999.00", true},
                         {"6", "666.50", "29.99", "4178.96", false},
                         {"12", "333.25", "24.99", "4298.92", false}};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    auto cell = row(*page, r);
    EXPECT_EQ(cell->button->tag(), 100 + r);
    EXPECT_EQ(cell->StagingNum->text(), shown[r].terms);
    EXPECT_EQ(cell->everyTermRepayment->text(), shown[r].each);
    EXPECT_EQ(cell->everyFee->text(), shown[r].fee);
    EXPECT_EQ(cell->amount->text(), shown[r].total);
    EXPECT_EQ(cell->FreeLabel->isHidden(), !shown[r].badge);
    EXPECT_FALSE(cell->button->isSelected());
  }
  ui_.tap(row(*page, 2)->button);
  EXPECT_EQ(page->stagNum, 12);
  ui_.tap(row(*page, 0)->button);
  ui_.tap(row(*page, 0)->button);  // the marked one stays marked
  EXPECT_EQ(page->stagNum, 3);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(row(*page, r)->button->isSelected(), r == 0) << r;

  // The explanation swaps with the 10-point spacer, and back.
  auto* table = page->tableView.get();
  EXPECT_EQ(page->heightForHeaderInSection(*table, 0), 10);
  ui_.tap("什么是花呗分期?");
  EXPECT_TRUE(page->hedsdf);
  EXPECT_EQ(page->heightForHeaderInSection(*table, 0), 65);
  EXPECT_TRUE(ui_.exists("花呗分期：先收货，后按月还款；每期还款含本金和手续费，免息期数不收手续费。"));
  ui_.tap("什么是花呗分期?");
  EXPECT_EQ(page->heightForHeaderInSection(*table, 0), 10);

  EXPECT_EQ(HBStagingController::amountDueText("3999.5"), "￥3999.50");
  EXPECT_EQ(HBStagingController::amountDueText("n/a"), "￥n/a.00");
}

TEST_F(HuabeiPageTest, WithoutTermsAPayTapAsksForAChoiceAndSendsNothing) {
  for (const char* reply : {R"({"success":1})", R"({"success":1,"data":"none"})", "not json"}) {
    SCOPED_TRACE(reply);
    auto page = openPage(reply);
    EXPECT_TRUE(page->payArray.empty());
    EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 0);
    store.clearRequests();
    ui_.tap("确认支付");
    EXPECT_TRUE(ui_.exists("请选择分期数"));
    advance(0.5);
    waitFor([] { return false; }, 0.2);
    EXPECT_EQ(store.count(), 0u);
    ui_.navigation()->popToRootViewControllerAnimated(false);
  }
}

TEST_F(HuabeiPageTest, OnlyAVerifiedResultOfTheMarkedTermsOpensThePayResult) {
  auto page = openPage(kThreeTerms);
  store.reply("GET", kHbPayPath,
              fnd::toJson(fnd::Value{{"success", "1"}, {"data", {{"orderInfo", payment_results::kOrderString}}}}));
  ui_.tap(row(*page, 1)->button);
  store.clearRequests();
  ui_.tap("确认支付");
  ASSERT_TRUE(waitFor([] { return !sdk::PaymentClient::payments().empty(); }));
  EXPECT_EQ(store.last().path, kHbPayPath);
  EXPECT_EQ(store.query("orderSn"), payment_results::kOrderSn);
  EXPECT_EQ(store.query("number"), "6");
  EXPECT_EQ(sdk::PaymentClient::payments()[0].orderString, payment_results::kOrderString);
  EXPECT_EQ(mall::XMPayManager::sharedInstance().stagingNum, "6");

  // A result whose signature does not verify: the alert, and the page stays with its choice.
  sdk::PaymentClient::answerPayment(payment_results::paymentResult("9000", "", payment_results::kSignedContent,
                                                                   payment_results::kUnpaidSignature));
  EXPECT_EQ(ui_.alerts().back().message, "交易失败");
  EXPECT_EQ(ui_.top(), page.get());
  EXPECT_EQ(page->stagNum, 6);
  ui_.pressAlert("确定");

  ui_.tap("确认支付");
  ASSERT_TRUE(waitFor([] { return sdk::PaymentClient::payments().size() == 2; }));
  sdk::PaymentClient::answerPayment(payment_results::paymentResult("9000", "", payment_results::kSignedContent,
                                                                   payment_results::kSignature));
  EXPECT_TRUE(std::dynamic_pointer_cast<mall::PaySuccessViewController>(ui_.navigation()->viewControllers().back()));
}

// A tap while the store prepares the instalment payment opens no second payment.
TEST_F(HuabeiPageTest, ATapWhileThePaymentIsPreparedStartsNoSecondPayment) {
  auto page = openPage(kThreeTerms);
  StoreReply held;
  held.body = fnd::toJson(fnd::Value{{"success", "1"}, {"data", {{"orderInfo", payment_results::kOrderString}}}});
  held.held = true;
  store.reply("GET", kHbPayPath, held);
  ui_.tap(row(*page, 0)->button);
  ui_.tap("确认支付");
  // One tap surely while the store holds the preparation, then its answer.
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  ui_.tap("确认支付");
  store.release();
  // Another tap on every turn of the main loop until the payment app's screen is up; then every request
  // ends (a second one would wait for the first one's connection).
  ASSERT_TRUE(waitFor([&] {
    if (!sdk::PaymentClient::payments().empty()) return true;
    ui_.tap("确认支付");
    return false;
  }));
  ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
  EXPECT_EQ(store.count("GET", kHbPayPath), 1u);
  EXPECT_EQ(sdk::PaymentClient::payments().size(), 1u);
  EXPECT_FALSE(page->isPaying());
}

}  // namespace huabei_page_test
