// The order detail screen against the loopback store: the bar for every order state, the rows it
// derives, the countdowns on the virtual clock, the balance coupon with its submission, paying,
// cancelling, and loads that fail or bring no order.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pay/OrderPayNewViewController.h"
#include "client_support/session_fixture.h"
#include "coupon/CouponModel.h"
#include "coupon/CouponRule.h"
#include "foundation/http_client.h"
#include "client_support/route_stub.h"
#include "kit/routes/CouponChooserRoute.h"
#include "kit/routes/LogisticsTrackingRoute.h"
#include "kit/routes/OrderDetailRoute.h"
#include "kit/routes/ProductRoute.h"
#include "kit/routes/ServiceRoute.h"
#include "order/OrderDetailCtr.h"
#include "order/OrderListModel.h"
#include "ui/navigation.h"

namespace order_detail_test {

using mall::OrderDetailCtr;

// Each test scripts the store's JSON replies, opens the detail page through its route, waits until
// the page is idle, then presses bar buttons or moves the clock and compares what the page shows
// with what the store was asked. A reply stays in force for its path until another replaces it, so
// it has to be set before the tap or refresh that requests it. `openWith` hands the page over in
// `screen`, which the bar helpers and `settle` read, so it runs before them. Index paths the page
// reports back to its opener collect in `told`.
constexpr const char* kDetailPath = "/api/app/100/order/orderDetail.json";
constexpr const char* kCancelPath = "/api/app/100/order/cancelOrder.json";
constexpr const char* kTailPath = "/api/app/100/order/submitTailCoupon.json";

// An order numbered TM1 with one goods line; `extra` overrides or adds keys.
fnd::Value detailOrder(const fnd::Value& extra) {
  // The base codes 200/100 with `isCod` 0 and `orderType` 0 stand for an unpaid order, so a test
  // that passes nothing gets the bar "去支付", "取消订单". Amounts are strings while codes are numbers.
  fnd::Value order = {{"orderSn", "TM1"},
                      {"orderId", 77},
                      {"orderStatus", 200},
                      {"paymentStatus", 100},
                      {"isCod", 0},
                      {"orderType", 0},
                      {"productAmount", "2000"},
                      {"totalAmount", "100"},
                      {"orderAmount", "1900"},
                      {"paymentCode", "wxpay"},
                      {"papaymentName", "微信支付"},
                      {"productList", fnd::Value::array({{{"productId", 5001},
                                                          {"productName", "冰箱"},
                                                          {"price", "2000"},
                                                          {"number", 1},
                                                          {"cOrderSn", "TM101"}}})},
                      {"groupOrderInfoA", fnd::Value::object()},
                      {"invoice", {{"invoiceType", 2}, {"invoiceTitle", "个人"}}}};
  // The merge is shallow: a test that passes `invoice` or `groupOrderInfoA` replaces the whole
  // nested object and has to supply each nested key it relies on.
  for (const auto& [key, value] : extra.items()) order[key] = value;
  return order;
}

// The order travels as the one element of an array under `data`; an empty array there is how a
// test expresses "no order".
std::string detailReply(const fnd::Value& order) {
  return fnd::Value{{"success", 1}, {"data", fnd::Value::array({order})}}.dump();
}

class OrderDetailTest : public SessionTest {
 protected:
  // The stored login has to exist before a page opens, because the balance coupon test expects a
  // non-empty Authorization header on the submission.
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    storeMember("tok-501");
    mall::registerOrderDetailScreen();
    mall::registerPayScreens();
    // The method's code matches the base order's `paymentCode`, which lets a pay button find a
    // name for it; its description "w" comes back as `freeInfo` in the hand-over to the pay page.
    store.reply("GET", "/api/app/100/order/onlinePaymentList.json",
                R"({"data":[{"paymentCode":"wxpay","paymentName":"微信支付","paymentDescription":"w"}]})");
    // A plain page stays beneath the detail, giving tests something to pop back to and a
    // successful cancellation a page to return to.
    root = ui_.push<ui::ViewController>();
  }
  void TearDown() override {
    SessionTest::TearDown();
  }
  // Opens the detail of TM1 answered with `reply`, as the order list opens it.
  void openWith(const std::string& reply) {
    // Opening the page starts its load, so the answer is in place first.
    store.reply("GET", kDetailPath, reply);
    // The block captures the fixture, not the page, so it can still record a call that arrives
    // after the page has been destroyed.
    mall::OrderPositionBlock block = [this](ui::IndexPath path) { told.push_back(path); };
    ASSERT_TRUE(mall::open(*root, mall::OrderDetailRoute{"TM1", "TM101", ui::IndexPath{3, 0}, block}));
    ui_.settle();
    // The cast gives null if something other than the detail page came out on top. Assigning
    // `screen` also drops the reference to a page opened earlier in the same test.
    screen = std::dynamic_pointer_cast<OrderDetailCtr>(ui_.navigation()->topViewController());
    ASSERT_TRUE(screen);
    settle();
  }
  void open(const fnd::Value& extra) { openWith(detailReply(detailOrder(extra))); }
  // Both conditions are needed: the header stops when the order's load ends, but another request
  // may still be on its way. It cannot be used while the store holds a reply, since the in-flight
  // count would not reach zero.
  void settle() {
    ASSERT_TRUE(waitFor(
        [&] { return !screen->refreshHeader->isRefreshing() && fnd::HttpClient::shared().inFlight() == 0; }));
    advance(0.5);  // the loading cover's fade (less than a countdown tick)
    ui_.settle();
  }
  // The titles of the bar's visible buttons, right to left.
  std::vector<std::string> barButtons() const {
    // No bar and a bar whose buttons are hidden give the same empty result, so an expected `{}`
    // accepts either.
    std::vector<std::string> out;
    if (!screen->footerView) return out;
    for (const auto& view : screen->footerView->subviews())
      if (auto button = std::dynamic_pointer_cast<ui::Button>(view); button && !button->isHidden())
        out.push_back(button->currentTitle());
    return out;
  }
  // Needs a page that has a bar. Unlike `barButtons` it does not look at whether the button is
  // hidden, and it returns null when no title matches.
  std::shared_ptr<ui::Button> barButton(const std::string& title) const {
    for (const auto& view : screen->footerView->subviews())
      if (auto button = std::dynamic_pointer_cast<ui::Button>(view); button && button->currentTitle() == title)
        return button;
    return nullptr;
  }
  // Counts from the start of the test or the last `store.clearRequests()`, whatever the HTTP
  // method, so the numbers add up across the stages of a test.
  std::size_t requestsTo(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : store.all()) n += r.path == path;
    return n;
  }
  // Later matches overwrite earlier ones, which leaves the newest; without a match the result is a
  // default-constructed request.
  StoreRequest lastTo(const std::string& path) const {
    StoreRequest found;
    for (const auto& r : store.all())
      if (r.path == path) found = r;
    return found;
  }
  std::shared_ptr<ui::ViewController> root;
  // This reference keeps the page alive after it is popped, so a test that checks its destruction
  // resets it first.
  std::shared_ptr<OrderDetailCtr> screen;
  // Filled in call order and not emptied by `open`; a test that opens a second page clears it
  // before waiting on it.
  std::vector<ui::IndexPath> told;
};

