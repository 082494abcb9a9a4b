// The pay page, the order-submitted page and the pay-success page against the loopback store, with
// the payment apps' stand-ins answering as the tests say.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pay/OrderPayNewViewController.h"
#include "pay/OrderSubmitSucceedCtr.h"
#include "pay/PaySuccessViewController.h"
#include "pay/WeChatPayment.h"
#include "pay/XMPayManager.h"
#include "client_support/payment_results.h"
#include "client_support/session_fixture.h"
#include "foundation/dates.h"
#include "foundation/http_client.h"
#include "kit/NavigationExtensions.h"
#include "kit/AppShell.h"
#include "services/payment_client.h"
#include "services/social_client.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/scene.h"
#include "ui/tab_bar.h"

namespace pay_pages_test {

// Pages of other features, known to the back navigation by their class names.
class ShoppingCartViewController : public ui::ViewController {
 public:
  // The title is what stackTitles() reports, so the expected stacks below can be written as plain
  // titles.
  ShoppingCartViewController() { setTitle("购物车"); }
};
class SingleGoodsCtr : public ui::ViewController {
 public:
  SingleGoodsCtr() { setTitle("商品"); }
};
// Stands for pages the back navigation has no special rule for, such as the checkout or the order
// list.
class TitledPage : public ui::ViewController {
 public:
  explicit TitledPage(std::string title) { setTitle(std::move(title)); }
};

// The instalment page as far as the pay page sees it: what it was handed.
class InstalmentPage : public ui::ViewController, public mall::HBStagingInputs {
 public:
  InstalmentPage() { setTitle("分期"); }
  // Keeps the pointer itself, so the test can check that the very same method object was handed
  // over.
  void setData(std::shared_ptr<mall::PaymentTypeData> d) override { data = std::move(d); }
  void setPrice(const std::string& p) override { price = p; }
  void setOrderSn(const std::string& o) override { orderSn = o; }
  std::shared_ptr<mall::PaymentTypeData> data;
  std::string price, orderSn;
};

// The application delegate as far as the pay-success page needs it: the tab root.
class TabShell : public ui::ApplicationDelegate, public mall::AppShell {
 public:
  // The pay-success test sets tabs and leaves window empty, so this answers null there.
  std::shared_ptr<ui::Window> appWindow() const override { return window; }
  std::shared_ptr<ui::TabBarController> tabBarViewController() const override { return tabs; }
  void setFlagLoginVC(std::shared_ptr<ui::ViewController>) override {}
  void showShoppingCartTotal() override {}
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::TabBarController> tabs;
};

// Without a name the code serves as the name, but the description is built from the name argument
// alone: method("hb") is described as "说明", method("hb", "花呗分期") as "花呗分期说明".
std::shared_ptr<mall::PaymentTypeData> method(const std::string& code, const std::string& name = "") {
  auto m = std::make_shared<mall::PaymentTypeData>();
  m->paymentCode = code;
  m->paymentName = name.empty() ? code : name;
  m->paymentDescription = name + "说明";
  return m;
}

// The order counts: the expected table rows follow it, and the Huabei test takes the instalment
// method as entry 2.
mall::PaymentTypeList allMethods() {
  return {method("alipaymobile", "支付宝"), method("wxpay", "微信支付"), method("hb", "花呗分期"),
          method("cod", "货到付款")};
}

// An empty code leaves out the code, name and description keys together, which gives an order with
// no chosen method. Codes other than "wxpay" get the Alipay name, even "hb". The amount may be
// text or a number.
fnd::Value orderOf(const std::string& code, const fnd::Value& amount = "1999.50") {
  fnd::Value order = {{"orderSn", payment_results::kOrderSn}, {"orderAmount", amount}};
  if (!code.empty()) {
    order["paymentCode"] = code;
    order["paymentName"] = code == "wxpay" ? "微信支付" : "支付宝";
    order["freeInfo"] = "推荐使用";
  }
  return order;
}

class PayPagesTest : public LoggedInSessionTest {
 protected:
  // The base set-up comes first, for the store and the login. The tests' payment service is
  // trusted before any page opens, because the signed result in the Alipay test has to verify.
  void SetUp() override {
    LoggedInSessionTest::SetUp();
    payment_results::trustTheTestService();
  }

