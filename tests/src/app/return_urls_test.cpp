// Return URLs of outside apps, WeChat responses and push messages.
#include "pay/XMPayManager.h"
#include "pay/PaySuccessViewController.h"
#include "pay/StorePaymentCheck.h"
#include "ordermodel/ShoppingOrderData.h"
#include "client_support/payment_results.h"
#include "launch_fixture.h"
#include <set>
#include "services/analytics.h"
#include "services/payment_client.h"

namespace {

using payment_results::kSignature;
using payment_results::kSignedContent;
using payment_results::paymentResult;
constexpr const char* kWeChatAppID = "wxd5012cddef3f95a3";
constexpr const char* kDetailPath = "/api/app/100/order/orderDetail.json";
const std::string unconfirmed = mall::kPaymentUnconfirmedText;

class ReturnUrlTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    payment_results::trustTheTestService();
    setLaunchedBefore();
    launch();
  }
  bool open(const std::string& url) { return delegate->openURL(ui::Application::shared(), url, {}); }
  std::string safepay(const fnd::Value& result) {
    return sdk::PaymentClient::returnURL("alipay2088101568358171", "safepay", result);
  }
  // The screens of the selected tab's stack, by title.
  std::vector<std::string> selectedStack() {
    std::vector<std::string> titles;
    for (const auto& vc : ui_.navigation()->viewControllers())
      titles.push_back(dynamic_cast<mall::PaySuccessViewController*>(vc.get()) ? "支付成功" : vc->title());
    return titles;
  }
  std::vector<std::string> alertMessages() {
    std::vector<std::string> out;
    for (const auto& a : ui_.alerts()) out.push_back(a.title + "/" + a.message + "/" + a.buttons.at(0));
    return out;
  }
};

// Each URL reaches exactly one outside client, which gives the answer.
TEST_F(ReturnUrlTest, EachReturnUrlGoesToTheOneClientThatUnderstandsIt) {
  enum Client { Payment, WeChat, Analytics, Share };
  struct Case {
    std::string url;
    Client client;
    bool answer;
  };
  const std::string wx = kWeChatAppID;
  const Case cases[] = {
      {safepay({{"resultStatus", "6001"}, {"memo", "用户中途取消"}}), Payment, true},
      {"alipay2088101568358171://platformapi/startapp?%7B%22resultStatus%22%3A%229000%22%7D", Payment, true},
      // The payment app's hosts under any other scheme are no payment app's return.
      {sdk::PaymentClient::returnURL("tarvomall", "safepay", {{"resultStatus", "9000"}}), Share, false},
      {sdk::PaymentClient::returnURL("alipay2088000000000000", "safepay", {{"resultStatus", "9000"}}), Share, false},
      {"alipay://platformapi/startapp?%7B%22resultStatus%22%3A%229000%22%7D", Share, false},
      {wx + "://pay/?returnKey=k1&ret=0", WeChat, true},
      {wx + "://pay/%3FreturnKey%3Dk2%26ret%3D0", WeChat, true},
      {"wxffffffffffffffff://pay/?returnKey=k3&ret=0", Share, false},
      {"tarvomall://eventstats.debug/open", Analytics, true},
      {"tencent1355895880://response_from_qq?source=qq", Share, true},
      {wx + "://platformId=wechat", Share, true},
      {"tarvomall://elsewhere", Share, false},
  };
  auto seen = [] {
    return std::vector<std::size_t>{sdk::PaymentClient::calls().size(), sdk::WeChatClient::handledURLs().size(),
                                    sdk::EventAnalytics::handledURLs().size(),
                                    sdk::SocialClient::shared().handledURLs().size()};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::vector<std::size_t> expected = seen();
    ++expected[c.client];
    EXPECT_EQ(open(c.url), c.answer);
    EXPECT_EQ(seen(), expected);
  }
  // The older entry: the analytics client's URLs, else WeChat.
  auto& app = ui::Application::shared();
  EXPECT_TRUE(delegate->handleOpenURL(app, "tarvomall://eventstats.debug/open"));
  EXPECT_TRUE(delegate->handleOpenURL(app, wx + "://pay/?returnKey=k4&ret=-2"));
  EXPECT_FALSE(delegate->handleOpenURL(app, "tencent1355895880://response_from_qq"));
  // Only URLs of the WeChat application ID reach the WeChat client.
  EXPECT_EQ(sdk::WeChatClient::handledURLs().size(), 3u);
}