// The codes are laid over the unpaid base order. `{"paymentStatus", 101}` alone gives 200/101,
// paid and waiting for dispatch, with after-sales offered; adding `isCod` 1 swaps that for
// cancelling. `orderType` tells the unpaid states apart, and under `orderStatus` 201
// `slowOrderProductStatu` decides: 2 is "待发货", 3 is "待收货". Combinations outside the table's known
// states, such as type 5, give an empty state and no buttons, yet the table stays visible.
TEST_F(OrderDetailTest, TheBarFollowsTheOrdersState) {
  struct Case {
    fnd::Value codes;
    const char* state;
    std::vector<std::string> buttons;
  };
  const fnd::Value timed = {{"distancePaymentTime", 100}};
  const std::vector<Case> cases = {
      {{{"isCod", 1}, {"paymentStatus", 101}}, "待发货", {"物流追踪", "取消订单"}},
      {{{"paymentStatus", 101}}, "待发货", {"物流追踪", "申请售后"}},
      {{{"orderType", 0}}, "待付款", {"去支付", "取消订单"}},
      {{{"orderType", 3}}, "待付款", {"去支付", "取消订单"}},
      {{{"orderType", 1}, {"groupOrderInfoA", timed}}, "待付定金", {"支付定金", "取消订单"}},
      {{{"orderType", 2}, {"groupOrderInfoA", timed}}, "待付尾款", {"支付尾款"}},
      {{{"orderStatus", 201}, {"slowOrderProductStatu", 2}}, "待发货", {"物流追踪", "申请售后"}},
      {{{"orderStatus", 201}, {"slowOrderProductStatu", 3}}, "待收货", {"物流追踪", "申请售后"}},
      {{{"orderStatus", 202}}, "已取消", {}},
      {{{"orderStatus", 203}}, "已完成", {"物流追踪"}},
      {{{"orderStatus", 201}, {"slowOrderProductStatu", 1}}, "", {}},
      {{{"orderType", 5}}, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codes.dump());
    open(c.codes);
    EXPECT_EQ(screen->CurrentOrderState, c.state);
    EXPECT_EQ(barButtons(), c.buttons);
    EXPECT_FALSE(screen->aTableView->isHidden());
    if (!c.buttons.empty()) {
      // The table reaches down behind the 44-high bar: with the bar's top at 600, for example, the
      // table's bottom edge has to be at 644. Checked just where buttons are expected, because the
      // other states may have no `footerView` to read.
      EXPECT_EQ(screen->footerView->frame().y() + 44,
                screen->aTableView->frame().y() + screen->aTableView->frame().height());
    }
    // Going back to `root` keeps the pages of the cases from piling up on each other.
    ui_.navigation()->popViewControllerAnimated(false);
    ui_.settle();
  }

  // A refresh after the order changed state replaces the bar.
  open({});
  ASSERT_EQ(barButtons(), (std::vector<std::string>{"去支付", "取消订单"}));
  store.reply("GET", kDetailPath, detailReply(detailOrder({{"orderStatus", 203}})));
  screen->refreshHeader->beginRefreshing();
  settle();
  EXPECT_EQ(barButtons(), std::vector<std::string>{"物流追踪"});
  // `barButtons` sees just the current `footerView`; counting the 44-high subviews shows that the
  // old bar was removed and not merely covered by the new one.
  std::size_t bars = 0;
  for (const auto& view : screen->view()->subviews()) bars += view->frame().height() == 44;
  EXPECT_EQ(bars, 1u);
  EXPECT_TRUE(ui_.screen().find("已完成") != std::string::npos);
}

