/*
 * Runs the order detail screen: it loads one order, derives table rows and a bottom bar from it,
 * and leads on to paying, cancelling, tracking and after-sale service. A reply passes through
 * applyLoad, which stores the models, rebuilds the promotion and discount arrays, then the bar,
 * and reloads the table, whose callbacks read that stored state. Two one-second timers write the
 * time left, one into the bar and one into the flash-sale row. A chosen balance coupon changes the
 * current amounts, which goToPay hands on. loadUI must run before tloadData, because it creates
 * the refresh header tloadData uses.
 */
#include "order/OrderDetailCtr.h"

#include <algorithm>
#include <optional>

#include "coupon/CouponModel.h"
#include "coupon/CouponRule.h"
#include "core/NotificationNames.h"
#include "foundation/notification_center.h"
#include "foundation/numbers.h"
#include "kit/Router.h"
#include "kit/routes/CouponChooserRoute.h"
#include "kit/routes/OrderPayRoute.h"
#include "kit/ColorExtensions.h"
#include "kit/GlobalUtil.h"
#include "kit/MoreMenuToggle.h"
#include "kit/NavigationExtensions.h"
#include "kit/ScreenRegistry.h"
#include "kit/Tools.h"
#include "kit/ViewControllerProgressHUD.h"
#include "kit/routes/ProductRoute.h"
#include "kit/routes/OrderDetailRoute.h"
#include "kit/routes/LogisticsTrackingRoute.h"
#include "kit/routes/ServiceRoute.h"
#include "network/NetWorkTools.h"
#include "network/ServerEnvironment.h"
#include "order/OrderListModel.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/gesture.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {

// Shown both when the order cannot be loaded and when a cancellation is refused.
constexpr const char* kLoadFailedText = "请求数据失败!";
// This title and kCouponTitle are also keys: cellForRowAtIndexPath compares a row's title with
// them to find the countdown row and the balance-coupon row, so the arrays have to be filled from
// these same constants.
constexpr const char* kFlashSaleTitle = "限时抢购";
constexpr const char* kCouponTitle = "优惠券";

// An amount that does not parse counts as 0, so a missing or malformed amount produces no row,
// just as "0.00" does.
bool detailAboveZero(const std::string& amount) {
  return fnd::Money::parse(amount).value_or(fnd::Money()) > fnd::Money();
}

// Negative values become 0 before the cast; -1 converted straight to unsigned would read as
// 18446744073709551615 seconds and give a countdown that practically never ends.
std::uint64_t detailSeconds(const std::string& text) {
  const auto n = fnd::longLongValue(fnd::Value(text));
  return n > 0 ? static_cast<std::uint64_t>(n) : 0;
}

// True for a reply dictionary whose "success" is true.
bool detailReplySucceeded(const std::optional<fnd::Value>& reply) {
  // The tests run left to right, so the member is looked up only once the reply is known to exist
  // and to be an object. A missing "success" is read as a null value.
  return reply && reply->is_object() && fnd::boolValue(reply->value("success", fnd::Value()));
}

// The whole seconds a countdown shows at a tick: the time left rounded up, 0 through the second
// after its end, and none ("已过期") from then on.
std::optional<std::uint64_t> shownSecondsLeft(const Deadline& end) {
  const std::int64_t left = end.wholeSecondsLeft();
  if (left < 0) return std::nullopt;
  return static_cast<std::uint64_t>(left);
}

// A screen-wide strip in the table's own background colour, used as the gap between sections.
std::shared_ptr<ui::View> detailFiller(double height) {
  auto view = ui::make<ui::View>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), height));
  view->setBackgroundColor(colorWithHex("efeff4"));
  return view;
}

}  // namespace

OrderDetailCtr::~OrderDetailCtr() {
  // The timers repeat and hold the page weakly, so its destruction alone would not stop them; they
  // would go on firing with nothing to update.
  if (timer) timer->invalidate();
  if (timer2) timer2->invalidate();
}

std::shared_ptr<ui::TableView> OrderDetailCtr::genTable() { return genTableWithRefresh(true, false, 1); }

void OrderDetailCtr::loadUI() {
  aTableView->setBackgroundColor(colorWithHex("efeff4"));
  aTableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  view()->setBackgroundColor(ui::Color::whiteColor());
  setTitle("订单详情");
  setNavigationBarTitle("订单详情");
  addbarBut();
  hiddenNavigationBarLine(true);
  // The page owns the header, so a strong capture in the header's callback would keep the page
  // alive through itself.
  std::weak_ptr<OrderDetailCtr> weak = self<OrderDetailCtr>();
  refreshHeader = sdk::RefreshHeader::attach(*aTableView, [weak] {
    if (auto page = weak.lock()) page->getData();
  });
  refreshHeader->automaticallyChangeAlpha = true;
  // -1 stands for no coupon chosen; the chooser is opened with this value and hands back the new
  // index.
  normalSelectedCouponTag = -1;
  // Stays hidden until applyLoad has an order to show.
  aTableView->setHidden(true);
  // This order cancelled from elsewhere (the list, or a detail page of it opened earlier): the
  // order shown may predate it, so it is loaded again. A page closed by its own cancellation is on
  // no stack any more and loads nothing.
  observe(kOrderCancelled, fnd::weakly(self<OrderDetailCtr>(), [](auto page, const fnd::Notification& note) {
            // The pointer form of any_cast yields null for an object of another type instead of
            // throwing, so a post without a string order number is ignored.
            const auto* cancelled = std::any_cast<std::string>(&note.object);
            if (cancelled && *cancelled == page->orderSn && page->navigationController()) page->getData();
          }));
}