  std::shared_ptr<mall::OrderPayNewViewController> openPayPage(const fnd::Value& order,
                                                               mall::PaymentTypeList methods = allMethods(),
                                                               int backTapy = 0) {
    auto page = ui::Storyboard::instantiateAs<mall::OrderPayNewViewController>(mall::kAboutVCStoryboard,
                                                                              mall::kOrderPayNewScene);
    EXPECT_TRUE(page);
    // The inputs are set before the push, so that they are in place when the page appears and
    // computes its amount, rows and layout.
    page->returnDictionary = order;
    page->paymentTypeArray = std::move(methods);
    page->backTapy = backTapy;
    ui_.pushController(page);
    return page;
  }
  static std::vector<std::string> codesOf(const mall::PaymentTypeList& methods) {
    std::vector<std::string> codes;
    for (const auto& m : methods) codes.push_back(m->paymentCode);
    return codes;
  }
  // A page without a title is listed by its class name. That is why the expected stacks mix titles
  // such as "购物车" with names such as "OrderPayNewViewController".
  std::vector<std::string> stackTitles() {
    std::vector<std::string> titles;
    for (const auto& vc : ui_.navigation()->viewControllers())
      titles.push_back(vc->title().empty() ? mall::screenClassName(*vc) : vc->title());
    return titles;
  }
  std::vector<std::string> alertTexts() {
    std::vector<std::string> out;
    // Title and message are joined by a slash, as in "提示/用户中途取消".
    for (const auto& a : ui_.alerts()) out.push_back(a.title + "/" + a.message);
    return out;
  }
  // The WeChat app installed and the app registered with it.
  static void installWeChat() {
    sdk::WeChatClient::setInstalled(true);
    sdk::WeChatClient::registerApp("wxd5012cddef3f95a3", "塔沃商城");
  }
  // The order string is full of quotes, so the reply is built as a value and serialised, which
  // escapes them for JSON.
  void replyPaymentInfo(const std::string& orderInfo) {
    store.reply("GET", "/api/app/100/alipay/request.json",
                fnd::toJson(fnd::Value{{"success", "1"}, {"data", {{"orderInfo", orderInfo}}}}));
  }
};

TEST_F(PayPagesTest, TheAmountDueShowsTwoDecimals) {
  // "1999.5" is padded to two decimals and "1999" gains ".00". Text that is no plain number keeps
  // its form and still gets ".00": "1,999" becomes "1,999.00" and the empty text becomes ".00".
  const std::pair<fnd::Value, const char*> cases[] = {
      {"1999", "应支付金额￥1999.00"},     {"1999.50", "应支付金额￥1999.50"}, {"1999.5", "应支付金额￥1999.50"},
      {1999, "应支付金额￥1999.00"},       {12.5, "应支付金额￥12.50"},       {"0.01", "应支付金额￥0.01"},
      {"1,999", "应支付金额￥1,999.00"},  {"", "应支付金额￥.00"},
  };
  for (const auto& [amount, text] : cases) {
    SCOPED_TRACE(fnd::toJson(amount));
    EXPECT_EQ(mall::OrderPayNewViewController::amountText(amount), text);
  }
  auto page = openPayPage(orderOf("alipaymobile", "1999.5"));
  EXPECT_EQ(page->Amount->text(), "应支付金额￥1999.50");
}

// Once a method is chosen, the table drops both that method and "cod"; with none chosen it lists
// all four. The block for the chosen method moves the table down from 80 to 165, so it takes 85
// points.
TEST_F(PayPagesTest, TheTableListsTheOtherMethodsAndTheChosenOneHasItsOwnBlock) {
  struct Case {
    std::string chosen;
    std::vector<std::string> rows;
    double tableY;
  };
  const Case cases[] = {
      {"wxpay", {"alipaymobile", "hb"}, 165},
      {"alipaymobile", {"wxpay", "hb"}, 165},
      {"", {"alipaymobile", "wxpay", "hb", "cod"}, 80},
  };
  // A root page under the pay page, so that every round can pop back to the same starting point.
  ui_.show(ui::make<ui::NavigationController>(ui::make<TitledPage>("订单")));
  for (const Case& c : cases) {
    SCOPED_TRACE("chosen " + c.chosen);
    auto page = openPayPage(orderOf(c.chosen));
    EXPECT_EQ(codesOf(page->otherypeArray), c.rows);
    EXPECT_EQ(page->tableView->frame().minY(), c.tableY);
    // Every row is reachable: the table ends at the bottom of the page.
    EXPECT_EQ(page->tableView->frame().height(), page->viewH - c.tableY);
    // The block and the label above the other methods go together: without a chosen method both
    // are hidden.
    EXPECT_EQ(page->defaultPayView->isHidden(), c.chosen.empty());
    EXPECT_EQ(page->OtherPayLabel->isHidden(), c.chosen.empty());
    if (!c.chosen.empty()) {
      EXPECT_EQ(page->DefImage->image()->name(), c.chosen == "wxpay" ? "ic-weixin" : "ic-zfb");
      EXPECT_EQ(page->DefName->text(), c.chosen == "wxpay" ? "微信支付" : "支付宝");
      EXPECT_EQ(page->DefComments->text(), "推荐使用");
    }
    // Computed again, not added again, on the next appearance.
    ui_.pushController(ui::make<TitledPage>("上面"));
    // Going back makes the pay page appear a second time. If the list were appended to, the two
    // rows for "wxpay" would become four.
    ui_.back();
    EXPECT_EQ(codesOf(page->otherypeArray), c.rows);
    ui_.navigation()->popViewControllerAnimated(false);
  }
  // The chosen method and the upper-case code stay apart from "cod".
  auto page = openPayPage(orderOf("hb"), {method("hb"), method("COD"), method("cod"), method("alipayapp")});
  // "hb" goes because it is chosen and "cod" because another method is. "COD" stays, since codes
  // are compared exactly, and the given order is kept.
  EXPECT_EQ(codesOf(page->otherypeArray), (std::vector<std::string>{"COD", "alipayapp"}));
  // An unrecognised code falls back to the cash-on-delivery icon.
  EXPECT_EQ(mall::OrderPayNewViewController::iconForPaymentCode("COD"), "ic-hdfk");
  EXPECT_EQ(mall::OrderPayNewViewController::iconForPaymentCode("hb"), "ic-hbf");
}

TEST_F(PayPagesTest, AlipayPaysTheServersOrderStringAndOnlyAVerifiedResultOpensThePaySuccessPage) {
  // Set once for both codes, as either one must take the same route.
  replyPaymentInfo(payment_results::kOrderString);
  for (const std::string code : {"alipaymobile", "alipayapp"}) {
    SCOPED_TRACE(code);
    // Payments recorded in the previous round would upset the index 0 and the count of 2 used
    // below.
    sdk::PaymentClient::reset();
    store.clearRequests();
    auto page = openPayPage(orderOf(code));
    // Forgets alerts shown so far, because the check below expects exactly one.
    ui::Application::shared().clearShown();
    ui_.tap("立即支付");
    ASSERT_TRUE(waitFor([] { return !sdk::PaymentClient::payments().empty(); }));
    EXPECT_EQ(store.last().path, "/api/app/100/alipay/request.json");
    EXPECT_EQ(store.query("orderSn"), payment_results::kOrderSn);
    const auto& payment = sdk::PaymentClient::payments()[0];
    EXPECT_EQ(payment.orderString, payment_results::kOrderString);
    EXPECT_EQ(payment.scheme, "alipay2088101568358171");
    // A payment in full carries "0" as its number of instalments. The manager is a shared
    // instance, so a number left by an earlier instalment payment must not survive here.
    EXPECT_EQ(mall::XMPayManager::sharedInstance().stagingNum, "0");
    // The payment app's screen shows the amount until it answers.
    EXPECT_TRUE(ui_.exists("￥1999.50"));
    // Any status but a paid one ends here: the memo is shown as the alert's message and the page
    // stays on top.
    sdk::PaymentClient::answerPayment({{"resultStatus", "6001"}, {"memo", "用户中途取消"}});
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"提示/用户中途取消"});
    EXPECT_EQ(ui_.top(), page.get());
    ui_.pressAlert("确定");

