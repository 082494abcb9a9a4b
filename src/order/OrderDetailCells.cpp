/*
 * Builds and fills the rows of the order detail screen. Each cell creates its labels and lines
 * once in its constructor, with frames worked out from the screen size, and its fill method then
 * writes the texts for one order. Because a cell can be reused, fill also sets again whatever an
 * earlier order may have changed, such as hidden flags, colours and moved frames. Some heights
 * come from static functions, as a table needs them before a cell exists; they have to agree with
 * the positions in the constructors. Amounts pass through detailYuanText.
 */
#include "order/OrderDetailCells.h"

#include <algorithm>

#include "coupon/CouponModel.h"
#include "foundation/numbers.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "ui/application.h"

namespace mall {

namespace {

// Layout numbers are written for a screen of 375 by 667 points. On a width of 414 the factor is
// 1.104, so a margin of 16 becomes about 17.7. Constructors read it once, so the frames they set
// keep the size of that moment.
double detailScaleX() { return ui::Screen::main().bounds().width() / 375.0; }
double detailScaleY() { return ui::Screen::main().bounds().height() / 667.0; }
double detailWidth() { return ui::Screen::main().bounds().width(); }

// Adds the label to the parent and also returns it, so that the cell can keep it for fill.
// Captions that never change are passed as `text`.
std::shared_ptr<ui::Label> detailLabel(ui::View& parent, const ui::Rect& frame, const char* color, double size,
                                       ui::TextAlignment alignment = ui::TextAlignment::Left,
                                       const std::string& text = std::string()) {
  auto label = Tools::labelWithFrame(frame, text, colorWithHex(color), alignment, ui::Font::systemFont(size));
  parent.addSubview(label);
  return label;
}

// A hairline along a cell's edge.
std::shared_ptr<ui::Label> detailLine(ui::View& parent, const ui::Rect& frame, const char* color, double alpha) {
  // A label without text serves as the line; its thickness is the height of the frame, 0.5 in the
  // calls here.
  auto line = Tools::labelWithFrame(frame, std::string(), std::nullopt);
  line->setBackgroundColor(colorWithHex(color));
  line->setAlpha(alpha);
  parent.addSubview(line);
  return line;
}

// The store's amount kept to at most 9 significant digits (12345678.91 -> "12345678.90"), the
// fraction rounded half to even as the number formatter rounds; "" for a text that is no amount.
std::string nineSignificantDigits(const std::string& amount) {
  auto money = fnd::Money::parse(amount);
  if (!money) return {};
  const std::int64_t cents = money->cents();
  // The sign is taken off in unsigned arithmetic, because negating the smallest signed value would
  // overflow.
  std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  std::uint64_t unit = 1;
  // `unit` becomes the power of ten that has to go: 12345678.91 is 1234567891 cents, ten digits,
  // so one step gives 10. Up to 999999999 cents nothing is rounded.
  for (std::uint64_t rest = magnitude; rest >= 1000000000; rest /= 10) unit *= 10;
  if (unit > 1) {
    const std::uint64_t kept = magnitude / unit, dropped = magnitude % unit;
    // Halves go to the even neighbour. 12345678.95 keeps 123456789 and drops 5; the kept part is
    // odd, so it rises to 12345679.00. 12345678.85 keeps the even 123456788 and falls to
    // 12345678.80.
    const bool up = dropped * 2 > unit || (dropped * 2 == unit && kept % 2 == 1);
    // Multiplying by `unit` puts zeros in place of the dropped digits. A carry does no harm:
    // 99999999.95 becomes 100000000.00.
    magnitude = (kept + (up ? 1 : 0)) * unit;
  }
  const auto exact = static_cast<std::int64_t>(magnitude);
  return fnd::Money::fromCents(cents < 0 ? -exact : exact).twoDecimals();
}

}  // namespace

// A text that is no amount is shown as a default Money, so the label is never blank. The minus
// goes before the currency sign: "12.50" gives "-￥12.50".
std::string detailYuanText(const std::string& amount, bool minus) {
  return std::string(minus ? "-" : "") + "￥" + fnd::Money::parse(amount).value_or(fnd::Money()).twoDecimals();
}

// ---- State header ----

OrderDetailCell_State::OrderDetailCell_State(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // Places scale with the screen, while the icon and the font sizes stay fixed.
  const double sx = detailScaleX(), sy = detailScaleY(), w = detailWidth();
  setBackgroundColor(colorWithHex("2196f3"));
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  auto& c = contentView();
  detailStateImage = ui::make<ui::ImageView>(ui::Rect(16 * sx, 16 * sy, 16, 16));
  detailStateImage->setImage(ui::Image::named("file"));
  c.addSubview(detailStateImage);
  // The text column starts beside the icon and ends 16 points before the right edge, whatever the
  // scale.
  const double x = 40 * sx, lw = w - x - 16;
  lab_state = detailLabel(c, ui::Rect(x, 14 * sy, lw, 20 * sy), "ffffff", 14);
  lab_state->setFont(ui::Font::named("PingFangSC-Medium", 14));
  lab_orderId = detailLabel(c, ui::Rect(x, 38 * sy, lw, 14 * sy), "ffffff", 12);
  lab_time = detailLabel(c, ui::Rect(x, 56 * sy, lw, 14 * sy), "ffffff", 12);
  // The two payment lines continue the 18-point step of the lines above (38, 56, 74, 92).
  // cellHeightWithContent counts on that step.
  dinJinPay = detailLabel(c, ui::Rect(x, 74 * sy, lw, 14 * sy), "ffffff", 12);
  weiKuanPay = detailLabel(c, ui::Rect(x, 92 * sy, lw, 14 * sy), "ffffff", 12);
}

double OrderDetailCell_State::cellHeightWithContent(const std::string& depositPayTime,
                                                    const std::string& finalPayTime) {
  const double design = depositPayTime.empty() ? 96 : finalPayTime.empty() ? 114 : 132;
  return design * detailScaleY();
}

void OrderDetailCell_State::fill(const std::string& state, const OrderData& order, const GroupOrderInfoAModel& info) {
  lab_state->setText(state);
  lab_orderId->setText("订单编号: " + order.orderSn);
  lab_time->setText("下单时间: " + order.addTimeStr);
  // The balance line keeps its place under the deposit line even when that one is hidden.
  dinJinPay->setHidden(info.depositPayTime.empty());
  // The text is emptied as well as hidden, so a reused cell keeps no time of an earlier order.
  dinJinPay->setText(info.depositPayTime.empty() ? std::string() : "定金支付: " + info.depositPayTime);
  weiKuanPay->setHidden(info.finalPayTime.empty());
  weiKuanPay->setText(info.finalPayTime.empty() ? std::string() : "尾款支付: " + info.finalPayTime);
}

// ---- Address ----

OrderDetailCell_address::OrderDetailCell_address(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // The name and phone share the first line in two fixed columns; the address has the second line
  // to itself.
  const double sx = detailScaleX(), sy = detailScaleY(), w = detailWidth();
  setBackgroundColor(ui::Color::whiteColor());
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  auto& c = contentView();
  detailAddressImage = ui::make<ui::ImageView>(ui::Rect(16 * sx, 22 * sy, 16, 20));
  detailAddressImage->setImage(ui::Image::named("address_Image"));
  c.addSubview(detailAddressImage);
  const double x = 44 * sx;
  lab_name = detailLabel(c, ui::Rect(x, 14 * sy, 100 * sx, 16 * sy), "19191a", 13);
  lab_phone = detailLabel(c, ui::Rect(x + 108 * sx, 14 * sy, 120 * sx, 16 * sy), "19191a", 13);
  lab_address = detailLabel(c, ui::Rect(x, 36 * sy, w - x - 16, 16 * sy), "646466", 13);
  // The address keeps to one line, because cellHeight is the same for every order and leaves no
  // room for a second.
  lab_address->setNumberOfLines(1);
  // Drawn on the last half point of the row: with a height of 64 it starts at 63.5.
  detailLine(c, ui::Rect(0, cellHeight() - 0.5, w, 0.5), "c8c8cc", 0.5);
}

// The constructor places the bottom line by this same value, so a new height moves the line with
// it.
double OrderDetailCell_address::cellHeight() { return 64 * detailScaleY(); }

void OrderDetailCell_address::fill(const OrderData& order) {
  lab_name->setText(order.consignee);
  lab_phone->setText(order.phone);
  std::string region = order.regionName;
  // Takes the blanks out of the region only; those in the street address stay. Removing single
  // bytes cannot damage Chinese text, as the byte of an ASCII blank never occurs inside a longer
  // UTF-8 character.
  region.erase(std::remove(region.begin(), region.end(), ' '), region.end());
  lab_address->setText(region + order.address);
}

// ---- Goods ----

OrderDetailCell_goods::OrderDetailCell_goods(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // Only the sideways measures scale here; heights and vertical places are fixed points. No
  // selection style is set, so the base cell's own applies.
  const double sx = detailScaleX(), w = detailWidth();
  setBackgroundColor(ui::Color::whiteColor());
  auto& c = contentView();
  img_thumb = ui::make<ui::ImageView>(ui::Rect(16 * sx, 8, 48, 48));
  img_thumb->setContentMode(ui::ContentMode::ScaleAspectFit);
  c.addSubview(img_thumb);
  // `right` is the width of the price column. At a screen width of 375 the title gets 375 - 72 -
  // 90 - 8 = 205 points.
  const double x = 72 * sx, right = 90 * sx;
  lab_title = detailLabel(c, ui::Rect(x, 10, w - x - right - 8, 16), "969699", 12);
  lab_title->setNumberOfLines(1);
  lab_productActivityInfo = detailLabel(c, ui::Rect(x, 28, w - x - right - 8, 30), "969699", 12);
  lab_productActivityInfo->setNumberOfLines(2);
  lab_price = detailLabel(c, ui::Rect(w - 16 - right, 10, right, 16), "19191a", 12, ui::TextAlignment::Right);
  lab_number = detailLabel(c, ui::Rect(w - 16 - right, 30, right, 16), "19191a", 12, ui::TextAlignment::Right);
}

// Reads the goods entry by its reply keys, as it is a plain dictionary and not a model; a renamed
// key has to be changed here.
void OrderDetailCell_goods::fill(const fnd::Value& goods) {
  img_thumb->setImageWithURL(fnd::textForm(goods, "imageUrl"), ui::Image::named("NoImage_horizontal_zaruro"));
  lab_title->setText(fnd::textForm(goods, "productName"));
  lab_productActivityInfo->setText(fnd::textForm(goods, "productActivityInfo"));
  lab_number->setText("x" + fnd::textForm(goods, "number"));
  // A price that cannot be parsed goes through the fallback of detailYuanText.
  lab_price->setText(detailYuanText(fnd::textForm(goods, "price")));
}

// ---- Promotion row ----

OrderDetailCell_thisCoupon::OrderDetailCell_thisCoupon(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double sx = detailScaleX(), w = detailWidth();
  setBackgroundColor(ui::Color::whiteColor());
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  auto& c = contentView();
  lab_title = detailLabel(c, ui::Rect(16 * sx, 14, 66 * sx, 16), "ff5722", 12);
  // fill shows or hides this label but does not write its text, so it carries the starting text
  // until something else sets it.
  lab_time = detailLabel(c, ui::Rect(83 * sx, 14, 140 * sx, 16), "646466", 12, ui::TextAlignment::Left,
                         kFirstTimeText);
  lab_content = detailLabel(c, ui::Rect(w - 16 - 120 * sx, 14, 120 * sx, 16), "19191a", 12, ui::TextAlignment::Right);
  line2 = detailLine(c, ui::Rect(17.5 * sx, 43.5, w - 32, 0.5), "ebebf0", 1);
}

void OrderDetailCell_thisCoupon::fill(const std::string& title, const std::string& amount, bool last) {
  lab_title->setText(title);
  // Rounds to nine digits first and then formats the result: "12345678.91" appears as
  // "-￥12345678.90". Text that is no amount comes back empty and falls to the default amount.
  lab_content->setText(detailYuanText(nineSignificantDigits(amount), true));
  // The time belongs to the flash sale row alone, which is known by its exact title; a changed
  // caption at the caller would hide the time.
  lab_time->setHidden(title != "限时抢购");
  const double w = detailWidth(), x = last ? 0 : 17.5 * detailScaleX();
  line2->setFrame(ui::Rect(x, 43.5, w - 32, 0.5));
  // Both looks are written out each time, because a reused cell may have been the last row before.
  line2->setBackgroundColor(colorWithHex(last ? "c8c8cc" : "ebebf0"));
  line2->setAlpha(last ? 0.5 : 1);
}

// ---- Discount row ----

OrderDetailCell_Coupon::OrderDetailCell_Coupon(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double sx = detailScaleX(), w = detailWidth();
  setBackgroundColor(ui::Color::whiteColor());
  auto& c = contentView();
  lab_title = detailLabel(c, ui::Rect(16 * sx, 14, 66 * sx, 16), "646466", 13);
  lab_time = detailLabel(c, ui::Rect(83 * sx, 14, 80 * sx, 16), "646466", 10);
  lab_content = detailLabel(c, ui::Rect(w - 16 - 120 * sx, 14, 120 * sx, 16), "19191a", 12, ui::TextAlignment::Right);
  arrowImageView = ui::make<ui::ImageView>(ui::Rect(w - 16 * sx - 8, 16, 8, 12));
  arrowImageView->setImage(ui::Image::named("灰色箭头"));
  // Hidden from the start; setIsCanClick is what shows it and moves the amount aside.
  arrowImageView->setHidden(true);
  c.addSubview(arrowImageView);
  line2 = detailLine(c, ui::Rect(17.5 * sx, 43.5, w - 32, 0.5), "ebebf0", 1);
}

// Keeps the flag, the arrow and the place of the amount in step, so change them through this
// method.
void OrderDetailCell_Coupon::setIsCanClick(bool canClick) {
  isCanClick = canClick;
  arrowImageView->setHidden(!canClick);
  auto frame = lab_content->frame();
  // The new right edge comes from fixed places, not from the label's present one, so repeated
  // calls do not shift it. At a width of 375 the arrow stands at 351, so the amount ends at 349
  // with the arrow and at 359 without.
  const double right = canClick ? arrowImageView->frame().x() - 2 * detailScaleX() : detailWidth() - 16 * detailScaleX();
  lab_content->setFrame(ui::Rect(right - frame.width(), frame.y(), frame.width(), frame.height()));
}

// The last row of the group gets a line across the full width in another grey at half strength;
// the others get an inset one.
void OrderDetailCell_Coupon::setSeparator(bool last) {
  const double w = detailWidth();
  line2->setFrame(last ? ui::Rect(0, 43.5, w, 0.5) : ui::Rect(17.5 * detailScaleX(), 43.5, w - 32, 0.5));
  line2->setBackgroundColor(colorWithHex(last ? "c8c8cc" : "ebebf0"));
  line2->setAlpha(last ? 0.5 : 1);
}

void OrderDetailCell_Coupon::fill(const std::string& title, const std::string& amount, bool last) {
  lab_title->setText(title);
  // This and the next two steps undo what fillBalanceCoupon sets, as the same cell may have shown
  // the balance coupon before.
  setIsCanClick(false);
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  lab_time->setHidden(true);
  lab_content->setText(detailYuanText(amount, true));
  setSeparator(last);
}

void OrderDetailCell_Coupon::fillBalanceCoupon(const std::string& title, const fnd::Value& couponsMap,
                                               const std::string& couponValue, bool last) {
  lab_title->setText(title);
  // This row can be tapped, so it gets the arrow and the selection highlight that the plain
  // discount row goes without.
  setIsCanClick(true);
  selectionStyle = ui::TableViewCellSelectionStyle::Default;
  // Counts the coupons in the "available" list: three of them give "(3张)".
  lab_time->setText("(" + std::to_string(couponListOf(couponsMap, "available").size()) + "张)");
  lab_time->setHidden(false);
  // The value is read as a whole number, and anything below 1 counts as no coupon chosen. "20.00"
  // passes and shows "-￥20.00".
  lab_content->setText(fnd::intValue(std::string_view(couponValue)) < 1 ? std::string("未使用")
                                                                         : detailYuanText(couponValue, true));
  setSeparator(last);
}

// ---- Pay method ----

OrderDetailCell_payInfo::OrderDetailCell_payInfo(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double sx = detailScaleX(), w = detailWidth();
  setBackgroundColor(ui::Color::whiteColor());
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  auto& c = contentView();
  // The row draws its own upper line as well as the lower one; the lower at 43.5 fits a row 44
  // points high.
  detailLine(c, ui::Rect(0, 0, w, 0.5), "c8c8cc", 0.5);
  lab_title = detailLabel(c, ui::Rect(16 * sx, 14, 100 * sx, 16), "646466", 13);
  lab_content = detailLabel(c, ui::Rect(w - 16 - 180 * sx, 14, 180 * sx, 16), "19191a", 13, ui::TextAlignment::Right);
  detailLine(c, ui::Rect(0, 43.5, w, 0.5), "ebebf0", 1);
}

void OrderDetailCell_payInfo::fill(const OrderData& order) {
  lab_title->setText("支付方式");
  lab_content->setText(order.papaymentName);
}

// ---- Invoice ----

OrderDetailCell_ReceiptInfo::OrderDetailCell_ReceiptInfo(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double sx = detailScaleX(), sy = detailScaleY(), w = detailWidth();
  setBackgroundColor(ui::Color::whiteColor());
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  auto& c = contentView();
  lab_ReceiptInfoStr = detailLabel(c, ui::Rect(16 * sx, 16 * sy, 100 * sx, 16), "969699", 13, ui::TextAlignment::Left,
                                   "发票信息");
  lab_ReceiptInfoTypeStr = detailLabel(c, ui::Rect(w - 16 - 120 * sx, 16 * sy, 120 * sx, 16), "2196f3", 13,
                                       ui::TextAlignment::Right, "电子发票");
  // Lets the label receive touches; no tap handler is attached here.
  lab_ReceiptInfoTypeStr->setUserInteractionEnabled(true);
  lab_ReceiptHeader = detailLabel(c, ui::Rect(16 * sx, 44 * sy, w - 32, 16), "969699", 13);
  // Follows cellHeight, so the line stays on the lower edge when the height changes.
  detailLine(c, ui::Rect(0, cellHeight() - 0.5, w, 0.5), "c8c8cc", 1);
}

void OrderDetailCell_ReceiptInfo::fill(const InvoiceModel& invoice) {
  lab_ReceiptInfoStr->setText("发票信息");
  // Only type 1 is a VAT invoice; every other type reads as electronic.
  lab_ReceiptInfoTypeStr->setText(fnd::intValue(std::string_view(invoice.invoiceType)) == 1 ? "增值税发票" : "电子发票");
  lab_ReceiptHeader->setText("发票抬头: " + invoice.invoiceTitle);
}

// ---- Money summary ----

OrderDetailCell_ProductAllMoney::OrderDetailCell_ProductAllMoney(ui::TableViewCellStyle style,
                                                                 std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double sx = detailScaleX(), w = detailWidth();
  setBackgroundColor(ui::Color::whiteColor());
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  auto& c = contentView();
  // Left edge of the amounts: they are 150 scaled points wide and end 16 points before the right
  // edge.
  const double rx = w - 16 - 150 * sx;
  // Makes a caption and its amount at the same height and stores both in the fields passed by
  // reference. It is used only inside this constructor, so capturing the locals by reference is
  // fine.
  auto row = [&](double y, const char* caption, std::shared_ptr<ui::Label>& str, std::shared_ptr<ui::Label>& num) {
    str = detailLabel(c, ui::Rect(16 * sx, y, 100 * sx, 16), "19191a", 13, ui::TextAlignment::Left, caption);
    num = detailLabel(c, ui::Rect(rx, y, 150 * sx, 16), "ff5722", 13, ui::TextAlignment::Right);
  };
  row(12, "商品总额", ProductAllMoneyStr, ProductAllMoneyNum);
  row(31, "优惠合计", CouponAllMoneyStr, CouponAllMoneyNum);
  row(50, "已付定金", paymentStr, paymentNum);
  // Starts at the same height as the deposit row. The two would cover each other if both showed,
  // so setIsPaymentNum has to run before the cell is seen; fill does that.
  row(50, "运费", freightStr, freightNum);
}

// The parameter is an amount as text, not the label of the same name. A deposit of zero, or text
// that is no amount, gives the three-row height 86; otherwise the fourth row adds its 19 points,
// making 105.
double OrderDetailCell_ProductAllMoney::cellHeightWithPaymentNum(const std::string& paymentNum) {
  return fnd::Money::parse(paymentNum).value_or(fnd::Money()) == fnd::Money() ? 86 : 105;
}

void OrderDetailCell_ProductAllMoney::setIsPaymentNum(bool shown) {
  isPaymentNum = shown;
  // The freight row follows the last row shown above it: 50 + 19 = 69 below the deposit, or 31 +
  // 19 = 50 below the discounts. Neither anchor ever moves here, so repeated calls give the same
  // place.
  const auto& anchor = shown ? paymentStr : CouponAllMoneyStr;
  const double y = anchor->frame().y() + 19;
  for (auto* label : {&freightStr, &freightNum}) {
    auto f = (*label)->frame();
    (*label)->setFrame(ui::Rect(f.x(), y, f.width(), f.height()));
  }
}

void OrderDetailCell_ProductAllMoney::fill(const OrderData& order, const GroupOrderInfoAModel& info,
                                           const std::string& currentTotalAmount) {
  ProductAllMoneyNum->setText(detailYuanText(order.productAmount));
  CouponAllMoneyNum->setText(detailYuanText(currentTotalAmount));
  freightNum->setText("免运费");
  const int type = order.orderTypeCode();
  // A deposit order shows the row only once the deposit has a payment time. Normal and flash sale
  // orders never show it, and every other type does.
  const bool deposit = type == OrderDeposit ? !info.depositPayTime.empty() : type != OrderNormal && type != OrderFlashSale;
  paymentStr->setHidden(!deposit);
  paymentNum->setHidden(!deposit);
  paymentStr->setText(deposit ? "已付定金" : "");
  paymentNum->setText(deposit ? detailYuanText(info.depositAmount) : std::string());
  // Moves the freight row to match the visibility just set; a reused cell may still have it at the
  // other height.
  setIsPaymentNum(deposit);
}

// ---- Amount ----

OrderDetailCell_realityPay::OrderDetailCell_realityPay(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double sx = detailScaleX(), w = detailWidth();
  setBackgroundColor(ui::Color::whiteColor());
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  auto& c = contentView();
  detailLine(c, ui::Rect(16, 0, w - 16, 0.5), "ebebf0", 1);
  // The title is left empty because it depends on the order; fill chooses among three captions.
  lab_title = detailLabel(c, ui::Rect(16 * sx, 10, 100 * sx, 16), "19191a", 13);
  lab_content = detailLabel(c, ui::Rect(w - 16 - 150 * sx, 10, 150 * sx, 16), "ff5722", 13, ui::TextAlignment::Right);
  line2 = detailLine(c, ui::Rect(0, 43.5, w, 0.5), "c8c8cc", 1);
}

void OrderDetailCell_realityPay::fill(const OrderData& order, const GroupOrderInfoAModel& info,
                                      const std::string& currentOrderAmount) {
  const int type = order.orderTypeCode();
  // Normal and flash sale orders show the amount as paid, and so does a deposit order once its
  // balance has a payment time.
  if (type == OrderNormal || type == OrderFlashSale || (type == OrderDeposit && !info.finalPayTime.empty())) {
    lab_title->setText("实付款");
    lab_content->setText(detailYuanText(currentOrderAmount));
  } else if (type == OrderDeposit) {
    lab_title->setText("支付定金");
    lab_content->setText(detailYuanText(info.depositAmount));
  } else {
    // The remaining types are shown as still owing the balance, with the amount handed in by the
    // caller.
    lab_title->setText("待支付尾款");
    lab_content->setText(detailYuanText(currentOrderAmount));
  }
}

}  // namespace mall