TEST_F(OrderDetailTest, RowsListPromotionsDiscountsAndTheInvoice) {
  open({{"orderType", 3},
        {"flashSaleAmount", "20"},
        {"flashPaymentTime", 600},
        {"orderPromotionAmount", "10"},
        {"orderReductionAmount", "0"},
        {"couponAmount", "30"},
        {"giftCardAmount", "5.5"},
        {"couponCodeAmount", "<null>"},
        {"invoice", {{"invoiceType", 1}, {"invoiceTitle", "某公司"}, {"taxPayerNumber", "91330"},
                     {"registerAddress", "杭州"}, {"bankName", "银行"}, {"bankCardNumber", "6222"},
                     {"registerPhone", "0571"}}}});
  // The amounts 20, 10 and "0" yield two entries: a zero amount adds no promotion row.
  EXPECT_EQ(screen->thisCouponArray, (std::vector<std::string>{"限时抢购", "下单立减"}));
  // Titles and values are parallel arrays, so index 1 pairs "礼品卡" with "5.5". The literal text
  // "<null>" counts as no amount and adds neither a title nor a value.
  EXPECT_EQ(screen->CouponArray, (std::vector<std::string>{"优惠券", "礼品卡"}));
  EXPECT_EQ(screen->CouponValueArray, (std::vector<std::string>{"30", "5.5"}));
  auto& table = *screen->aTableView;
  EXPECT_EQ(table.numberOfSections(), 6);
  // Section 2 holds the promotions. Its header is 36 high when there are some, and shrinks to 0.01
  // with no view when there are none, as the end of this test checks.
  EXPECT_EQ(screen->heightForHeaderInSection(table, 2), 36.0);
  EXPECT_TRUE(ui_.exists("本订单享有的促销优惠如下："));

  // One card per tap on the VAT invoice's type.
  ui_.scroll(table, 100000);
  // The scroll before this goes far past the content's end, which brings the invoice rows at the
  // bottom into view so that the tap can find the text.
  ui_.tap("增值税发票");
  auto card = ui_.byClass<mall::CouponRule>();
  ASSERT_TRUE(card);
  EXPECT_TRUE(ui_.screen().find("纳税人识别号:91330") != std::string::npos);
  ui_.tap("我知道了");
  // One press leaves no card behind, which would fail if the tap had put up two.
  EXPECT_FALSE(ui_.byClass<mall::CouponRule>());

  // A goods row opens the product page of its product.
  {
    // The block limits the stub's lifetime to this check. The reply carries the product id as the
    // number 5001, while the route receives it as text.
    std::string opened;
    RouteStub<mall::ProductRoute> productPage([&](const mall::ProductRoute& route) { opened = route.goodsId; });
    screen->didSelectRowAtIndexPath(table, ui::IndexPath{1, 0});
    EXPECT_EQ(opened, "5001");
  }

  // No promotions: no section header.
  ui_.navigation()->popToViewController(root.get(), false);
  // The base order has no promotion keys at all, so missing keys are treated like zero amounts.
  open({});
  EXPECT_TRUE(screen->thisCouponArray.empty());
  EXPECT_EQ(screen->heightForHeaderInSection(*screen->aTableView, 2), 0.01);
  EXPECT_FALSE(screen->viewForHeaderInSection(*screen->aTableView, 2));
}