// Loads by way of the refresh header, whose callback calls getData; applyLoad's two outcomes both
// end the refreshing state again.
void OrderDetailCtr::tloadData() { refreshHeader->beginRefreshing(); }

// ---- Load ----

void OrderDetailCtr::getData() {
  // The button exists only after a first failure, hence the test. It is hidden for the duration of
  // the attempt and comes back if that fails too.
  if (reloadButton) reloadButton->setHidden(true);
  startLoading(*this);
  loadRequest_ = RIAWebRequestLib::cancelling(OrderDetailModel::getOrderDetailWithId(
      orderSn, fnd::weakly(self<OrderDetailCtr>(), [](auto page, bool success, std::shared_ptr<OrderListData> reply,
                                                      const std::optional<std::string>&) {
        // Comes before the result is looked at, so the loading indicator goes away on success and
        // on failure alike.
        stopLoading(*page);
        page->applyLoad(success, reply);
      })));
}

void OrderDetailCtr::applyLoad(bool success, const std::shared_ptr<OrderListData>& reply) {
  // A reply marked successful can still carry no order: an empty list or a null first entry is
  // treated as a failure, so the code below may dereference orderData.
  if (!success || !reply || reply->data.empty() || !reply->data.front()) return showLoadFailure();
  orderData = reply->data.front();
  // Both models are taken from the order before handleOrderData runs, since the discount rows, the
  // coupon map and the bar's countdown are all read from groupOrderInfoAModel.
  groupOrderInfoAModel = orderData->groupOrderInfo();
  invoiceModel = orderData->invoiceInfo();
  aTableView->setHidden(false);
  handleOrderData();
  hendleTableFooterView();
  // The state row shows CurrentOrderState, which hendleTableFooterView has just set. The reload
  // inside handleOrderData came before that, so the table is reloaded once more here.
  aTableView->reloadData();
}

void OrderDetailCtr::showLoadFailure() {
  aTableView->setHidden(true);
  Tools::alertWithMessage(kLoadFailedText);
  refreshHeader->endRefreshing();
  // The hidden table cannot be pulled, so the page offers the load again itself.
  if (!reloadButton) {
    const auto bounds = ui::Screen::main().bounds();
    reloadButton = Tools::buttonWithFrame(ui::Rect((bounds.width() - 120) / 2, 200, 120, 36), std::string("重新加载"),
                                          colorWithHex("2196f3"));
    GlobalUtil::borderView(*reloadButton, 4, 0.5, colorWithHex("2196f3"));
    std::weak_ptr<OrderDetailCtr> weak = self<OrderDetailCtr>();
    reloadButton->addTarget(
        this,
        [weak](ui::Control&) {
          // Goes through the header rather than calling getData directly, so the refreshing state
          // is entered and later ended in the same way as for a pull.
          if (auto page = weak.lock()) page->refreshHeader->beginRefreshing();
        },
        ui::ControlEvent::TouchUpInside);
    view()->addSubview(reloadButton);
  }
  reloadButton->setHidden(false);
}

void OrderDetailCtr::handleOrderData() {
  // Rebuilds all that depends on the order. The row arrays come first and the reload last, because
  // the row counts and cells are taken from these arrays and from the amounts set in between.
  handleThisCouponData();
  handleCouponData();
  // The chooser is given an object in every case; a coupon map of another type is replaced by an
  // empty one.
  dataDic = groupOrderInfoAModel.couponsMap.is_object() ? groupOrderInfoAModel.couponsMap : fnd::Value::object();
  // Each load drops the coupon chosen earlier: number, value and index return to their "none"
  // values together, and the amounts below return to the order's own, so a refresh never leaves a
  // reduced amount without its coupon.
  selectedcouponSn.clear();
  couponValue = "0";
  normalSelectedCouponTag = -1;
  flashStarted_ = false;  // the flash-sale row starts its count again when next configured
  if (timer2) timer2->invalidate();
  // The deadline is fixed when the reply is handled, not when the row first appears, so scrolling
  // to the flash-sale row late does not lengthen the time shown.
  time2 = Deadline::in(static_cast<double>(detailSeconds(orderData->flashPaymentTime)));
  CurrentTotalAmount = orderData->totalAmount;
  CurrentorderAmount = orderData->orderAmount;
  refreshHeader->endRefreshing();
  aTableView->reloadData();
}

// Titles and amounts are two parallel arrays, and cellForRowAtIndexPath checks the index against
// the titles alone. Adding through the one helper keeps them equally long.
void OrderDetailCtr::handleThisCouponData() {
  thisCouponArray.clear();
  thisCouponValueArray.clear();
  const auto& o = *orderData;
  auto add = [&](const char* title, const std::string& amount) {
    thisCouponArray.emplace_back(title);
    thisCouponValueArray.push_back(amount);
  };
  // The flash-sale row needs all three: the order type, an amount above 0 and seconds left. With a
  // payment time of "0" it is left out, even if the amount is positive.
  if (o.orderTypeCode() == OrderFlashSale && detailAboveZero(o.flashSaleAmount) && detailSeconds(o.flashPaymentTime) > 0)
    add(kFlashSaleTitle, o.flashSaleAmount);
  if (detailAboveZero(o.orderPromotionAmount)) add("下单立减", o.orderPromotionAmount);
  if (detailAboveZero(o.orderReductionAmount)) add("满减活动", o.orderReductionAmount);
}