// A payment's result on both roads: the payment app installed returns it through the app's URL
// (a paid result opens the pay-result page on the selected tab), else the manager's caller is told.
// Either way only a result the payment service signed for the order being paid counts.
TEST_F(ReturnUrlTest, APaidResultCountsOnlyWithTheServicesSignatureForTheOrderBeingPaid) {
  std::string forged = kSignedContent;
  forged.replace(forged.find("1999.50"), 7, "0.01");
  struct Case {
    const char* name;
    fnd::Value result;
    std::string alert;  // "" when paid
  };
  const Case cases[] = {
      {"signed", paymentResult("9000", "", kSignedContent, kSignature), ""},
      {"signed, no memo",
       {{"resultStatus", "9000"}, {"result", std::string(kSignedContent) + R"(&sign_type="RSA"&sign=")" + kSignature + "\""}},
       ""},
      {"bad signature", paymentResult("9000", "", forged, kSignature), "交易失败"},
      {"no signature", paymentResult("9000", "", kSignedContent, ""), "交易失败"},
      {"unsigned", {{"resultStatus", "9000"}, {"memo", ""}, {"result", kSignedContent}}, "交易失败"},
      {"signed, not a success",
       paymentResult("9000", "", payment_results::kUnpaidContent, payment_results::kUnpaidSignature), "交易失败"},
      {"signed, another sign type", paymentResult("9000", "", kSignedContent, kSignature, "RSA2"), "交易失败"},
      {"cancelled", {{"resultStatus", "6001"}, {"memo", "用户中途取消"}}, "用户中途取消"},
      {"failed, empty memo", {{"resultStatus", "4000"}, {"memo", ""}}, "交易失败"},
      {"failed, null memo", {{"resultStatus", "6001"}, {"memo", "<null>"}}, "交易失败"},
      {"no memo", {{"resultStatus", "6001"}}, "未知错误。"},
      {"empty", fnd::Value::object(), "交易失败"},
  };
  auto& app = ui::Application::shared();
  for (const bool returnURL : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(returnURL ? "return URL: " : "completion: ") + c.name);
      app.setInstalledSchemes(returnURL ? std::set<std::string>{"alipay"} : std::set<std::string>{});
      ui_.navigation()->popToRootViewControllerAnimated(false);
      ui::Application::shared().clearShown();
      auto info = std::make_shared<mall::PaymentInfoData>();
      info->orderInfo = payment_results::kOrderString;
      int told = 0;
      mall::XMPayManager::sharedInstance().aliPayOrder(info, [&](bool paid) { told += paid ? 1 : 100; });
      ASSERT_TRUE(sdk::PaymentClient::answerPayment(c.result));
      EXPECT_EQ(sdk::PaymentClient::calls().empty(), !returnURL);
      sdk::PaymentClient::reset();
      const bool paid = c.alert.empty();
      EXPECT_EQ(told, paid && !returnURL ? 1 : 0);
      EXPECT_EQ(selectedStack(), paid && returnURL ? (std::vector<std::string>{"首页", "支付成功"})
                                                   : std::vector<std::string>{"首页"});
      EXPECT_EQ(alertMessages(), paid ? std::vector<std::string>{}
                                      : std::vector<std::string>{"提示/" + c.alert + "/确定"});
    }
  }
  // A result that is none shows the failure on the return road too; a paid result of another
  // payment of the order being paid (another amount, another step: a presale's deposit and
  // balance share the order number) counts for nothing and is no failure either.
  ui::Application::shared().clearShown();
  open("alipay2088101568358171://safepay/?not-a-result");
  for (const char* orderString : {R"(partner="2088101568358171"&out_trade_no="TM20251206001"&total_fee="99.00")",
                                  R"(partner="2088101568358171"&out_trade_no="TM20251206001"&total_fee="1999.50")"
                                  R"(&pay_step="balance")"}) {
    auto info = std::make_shared<mall::PaymentInfoData>();
    info->orderInfo = orderString;
    int told = 0;
    mall::XMPayManager::sharedInstance().aliPayOrder(info, [&](bool) { ++told; });
    sdk::PaymentClient::answerPayment(paymentResult("9000", "", kSignedContent, kSignature));
    EXPECT_EQ(told, 0);
  }
  EXPECT_EQ(alertMessages(), (std::vector<std::string>{"提示/交易失败/确定", "提示/" + unconfirmed + "/确定",
                                                       "提示/" + unconfirmed + "/确定"}));
  EXPECT_EQ(selectedStack(), std::vector<std::string>{"首页"});
  EXPECT_EQ(store.count("GET", kDetailPath), 0u);
}