TEST_F(OrderDetailTest, TheBarOpensLogisticsAndAfterSalesAndTheMoreMenuToggles) {
  // The captured routes are declared ahead of the stubs that write to them; locals are destroyed
  // in reverse order, so the references stay valid as long as the stubs exist.
  mall::ServiceRoute service;
  mall::LogisticsTrackingRoute logistics;
  RouteStub<mall::LogisticsTrackingRoute> logisticsPage(
      [&](const mall::LogisticsTrackingRoute& route) { logistics = route; });
  RouteStub<mall::ServiceRoute> servicePage([&](const mall::ServiceRoute& route) { service = route; });
  open({{"paymentStatus", 101}});
  barButton("物流追踪")->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(logistics.orderSn, "TM1");
  EXPECT_EQ(logistics.cOrderSn, "TM101");
  EXPECT_TRUE(logistics.isOrderDetails);
  // The opened page lies above the detail, so it is popped before the next bar button is pressed.
  ui_.navigation()->popViewControllerAnimated(false);
  barButton("申请售后")->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(service.orderSn, "TM1");
  ui_.navigation()->popViewControllerAnimated(false);
  ui_.settle();

  // The same action opens and closes the menu, with `butIsSelect` holding which of the two comes
  // next.
  screen->ellipsisAction();
  EXPECT_TRUE(screen->butIsSelect);
  EXPECT_TRUE(ui_.exists("购物车"));
  screen->ellipsisAction();
  EXPECT_FALSE(screen->butIsSelect);
}

TEST_F(OrderDetailTest, CountdownsTickOncePerSecondAndStopAtZero) {
  // Opening uses up half a second, so each later `advance(1)` crosses exactly one tick. With 3
  // seconds left the ticks show 2, 1 and 0, and the one after zero turns the text to "已过期", where
  // it stays.
  open({{"orderType", 1}, {"groupOrderInfoA", {{"distancePaymentTime", 3}}}});
  ASSERT_TRUE(screen->timeLabel);
  EXPECT_EQ(screen->timeLabel->text(), "0天0时0分3秒");  // the time left from the first sight
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    advance(1);
    seen.push_back(screen->timeLabel->text());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0天0时0分2秒", "0天0时0分1秒", "0天0时0分0秒", "已过期", "已过期"}));
  const auto& attributed = screen->timeLabel->attributedText();
  EXPECT_FALSE(attributed.has_value());  // "已过期" is plain

  // 90061 is 86400 + 3600 + 60 + 1: one day, one hour, one minute, one second. Neither form pads
  // with zeros.
  EXPECT_EQ(OrderDetailCtr::lessSecondToDay(90061), "1天1时1分1秒");
  EXPECT_EQ(OrderDetailCtr::lessSecondToDay2(90061), "1天1:1:1");

  // A refresh restarts the count on one timer: still one step a second.
  store.reply("GET", kDetailPath,
              detailReply(detailOrder({{"orderType", 1}, {"groupOrderInfoA", {{"distancePaymentTime", 90062}}}})));
  screen->refreshHeader->beginRefreshing();
  settle();
  advance(1);
  // The refreshed count starts at 90062, and the first tick gives 90061. A value lower than that
  // would mean the earlier timer was still stepping the label too.
  EXPECT_EQ(screen->timeLabel->text(), "1天1时1分1秒");
  ASSERT_TRUE(screen->timeLabel->attributedText());
  EXPECT_EQ(screen->timeLabel->attributedText()->runs.size(), 4u);
  advance(1);
  EXPECT_EQ(screen->timeLabel->text(), "1天1时1分0秒");

  // The flash-sale row counts in its own form; scrolling does not reset it.
  ui_.navigation()->popToViewController(root.get(), false);
  open({{"orderType", 3}, {"flashSaleAmount", "20"}, {"flashPaymentTime", 3}});
  ASSERT_TRUE(screen->timeLabel2);
  EXPECT_EQ(screen->timeLabel2->text(), "剩余0天0:0:3");
  advance(1);
  EXPECT_EQ(screen->timeLabel2->text(), "剩余0天0:0:2");
  // Reloading builds the rows again; the next tick has to show 1, not start over from the order's
  // 3 seconds.
  screen->aTableView->reloadData();
  ui_.settle();
  advance(1);
  EXPECT_EQ(screen->timeLabel2->text(), "剩余0天0:0:1");
  // Two ticks pass here: the first shows zero, the second the expired text.
  advance(2);
  EXPECT_EQ(screen->timeLabel2->text(), "已过期");

  // Both timers stop with the screen.
  std::weak_ptr<fnd::Timer> flash = screen->timer2;
  ui_.navigation()->popToViewController(root.get(), false);
  ui_.settle();
  // Drops the test's own reference to the page. The timer was taken as a weak pointer, so the test
  // does not keep it alive either, and a destroyed timer and an invalidated one are both accepted.
  screen.reset();
  advance(1);
  EXPECT_TRUE(flash.expired() || !flash.lock()->isValid());
}

