/*
 * Builds five table rows whose subviews are created once, in the constructors, with sample or
 * empty texts that stand until a page fills them. Widths come from the screen rather than from the
 * table, so a row has its full-width frames before the table places it. The payment rows are
 * filled through their update methods, while the delivery and remark rows expose their controls
 * for the page to write to. The invoice row keeps two strings, rebuilds its text when either
 * changes, and is the one row here that recomputes frames on each layout pass.
 */
#include "checkout/OrderSettingCells.h"

#include "checkout/OrderRowParts.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"

namespace mall {

namespace {
constexpr const char* kSettingsLineHex = "EBEBF0";
constexpr const char* kSettingsArrowImage = "cell_receiver_arrow";

// The caller picks the frame, and the rows derive the positions of neighbouring texts from the
// returned arrow, so it has to be created before them.
std::shared_ptr<ui::ImageView> addSettingsArrow(ui::View& parent, const ui::Rect& frame) {
  auto arrow = ui::make<ui::ImageView>(frame);
  arrow->setImageNamed(kSettingsArrowImage);
  parent.addSubview(arrow);
  return arrow;
}
}  // namespace

// ---- ShoppingOrderCell_1 ----

ShoppingOrderCell_1::ShoppingOrderCell_1(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double w = orderRowScreenWidth();
  setFrame(ui::Rect(0, 0, w, 44));
  line1 = addOrderRowLine(contentView(), ui::Rect(0, 0, w, 0.5), kSettingsLineHex);
  // Centred on the row's vertical centre (22).
  arrow = addSettingsArrow(contentView(), ui::Rect(w - 27, 22 - 7.5, 9, 15));
  lab_title = Tools::labelWithFrame(ui::Rect(10, 22 - 7, w - 150, 14), "支付方式", ui::Color::blackColor(),
                                    ui::TextAlignment::Left, ui::Font::named("STHeitiSC-Light", 15));
  contentView().addSubview(lab_title);
  // Starts 92 left of the arrow and is 80 wide, which leaves a gap of 12. On a screen 375 wide the
  // arrow is at 348 and the name runs from 256 to 336. It is right-aligned, so short names stay
  // next to the arrow.
  lab_subTitle = Tools::labelWithFrame(ui::Rect(arrow->x() - 92, lab_title->y(), 80, 14), "支付宝",
                                       colorWithHex("32BEFF"), ui::TextAlignment::Right, ui::Font::systemFont(14));
  contentView().addSubview(lab_subTitle);
}

// Both texts are written on each call, so a row passed no method loses the sample name or the one
// it showed before.
void ShoppingOrderCell_1::updateCellWithPaymentData(const std::shared_ptr<OrderRowPayment>& payment) {
  lab_title->setText("支付方式");
  lab_subTitle->setText(payment ? payment->paymentName : "");
}

// ---- ShoppingOrderCell_6 ----

ShoppingOrderCell_6::ShoppingOrderCell_6(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double w = orderRowScreenWidth();
  setFrame(ui::Rect(0, 0, w, 58));
  line1 = addOrderRowLine(contentView(), ui::Rect(0, 0, w, 0.5), kSettingsLineHex);
  img_thum = ui::make<ui::ImageView>(ui::Rect(9, 15, 30, 29));
  img_thum->setImageNamed("cell_pay_zhifubao");
  contentView().addSubview(img_thum);
  lab_title = Tools::labelWithFrame(ui::Rect(49, 15, w - 150, 14), "支付宝支付", colorWithHex("2E3033"),
                                    ui::TextAlignment::Left, ui::Font::systemFont(14));
  contentView().addSubview(lab_title);
  lab_subTitle = Tools::labelWithFrame(ui::Rect(49, 34, w - 110, 12), "支付宝支持大额订单支付",
                                       colorWithHex("8B9CA8"), ui::TextAlignment::Left, ui::Font::systemFont(12));
  contentView().addSubview(lab_subTitle);
  // Half of the row's 58 is 29, and 21.5 plus half of the box's 15 is 29 too, so the box is
  // centred vertically.
  chooseBox = ui::make<OrderSelectBtn>(ui::Rect(w - 30, 21.5, 15, 15));
  chooseBox->showSelectionImage(false);
  // The box only displays state. With its own touches off, a tap on it counts as a tap on the row,
  // where the list page handles the choice.
  chooseBox->setUserInteractionEnabled(false);
  contentView().addSubview(chooseBox);
  line2 = addOrderRowLine(contentView(), ui::Rect(0, 57.5, w, 0.5), kSettingsLineHex);
}

// The match is exact and case-sensitive. A code not listed here, an empty one included, falls
// through to the last icon.
std::string ShoppingOrderCell_6::iconForPaymentCode(const std::string& paymentCode) {
  if (paymentCode == "alipayapp" || paymentCode == "alipaymobile") return "ic-zfb";
  if (paymentCode == "wxpay") return "ic-weixin";
  if (paymentCode == "hb") return "ic-hbf";
  return "ic-hdfk";
}

// Leaves the tick box and both lines as they are. The list page sets those for each row, which
// matters because cells are reused.
void ShoppingOrderCell_6::updateCellWithPaymentData(const OrderRowPayment& payment) {
  img_thum->setImageNamed(iconForPaymentCode(payment.paymentCode));
  lab_title->setText(payment.paymentName);
  lab_subTitle->setText(payment.paymentDescription);
}

// ---- ShoppingOrderCell_2 ----

ShoppingOrderCell_2::ShoppingOrderCell_2(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double w = orderRowScreenWidth(), h = orderRowScreenHeight();
  // Scale factors against a 375 by 667 screen, where both are 1 and the numbers below apply as
  // written. The row's height of 44 and the title's frame are not scaled.
  const double sx = w / 375, sy = h / 667;
  setFrame(ui::Rect(0, 0, w, 44));
  const ui::Color grey = colorWithHex("6E6E6E");
  addOrderRowLine(contentView(), ui::Rect(0, 0, w, 0.5), kSettingsLineHex);
  // The arrow's height follows the width factor, like its width, so it keeps its 9 to 15
  // proportion on screens of another shape.
  const double arrowHeight = 15 * sx;
  arrow = addSettingsArrow(contentView(), ui::Rect(w - 27 * sx, 22 - arrowHeight / 2, 9 * sx, arrowHeight));
  // Positions are worked out from right to left: arrow, slot, day. On a screen 375 wide the arrow
  // starts at 348, the slot runs from 251 to 336 and the day from 109 to 239. The slot's width of
  // 85 and its font size stay fixed, while the gaps, the day's width and the day's font scale with
  // the screen.
  const double timeX = arrow->x() - 12 * sx - 85;
  lab_time = Tools::labelWithFrame(ui::Rect(timeX, arrow->y(), 85, 15 * sy), "09:00-18:00", grey,
                                   ui::TextAlignment::Right, ui::Font::named("Helvetica-Light", 12));
  contentView().addSubview(lab_time);
  lab_day = Tools::labelWithFrame(ui::Rect(timeX - 12 * sx - 130 * sx, arrow->y(), 130 * sx, 15 * sy), "周一",
                                  grey, ui::TextAlignment::Right, ui::Font::named("Helvetica-Light", 12 * sx));
  contentView().addSubview(lab_day);
  lab_title = Tools::labelWithFrame(ui::Rect(10, 15, 60, 14), "配送时间", ui::Color::blackColor(),
                                    ui::TextAlignment::Left, ui::Font::named("STHeitiSC-Light", 15));
  contentView().addSubview(lab_title);
}

// ---- ShoppingOrderCell_3 ----

ShoppingOrderCell_3::ShoppingOrderCell_3(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setFrame(ui::Rect(0, 0, orderRowScreenWidth(), 44));
  // The subviews must exist before configConstraint, which dereferences the arrow and both labels.
  setUpUI();
  configConstraint();
}

void ShoppingOrderCell_3::setUpUI() {
  const double w = orderRowScreenWidth();
  addOrderRowLine(contentView(), ui::Rect(0, 0, w, 0.5), kSettingsLineHex);
  arrow = addSettingsArrow(contentView(), ui::Rect(w - 27, 14.5, 9, 15));
  fapiao = makeOrderRowLabel("发票信息", ui::Font::named("STHeitiSC-Light", 15), ui::Color::blackColor());
  contentView().addSubview(fapiao);
  tf_receipt = makeOrderRowLabel("", ui::Font::named("Helvetica-Light", 12), colorWithHex("6E6E6E"));
  tf_receipt->setBackgroundColor(ui::Color::whiteColor());
  tf_receipt->setTextAlignment(ui::TextAlignment::Right);
  contentView().addSubview(tf_receipt);
  // The two stored parts already have their initial values here, as members are initialised before
  // the constructor's body runs. A new row therefore reads "电子发票-个人".
  showReceipt();
}

// The arrow at its frame, centred vertically; "发票信息" 12 from the left; the invoice text
// between them, 12 from each.
void ShoppingOrderCell_3::configConstraint() {
  const double midY = contentView().bounds().height() / 2;
  // Only y changes. The arrow keeps the x it got from the screen's width in setUpUI, and the
  // invoice text below ends relative to it.
  arrow->setY(midY - arrow->height() / 2);
  placeOrderLabelFromLeft(*fapiao, 12, midY, 15);
  // Read after the caption has been placed, since its right edge depends on its measured text. If
  // the caption measures 60, it ends at 72 and the invoice text starts at 84; with the arrow at
  // 348 it is 348 - 12 - 84 = 252 wide.
  const double left = fapiao->frame().maxX() + 12;
  const double height = tf_receipt->font().lineHeight();
  tf_receipt->setFrame(ui::Rect(left, midY - height / 2, arrow->x() - 12 - left, height));
}

// The base class lays out first, so the content view's height is up to date when the parts are
// centred on it.
void ShoppingOrderCell_3::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  configConstraint();
}