// True while the balance can still take a coupon: a balance order, unpaid, with tailIsCoupon true.
// gotoPayWeiKuanBtnClick sets tailIsCoupon to "0" after submitting a coupon, which turns this
// false without a new load.
bool OrderDetailCtr::balanceCouponRow() const {
  return orderData && orderData->orderTypeCode() == OrderBalance && fnd::boolValue(fnd::Value(groupOrderInfoAModel.tailIsCoupon)) &&
         orderData->paymentStatusCode() == PaymentUnpaid;
}

void OrderDetailCtr::handleCouponData() {
  CouponArray.clear();
  CouponValueArray.clear();
  const auto& o = *orderData;
  auto add = [&](const char* title, const std::string& amount) {
    CouponArray.emplace_back(title);
    CouponValueArray.push_back(amount);
  };
  // At most one coupon row is added. For an open balance it appears even with nothing chosen, so
  // that it can be tapped; its "0" is not what is displayed then, as fillBalanceCoupon is given
  // couponValue instead.
  if (balanceCouponRow()) add(kCouponTitle, "0");
  else if (detailAboveZero(o.couponAmount)) add(kCouponTitle, o.couponAmount);
  if (detailAboveZero(o.giftCardAmount)) add("礼品卡", o.giftCardAmount);
  if (detailAboveZero(o.couponCodeAmount)) add("T码", o.couponCodeAmount);
  if (detailAboveZero(groupOrderInfoAModel.detailAmount)) add("定金膨胀", groupOrderInfoAModel.detailAmount);
}

// ---- Bottom bar ----

void OrderDetailCtr::hendleTableFooterView() {
  // Each load builds a new bar, so the earlier one and its countdown go first. Otherwise bars
  // would pile up, and an old timer would go on ticking after the order no longer needs one.
  if (footerView) footerView->removeFromSuperview();
  footerView = nullptr;
  if (timer) timer->invalidate();
  timer = nullptr;
  const auto& o = *orderData;
  const int status = o.orderStatusCode(), cod = fnd::intValue(std::string_view(o.isCod));
  const int payment = o.paymentStatusCode(), type = o.orderTypeCode();
  // 0 when the remaining time is absent or negative; the deposit and balance bars then show
  // neither caption nor countdown.
  const std::uint64_t seconds = detailSeconds(groupOrderInfoAModel.distancePaymentTime);
  std::shared_ptr<ui::View> bar;
  // The state text and the bar are chosen together. An unconfirmed order is split first by cash on
  // delivery, then by payment, then by order type; for example isCod "0", unpaid and OrderDeposit
  // gives "待付定金" with a timed bar.
  if (status == OrderUnconfirmed) {
    if (cod == 1) {
      CurrentOrderState = "待发货";
      bar = createTableFooterViewFive();
    } else if (cod == 0 && payment == PaymentPaid) {
      CurrentOrderState = "待发货";
      bar = createTableFooterViewFourth(1);
    } else if (cod == 0 && payment == PaymentUnpaid) {
      if (type == OrderNormal || type == OrderFlashSale) {
        CurrentOrderState = "待付款";
        bar = createTableFooterViewTwo(1);
      } else if (type == OrderDeposit) {
        CurrentOrderState = "待付定金";
        bar = createTableFooterViewOnce(seconds, seconds >= 1);
      } else if (type == OrderBalance) {
        CurrentOrderState = "待付尾款";
        bar = createTableFooterViewThree(seconds, seconds >= 1);
      }
    }
  } else if (status == OrderConfirmed) {
    // For a confirmed order this number decides: 2 gives "待发货" and 3 gives "待收货", both with the
    // same bar.
    const int slow = fnd::intValue(std::string_view(o.slowOrderProductStatu));
    if (slow == 2 || slow == 3) {
      CurrentOrderState = slow == 2 ? "待发货" : "待收货";
      bar = createTableFooterViewFourth(1);
    }
  } else if (status == OrderCancelled) {
    // A cancelled order gets a state text but no bar, as there is nothing left to pay, track or
    // cancel here.
    CurrentOrderState = "已取消";
  } else if (status == OrderCompleted) {
    CurrentOrderState = "已完成";
    bar = createTableFooterViewFourth(0);
  }
  // Combinations not matched above leave the bar null, and the old one has already been removed,
  // so the page then has no bar.
  if (!bar) return;
  footerView = bar;
  // Inserted directly above the table, because the bar covers the table's lowest 44 points; below
  // it, the rows would hide the buttons.
  view()->insertSubviewAbove(bar, aTableView.get());
}

// Lays the buttons out from right to left, so the first entry is the outermost. On a 375-wide
// screen the first spans 285 to 359 and the second 203 to 277.
std::shared_ptr<ui::View> OrderDetailCtr::createBar(const std::vector<BarButton>& buttons) {
  const double w = ui::Screen::main().bounds().width();
  const auto table = aTableView->frame();
  auto bar = ui::make<ui::View>(ui::Rect(0, table.y() + table.height() - 44, w, 44));
  bar->setBackgroundColor(ui::Color::whiteColor());
  auto line = ui::make<ui::View>(ui::Rect(0, 0, w, 0.5));
  line->setBackgroundColor(colorWithHex("c8c8cc"));
  bar->addSubview(line);
  double right = w - 16;
  std::weak_ptr<OrderDetailCtr> weak = self<OrderDetailCtr>();
  for (const auto& entry : buttons) {
    auto button = Tools::buttonWithFrame(ui::Rect(right - 74, 10, 74, 24), entry.title,
                                         colorWithHex(entry.pay ? "ffffff" : "19191a"));
    button->titleLabel().setFont(ui::Font::named("PingFangSC-Regular", 12));
    button->setBackgroundColor(colorWithHex(entry.pay ? "ff5722" : "ffffff"));
    GlobalUtil::borderView(*button, 4, 0.5, colorWithHex(entry.pay ? "ff5722" : "19191a"));
    button->setHidden(entry.hidden);
    // Copied out of the entry because the lambda outlives the button list, which is a temporary in
    // the callers.
    const auto action = entry.action;
    button->addTarget(
        this,
        [weak, action](ui::Control&) {
          if (auto page = weak.lock()) ((*page).*action)();
        },
        ui::ControlEvent::TouchUpInside);
    bar->addSubview(button);
    // Moves on for hidden buttons too, so a hidden one keeps its slot and the others stay where
    // they are.
    right -= 74 + 8;
  }
  return bar;
}