    ui_.tap("立即支付");
    // The second payment shows that a cancelled one leaves the page ready for another tap.
    ASSERT_TRUE(waitFor([] { return sdk::PaymentClient::payments().size() == 2; }));
    // Status 9000 alone is not enough. The content and its signature have to verify before the
    // result page opens.
    sdk::PaymentClient::answerPayment(payment_results::paymentResult("9000", "", payment_results::kSignedContent,
                                                                     payment_results::kSignature));
    EXPECT_TRUE(std::dynamic_pointer_cast<mall::PaySuccessViewController>(ui_.navigation()->viewControllers().back()));
    EXPECT_TRUE(ui_.exists("付款成功"));
    ui_.navigation()->popToRootViewControllerAnimated(false);
  }
}

// A refusal is the store's word, a request without an answer the network error's text.
TEST_F(PayPagesTest, AFailedPaymentInformationRequestStartsNothingAndSaysWhy) {
  StoreReply refused, dropped;
  refused.body = R"({"success":"0","message":"订单已支付","data":null})";
  // The body is a complete success, but the connection is closed, so the page must report the
  // network error and not act on the body.
  dropped.body = R"({"success":"1","data":{"orderInfo":"x"}})";
  dropped.closeConnection = true;
  const std::pair<StoreReply, const char*> cases[] = {{refused, "订单已支付"}, {dropped, "网络连接丢失"}};
  for (const auto& [reply, told] : cases) {
    SCOPED_TRACE(told);
    clearToasts();
    store.clearRequests();
    store.reply("GET", "/api/app/100/alipay/request.json", reply);
    auto page = openPayPage(orderOf("alipaymobile"));
    ui_.tap("立即支付");
    // Both conditions are needed: the count alone is met while the request is still under way, and
    // isWaiting() alone could be false before it starts.
    ASSERT_TRUE(waitFor([&] { return store.count() == 1 && !page->isWaiting(); }));
    ui_.settle();
    EXPECT_TRUE(sdk::PaymentClient::payments().empty());
    // Exactly one text is expected, so a refusal must not be reported twice on its way to the
    // page.
    EXPECT_EQ(posted(), std::vector<std::string>{told});
    EXPECT_EQ(ui_.top(), page.get());
  }
}

// An order handed over without a method's name shows none.
TEST_F(PayPagesTest, AMethodWithoutANameShowsNone) {
  // The null entry means the key is removed from the order; the second entry leaves the key there
  // with the text "<null>". Both must show as an empty name.
  for (const fnd::Value& name : {fnd::Value(), fnd::Value("<null>")}) {
    fnd::Value order = orderOf("wxpay");
    if (name.is_null()) order.erase("paymentName");
    else order["paymentName"] = name;
    auto page = openPayPage(order);
    EXPECT_EQ(page->DefName->text(), "");
  }
}

