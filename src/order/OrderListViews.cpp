/*
 * Builds and fills the order list's reusable views: constructors lay out empty labels and buttons
 * from the screen width, and the setters put a record into them. The footer picks its state text
 * and up to two buttons from the order's status, payment status and type, while the goods row
 * picks them from the goods state. A touch goes through a view's report, which decodes the
 * button's tag and calls the weakly held delegate, so a touch after the delegate is gone does
 * nothing. Because views are reused, each fill drops the old button actions before adding new
 * ones.
 */
#include "order/OrderListViews.h"

#include "foundation/numbers.h"
#include "kit/ColorExtensions.h"
#include "kit/GlobalUtil.h"
#include "kit/Tools.h"
#include "ui/application.h"

namespace mall {

namespace {

// Screen width relative to a 375 point layout: a 414 point screen gives 1.104, so a column 120
// wide becomes about 132.5. Only the footer's two left labels use it; the other frames are fixed
// or measured from the right edge.
double orderViewsScale() { return ui::Screen::main().bounds().width() / 375.0; }

// The button starts without title, action or tag. Title and action come with each record, and the
// tag has to be set by whoever places the view, since nothing here sets it.
std::shared_ptr<ui::Button> orderButton(const ui::Rect& frame) {
  auto button = Tools::buttonWithFrame(frame, std::string(), colorWithHex("333333"));
  button->titleLabel().setFont(ui::Font::systemFont(13));
  styleOrderButton(*button);
  return button;
}

// Shows the button with a title and the action of `type`, or hides it without one.
void setOrderButton(ui::Button& button, const std::string& title) {
  button.setHidden(title.empty());
  button.setTitle(title, ui::ControlState::Normal);
}

}  // namespace

// An amount that does not parse falls back to a default Money, so the label still gets a formatted
// text instead of failing.
std::string orderYuanText(const std::string& amount) {
  return "￥" + fnd::Money::parse(amount).value_or(fnd::Money()).twoDecimals();
}

void styleOrderButton(ui::Button& button) {
  GlobalUtil::borderView(button, 4, 0.5, ui::Color::rgb255(25, 25, 26));
}

// ---- Header ----

OrderHeaderViewNoDate::OrderHeaderViewNoDate(std::string reuseIdentifier)
    : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)) {
  const double w = ui::Screen::main().bounds().width();
  setBackgroundColor(ui::Color::whiteColor());
  orderIdLabel = Tools::labelWithFrame(ui::Rect(10, 10, w - 100, 20), std::string(), colorWithHex("333333"),
                                       ui::TextAlignment::Left, ui::Font::systemFont(13));
  statusLabel = Tools::labelWithFrame(ui::Rect(w - 90, 10, 80, 20), std::string(), colorWithHex("2196f3"),
                                      ui::TextAlignment::Right, ui::Font::systemFont(13));
  contentView().addSubview(orderIdLabel);
  contentView().addSubview(statusLabel);
}

// ---- Footer ----

OrderFotterView::OrderFotterView(std::string reuseIdentifier)
    : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)) {
  const double w = ui::Screen::main().bounds().width(), s = orderViewsScale();
  setBackgroundColor(ui::Color::whiteColor());
  numberGoodsLabel = Tools::labelWithFrame(ui::Rect(10, 8, 120 * s, 20), std::string(), colorWithHex("666666"),
                                           ui::TextAlignment::Left, ui::Font::systemFont(13));
  orderPriceLabel = Tools::labelWithFrame(ui::Rect(130 * s, 8, 110 * s, 20), std::string(), colorWithHex("e4393c"),
                                          ui::TextAlignment::Left, ui::Font::systemFont(14));
  OrderTypeLabel = Tools::labelWithFrame(ui::Rect(w - 90, 8, 80, 20), std::string(), colorWithHex("2196f3"),
                                         ui::TextAlignment::Right, ui::Font::systemFont(13));
  orderBtn1 = orderButton(ui::Rect(w - 190, 42, 80, 28));
  orderBtn2 = orderButton(ui::Rect(w - 95, 42, 80, 28));
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{numberGoodsLabel, orderPriceLabel,
                                                                           OrderTypeLabel, orderBtn1, orderBtn2})
    contentView().addSubview(view);
}

// Static, so a height can be had from the order alone, without a footer. setOrderData derives the
// button row from the same result, which keeps the height and the visible buttons in agreement; a
// new status with buttons has to be added here too.
double OrderFotterView::heightForOrder(const OrderData& order) {
  const int status = order.orderStatusCode();
  return status == OrderCancelled || status == OrderCompleted || order.paymentStatusCode() == PaymentUnpaid
             ? kTallHeight
             : kShortHeight;
}

