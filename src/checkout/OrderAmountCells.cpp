/*
 * Draws the goods amount, discount and shipping note of an order, and a first-order banner that
 * takes its room from the table above it. The row creates its labels once and places them again on
 * each layout pass, because a new amount can change a label's width. Deposit mode affects two
 * things that must agree: the height the table is given and the arrangement inside the row. The
 * banner only displays the amount it is handed.
 */
#include "checkout/OrderAmountCells.h"

#include "cart/OrderAmountText.h"
#include "checkout/OrderRowParts.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"

namespace mall {

ShoppingOrderCell_13::ShoppingOrderCell_13(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setFrame(ui::Rect(0, 0, orderRowScreenWidth(), 92));
  // The labels must exist before configConstraint, which dereferences them all.
  setUpUI();
  configConstraint();
}

// Static, so the height can be asked for before a row exists. Give setIsAdvance the matching mode,
// or the note is placed for the other height.
float ShoppingOrderCell_13::cellHeightWithContent(const fnd::Value& advance) {
  return isDepositAdvance(advance) ? 52 : 92;
}

void ShoppingOrderCell_13::setUpUI() {
  const double w = orderRowScreenWidth();
  const ui::Font title = ui::Font::named("STHeitiSC-Light", 15), amount = ui::Font::named("Helvetica-Light", 12);
  const ui::Color grey = colorWithHex("6E6E6E");
  addOrderRowLine(*this, ui::Rect(0, 0, w, 0.5), "CCCCCC");
  goodsMoneyStr = makeOrderRowLabel("商品金额", title, ui::Color::blackColor());
  goodsMoneyLabel = makeOrderRowLabel("¥0.00", amount, grey);
  couponStr = makeOrderRowLabel("优惠金额", title, ui::Color::blackColor());
  couponMoneyLabel = makeOrderRowLabel("-¥0.00", amount, grey);
  freeRunMoneyLabel = makeOrderRowLabel("(免运费)", ui::Font::named("STHeitiSC-Light", 12), colorWithHex("B3B3B3"));
  for (const auto& label : {goodsMoneyStr, goodsMoneyLabel, couponStr, couponMoneyLabel, freeRunMoneyLabel})
    contentView().addSubview(label);
  // Sits on the bottom edge, 91.5 + 0.5 = 92, and is kept in a member so that setIsAdvance can
  // hide it.
  line2 = addOrderRowLine(*this, ui::Rect(0, 91.5, w, 0.5), "CCCCCC");
}

// Titles 12 from the left, amounts 24 from the right on the same lines, the note under the
// discount (normal) or under the goods amount (deposit).
void ShoppingOrderCell_13::configConstraint() {
  // Each step reads frames set by the steps before it, so the order matters. The goods line is
  // centred at 22.5 and 15 high, so it ends at 30; the discount line is then centred at 30 + 15 +
  // 7.5 = 52.5 and ends at 60.
  const double right = contentView().bounds().width() - 24;
  placeOrderLabelFromLeft(*goodsMoneyStr, 12, 15 + 7.5, 15);
  placeOrderLabelToRight(*goodsMoneyLabel, right, goodsMoneyStr->frame().midY(), 15);
  placeOrderLabelFromLeft(*couponStr, 12, goodsMoneyStr->frame().maxY() + 15 + 7.5, 15);
  placeOrderLabelToRight(*couponMoneyLabel, right, couponStr->frame().midY(), 15);
  // The note starts at 30 + 5 = 35 in deposit mode and at 60 + 10 = 70 otherwise. Adding 6, half
  // its height of 12, gives its middle.
  const double top = isAdvance_ ? goodsMoneyLabel->frame().maxY() + 5 : couponMoneyLabel->frame().maxY() + 10;
  placeOrderLabelToRight(*freeRunMoneyLabel, right, top + 6, 12);
}

void ShoppingOrderCell_13::layoutSubviews() {
  // The base class lays out first, so that the content width read afterwards is current.
  ui::TableViewCell::layoutSubviews();
  configConstraint();
}

// Keeps the amount as given and formats only the label's text. The new layout pass keeps the right
// edge in place when the text gets wider or narrower.
void ShoppingOrderCell_13::setGoodsMoney(const std::string& money) {
  goodsMoney = money;
  goodsMoneyLabel->setText("￥" + twoDecimalAmount(money));
  setNeedsLayout();
}

void ShoppingOrderCell_13::setCouponMoney(const std::string& money) {
  couponMoney = money;
  couponMoneyLabel->setText("-￥" + twoDecimalAmount(money));
  setNeedsLayout();
}

void ShoppingOrderCell_13::setIsAdvance(bool advance) {
  // Stored first, because configConstraint reads it to place the note.
  isAdvance_ = advance;
  line2->setHidden(advance);
  configConstraint();
}

OrderPreferentialView::OrderPreferentialView(const ui::Rect& frame, const std::string& price) : ui::View(frame) {
  const double w = orderRowScreenWidth();
  setBackgroundColor(ui::Color::whiteColor());
  // The line is created with a hex colour and then recoloured, since the wanted grey is partly
  // transparent.
  addOrderRowLine(*this, ui::Rect(0, 0, w, 0.5), "000000")->setBackgroundColor(ui::Color::lightGrayColor().withAlpha(0.3));
  // The label ends at 0.578125 of the screen's width: at 320 that is 185, so it is 185 - 15 = 170
  // wide.
  lab_cash = Tools::labelWithFrame(ui::Rect(15, 0.5, w * 0.578125 - 15, frame.height() - 0.5), "",
                                   colorWithHex("454547"), ui::TextAlignment::Left, ui::Font::systemFont(14));
  lab_cash->setBackgroundColor(ui::Color::whiteColor());
  addSubview(lab_cash);
  updateCash(price);
}

void OrderPreferentialView::updateCash(const std::string& cash) { lab_cash->setText("首单立减￥" + cash); }

// Subtracts from the full height passed in, not from the table's current one: 500 with a banner of
// 40 gives 460 on each call.
void OrderPreferentialView::showUnderTable(ui::TableView& table, double fullTableHeight, const std::string& cash) {
  setHidden(false);
  table.setHeight(fullTableHeight - height());
  updateCash(cash);
}

}  // namespace mall