// A tap while the store prepares the payment starts nothing more (two would open the payment app
// twice for one order); WeChat's preparation counts too. A refusal lets the next tap through.
TEST_F(PayPagesTest, ATapWhileThePaymentIsPreparedStartsNoSecondPayment) {
  installWeChat();
  const std::string infoPath = "/api/app/100/alipay/request.json", weChatPath = "/api/app/100/wxpay/request.json";
  auto held = [](fnd::Value body) {
    StoreReply reply;
    reply.body = fnd::toJson(body);
    // A held reply stays in the store until release(), which keeps the page in its preparing state
    // for as long as the test needs.
    reply.held = true;
    return reply;
  };
  store.reply("GET", infoPath, held({{"success", "1"}, {"data", {{"orderInfo", payment_results::kOrderString}}}}));
  store.reply("GET", weChatPath,
              held({{"success", 1},
                    {"data",
                     {{"partnerid", "1"},
                      {"prepayid", "wx1"},
                      {"noncestr", "n"},
                      {"timestamp", "1"},
                      {"package", "Sign=WXPay"},
                      {"sign", "S"}}}}));
  // Taps "立即支付", and once more while the store holds each step's reply (`steps`, in order) before
  // letting it through; then on every turn of the main loop until the payment app's screen is up,
  // then lets every request end (a second one would wait for the first one's connection).
  auto tapUntil = [&](const std::vector<std::string>& steps, const std::function<bool()>& paying) {
    ui_.tap("立即支付");
    for (const auto& path : steps) {
      // The request has arrived and its reply is held, so the tap that follows surely falls within
      // the preparation.
      if (!waitFor([&] { return store.count("GET", path) == 1 && store.holding() == 1; })) return false;
      ui_.tap("立即支付");
      store.release();
    }
    // The taps go on inside the condition, which covers the gap between the store's reply and the
    // payment app's screen.
    return waitFor([&] {
             if (paying()) return true;
             ui_.tap("立即支付");
             return false;
           }) &&
           waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; });
  };

  openPayPage(orderOf("alipaymobile"));
  // Alipay has one step to hold, the payment information.
  ASSERT_TRUE(tapUntil({infoPath}, [] { return !sdk::PaymentClient::payments().empty(); }));
  EXPECT_EQ(store.count("GET", infoPath), 1u);
  EXPECT_EQ(sdk::PaymentClient::payments().size(), 1u);
  // Ends the payment app's part and brings up the alert, which has to be pressed away before the
  // next page is opened.
  sdk::PaymentClient::answerPayment({{"resultStatus", "6001"}, {"memo", "用户中途取消"}});
  ui_.pressAlert("确定");

  // tapUntil expects a count of exactly 1 per path, so the Alipay part's request must be forgotten
  // first.
  store.clearRequests();
  ui_.navigation()->popToRootViewControllerAnimated(false);
  auto weChat = openPayPage(orderOf("wxpay"));
  // WeChat has two steps: the payment information, then its own preparation. The page has to stay
  // locked from the first tap through both.
  ASSERT_TRUE(tapUntil({infoPath, weChatPath}, [] { return !sdk::WeChatClient::payRequests().empty(); }));
  EXPECT_EQ(store.count("GET", infoPath), 1u);
  EXPECT_EQ(store.count("GET", weChatPath), 1u);
  EXPECT_EQ(sdk::WeChatClient::payRequests().size(), 1u);
  // Once the request is with the WeChat app, the page is no longer waiting.
  EXPECT_FALSE(weChat->isWaiting());
  sdk::WeChatClient::answerPayment(-2);

  store.clearRequests();
  // Replaces the held reply with a refusal that is answered at once.
  store.reply("GET", infoPath, R"({"success":"0","message":"订单已支付","data":null})");
  ui_.navigation()->popToRootViewControllerAnimated(false);
  auto refused = openPayPage(orderOf("alipaymobile"));
  ui_.tap("立即支付");
  ASSERT_TRUE(waitFor([&] { return !refused->isWaiting(); }));
  ui_.tap("立即支付");
  // The second request shows that the refusal released the page; a lock left behind would keep the
  // count at 1.
  ASSERT_TRUE(pollFor([&] { return store.count("GET", infoPath) == 2; }));
}

TEST_F(PayPagesTest, HuabeiOpensTheInstalmentPageWithoutAskingTheStore) {
  ui::Storyboard::registerController(mall::kAboutVCStoryboard, mall::kHBStagingScene,
                                     [] { return ui::make<InstalmentPage>(); });
  auto methods = allMethods();
  openPayPage(orderOf("alipaymobile"), methods);
  ui_.tap("花呗分期");
  auto instalments = std::dynamic_pointer_cast<InstalmentPage>(ui_.navigation()->viewControllers().back());
  ASSERT_TRUE(instalments);
  // Compares pointers: the method object from the list is passed on, not a rebuilt one.
  EXPECT_EQ(instalments->data, methods[2]);
  EXPECT_EQ(instalments->price, "1999.50");
  EXPECT_EQ(instalments->orderSn, payment_results::kOrderSn);
  // Opening the page costs no request; the payment information is asked for only when paying.
  EXPECT_EQ(store.count(), 0u);
  // Storyboard registrations are shared between tests, so the real pages are registered again.
  mall::registerPayScreens();
}