// The tag is read at the moment of the touch, not when the action is attached, so it may be set
// after setOrderData. Tag 302 with base 300 reports section 2.
void OrderFotterView::report(ui::Control& button, int type, int tagBase) {
  if (auto d = delegate.lock()) d->touchType(type, static_cast<int>(button.tag()) - tagBase);
}

void OrderFotterView::setOrderData(std::shared_ptr<OrderData> order) {
  orderData = std::move(order);
  styleOrderButton(*orderBtn1);
  styleOrderButton(*orderBtn2);
  if (!orderData) return;
  const OrderData& o = *orderData;
  numberGoodsLabel->setText("共计" + std::to_string(o.goodsCount()) + "件商品");
  orderPriceLabel->setText(orderYuanText(o.orderAmount));
  heightHidden = heightForOrder(o) == kTallHeight ? 45 : 0;
  // Actions add up on a reused footer; without this removal one touch would also report the types
  // of orders shown earlier.
  orderBtn1->removeTarget(this);
  orderBtn2->removeTarget(this);

  const int status = o.orderStatusCode();
  const bool balance = o.orderTypeCode() == OrderBalance;
  std::string state, left, right;
  int leftType = -1, rightType = -1;
  // The order of the cases matters. A finished or cancelled order offers buying again even if it
  // was never paid, and cash on delivery is tested before the unpaid case so that such an order is
  // not offered payment.
  if (status == OrderCompleted || status == OrderCancelled) {
    state = orderStateText(status);
    right = "再次购买", rightType = FooterBuyAgain;
  } else if (status == OrderUnconfirmed && o.cashOnDelivery()) {
    state = "未确认";
    // A balance order gets no cancel button: the title stays empty and the type stays -1, which
    // hides the button and attaches no action. In the unpaid case below it keeps only the pay
    // button.
    if (!balance) right = "取消订单", rightType = FooterCancel;
  } else if (status == OrderUnconfirmed && o.paymentStatusCode() == PaymentUnpaid) {
    state = "待付款";
    if (!balance) left = "取消订单", leftType = FooterCancel;
    right = "去支付", rightType = FooterPay;
  } else {
    state = orderStateText(status);
  }
  OrderTypeLabel->setText(state);
  // The titles count only when the button row has room. An unconfirmed cash on delivery order
  // whose payment status is not unpaid has the short height, so its cancel title is replaced by an
  // empty one and the button is hidden.
  setOrderButton(*orderBtn1, heightHidden > 0 ? left : std::string());
  setOrderButton(*orderBtn2, heightHidden > 0 ? right : std::string());
  // The type and the tag base are copied into the action, because the locals are gone by the time
  // of a touch. A type of -1 means no action.
  auto attach = [this](ui::Button& button, int type, int tagBase) {
    if (type < 0) return;
    button.addTarget(
        this, [this, type, tagBase](ui::Control& sender) { report(sender, type, tagBase); },
        ui::ControlEvent::TouchUpInside);
  };
  // The bases must match the tags: for section 2 the left button carries 102 and the right one
  // 302, and both report index 2.
  attach(*orderBtn1, leftType, 100);
  attach(*orderBtn2, rightType, 300);
}

// ---- Goods rows ----

OrderListPayTableViewCell::OrderListPayTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // Text starts at x 70, right of the 50 point picture. The left labels end at w - 100, which
  // leaves 5 points before the price and quantity column at w - 95.
  const double w = ui::Screen::main().bounds().width();
  orderImageView = ui::make<ui::ImageView>(ui::Rect(10, 7, 50, 50));
  orderGoodsContentLabel = Tools::labelWithFrame(ui::Rect(70, 7, w - 170, 18), std::string(), colorWithHex("333333"),
                                                 ui::TextAlignment::Left, ui::Font::systemFont(13));
  eventLab = Tools::labelWithFrame(ui::Rect(70, 30, w - 170, 16), std::string(), colorWithHex("e4393c"),
                                   ui::TextAlignment::Left, ui::Font::systemFont(11));
  orderPriceLabel = Tools::labelWithFrame(ui::Rect(w - 95, 7, 85, 18), std::string(), colorWithHex("333333"),
                                          ui::TextAlignment::Right, ui::Font::systemFont(13));
  orderNumLabel = Tools::labelWithFrame(ui::Rect(w - 95, 30, 85, 16), std::string(), colorWithHex("999999"),
                                        ui::TextAlignment::Right, ui::Font::systemFont(12));
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{orderImageView, orderGoodsContentLabel,
                                                                           eventLab, orderPriceLabel, orderNumLabel})
    contentView().addSubview(view);
}