std::shared_ptr<ui::View> OrderDetailCtr::createTableFooterViewTwo(int) {
  return createBar({{"去支付", true, false, &OrderDetailCtr::gotoPayBtnClick},
                    {"取消订单", false, false, &OrderDetailCtr::cancelBtnClick}});
}

std::shared_ptr<ui::View> OrderDetailCtr::createTimedBar(const char* payTitle, const char* caption, bool cancel,
                                                         std::uint64_t seconds, bool isShowTime) {
  // The cancel flag picks both the payment action and whether the cancel button is visible: the
  // deposit bar offers cancelling, the balance bar does not.
  auto action = cancel ? &OrderDetailCtr::gotoPayDinJinBtnClick : &OrderDetailCtr::gotoPayWeiKuanBtnClick;
  auto bar = createBar({{payTitle, true, false, action}, {"取消订单", false, !cancel, &OrderDetailCtr::cancelBtnClick}});
  const double w = ui::Screen::main().bounds().width();
  // What remains left of two buttons: 16 margin at each side, two widths of 74, 8 between the
  // buttons and 8 before them. At 375 points that is 179, so the labels end at 195, 8 before the
  // second button.
  const double labelWidth = w - 16 - 2 * 74 - 8 - 8 - 16;
  auto captionLabel = Tools::labelWithFrame(ui::Rect(16, 6, labelWidth, 14), std::string(caption),
                                            colorWithHex("969699"), ui::TextAlignment::Left,
                                            ui::Font::named("PingFangSC-Regular", 12));
  timeLabel = Tools::labelWithFrame(ui::Rect(16, 44 - 6 - 18, labelWidth, 18), std::string("1天00时09分40秒"),
                                    colorWithHex("969699"), ui::TextAlignment::Left,
                                    ui::Font::named("PingFangSC-Regular", 12));
  captionLabel->setHidden(!isShowTime);
  timeLabel->setHidden(!isShowTime);
  bar->addSubview(captionLabel);
  bar->addSubview(timeLabel);
  if (isShowTime) {
    // The deadline and timeLabel have to be in place before refreshLessTime, which reads both. The
    // timer's first tick comes a second later, which is why the label is also refreshed directly.
    time = Deadline::in(static_cast<double>(seconds));
    startTimer();
    refreshLessTime();  // the time really left from the first sight, not the label's first text
  }
  return bar;
}

std::shared_ptr<ui::View> OrderDetailCtr::createTableFooterViewOnce(std::uint64_t seconds, bool isShowTime) {
  return createTimedBar("支付定金", "定金支付剩余时间", true, seconds, isShowTime);
}

std::shared_ptr<ui::View> OrderDetailCtr::createTableFooterViewThree(std::uint64_t seconds, bool isShowTime) {
  return createTimedBar("支付尾款", "尾款支付剩余时间", false, seconds, isShowTime);
}

std::shared_ptr<ui::View> OrderDetailCtr::createTableFooterViewFourth(int value) {
  // The value only controls the second button: 0 creates it hidden, 1 shows it.
  return createBar({{"物流追踪", false, false, &OrderDetailCtr::trackingForBtnClick},
                    {"申请售后", false, value == 0, &OrderDetailCtr::applyForBtnClick}});
}

std::shared_ptr<ui::View> OrderDetailCtr::createTableFooterViewFive() {
  // Cash on delivery: the cancel goes out at once, without asking.
  return createBar({{"物流追踪", false, false, &OrderDetailCtr::trackingForBtnClick},
                    {"取消订单", false, false, &OrderDetailCtr::sureCancleOrder}});
}

// ---- Countdowns ----

std::string OrderDetailCtr::lessSecondToDay(std::uint64_t s) {
  // Each unit is the remainder of the next larger one, without leading zeros: 580 gives
  // "0天0时9分40秒" and 90061 gives "1天1时1分1秒". refreshLessTime relies on this form, digits followed
  // by a single unit character.
  return std::to_string(s / 86400) + "天" + std::to_string(s % 86400 / 3600) + "时" + std::to_string(s % 3600 / 60) +
         "分" + std::to_string(s % 60) + "秒";
}

std::string OrderDetailCtr::lessSecondToDay2(std::uint64_t s) {
  // The shorter form for the flash-sale row, also without padding: 580 gives "0天0:9:40".
  return std::to_string(s / 86400) + "天" + std::to_string(s % 86400 / 3600) + ":" + std::to_string(s % 3600 / 60) +
         ":" + std::to_string(s % 60);
}

// Takes the timer member by reference so that one routine serves both countdowns. The running
// timer is stopped before it is replaced; otherwise the old one would keep ticking alongside the
// new.
void OrderDetailCtr::startCountdown(std::shared_ptr<fnd::Timer>& countdown, void (OrderDetailCtr::*tick)()) {
  if (countdown) countdown->invalidate();
  std::weak_ptr<OrderDetailCtr> weak = self<OrderDetailCtr>();
  countdown = fnd::Timer::scheduled(1.0, true, [weak, tick](fnd::Timer&) {
    if (auto page = weak.lock()) ((*page).*tick)();
  });
}