// A held loop (a long stall, the process stopped) drops the ticks it missed; both countdowns read
// the clock, so they show the time really left and end on time.
TEST_F(OrderDetailTest, AfterAHeldLoopCountdownsShowTheTimeReallyLeft) {
  struct Case {
    fnd::Value order;
    // A pointer to member lets one sequence of steps serve both countdowns; it is applied after
    // opening, since each case has a page and label of its own.
    std::shared_ptr<ui::Label> OrderDetailCtr::*label;
    std::string afterOneSecond, afterHold, atZero;
  };
  // With 100 s at the start: half a second settles and one more passes, so the tick at 1 s shows
  // 99 s, or 1:39. The hold of 30.5 s brings the clock to 32 s, leaving 68 s, or 1:8. The hold of
  // 68.5 s brings it to 100.5 s, which still shows zero, and the tick after that shows the expiry.
  const Case cases[] = {
      {{{"orderType", 1}, {"groupOrderInfoA", {{"distancePaymentTime", 100}}}}, &OrderDetailCtr::timeLabel,
       "0天0时1分39秒", "0天0时1分8秒", "0天0时0分0秒"},
      {{{"orderType", 3}, {"flashSaleAmount", "20"}, {"flashPaymentTime", 100}}, &OrderDetailCtr::timeLabel2,
       "剩余0天0:1:39", "剩余0天0:1:8", "剩余0天0:0:0"},
  };
  for (const auto& c : cases) {
    open(c.order);  // half a second passes in settling
    const auto label = (*screen).*c.label;
    ASSERT_TRUE(label);
    advance(1);
    EXPECT_EQ(label->text(), c.afterOneSecond);
    // `hold` lets time pass without running the loop, and `advance(0)` then runs what is due
    // without moving the clock. A countdown that subtracted one per tick would still show about
    // 1:38 here.
    loop().hold(30.5);
    advance(0);
    EXPECT_EQ(label->text(), c.afterHold) << "68 s left";
    loop().hold(68.5);
    advance(0);
    EXPECT_EQ(label->text(), c.atZero) << "half a second past the end, as a tick on time shows it";
    advance(1);
    EXPECT_EQ(label->text(), "已过期") << "at the next tick";
    ui_.navigation()->popToViewController(root.get(), false);
    ui_.settle();
  }
}