// The WeChat route: the order number out of the store's order string, the preparation request,
// the pay request to the WeChat app; the success notification reaches only the page whose payment
// is pending, and only once, and opens the result only when the store's order detail says paid.
TEST_F(PayPagesTest, WeChatPaysThePreparedRequestAndOnlyThePendingPageOpensTheResult) {
  installWeChat();
  replyPaymentInfo(R"(partner="1"&out_trade_no="TM20251206001"&total_fee="1999.50")");
  store.reply("GET", "/api/app/100/wxpay/request.json",
              R"({"success":1,"data":{"partnerid":"1230000109","prepayid":"wx201612","noncestr":"n1",)"
              R"("timestamp":"1481500000","package":"Sign=WXPay","sign":"S1"}})");
  // A page without a pending payment below, another above: only the paying page reacts.
  auto below = ui_.push<mall::OrderSubmitSucceedCtr>();
  auto page = openPayPage(orderOf("wxpay"));
  ui_.tap("立即支付");
  ASSERT_TRUE(waitFor([] { return !sdk::WeChatClient::payRequests().empty(); }));
  const auto requests = store.all();
  // In order: the payment information, the WeChat preparation, and the order detail that serves as
  // the state before paying.
  ASSERT_EQ(requests.size(), 3u);
  const auto& request = requests[1];
  EXPECT_EQ(request.path, "/api/app/100/wxpay/request.json");
  // The order number is cut out of the order string with its quotes and sent that way, so the
  // quotes belong to the expected value.
  EXPECT_EQ(request.query("orderSn"), "\"TM20251206001\"");
  EXPECT_EQ(request.header("Authorization"), "Bearer api-1 member-7");
  // The order looked at before the WeChat app has the payment (here the store does not answer).
  const std::string detailPath = "/api/app/100/order/orderDetail.json";
  EXPECT_EQ(requests[2].path, detailPath);
  EXPECT_EQ(requests[2].query("orderSn"), payment_results::kOrderSn);
  // The reply's timestamp is text and becomes a number in the request; the other fields are passed
  // on as served.
  EXPECT_EQ(sdk::WeChatClient::payRequests()[0],
            (sdk::WeChatClient::PayReq{"1230000109", "wx201612", "n1", "Sign=WXPay", "S1", 1481500000}));
  EXPECT_TRUE(mall::WeChatPayment::isPendingFor(*page));
  sdk::WeChatClient::answerPayment(0);  // the WeChat app's screen closes
  // From here on the store counts only the questions that follow the WeChat app's answers.
  store.clearRequests();
  auto& center = fnd::NotificationCenter::defaultCenter();
  auto detail = [](const char* paymentStatus) {
    // The data is a list holding one order, and paymentStatus is what decides: "100" is unpaid and
    // "101" paid.
    return fnd::Value{{"success", 1},
                      {"data", {{{"orderSn", payment_results::kOrderSn}, {"paymentStatus", paymentStatus}}}}}
        .dump();
  };
  // The store does not know of the payment: no result page, a clear text, still pending.
  store.reply("GET", detailPath, detail("100"));
  center.post(mall::kGotoSuccessPage);
  ASSERT_TRUE(waitFor([&] { return !posted().empty(); }));
  EXPECT_EQ(posted(), std::vector<std::string>{mall::kPaymentUnconfirmedText});
  EXPECT_EQ(store.last().query("orderSn"), payment_results::kOrderSn);
  EXPECT_EQ(stackTitles().back(), "OrderPayNewViewController");
  // An unconfirmed payment stays pending, so a later success notification can still ask the store
  // again and open the result.
  EXPECT_TRUE(mall::WeChatPayment::isPendingFor(*page));

  store.reply("GET", detailPath, detail("101"));
  center.post(mall::kGotoSuccessPage);
  // Posted twice in a row on purpose: the second arrives while the first one's question is open
  // and must neither ask again nor open a second result page.
  center.post(mall::kGotoSuccessPage);
  ASSERT_TRUE(waitFor([&] { return stackTitles().back() == "PaySuccessViewController"; }));
  ui_.settle();
  EXPECT_EQ(stackTitles(), (std::vector<std::string>{"OrderSubmitSucceedCtr", "OrderPayNewViewController",
                                                    "PaySuccessViewController"}));
  // One question came from the "100" round and one from the two posts together.
  EXPECT_EQ(store.count("GET", detailPath), 2u) << "one question per answer of the WeChat app";

  // A failure ends the pending payment: a later success opens nothing.
  ui_.navigation()->popViewControllerAnimated(false);
  ui_.tap("立即支付");
  ASSERT_TRUE(waitFor([] { return sdk::WeChatClient::payRequests().size() == 2; }));
  // The failure has to be posted first: it clears the pending payment, so the success after it
  // finds no page to act on.
  center.post(mall::kGotoFaildPage);
  center.post(mall::kGotoSuccessPage);
  // The order-submitted page and the pay page remain, with no result page above them.
  EXPECT_EQ(stackTitles().size(), 2u);
  EXPECT_FALSE(mall::WeChatPayment::isPendingFor(*below));
}