void OrderDetailCtr::startTimer() { startCountdown(timer, &OrderDetailCtr::refreshLessTime); }

void OrderDetailCtr::refreshLessTime() {
  // Without a timed bar there has been no label to write to.
  if (!timeLabel) return;
  const auto left = shownSecondsLeft(time);
  if (!left) {
    // The timer is left running after expiry; later ticks write the same text until the next load
    // or the page's end stops it.
    timeLabel->setText("已过期");
    return;
  }
  // The numbers in a larger dark type, the units in the label's own style.
  ui::AttributedString text(lessSecondToDay(*left));
  const ui::TextAttributes numbers{ui::Font::systemFont(15), colorWithHex("19191a")};
  std::size_t start = 0;
  // Digits are ASCII and each unit one UTF-16 unit: walk the text's UTF-16 positions.
  std::size_t pos = 0;
  // Styles each run of digits when the unit after it is reached. For "0天0时9分40秒" the ranges, as
  // start and length, are 0/1, 2/1, 4/1 and 6/2. Byte offsets would not do: "40" begins at byte 12
  // but at UTF-16 position 6.
  for (std::size_t i = 0; i < text.text.size();) {
    const unsigned char c = static_cast<unsigned char>(text.text[i]);
    if (c < 0x80) {
      ++i;
      ++pos;
      continue;
    }
    text.addAttributes(ui::Range{start, pos - start}, numbers);
    i += 3;  // a unit character: three UTF-8 bytes
    ++pos;
    start = pos;
  }
  timeLabel->setAttributedText(std::move(text));
}

void OrderDetailCtr::startTimer2() { startCountdown(timer2, &OrderDetailCtr::refreshLessTime2); }

void OrderDetailCtr::refreshLessTime2() {
  // The label is known only once the flash-sale row has been configured.
  if (!timeLabel2) return;
  const auto left = shownSecondsLeft(time2);
  // The label changes owner as cells are reused, so the text is always computed from time2 and
  // never from what the label held.
  timeLabel2->setText(left ? "剩余" + lessSecondToDay2(*left) : std::string("已过期"));
}

// ---- Actions ----

void OrderDetailCtr::cancelBtnClick() {
  // Only asks; the request itself goes out from sureCancleOrder when the destructive choice is
  // tapped. The cancel choice has no handler and leaves the order as it is.
  std::weak_ptr<OrderDetailCtr> weak = self<OrderDetailCtr>();
  auto alert = ui::AlertController::alertControllerWithTitle("取消订单", "亲,您确认取消订单吗?",
                                                             ui::AlertControllerStyle::Alert);
  alert->addAction({"确定", ui::AlertActionStyle::Destructive, [weak](const ui::AlertAction&) {
                      if (auto page = weak.lock()) page->sureCancleOrder();
                    }});
  alert->addAction({"取消", ui::AlertActionStyle::Cancel, nullptr});
  presentViewController(alert, true);
}

void OrderDetailCtr::sureCancleOrder() {
  startLoading(*this);
  auto& tools = NetWorkTools::sharedTools();
  // The serializer belongs to the shared tools, so it is set afresh right before the request, and
  // the exit flag is set on this new one.
  tools.requestSerializer = NetWorkTools::customHeader();
  tools.requestSerializer.awaitedAtExit = true;  // a GET that changes the order
  // The cancellation goes on when the page is left first, and its outcome is told, to the person,
  // to the list that opened the page and to every order list and detail shown; only the page's
  // own update ends with it. The page closes while it is the page shown; under a page opened
  // from it meanwhile it stays and shows the order cancelled.
  std::weak_ptr<OrderDetailCtr> weak = self<OrderDetailCtr>();
  // Order number, callback and list position are captured by value, so the handler can report the
  // outcome when the page no longer exists; only the weak reference is tied to the page.
  tools.request(1, ServerEnvironment::apiUrl("order/cancelOrder.json"), fnd::Value{{"orderSn", orderSn}},
                [weak, sn = orderSn, told = block, position = indexPath](std::optional<fnd::Value> reply,
                                                                         std::optional<fnd::Error>) {
                  auto page = weak.lock();
                  if (page) stopLoading(*page);
                  // Told even when the page is gone. Returning here means that neither the
                  // notification nor the list's callback reports a cancellation that did not
                  // succeed.
                  if (!detailReplySucceeded(reply)) return Tools::alertWithMessage(kLoadFailedText);
                  Tools::alertWithMessage("取消订单成功!");
                  // The pop precedes the post on purpose: this page observes kOrderCancelled as
                  // well and reloads while it has a navigation controller, so the other order
                  // would start a load on a page that is closing.
                  if (page && isTopOfNavigation(*page)) page->navigationController()->popViewControllerAnimated(true);
                  fnd::NotificationCenter::defaultCenter().post(kOrderCancelled, sn);
                  if (told) told(position);
                });
}

// The last step before the pay page on each payment path: it fetches the methods, then calls
// goToPay. Without a list the page stays where it is, with the progress display removed.
void OrderDetailCtr::addPayType() {
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  actionRequest_ = fnd::cancelling(fetchPaymentMethodsToPay(
      fnd::weakly(self<OrderDetailCtr>(), [](auto page, std::optional<PaymentTypeList> methods) {
        sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
        if (!methods) return;
        page->allTapyArr = std::move(*methods);
        page->goToPay();
      })));
}