TEST_F(OrderDetailTest, BalanceCouponIsChosenSubmittedAndThenPaid) {
  // Keeps the callback the page gives the chooser, so the test can play the chooser and deliver
  // choices itself.
  mall::CouponChoiceBlock choose;
  RouteStub<mall::CouponChooserRoute> chooser([&](const mall::CouponChooserRoute& route) {
    choose = route.choosedCoupon;
    // -1 means that no coupon is chosen yet.
    EXPECT_EQ(route.selectedCouponTag, -1L);
  });
  const fnd::Value coupons = {{"available", fnd::Value::array({{{"couponSn", "A"}, {"couponValue", "50"}},
                                                               {{"couponSn", "B"}, {"couponValue", "80"}}})}};
  open({{"orderType", 2},
        {"couponAmount", "999"},
        {"orderAmount", "60"},
        {"totalAmount", "100"},
        {"groupOrderInfoA", {{"tailIsCoupon", 1}, {"distancePaymentTime", 0}, {"depositAmount", "500"},
                             {"depositPayTime", "2026-01-01"}, {"couponsMap", coupons}}}});
  // While a balance coupon can still be chosen the row starts at 0, not at the order's own
  // `couponAmount` of 999.
  EXPECT_EQ(screen->CouponValueArray, std::vector<std::string>{"0"});
  EXPECT_EQ(barButtons(), std::vector<std::string>{"支付尾款"});
  ui_.scroll(*screen->aTableView, 300);
  ui_.tap("(2张)");
  ASSERT_TRUE(choose);
  ui_.navigation()->popViewControllerAnimated(false);
  ui_.settle();

  auto pick = [&](const char* sn, const char* value, long index) {
    auto coupon = std::make_shared<mall::CouponModel>();
    coupon->couponSn = sn;
    coupon->couponValue = value;
    choose(coupon, index);
  };
  pick("A", "50", 0);
  // A null coupon with index -1 takes the choice back.
  choose(nullptr, -1);
  pick("B", "80", 1);  // worth more than the balance: nothing is left to pay
  // B's 80 is added to the original total, 100 + 80 = 180, and taken from the original balance, 60
  // - 80, which stops at zero. Had A's 50 not been undone, the total would be 230.
  EXPECT_EQ(screen->CurrentTotalAmount, "180.00");
  EXPECT_EQ(screen->CurrentorderAmount, "0.00");
  EXPECT_EQ(screen->selectedcouponSn, "B");

  // A refused submission leaves the page open with its choice intact, so the same button can
  // submit again.
  store.reply("POST", kTailPath, R"({"success":false})");
  barButton("支付尾款")->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts(), std::vector<std::string>{"修改订单失败!"});
  EXPECT_EQ(ui_.navigation()->topViewController().get(), screen.get());

  store.reply("POST", kTailPath, R"({"success":true})");
  barButton("支付尾款")->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<mall::OrderPayNewViewController*>(ui_.top()) != nullptr; }));
  EXPECT_EQ(lastTo(kTailPath).form("orderId"), "77");
  EXPECT_EQ(lastTo(kTailPath).form("couponSn"), "B");
  EXPECT_FALSE(lastTo(kTailPath).header("Authorization").empty());
  auto* pay = dynamic_cast<mall::OrderPayNewViewController*>(ui_.top());
  // The pay page receives the balance after the coupon, "0.00", and not the order's 60.
  EXPECT_EQ(pay->returnDictionary,
            (fnd::Value{{"orderSn", "TM1"}, {"orderAmount", "0.00"}, {"paymentName", "微信支付"},
                        {"paymentCode", "wxpay"}, {"freeInfo", "w"}}));
  // Once the store has accepted the coupon the choice is closed: the flag is cleared and the cell
  // takes no more taps.
  EXPECT_EQ(screen->groupOrderInfoAModel.tailIsCoupon, "0");
  ASSERT_TRUE(screen->CanClickCell);
  EXPECT_FALSE(screen->CanClickCell->isCanClick);
}

// Without payment methods (their request failed, or none came) a pay button opens no pay page,
// which would offer nothing to pay with: the page says so, and the next tap asks again.
TEST_F(OrderDetailTest, APayButtonWithoutPaymentMethodsSaysSoAndOpensNoPayPage) {
  const std::string methodsPath = "/api/app/100/order/onlinePaymentList.json";
  const std::string methods = R"({"data":[{"paymentCode":"wxpay","paymentName":"微信支付","paymentDescription":"w"}]})";
  const fnd::Value timed = {{"distancePaymentTime", 100}};
  const struct {
    const char* button;
    fnd::Value order;
  } cases[] = {{"去支付", fnd::Value::object()}, {"支付尾款", {{"orderType", 2}, {"groupOrderInfoA", timed}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    open(c.order);
    // An unreadable answer and a well-formed empty list have to end the same way.
    for (const char* failing : {"not json", R"({"data":[]})"}) {
      SCOPED_TRACE(failing);
      clearToasts();
      // Leaves out the requests made while opening and by the previous round, so the count below
      // belongs to this tap alone.
      store.clearRequests();
      store.reply("GET", methodsPath, failing);
      barButton(c.button)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
      ASSERT_TRUE(waitFor([&] { return !posted().empty(); }));
      EXPECT_EQ(posted(), std::vector<std::string>{mall::kNoPaymentMethodsText});
      // The tap itself asks for the methods, even though a usable list was on offer while the page
      // opened.
      EXPECT_EQ(requestsTo(methodsPath), 1u);
      EXPECT_EQ(ui_.top(), screen.get());
    }
    store.reply("GET", methodsPath, methods);
    barButton(c.button)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(waitFor([&] { return dynamic_cast<mall::OrderPayNewViewController*>(ui_.top()) != nullptr; }));
    EXPECT_EQ(dynamic_cast<mall::OrderPayNewViewController*>(ui_.top())->paymentTypeArray.size(), 1u);
    ui_.navigation()->popToViewController(root.get(), false);
    ui_.settle();
  }
}

TEST_F(OrderDetailTest, CancellingAsksUnlessCashOnDeliveryAndTellsTheList) {
  open({});
  store.reply("GET", kCancelPath, R"({"success":false})");
  barButton("取消订单")->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  // "取消" is the alert's way out, which must send nothing; "确定" below confirms.
  ASSERT_TRUE(ui_.pressAlert("取消"));
  EXPECT_EQ(requestsTo(kCancelPath), 0u);
  barButton("取消订单")->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  ASSERT_TRUE(ui_.pressAlert("确定"));
  ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts(), std::vector<std::string>{"请求数据失败!"});
  // A refusal must not reach the list, which would otherwise treat the order as cancelled.
  EXPECT_TRUE(told.empty());
  clearToasts();

  StoreReply confirmed;
  confirmed.body = R"({"success":true})";
  confirmed.held = true;  // still under way when the alert's button has been handled
  store.reply("GET", kCancelPath, confirmed);
  barButton("取消订单")->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  ASSERT_TRUE(ui_.pressAlert("确定"));
  EXPECT_EQ(fnd::HttpClient::shared().awaitedInFlight(), 1u);  // a change a quit waits for
  // Waiting until the store has the request ensures that there is a reply to release.
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([&] { return !told.empty(); }));
  EXPECT_EQ(lastTo(kCancelPath).query("orderSn"), "TM1");
  EXPECT_EQ(toasts(), std::vector<std::string>{"取消订单成功!"});
  // The index path is the one given in the route, which tells the list which row changed.
  EXPECT_EQ(told, std::vector<ui::IndexPath>{(ui::IndexPath{3, 0})});
  ui_.settle();
  EXPECT_EQ(ui_.navigation()->topViewController().get(), root.get());

  // Cash on delivery: the request goes out at once.
  store.reply("GET", kCancelPath, R"({"success":true})");
  told.clear();
  open({{"isCod", 1}});
  // `alerts()` still contains the alerts shown earlier in the test, so the count before the tap is
  // compared with the count after it.
  auto asked = [&] {
    std::size_t n = 0;
    for (const auto& shown : ui_.alerts()) n += shown.title == "取消订单";
    return n;
  };
  const auto askedBefore = asked();
  barButton("取消订单")->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(asked(), askedBefore);
  ASSERT_TRUE(waitFor([&] { return !told.empty(); }));
  // The refused, the held and the cash-on-delivery request make three; the dismissed alert added
  // none.
  EXPECT_EQ(requestsTo(kCancelPath), 3u);
}

