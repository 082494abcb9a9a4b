// Return URLs of outside apps, WeChat responses and push messages.
#include "cart/XMPayManager.h"
#include "launch_fixture.h"
#include "services/analytics.h"
#include "services/payment_client.h"

namespace {

// A 1024-bit RSA public key of the payment service (the test's own) and a result it signed.
constexpr const char* kPublicKey =
    "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQDyKXOVTM7SVRIF/rHIgutLLBpKSh4rj+Bd0Shm9dCzbXsbGRLLIEWHLfPb0jDQETOXfbgx"
    "U4v9ADMZcN4ciHwGFQsKWJBiQvSTxATHd2Mk/X4zy4iuLfVnnDdnkUMmS5pBaKFpxfLsuCwDRS2TR4FpzsyXMsGNahKYyYf7249ZkwIDAQAB";
constexpr const char* kSignedContent =
    R"(partner="2088101568358171"&seller_id="pay@tarvomall.com"&out_trade_no="TM20251206001"&subject="冰箱"&total_fee="1999.50"&success="true")";
constexpr const char* kSignature =
    "obfquuLmpn2BwTJCxP0Dxrd2CaIF/qHHjJ3rfEqzo/M4VXNDrDltJN2wEqHqPRM88Y/"
    "j36TDYfjIxqing+JVXyLp9YWk3Ou0SrJ6Mh5h1hZ34hDqAxHk"
    "kaozVPypLRNzpFGvDZBRl++DG/jiFLFdvA68e4CUsbK66TUS2M1TcZ4=";
constexpr const char* kWeChatAppID = "wxd5012cddef3f95a3";

// A payment result as the payment app reports it: its "result" signed with `signature`.
fnd::Value paymentResult(const std::string& status, const std::string& memo, const std::string& content,
                         const std::string& signature) {
  return {
      {"resultStatus", status}, {"memo", memo}, {"result", content + R"(&sign_type="RSA"&sign=")" + signature + "\""}};
}

class ReturnUrlTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    fnd::Value services = fnd::Bundle::mainBundle().objectForInfoDictionaryKey("OutsideServices");
    services[mall::XMPayManager::kPublicKeySetting] = kPublicKey;
    fnd::Bundle::mainBundle().setInfoValue("OutsideServices", services);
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
    for (const auto& vc : ui_.navigation()->viewControllers()) titles.push_back(vc->title());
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
  EXPECT_EQ(sdk::WeChatClient::handledURLs().size(), 4u);
}

TEST_F(ReturnUrlTest, APaidResultOpensThePayResultPageOnlyWithTheServicesSignature) {
  EXPECT_TRUE(open(safepay(paymentResult("9000", "", kSignedContent, kSignature))));
  EXPECT_EQ(selectedStack(), (std::vector<std::string>{"首页", "支付成功"}));
  EXPECT_TRUE(ui_.alerts().empty());

  std::string forged = kSignedContent;
  forged.replace(forged.find("1999.50"), 7, "0.01");
  for (const fnd::Value& result :
       {paymentResult("9000", "", forged, kSignature), paymentResult("9000", "", kSignedContent, ""),
        fnd::Value{{"resultStatus", "9000"}, {"memo", ""}, {"result", kSignedContent}}, fnd::Value::object()})
    open(safepay(result));
  open("alipay2088101568358171://safepay/?not-a-result");
  open(safepay({{"resultStatus", "4000"}, {"memo", "订单支付失败"}}));
  open(safepay({{"resultStatus", "6001"}, {"memo", "<null>"}}));
  open(safepay({{"resultStatus", "6001"}}));
  EXPECT_EQ(selectedStack(), (std::vector<std::string>{"首页", "支付成功"}));
  EXPECT_EQ(alertMessages(),
            (std::vector<std::string>{"提示/交易失败/确定", "提示/交易失败/确定", "提示/交易失败/确定",
                                      "提示/交易失败/确定", "提示/交易失败/确定", "提示/订单支付失败/确定",
                                      "提示/交易失败/确定", "提示/未知错误。/确定"}));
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