void ShoppingOrderCell_3::setTf_receiptText(const std::string& title) {
  tf_receiptText_ = title;
  showReceipt();
}

void ShoppingOrderCell_3::setFaPiaoTypeText(const std::string& kind) {
  faPiaoTypeText_ = kind;
  showReceipt();
}

// The "-" is put in even when a part is empty: an empty title gives "电子发票-". Both setters go
// through here, so they can be called in either order.
void ShoppingOrderCell_3::showReceipt() { tf_receipt->setText(faPiaoTypeText_ + "-" + tf_receiptText_); }

// ---- ShoppingOrderCell_4 ----

ShoppingOrderCell_4::ShoppingOrderCell_4(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double w = orderRowScreenWidth();
  setFrame(ui::Rect(0, 0, w, 44));
  addOrderRowLine(contentView(), ui::Rect(0, 0, w, 0.5), kSettingsLineHex);
  // The field stops 24 short of the screen's right edge, which keeps the right-aligned remark off
  // the border.
  tf_remarks = ui::make<ui::TextField>(ui::Rect(0, 0.5, w - 24, 44));
  tf_remarks->setPlaceholder("填写订单备注信息(选填)");
  tf_remarks->font = ui::Font::named("STHeitiSC-Light", 12);
  tf_remarks->textColor = colorWithHex("6E6E6E");
  tf_remarks->setBackgroundColor(ui::Color::whiteColor());
  tf_remarks->textAlignment = ui::TextAlignment::Right;
  tf_remarks->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
  // The caption sits in a container 80 wide, because the left view's width is what the field
  // reserves before its text. The caption covers 10 to 70 of it, leaving 10 on either side.
  auto left = ui::make<ui::View>(ui::Rect(0, 0.5, 80, 44));
  auto caption = ui::make<ui::Label>(ui::Rect(10, 0, 60, 44));
  caption->setText("订单备注");
  caption->setFont(ui::Font::named("STHeitiSC-Light", 15));
  caption->setCenter(ui::Point{caption->center().x, 22});
  left->addSubview(caption);
  tf_remarks->setLeftView(left);
  // Always, so that the caption stays beside the remark during typing as well as when the field is
  // empty.
  tf_remarks->leftViewMode = ui::TextFieldViewMode::Always;
  contentView().addSubview(tf_remarks);
  addOrderRowLine(contentView(), ui::Rect(0, 44, w, 0.5), kSettingsLineHex);
}

}  // namespace mall