// A WeChat payment is confirmed by what the store's detail says of the part it paid, as the store
// said before the payment went to the WeChat app: a deposit by its payment time (the order then
// awaits its balance), a balance or a whole order only by the order paid. A deposit paid earlier
// confirms no balance payment.
TEST_F(PayPagesTest, AWeChatDepositIsConfirmedByItsPaymentTimeAndABalanceOnlyByTheOrderPaid) {
  installWeChat();
  replyPaymentInfo(R"(out_trade_no="TM20251206001"&total_fee="100.00")");
  store.reply("GET", "/api/app/100/wxpay/request.json",
              R"({"success":1,"data":{"partnerid":"1","prepayid":"wx1","noncestr":"n","timestamp":"1",)"
              R"("package":"Sign=WXPay","sign":"S"}})");
  // An unpaid order of `orderType`, its deposit paid at `depositPayTime` ("" when not).
  auto detail = [](int orderType, const fnd::Value& depositPayTime, const char* paymentStatus = "100") {
    // In the cases below, orderType is 1 while the deposit is due and 2 once it is paid and the
    // balance remains. paymentStatus "100" is an unpaid order and "101" one paid in full.
    return fnd::Value{{"success", 1},
                      {"data",
                       {{{"orderSn", payment_results::kOrderSn},
                         {"orderStatus", "200"},
                         {"isCod", "0"},
                         {"orderType", orderType},
                         {"paymentStatus", paymentStatus},
                         {"groupOrderInfoA", {{"depositAmount", "100"}, {"depositPayTime", depositPayTime}}}}}}}
        .dump();
  };
  // The same detail of another order.
  auto anotherOrder = [](std::string reply) {
    // 13 is the length of TM20251206001, so the number is replaced whole. The reply is taken by
    // value, which leaves the caller's text as it was.
    return reply.replace(reply.find(payment_results::kOrderSn), 13, "TM20251206002");
  };
  const std::string paidDeposit = "2025-12-06 10:00:00";
  // before and after together decide the outcome: the first tells which part is being paid, the
  // second whether that part has been paid.
  struct Case {
    const char* name;
    std::string before, after;  // the detail when the payment starts, and after WeChat's success
    bool confirmed;
  } cases[] = {
      {"a deposit paid", detail(1, ""), detail(2, paidDeposit), true},
      {"a deposit with its time \"<null>\" paid", detail(1, "<null>"), detail(2, paidDeposit), true},
      {"a deposit covering the whole order", detail(1, ""), detail(1, paidDeposit, "101"), true},
      {"a deposit not yet paid", detail(1, ""), detail(1, ""), false},
      {"a balance after a deposit paid earlier", detail(2, paidDeposit), detail(2, paidDeposit), false},
      {"a balance paid", detail(2, paidDeposit), detail(2, paidDeposit, "101"), true},
      {"without an answer before", R"({"success":0,"message":""})", detail(2, paidDeposit), false},
      {"another order paid", detail(2, paidDeposit), anotherOrder(detail(2, paidDeposit, "101")), false},
  };
  const std::string detailPath = "/api/app/100/order/orderDetail.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous round's pay requests, which would otherwise end the wait below at once;
    // the app is then installed again.
    sdk::WeChatClient::resetClient();
    installWeChat();
    clearToasts();
    store.reply("GET", detailPath, c.before);
    auto page = openPayPage(orderOf("wxpay", "100"));
    ui_.tap("立即支付");
    // The pay request goes out after the page has asked for the detail, so by now the before reply
    // has been used and can be replaced.
    ASSERT_TRUE(waitFor([] { return !sdk::WeChatClient::payRequests().empty(); }));
    sdk::WeChatClient::answerPayment(0);
    // Swapped in before the notification is posted, because that is what makes the page ask for
    // the detail again.
    store.reply("GET", detailPath, c.after);
    fnd::NotificationCenter::defaultCenter().post(mall::kGotoSuccessPage);
    // Ends on either outcome, the result page or a text, so a wrong outcome fails the checks below
    // and not the wait.
    ASSERT_TRUE(waitFor([&] { return stackTitles().back() == "PaySuccessViewController" || !posted().empty(); }));
    EXPECT_EQ(stackTitles().back() == "PaySuccessViewController", c.confirmed);
    // Confirmation uses up the pending payment; without it the payment stays open for another try.
    EXPECT_EQ(mall::WeChatPayment::isPendingFor(*page), !c.confirmed);
    if (!c.confirmed) {
      EXPECT_EQ(posted(), std::vector<std::string>{mall::kPaymentUnconfirmedText});
    }
    ui_.navigation()->popToRootViewControllerAnimated(false);
  }
}

// The page pays only the amount it shows: when the store prepares another (the balance, after a
// deposit whose confirmation failed), no payment starts and the page says why; the same amount
// written otherwise pays.
TEST_F(PayPagesTest, APaymentOfAnotherAmountThanThePageShowsIsRefused) {
  installWeChat();
  store.reply("GET", "/api/app/100/wxpay/request.json",
              R"({"success":1,"data":{"partnerid":"1","prepayid":"wx1","noncestr":"n","timestamp":"1",)"
              R"("package":"Sign=WXPay","sign":"S"}})");
  // The store prepares 3179.00 while the page shows 100.
  replyPaymentInfo(R"(out_trade_no="TM20251206001"&total_fee="3179.00")");
  for (const std::string code : {"alipaymobile", "wxpay"}) {
    SCOPED_TRACE(code);
    clearToasts();
    store.clearRequests();
    auto page = openPayPage(orderOf(code, 100));
    ui_.tap("立即支付");
    ASSERT_TRUE(waitFor([] { return !posted().empty(); }));
    EXPECT_EQ(posted(), std::vector<std::string>{mall::kPayAmountChangedText});
    // One request means the page stopped after the payment information and did not ask for
    // WeChat's preparation.
    EXPECT_EQ(store.count(), 1u);
    EXPECT_TRUE(sdk::WeChatClient::payRequests().empty());
    EXPECT_TRUE(sdk::PaymentClient::payments().empty());
    // The refusal must release the page, or its button would stay dead.
    EXPECT_FALSE(page->isWaiting());
    ui_.navigation()->popToRootViewControllerAnimated(false);
  }
  clearToasts();
  // The page holds the number 100 and the order string "100.00". They are compared as amounts, so
  // the payment goes ahead.
  replyPaymentInfo(R"(out_trade_no="TM20251206001"&total_fee="100.00")");
  openPayPage(orderOf("wxpay", 100));
  ui_.tap("立即支付");
  ASSERT_TRUE(waitFor([] { return !sdk::WeChatClient::payRequests().empty(); }));
  EXPECT_TRUE(posted().empty());
}