void OrderListPayTableViewCell::setDic(const fnd::Value& item) {
  dic = item;
  // The named local image is passed as the picture to show in place of the one from the address.
  orderImageView->setImageWithURL(fnd::textForm(item, "imageUrl"), ui::Image::named("NoImage_horizontal_zaruro"));
  orderGoodsContentLabel->setText(fnd::textForm(item, "productName"));
  // A null from the server can arrive as the text "<null>"; it is treated like an empty activity
  // so that the shopper does not see it.
  const std::string activity = fnd::textForm(item, "productActivityInfo");
  eventLab->setText(activity.empty() || activity == "<null>" ? "暂无" : activity);
  orderPriceLabel->setText(orderYuanText(fnd::textForm(item, "price")));
  // The number is read as an integer, so "2" shows as "X2". The view refers to a temporary string,
  // which lives until the end of this statement; it must not be kept beyond it.
  orderNumLabel->setText("X" + std::to_string(fnd::intValue(std::string_view(fnd::textForm(item, "number")))));
}

// The base constructor lays out the upper 64 points; the state label and the buttons go below,
// from y 74 to 102, within this row's height of 113.
OrderListNoPayTableViewCell::OrderListNoPayTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : OrderListPayTableViewCell(style, std::move(reuseIdentifier)) {
  const double w = ui::Screen::main().bounds().width();
  goodsTypeLabel = Tools::labelWithFrame(ui::Rect(10, 78, 100, 20), std::string(), colorWithHex("2196f3"),
                                         ui::TextAlignment::Left, ui::Font::systemFont(13));
  orderBtn1 = orderButton(ui::Rect(w - 190, 74, 80, 28));
  orderBtn2 = orderButton(ui::Rect(w - 95, 74, 80, 28));
  contentView().addSubview(goodsTypeLabel);
  contentView().addSubview(orderBtn1);
  contentView().addSubview(orderBtn2);
}

// Splits one tag into section and row. For row 3 of section 2 the right button carries 4003: 4003
// / 2000 gives 2 and 4003 % 2000 gives 3. The row has to stay below the base, or it would spill
// into the section.
void OrderListNoPayTableViewCell::report(ui::Control& button, int type, int tagBase) {
  const int tag = static_cast<int>(button.tag());
  if (auto d = delegate.lock()) d->touchType(type, tag / tagBase, tag % tagBase);
}

void OrderListNoPayTableViewCell::setDic(const fnd::Value& item) {
  OrderListPayTableViewCell::setDic(item);
  // Done before the state is looked at, so the early return for an undefined state also leaves no
  // action from the row's former item.
  orderBtn1->removeTarget(this);
  orderBtn2->removeTarget(this);
  std::string state, first;
  int firstType = -1;
  const int goodsState = goodsStateOf(item);
  switch (goodsState) {
    case 2:
      state = "待发货", first = "联系客服", firstType = GoodsChat;
      break;
    case 3:
      state = "待收货";
      break;
    case 4:
      state = "待评价", first = "评价", firstType = GoodsReview;
      break;
    case 5:
      state = "可追评", first = "追评", firstType = GoodsAppendReview;
      break;
    case 6:
      state = "已评价";
      break;
    default:
      // No defined meaning: no state text and no buttons.
      goodsTypeLabel->setText(std::string());
      setOrderButton(*orderBtn1, std::string());
      setOrderButton(*orderBtn2, std::string());
      return;
  }
  goodsTypeLabel->setText(state);
  setOrderButton(*orderBtn1, first);
  // Each state from 2 to 6 offers logistics on the right button; only the left one varies.
  setOrderButton(*orderBtn2, "物流追踪");
  // States 3 and 6 have no first action: the empty title has hidden the left button and the type
  // is still -1.
  if (firstType >= 0)
    orderBtn1->addTarget(
        this, [this, firstType](ui::Control& sender) { report(sender, firstType, 1000); },
        ui::ControlEvent::TouchUpInside);
  orderBtn2->addTarget(
      this, [this](ui::Control& sender) { report(sender, GoodsLogistics, 2000); }, ui::ControlEvent::TouchUpInside);
}

}  // namespace mall