void OrderDetailCtr::goToPay() {
  // The payment code is compared with the loaded order's, so nothing can be opened before a load.
  if (!orderData) return;
  // The order this page was opened for (a detail may leave its number out).
  fnd::Value returned = {{"orderSn", orderSn}, {"orderAmount", CurrentorderAmount}};
  // Adds the details of the method the order was placed with. If none of the fetched methods has
  // that code, the three fields stay out and the pay page receives just number and amount. Null
  // entries are skipped.
  for (const auto& method : allTapyArr)
    if (method && method->paymentCode == orderData->paymentCode) {
      returned["paymentName"] = method->paymentName;
      returned["paymentCode"] = method->paymentCode;
      returned["freeInfo"] = method->paymentDescription;
    }
  // The pay page pops back to this screen.
  mall::open(*this, OrderPayRoute{returned, allTapyArr, OrderPayRoute::BackToOrders});
}

void OrderDetailCtr::openCouponChooser() {
  CouponChoiceBlock choice = fnd::weakly(self<OrderDetailCtr>(), [](auto page, std::shared_ptr<CouponModel> coupon,
                                                                      long index) {
    // A null coupon means none is used: the value returns to "0" and the number to empty, which
    // gotoPayWeiKuanBtnClick reads as nothing to submit.
    page->couponValue = coupon ? coupon->couponValue : std::string("0");
    page->selectedcouponSn = coupon ? coupon->couponSn : std::string();
    page->normalSelectedCouponTag = index;
    page->refreshUI();
  });
  mall::open(*this, CouponChooserRoute{normalSelectedCouponTag, dataDic, choice});
}

void OrderDetailCtr::refreshUI() {
  if (!orderData) return;
  // Starts from the order's own amounts each time, not the current ones, so changing coupons does
  // not add up. With total 100, amount 15 and a coupon of 20, the total becomes 120.00 and the
  // amount max(0, 15 - 20) = 0.00.
  const auto value = fnd::Money::parse(couponValue).value_or(fnd::Money());
  const auto zero = fnd::Money();
  CurrentTotalAmount = (fnd::Money::parse(orderData->totalAmount).value_or(zero) + value).twoDecimals();
  // A coupon worth more than the balance leaves nothing to pay, not a negative amount.
  CurrentorderAmount = std::max(zero, fnd::Money::parse(orderData->orderAmount).value_or(zero) - value).twoDecimals();
  aTableView->reloadData();
}

void OrderDetailCtr::gotoPayWeiKuanBtnClick() {
  // A coupon is submitted only if the balance still accepts one, its whole value is at least 1 and
  // it has a number. A value of "0.50" reads as 0 here and in the coupon row, so it counts as no
  // coupon in both places.
  const bool useCoupon = fnd::boolValue(fnd::Value(groupOrderInfoAModel.tailIsCoupon)) &&
                         fnd::intValue(std::string_view(couponValue)) >= 1 && !selectedcouponSn.empty();
  // With no coupon to set, payment starts at once; otherwise it waits until the server has
  // accepted the coupon, so the pay page is not opened with a reduced amount the order does not
  // have.
  if (!useCoupon || !orderData) return addPayType();
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  auto& tools = NetWorkTools::sharedTools();
  tools.requestSerializer = NetWorkTools::customHeader();
  // The order's coupon is set when the page is left first too; only the page's update ends.
  tools.request(
      2, ServerEnvironment::apiUrl("order/submitTailCoupon.json"),
      fnd::Value{{"orderId", orderData->orderId}, {"couponSn", selectedcouponSn}},
      fnd::weakly(self<OrderDetailCtr>(), [](auto page, std::optional<fnd::Value> reply, std::optional<fnd::Error>) {
        sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
        if (!detailReplySucceeded(reply)) return Tools::alertWithMessage("修改订单失败!");
        // The coupon is now part of the order. Clearing the flag makes another tap on the pay
        // button go straight to addPayType instead of submitting it a second time.
        page->groupOrderInfoAModel.tailIsCoupon = "0";
        // The table is not reloaded here, so the row on screen is changed directly; left tappable,
        // it would open the chooser again although the coupon is already set. The cell was stored
        // when the row was tapped.
        if (page->CanClickCell) {
          page->CanClickCell->setIsCanClick(false);
          page->CanClickCell->lab_time->setHidden(true);
        }
        page->addPayType();
      }));
}

void OrderDetailCtr::trackingForBtnClick() { mall::open(*this, LogisticsTrackingRoute{orderSn, cOrderSn, true}); }

void OrderDetailCtr::applyForBtnClick() {
  // Prefers the registered service screen and otherwise falls back to the storyboard page, which
  // is pushed only if it could be created and this page is on a navigation stack.
  if (Router::isImplemented<ServiceRoute>()) {
    mall::open(*this, ServiceRoute{orderSn});
    return;
  }
  auto page = ui::Storyboard::instantiate("PayAboutStoryboard", "ServiceViewCon");
  if (auto* navigation = navigationController(); page && navigation) {
    page->hidesBottomBarWhenPushed = true;
    navigation->pushViewController(page, true);
  }
}

void OrderDetailCtr::invoiceClick() {
  // Only invoice type 1 has the company details listed below; for other types the tap does
  // nothing.
  if (fnd::intValue(std::string_view(invoiceModel.invoiceType)) != 1) return;
  const auto& i = invoiceModel;
  CouponRule::showInKeyWindow(2, "发票抬头:" + i.invoiceTitle + "\n纳税人识别号:" + i.taxPayerNumber + "\n注册地址:" +
                                     i.registerAddress + "\n开户银行:" + i.bankName + "\n开户账户:" +
                                     i.bankCardNumber + "\n开户电话:" + i.registerPhone + "\n");
}