// A payment order the store prepared for another order than the page's pays nothing: neither
// payment app gets it and WeChat is asked for no order, as when the request failed.
TEST_F(PayPagesTest, APaymentOrderForAnotherOrderStartsNothing) {
  installWeChat();
  store.reply("GET", "/api/app/100/wxpay/request.json",
              R"({"success":1,"data":{"partnerid":"1","prepayid":"wx1","noncestr":"n","timestamp":"1",)"
              R"("package":"Sign=WXPay","sign":"S"}})");
  // The first string names another order outright. The second begins with the right number but
  // repeats out_trade_no with another one, unquoted and at the end; one matching entry must not be
  // enough.
  const char* infos[] = {R"(out_trade_no="TM20251206002"&total_fee="100.00")",
                         R"(out_trade_no="TM20251206001"&total_fee="100.00"&x=1&out_trade_no=TM20251206002)"};
  for (const std::string code : {"alipaymobile", "wxpay"})
    for (const char* info : infos) {
      SCOPED_TRACE(code + " " + info);
      replyPaymentInfo(info);
      store.clearRequests();
      auto page = openPayPage(orderOf(code, 100));
      ui_.tap("立即支付");
      ASSERT_TRUE(waitFor([&] { return store.count() == 1 && !page->isWaiting(); }));
      // Lets follow-up work run before the count is taken again, so a late WeChat request would be
      // noticed.
      ui_.settle();
      EXPECT_EQ(store.count(), 1u);
      EXPECT_TRUE(sdk::WeChatClient::payRequests().empty());
      EXPECT_TRUE(sdk::PaymentClient::payments().empty());
      EXPECT_EQ(stackTitles().back(), "OrderPayNewViewController");
      ui_.navigation()->popToRootViewControllerAnimated(false);
    }
}

TEST_F(PayPagesTest, WeChatIsPaidOnlyWithAPreparedRequestAndAnInstalledApp) {
  // This order string has no total_fee. The page goes on to WeChat's preparation all the same, so
  // a missing amount is not treated as a changed one.
  replyPaymentInfo(R"(out_trade_no="TM20251206001")");
  store.reply("GET", "/api/app/100/wxpay/request.json", R"({"success":0,"message":"订单已支付","data":{}})");
  auto page = openPayPage(orderOf("wxpay"));
  // Not installed: the prompt, no request.
  ui_.tap("立即支付");
  ASSERT_TRUE(waitFor([&] { return page->bagView != nullptr; }));
  EXPECT_TRUE(ui_.exists("您没有安装微信"));
  // The payment information is asked for before the check for the app, so one request has gone
  // out, but no WeChat preparation.
  EXPECT_EQ(store.count(), 1u);
  // Takes the prompt away so that the pay button can be tapped again.
  page->removeBagView();

  installWeChat();
  ui_.tap("立即支付");
  // One request from the first tap and two from the second: the payment information and the
  // refused WeChat preparation.
  ASSERT_TRUE(waitFor([&] { return store.count() == 3; }));
  ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts(), std::vector<std::string>{"订单已支付"});
  EXPECT_TRUE(sdk::WeChatClient::payRequests().empty());
  // A refused preparation must leave nothing pending, or a stray success notification could act on
  // this page.
  EXPECT_FALSE(mall::WeChatPayment::isPendingFor(*page));
}

TEST_F(PayPagesTest, BackReturnsWhereThePurchaseBegan) {
  using pay_pages_test::ShoppingCartViewController;
  struct Case {
    std::vector<std::string> below;  // the stack under the pay page
    int backTapy;
    std::vector<std::string> after;
  };
  // Where the stack holds a cart or goods page, the one nearest the root ends up on top: home,
  // goods, cart, checkout becomes home, goods. With neither, backTapy 2 goes back one page and 7
  // stays on the pay page.
  const Case cases[] = {
      {{"购物车", "结算"}, 0, {"购物车"}},
      {{"首页", "商品", "购物车", "结算"}, 0, {"首页", "商品"}},
      {{"购物车", "商品", "结算"}, 1, {"购物车"}},
      {{"首页", "商品", "结算"}, 1, {"首页", "商品"}},
      {{"我的", "订单"}, 2, {"我的", "订单"}},
      {{"购物车", "订单"}, 2, {"购物车"}},
      {{"购物车", "商品", "订单"}, 7, {"购物车"}},
      {{"我的", "订单"}, 7, {"我的", "订单", "OrderPayNewViewController"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.below) + " " + std::to_string(c.backTapy));
    std::vector<std::shared_ptr<ui::ViewController>> stack;
    for (const std::string& title : c.below) {
      // These two need their own classes, since the back navigation finds them by class name and
      // not by title.
      if (title == "购物车") stack.push_back(ui::make<ShoppingCartViewController>());
      else if (title == "商品") stack.push_back(ui::make<SingleGoodsCtr>());
      else stack.push_back(ui::make<TitledPage>(title));
    }
    // A fresh navigation for each case, so no page of the previous stack can be found.
    auto navigation = ui::make<ui::NavigationController>(stack.front());
    ui_.show(navigation);
    for (std::size_t i = 1; i < stack.size(); ++i) navigation->pushViewController(stack[i], false);
    auto page = openPayPage(orderOf("alipaymobile"), allMethods(), c.backTapy);
    ui_.tap("返回");
    EXPECT_EQ(stackTitles(), c.after);
  }
}