// The page left while the store cancels: the cancellation still reaches the list that opened
// the page, so that the list does not go on offering to pay the order.
TEST_F(OrderDetailTest, ACancellationAnsweredAfterThePageWasLeftStillTellsTheList) {
  open({});
  StoreReply slow;  // held until the page has gone
  slow.body = R"({"success":true})";
  slow.held = true;
  store.reply("GET", kCancelPath, slow);
  barButton("取消订单")->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  ASSERT_TRUE(ui_.pressAlert("确定"));
  ui_.navigation()->popViewControllerAnimated(false);
  ui_.settle();
  std::weak_ptr<OrderDetailCtr> left = screen;
  screen.reset();
  // The pending request must not keep the page alive. What it needs after the page is gone, the
  // block and the index path, it has to carry itself.
  ASSERT_TRUE(left.expired());
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([&] { return !told.empty(); }));
  EXPECT_EQ(told, std::vector<ui::IndexPath>{(ui::IndexPath{3, 0})});
  EXPECT_EQ(toasts(), std::vector<std::string>{"取消订单成功!"});
  EXPECT_EQ(ui_.navigation()->topViewController().get(), root.get());
}

// The store cancels after the cancelling page was left: a detail page of the order opened again
// meanwhile loads it anew, and so does the cancelling page when a page was opened above it, which
// stays where it is.
TEST_F(OrderDetailTest, ACancellationAnsweredLateShowsInTheDetailShownAndClosesOnlyAPageOnTop) {
  StoreReply held;
  held.body = R"({"success":true})";
  held.held = true;
  auto cancelHeld = [&] {
    store.reply("GET", kCancelPath, held);
    barButton("取消订单")->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(ui_.pressAlert("确定"));
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  };
  // The store cancels once it answers; the loads before that find the order unpaid.
  auto answer = [&] {
    // The changed order is in place before the cancellation is released, so the reload it triggers
    // finds status 202.
    store.reply("GET", kDetailPath, detailReply(detailOrder({{"orderStatus", 202}})));
    store.release();
    ASSERT_TRUE(waitFor([&] { return screen->orderData && screen->orderData->orderStatusCode() == 202; }));
    ui_.settle();
    EXPECT_TRUE(barButtons().empty());
    EXPECT_EQ(toasts(), std::vector<std::string>{"取消订单成功!"});
    clearToasts();
  };

  open({});
  cancelHeld();
  ui_.navigation()->popViewControllerAnimated(false);
  screen.reset();
  // Opened by hand because `openWith` waits for all requests to end, and the held cancellation
  // would prevent that. The block is null, so this page has no opener to report to.
  ASSERT_TRUE(mall::open(*root, mall::OrderDetailRoute{"TM1", "TM101", ui::IndexPath{3, 0}, nullptr}));
  ui_.settle();
  screen = std::dynamic_pointer_cast<OrderDetailCtr>(ui_.navigation()->topViewController());
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitFor([&] { return screen->orderData != nullptr; }));
  ui_.settle();
  ASSERT_EQ(barButtons(), (std::vector<std::string>{"去支付", "取消订单"}));
  answer();
  EXPECT_EQ(ui_.navigation()->topViewController(), screen);

  ui_.navigation()->popViewControllerAnimated(false);
  // The first cancellation has already reported through the block of the page that was left;
  // clearing makes the last check count the second one alone.
  told.clear();
  // Opening also sets the detail reply back to the unpaid order, after `answer` had left it
  // cancelled.
  open({});
  cancelHeld();
  auto above = ui_.push<ui::ViewController>();
  answer();
  EXPECT_EQ(ui_.navigation()->topViewController(), above);
  EXPECT_EQ(told, (std::vector<ui::IndexPath>{ui::IndexPath{3, 0}}));
}