void OrderDetailCtr::addbarBut() {
  auto more = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, 24, 12));
  more->setBackgroundImage(ui::Image::named("MoreBtn"), ui::ControlState::Normal);
  more->setTitle("", ui::ControlState::Normal);
  // The button ends up in this page's navigation item, so its handler holds the page weakly to
  // avoid a cycle.
  std::weak_ptr<OrderDetailCtr> weak = self<OrderDetailCtr>();
  more->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->ellipsisAction();
      },
      ui::ControlEvent::TouchUpInside);
  navigationItem().setRightBarButtonItems({ui::BarButtonItem::withCustomView(more)});
}

void OrderDetailCtr::ellipsisAction() { toggleStoreMoreMenu(*this, butIsSelect); }

// ---- Table ----

int OrderDetailCtr::numberOfSectionsInTableView(ui::TableView&) {
  // Sections are fixed and identified by number in every table callback: 0 state and address, 1
  // goods, 2 promotions, 3 discounts, 4 pay method and invoice, 5 money summary and amount to pay.
  // Empty sections keep their number, so a new one means changing all the callbacks together.
  sectionNum = 6;
  return sectionNum;
}

int OrderDetailCtr::numberOfRowsInSection(ui::TableView&, int section) {
  // Before the first load every section is empty, so the row callbacks are not asked for an order
  // that is not there.
  if (!orderData) return 0;
  switch (section) {
    case 0:
    case 4:
    case 5:
      return 2;
    case 1:
      return orderData->goodsCount();
    case 2:
      return static_cast<int>(thisCouponArray.size());
    case 3:
      return static_cast<int>(CouponArray.size());
    default:
      return 0;
  }
}

// Reuses a cell registered under the class's own identifier. The cast gives null both when nothing
// is queued and when the queued cell is of another class, and a new cell is made in either case.
template <class Cell>
std::shared_ptr<Cell> detailCell(ui::TableView& table) {
  auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(Cell::kReuseId));
  return cell ? cell : ui::make<Cell>(ui::TableViewCellStyle::Default, Cell::kReuseId);
}

std::shared_ptr<ui::TableViewCell> OrderDetailCtr::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  if (!orderData) return ui::make<ui::TableViewCell>();
  const auto& o = *orderData;
  const auto r = static_cast<std::size_t>(path.row);
  switch (path.section) {
    case 0: {
      if (path.row == 0) {
        auto cell = detailCell<OrderDetailCell_State>(table);
        cell->fill(CurrentOrderState, o, groupOrderInfoAModel);
        return cell;
      }
      auto cell = detailCell<OrderDetailCell_address>(table);
      cell->fill(o);
      return cell;
    }
    case 1: {
      auto cell = detailCell<OrderDetailCell_goods>(table);
      const fnd::Value* goods = o.goods(path.row);
      // Missing goods are filled as an empty object rather than skipped, so a reused cell does not
      // keep showing the previous product.
      cell->fill(goods ? *goods : fnd::Value::object());
      return cell;
    }
    case 2: {
      auto cell = detailCell<OrderDetailCell_thisCoupon>(table);
      // A row beyond the array gets its cell unfilled instead of reading past the end.
      if (r >= thisCouponArray.size()) return cell;
      cell->fill(thisCouponArray[r], thisCouponValueArray[r], r + 1 == thisCouponArray.size());
      if (thisCouponArray[r] == kFlashSaleTitle) {
        // The countdown writes to the label of the cell now showing the row; it starts once per load.
        timeLabel2 = cell->lab_time;
        // Later configurations of the row, after scrolling or a reload, only move the label.
        // Restarting the timer each time would push its next tick back by up to a second.
        if (!flashStarted_) {
          flashStarted_ = true;
          startTimer2();
        }
        refreshLessTime2();  // a new or reused cell shows the time left at once, not its first text
      }
      return cell;
    }
    case 3: {
      auto cell = detailCell<OrderDetailCell_Coupon>(table);
      if (r >= CouponArray.size()) return cell;
      const bool last = r + 1 == CouponArray.size();
      // The title alone is not enough: an order with a coupon already applied has the same title
      // but is filled as an ordinary, untappable row.
      if (CouponArray[r] == kCouponTitle && balanceCouponRow()) {
        // A chosen value below 1 counts as none, so the amounts return to the order's own before
        // section 5, further down, is filled from them.
        if (fnd::intValue(std::string_view(couponValue)) < 1) {
          CurrentTotalAmount = o.totalAmount;
          CurrentorderAmount = o.orderAmount;
        }
        cell->fillBalanceCoupon(CouponArray[r], groupOrderInfoAModel.couponsMap, couponValue, last);
      } else {
        cell->fill(CouponArray[r], CouponValueArray[r], last);
      }
      return cell;
    }
    case 4: {
      if (path.row == 0) {
        auto cell = detailCell<OrderDetailCell_payInfo>(table);
        cell->fill(o);
        return cell;
      }
      auto cell = detailCell<OrderDetailCell_ReceiptInfo>(table);
      cell->fill(invoiceModel);
      // Cells are reused, and recognisers add up: without the flag a second configuration would
      // attach another, and one tap would open the invoice details twice.
      if (!cell->tapAttached) {
        cell->tapAttached = true;
        std::weak_ptr<OrderDetailCtr> weak = self<OrderDetailCtr>();
        // The tap belongs to the type label, not the whole row; didSelectRowAtIndexPath does
        // nothing for section 4.
        cell->lab_ReceiptInfoTypeStr->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
              if (auto page = weak.lock()) page->invoiceClick();
            }));
      }
      return cell;
    }
    default: {
      if (path.row == 0) {
        auto cell = detailCell<OrderDetailCell_ProductAllMoney>(table);
        cell->fill(o, groupOrderInfoAModel, CurrentTotalAmount);
        return cell;
      }
      auto cell = detailCell<OrderDetailCell_realityPay>(table);
      cell->fill(o, groupOrderInfoAModel, CurrentorderAmount);
      return cell;
    }
  }
}