TEST_F(PayPagesTest, TheOrderSubmittedPageShowsTheOrderAndLeadsBackOrToTheOrderList) {
  // The grouping in "￥12,345" depends on the locale, so it is fixed here and reset at the end.
  fnd::setDeviceLocale("zh_CN");
  const double widths[] = {375, 320};
  for (double w : widths) {
    SCOPED_TRACE(w);
    ui::Screen::main().setSize({w, 568});
    auto page = ui::make<mall::OrderSubmitSucceedCtr>();
    // The order number is given as a number and the amount as text; the page must show both.
    page->succeedPar = {{"orderSn", 123}, {"orderAmount", "12345"}, {"paymentCode", "cod"}};
    ui_.show(ui::make<ui::NavigationController>(ui::make<TitledPage>("购物车")));
    ui_.navigation()->pushViewController(ui::make<TitledPage>("结算"), false);
    ui_.pushController(page);
    const auto& view = *page->successView;
    EXPECT_EQ(view.lab_orderCode->text(), "订单编号:123");
    EXPECT_EQ(view.lab_orderCash->text(), "应付金额:￥12,345");
    EXPECT_EQ(view.lab_mess->text(), "您的订单已经提交成功");
    EXPECT_TRUE(view.lab_notice->isHidden());
    EXPECT_EQ(view.lab_orderCode->frame().minY(), 309);
    // The three lines keep a width of 144 on both screens: at 375, x is 271 / 2 - 20 = 115.5 and
    // 375 - 231 = 144; at 320, x is 88 and 320 - 176 = 144.
    const double x = (w - 104) / 2 - 20;
    for (const auto& line : {view.lab_greeting, std::static_pointer_cast<ui::Label>(view.lab_mess), view.lab_notice}) {
      EXPECT_EQ(line->frame().minX(), x);
      EXPECT_EQ(line->frame().width(), w - 2 * x);
    }
    EXPECT_EQ(view.but_action->frame().minY(), page->viewH - 46);
    ui_.tap("查看订单");
    // Cart, checkout and this page make three; the order list is pushed on top as the fourth.
    EXPECT_EQ(ui_.navigation()->viewControllers().size(), 4u);
    ui_.navigation()->popViewControllerAnimated(false);
    ui_.tap("返回");
    // Back skips the checkout page, which must not be reached again once the order is submitted.
    EXPECT_EQ(stackTitles(), std::vector<std::string>{"购物车"});
  }
  fnd::setDeviceLocale("");
}

TEST_F(PayPagesTest, ThePaySuccessPageLeavesThePurchaseRoadForTheHomeTab) {
  auto shell = ui::make<TabShell>();
  // The page finds the tab root through the application's delegate, so the shell has to be in
  // place before the tap on back.
  ui::Application::shared().delegate = shell;
  shell->tabs = ui::make<ui::TabBarController>();
  auto home = ui::make<ui::NavigationController>(ui::make<TitledPage>("首页"));
  auto cart = ui::make<ui::NavigationController>(ui::make<ShoppingCartViewController>());
  shell->tabs->setViewControllers({home, cart});
  ui_.show(shell->tabs);
  // Starts on the cart's tab, so that the switch to the home tab can be seen.
  shell->tabs->setSelectedIndex(1);
  cart->pushViewController(ui::make<TitledPage>("结算"), false);
  cart->pushViewController(ui::make<TitledPage>("支付"), false);
  auto page = ui::make<mall::PaySuccessViewController>();
  cart->pushViewController(page, false);
  EXPECT_TRUE(ui_.exists("付款成功"));
  EXPECT_TRUE(ui_.exists("主人，您的宝物正加急呈送中\n若无劫匪出没，不日便可到达"));
  EXPECT_EQ(page->imageView->frame().minX(), 135.5);
  EXPECT_EQ(page->titleLabel->frame().minY(), 184);
  EXPECT_EQ(page->messageLabel->frame().minY(), 214);
  ui_.tap("返回");
  // Both effects are checked: the cart's stack is cut down to its root, and the home tab is
  // selected.
  EXPECT_EQ(cart->viewControllers().size(), 1u);
  EXPECT_EQ(shell->tabs->selectedIndex(), 0);
  // The application object is shared, so the shell is removed before other tests run.
  ui::Application::shared().delegate.reset();
}

}  // namespace pay_pages_test