TEST_F(OrderDetailTest, AFailedOrEmptyLoadOffersToLoadAgain) {
  // A successful reply without an order is handled as a failure, just like the explicit refusal
  // that follows.
  openWith(R"({"success":1,"data":[]})");
  EXPECT_TRUE(screen->aTableView->isHidden());
  EXPECT_EQ(toasts(), std::vector<std::string>{"请求数据失败!"});
  ASSERT_TRUE(ui_.exists("重新加载"));

  store.reply("GET", kDetailPath, R"({"success":0,"message":"订单不存在"})");
  ui_.tap("重新加载");
  settle();
  EXPECT_TRUE(screen->aTableView->isHidden());
  EXPECT_FALSE(screen->orderData);

  store.reply("GET", kDetailPath, detailReply(detailOrder({})));
  ui_.tap("重新加载");
  settle();
  EXPECT_FALSE(screen->aTableView->isHidden());
  EXPECT_FALSE(ui_.exists("重新加载"));
  EXPECT_EQ(lastTo(kDetailPath).query("orderSn"), "TM1");
  EXPECT_EQ(barButtons(), (std::vector<std::string>{"去支付", "取消订单"}));
}

// The page shows and pays only the order it was opened for: a detail naming another order number
// is a failed load, at the first load (nothing shown, no bar) and at a reload (the order shown
// before stays the one paid); a detail naming none is the order.
TEST_F(OrderDetailTest, ADetailOfAnotherOrderIsAFailedLoad) {
  // The amount of 9 differs from the base order's 1900, so a mix-up of the two orders would show
  // in what is paid.
  const std::string other = detailReply(detailOrder({{"orderSn", "TM2"}, {"orderAmount", "9"}}));
  openWith(other);
  EXPECT_TRUE(screen->aTableView->isHidden());
  EXPECT_FALSE(screen->orderData);
  EXPECT_TRUE(barButtons().empty());
  EXPECT_EQ(toasts(), std::vector<std::string>{"请求数据失败!"});
  EXPECT_TRUE(ui_.exists("重新加载"));

  fnd::Value unnamed = detailOrder({});
  // `detailOrder` always sets the number, so it has to be removed afterwards.
  unnamed.erase("orderSn");
  store.reply("GET", kDetailPath, detailReply(unnamed));
  ui_.tap("重新加载");
  settle();
  EXPECT_FALSE(screen->aTableView->isHidden());
  EXPECT_EQ(barButtons(), (std::vector<std::string>{"去支付", "取消订单"}));

  clearToasts();
  store.reply("GET", kDetailPath, other);
  screen->refreshHeader->beginRefreshing();
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"请求数据失败!"});
  EXPECT_TRUE(screen->aTableView->isHidden());
  // The failed reload hides the table but leaves the bar and the earlier order in place. That
  // order came without a number, so the TM1 handed to the pay page is the one the page was opened
  // with.
  barButton("去支付")->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<mall::OrderPayNewViewController*>(ui_.top()) != nullptr; }));
  const auto* pay = dynamic_cast<mall::OrderPayNewViewController*>(ui_.top());
  EXPECT_EQ(pay->returnDictionary.value("orderSn", ""), "TM1");
  EXPECT_EQ(pay->returnDictionary.value("orderAmount", ""), "1900");
}

}  // namespace order_detail_test