std::optional<double> OrderDetailCtr::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  switch (path.section) {
    case 0:
      return path.row == 0 ? OrderDetailCell_State::cellHeightWithContent(groupOrderInfoAModel.depositPayTime,
                                                                           groupOrderInfoAModel.finalPayTime)
                           : OrderDetailCell_address::cellHeight();
    case 1:
      return OrderDetailCell_goods::cellHeight();
    case 2:
    case 3:
      // Has to equal the cellHeight of both the promotion and the discount cell, which is 44.
      return 44.0;
    case 4:
      return path.row == 0 ? OrderDetailCell_payInfo::cellHeight() : OrderDetailCell_ReceiptInfo::cellHeight();
    default: {
      if (path.row != 0) return OrderDetailCell_realityPay::cellHeightWithNextPay("0");
      // While a deposit order has no deposit pay time, "0" is passed and the summary row is 86
      // high. Afterwards the real amount counts, so a deposit of "50.00" gives 105.
      const bool unpaidDeposit = orderData && orderData->orderTypeCode() == OrderDeposit &&
                                 groupOrderInfoAModel.depositPayTime.empty();
      return OrderDetailCell_ProductAllMoney::cellHeightWithPaymentNum(unpaidDeposit ? "0"
                                                                                     : groupOrderInfoAModel.depositAmount);
    }
  }
}

std::optional<double> OrderDetailCtr::heightForHeaderInSection(ui::TableView&, int section) {
  // These heights go with the views built in viewForHeaderInSection: 52 for the goods title, 36
  // for the promotion title, 8 for the gaps. Change them in both places. 0.01 leaves practically
  // no space where there is no header.
  if (section == 1) return 52.0;
  if (section == 2) return thisCouponArray.empty() ? 0.01 : 36.0;
  return section >= 3 ? 8.0 : 0.01;
}

std::optional<double> OrderDetailCtr::heightForFooterInSection(ui::TableView&, int section) {
  if (section == 0) return 8.0;
  // The bottom bar covers the table's last 44 points. A footer of 68 lets the amount row scroll
  // clear of it, with 24 points to spare.
  return section == 5 ? 68.0 : 0.01;
}

std::shared_ptr<ui::View> OrderDetailCtr::viewForHeaderInSection(ui::TableView&, int section) {
  const double w = ui::Screen::main().bounds().width();
  if (section == 1) {
    auto header = ui::make<ui::View>(ui::Rect(0, 0, w, 52));
    header->setBackgroundColor(ui::Color::whiteColor());
    header->addSubview(Tools::labelWithFrame(ui::Rect(16, 16, w - 32, 16), std::string("商品详情"),
                                             colorWithHex("19191a"), ui::TextAlignment::Left,
                                             ui::Font::named("PingFangSC-Regular", 13)));
    auto line = ui::make<ui::View>(ui::Rect(16, 43, w - 16, 0.5));
    line->setBackgroundColor(colorWithHex("ebebf0"));
    header->addSubview(line);
    return header;
  }
  if (section == 2) {
    // Without promotions the title is dropped too, matching the 0.01 height given for this case.
    if (thisCouponArray.empty()) return nullptr;
    auto header = ui::make<ui::View>(ui::Rect(0, 0, w, 36));
    header->setBackgroundColor(ui::Color::whiteColor());
    header->addSubview(Tools::labelWithFrame(ui::Rect(15, 16, w - 30, 16), std::string("本订单享有的促销优惠如下："),
                                             colorWithHex("19191a"), ui::TextAlignment::Left,
                                             ui::Font::named("PingFangSC-Regular", 12)));
    return header;
  }
  return section >= 3 ? detailFiller(8) : nullptr;
}

std::shared_ptr<ui::View> OrderDetailCtr::viewForFooterInSection(ui::TableView&, int section) {
  if (section == 0) return detailFiller(8);
  return section == 5 ? detailFiller(68) : nullptr;
}

void OrderDetailCtr::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  if (!orderData) return;
  if (path.section == 1) {
    // May be null for a row without goods data; the tap then opens nothing.
    const fnd::Value* goods = orderData->goods(path.row);
    if (goods) mall::open(*this, ProductRoute{fnd::textForm(*goods, "productId")});
    return;
  }
  if (path.section == 3) {
    auto cell = std::dynamic_pointer_cast<OrderDetailCell_Coupon>(table.cellForRowAtIndexPath(path));
    // Tappability is kept on the cell, so ordinary discount rows, and the coupon row once its
    // coupon has been submitted, ignore the tap.
    if (!cell || !cell->isCanClick) return;
    // Remembered so that gotoPayWeiKuanBtnClick can lock this row after the coupon has been
    // accepted.
    CanClickCell = cell;
    openCouponChooser();
  }
}

// Makes the screen reachable through OrderDetailRoute; the routes have to be registered before one
// is opened. The order number is set before the page is handed out, because both the load and the
// cancellation observer depend on it.
void registerOrderDetailScreen() {
  Router::implement<OrderDetailRoute>([](const OrderDetailRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<OrderDetailCtr>();
    page->orderSn = route.orderSn;
    page->cOrderSn = route.cOrderSn;
    page->indexPath = route.indexPath;
    page->block = route.block;
    return page;
  });
}

}  // namespace mall