// A paid result of a payment this run did not start (handed back after a restart, or once more
// after it was taken, or while another order is paid) could be replayed: it is not taken on its
// word, nor called a failure. The store's order detail decides: the pay-result page opens on the
// selected tab only when the store says the order is paid.
TEST_F(ReturnUrlTest, APaidResultThisRunDidNotStartCountsOnlyWhenTheStoreSaysPaid) {
  const fnd::Value paid = paymentResult("9000", "", kSignedContent, kSignature);
  auto detail = [](const char* paymentStatus) {
    return fnd::Value{{"success", 1},
                      {"data", {{{"orderSn", payment_results::kOrderSn}, {"paymentStatus", paymentStatus}}}}}
        .dump();
  };
  auto& app = ui::Application::shared();
  auto settled = [&] { return waitFor([&] { return selectedStack().size() > 1 || !ui_.alerts().empty(); }); };
  auto reset = [&] {
    ui_.navigation()->popToRootViewControllerAnimated(false);
    app.clearShown();
    store.clearRequests();
  };
  const struct {
    const char* name;
    std::string reply;
    bool confirmed;
  } cases[] = {
      {"paid", detail("101"), true},
      {"unpaid", detail("100"), false},
      {"no answer", "not json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    store.reply("GET", kDetailPath, c.reply);
    open(safepay(paid));
    ASSERT_TRUE(settled());
    EXPECT_EQ(selectedStack(),
              c.confirmed ? (std::vector<std::string>{"首页", "支付成功"}) : std::vector<std::string>{"首页"});
    EXPECT_EQ(alertMessages(),
              c.confirmed ? std::vector<std::string>{} : std::vector<std::string>{"提示/" + unconfirmed + "/确定"});
    ASSERT_EQ(store.count("GET", kDetailPath), 1u);
    // The launch's own requests may still come in after it: the detail is looked for by its path.
    for (const auto& request : store.all())
      if (request.path == kDetailPath) {
        EXPECT_EQ(request.query("orderSn"), payment_results::kOrderSn);
      }
  }

  // The result handed over twice before the store answers is asked about once.
  reset();
  store.reply("GET", kDetailPath, detail("101"));
  open(safepay(paid));
  open(safepay(paid));
  ASSERT_TRUE(settled());
  EXPECT_EQ(store.count("GET", kDetailPath), 1u);
  EXPECT_EQ(selectedStack(), (std::vector<std::string>{"首页", "支付成功"}));

  // This run's own payment is taken without asking; its result handed over again is asked about.
  reset();
  app.setInstalledSchemes({"alipay"});
  auto info = std::make_shared<mall::PaymentInfoData>();
  info->orderInfo = payment_results::kOrderString;
  mall::XMPayManager::sharedInstance().aliPayOrder(info, [](bool) {});
  sdk::PaymentClient::answerPayment(paid);
  EXPECT_EQ(selectedStack(), (std::vector<std::string>{"首页", "支付成功"}));
  EXPECT_EQ(store.count("GET", kDetailPath), 0u);
  ui_.navigation()->popToRootViewControllerAnimated(false);
  store.reply("GET", kDetailPath, detail("100"));
  open(safepay(paid));
  ASSERT_TRUE(settled());
  EXPECT_EQ(alertMessages(), std::vector<std::string>{"提示/" + unconfirmed + "/确定"});
  EXPECT_EQ(store.count("GET", kDetailPath), 1u);

  // On the completion road, while another order is paid: that payment's caller is not told.
  reset();
  app.setInstalledSchemes({});
  info->orderInfo = R"(partner="2088101568358171"&out_trade_no="TM20251206002"&total_fee="1999.50")";
  int told = 0;
  mall::XMPayManager::sharedInstance().aliPayOrder(info, [&](bool) { ++told; });
  store.reply("GET", kDetailPath, detail("101"));
  sdk::PaymentClient::answerPayment(paid);
  ASSERT_TRUE(settled());
  EXPECT_EQ(told, 0);
  EXPECT_EQ(selectedStack(), (std::vector<std::string>{"首页", "支付成功"}));
  EXPECT_EQ(mall::XMPayManager::sharedInstance().payingOrderSn(), "TM20251206002");
}

TEST_F(ReturnUrlTest, WeChatResponsesBecomeNotifications) {
  const std::string wx = kWeChatAppID;
  open(wx + "://pay/?returnKey=k&ret=0");
  open(wx + "://pay/?returnKey=k&ret=-2");
  delegate->onResp({sdk::WXResponse::Kind::SendMessage, 0});
  delegate->onResp({sdk::WXResponse::Kind::SendMessage, -1});
  EXPECT_EQ(notes().names(), (std::vector<std::string>{"gotoSuccessPage", "gotoFaildPage", "shareCart"}));
  EXPECT_TRUE(console().contains("支付状态=-2"));
  EXPECT_TRUE(console().contains("分享成功"));
  EXPECT_TRUE(console().contains("分享失败"));
}

TEST_F(ReturnUrlTest, PushPayloadsGoToThePushClientAndAreAlwaysShownInFront) {
  auto& center = sdk::UserNotificationCenter::currentNotificationCenter();
  const fnd::Value payload = {{"aps", {{"alert", "您的订单已发货"}}}, {"orderId", "TM1"}};
  sdk::UserNotification push{"n1", payload, true};
  sdk::UserNotification local{"n2", {{"k", "v"}}, false};

  EXPECT_EQ(center.deliverInForeground(push), 7);
  EXPECT_FALSE(sdk::PushClient::state().autoAlert);
  EXPECT_EQ(center.deliverInForeground(local), 7);
  EXPECT_TRUE(center.deliverOpened({push}));
  EXPECT_TRUE(center.deliverOpened({local}));
  delegate->didReceiveRemoteNotification(ui::Application::shared(), {{"orderId", "TM2"}});
  ASSERT_EQ(sdk::PushClient::state().payloads.size(), 3u);
  EXPECT_EQ(sdk::PushClient::state().payloads[0], payload);
  EXPECT_EQ(sdk::PushClient::state().payloads[1], payload);
  EXPECT_EQ(sdk::PushClient::state().payloads[2]["orderId"], "TM2");
  // No screen is opened from a payload.
  EXPECT_EQ(selectedStack(), std::vector<std::string>{"首页"});
}

}  // namespace
