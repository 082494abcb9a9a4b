/*
 * Builds the 44-point rows for an order's reductions and for the coupon, gift card and T码 choices.
 * Two base rows do the drawing and placing: one has a title and an amount, the other adds an
 * optional count and an arrow. The numbered cells only choose texts and separators, and give the
 * base's labels names of their own. Setters change a label's text and ask for a new layout, which
 * places the labels again from their current widths.
 */
#include "checkout/OrderDiscountCells.h"

#include "cart/OrderAmountText.h"
#include "checkout/OrderRowParts.h"
#include "kit/ColorExtensions.h"

namespace mall {

namespace {
// Used for the top line of every row here and for some of the bottom lines.
constexpr const char* kDiscountLineHex = "EBEBF0";
// The font is made on the first call and then shared by both kinds of row. A static inside the
// function also avoids creating it during program start-up.
const ui::Font& discountTitleFont() {
  static const ui::Font font = ui::Font::named("STHeitiSC-Light", 15);
  return font;
}
const ui::Font& discountAmountFont() {
  static const ui::Font font = ui::Font::named("Helvetica-Light", 12);
  return font;
}
}  // namespace

// ---- Amount rows ----

OrderReductionRowCell::OrderReductionRowCell(std::string reuseIdentifier, const std::string& title,
                                             const std::string& bottomLineHex)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setFrame(ui::Rect(0, 0, orderRowScreenWidth(), 44));
  // Creates the labels that configConstraint places, so it has to run first.
  setUpUI(title, bottomLineHex);
  configConstraint();
}

void OrderReductionRowCell::setUpUI(const std::string& title, const std::string& bottomLineHex) {
  const double w = orderRowScreenWidth();
  addOrderRowLine(*this, ui::Rect(0, 0, w, 0.5), kDiscountLineHex);
  titleLabel_ = makeOrderRowLabel(title, discountTitleFont(), ui::Color::blackColor());
  contentView().addSubview(titleLabel_);
  amountLabel_ = makeOrderRowLabel("-¥0.00", discountAmountFont(), colorWithHex("6E6E6E"));
  contentView().addSubview(amountLabel_);
  // Fills the last half point of the row, 43.5 + 0.5 = 44. Its colour is the one part of the
  // drawing, besides the title, that differs between the reduction rows.
  addOrderRowLine(*this, ui::Rect(0, 43.5, w, 0.5), bottomLineHex);
}

void OrderReductionRowCell::configConstraint() {
  const ui::Rect content = contentView().bounds();
  placeOrderLabelFromLeft(*titleLabel_, 12, content.height() / 2, 15);
  // The 33.5 lines the amounts up with the state texts of the chooser rows, where the arrow and
  // its gaps take 16 + 9.5 + 8 = 33.5.
  placeOrderLabelToRight(*amountLabel_, content.width() - 33.5, content.height() / 2, 15);
}

void OrderReductionRowCell::layoutSubviews() {
  // Must come before the placing, which reads the content view's bounds.
  ui::TableViewCell::layoutSubviews();
  configConstraint();
}

// `kept` is a reference, so the amount as given is stored directly in the caller's variable, while
// the label shows it with a minus and two decimals.
void OrderReductionRowCell::showReduction(std::string& kept, const std::string& money) {
  kept = money;
  amountLabel_->setText("-￥" + twoDecimalAmount(money));
  setNeedsLayout();
}

// The style argument is ignored, since the base row uses the default style. The base constructor
// has already made both labels by the time mealStr and mealLabel are set from them.
ShoppingOrderCell_7::ShoppingOrderCell_7(ui::TableViewCellStyle, std::string reuseIdentifier)
    : OrderReductionRowCell(std::move(reuseIdentifier), "组合套餐", "CCCCCC"),
      mealStr(titleLabel_),
      mealLabel(amountLabel_) {}

ShoppingOrderCell_8::ShoppingOrderCell_8(ui::TableViewCellStyle, std::string reuseIdentifier)
    : OrderReductionRowCell(std::move(reuseIdentifier), "下单立减", "CCCCCC"),
      underOrderStr(titleLabel_),
      underOrderLabel(amountLabel_) {}

// Ends with the lighter line, unlike the two rows above, which end with "CCCCCC".
ShoppingOrderCell_9::ShoppingOrderCell_9(ui::TableViewCellStyle, std::string reuseIdentifier)
    : OrderReductionRowCell(std::move(reuseIdentifier), "满减活动", kDiscountLineHex),
      fullActivityStr(titleLabel_),
      fullActivityLabel(amountLabel_) {}

// ---- Chooser rows ----

OrderChooserRowCell::OrderChooserRowCell(std::string reuseIdentifier, const std::string& title,
                                         const std::string& countText, const std::string& stateText,
                                         bool bottomLine)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setFrame(ui::Rect(0, 0, orderRowScreenWidth(), 44));
  // As in the reduction rows, the views are created before they are placed.
  setUpUI(title, countText, stateText, bottomLine);
  configConstraint();
}

void OrderChooserRowCell::setUpUI(const std::string& title, const std::string& countText,
                                  const std::string& stateText, bool bottomLine) {
  const double w = orderRowScreenWidth();
  addOrderRowLine(*this, ui::Rect(0, 0, w, 0.5), kDiscountLineHex);
  titleLabel_ = makeOrderRowLabel(title, discountTitleFont(), ui::Color::blackColor());
  contentView().addSubview(titleLabel_);
  // An empty count text creates no label and leaves countLabel_ null, so code shared by all
  // chooser rows has to test it, as configConstraint does.
  if (!countText.empty()) {
    countLabel_ = makeOrderRowLabel(countText, ui::Font::named("Helvetica Light", 15), ui::Color::redColor());
    contentView().addSubview(countLabel_);
  }
  arrow = ui::make<ui::ImageView>();
  arrow->setImageNamed("cell_receiver_arrow");
  contentView().addSubview(arrow);
  stateLabel_ = makeOrderRowLabel(stateText, discountAmountFont(), colorWithHex("6E6E6E"));
  contentView().addSubview(stateLabel_);
  if (bottomLine) addOrderRowLine(*this, ui::Rect(0, 43.5, w, 0.5), kDiscountLineHex);
}

// Works outwards from both ends: the count starts where the title ends, and the state text ends 8
// before the arrow. In a content view 320 wide the arrow starts at 320 - 16 - 9.5 = 294.5 and the
// state text ends at 286.5.
void OrderChooserRowCell::configConstraint() {
  const ui::Rect content = contentView().bounds();
  const double midY = content.height() / 2;
  placeOrderLabelFromLeft(*titleLabel_, 12, midY, 15);
  if (countLabel_) placeOrderLabelFromLeft(*countLabel_, titleLabel_->frame().maxX(), midY, 15);
  arrow->setFrame(ui::Rect(content.width() - 16 - 9.5, midY - 8, 9.5, 16));
  placeOrderLabelToRight(*stateLabel_, arrow->x() - 8, midY, 15);
}

void OrderChooserRowCell::layoutSubviews() {
  // The base pass comes first so that the arrow and state text are measured from the current right
  // edge.
  ui::TableViewCell::layoutSubviews();
  configConstraint();
}

// The count text must not be empty here: couponNum is taken from countLabel_, and
// setAvailableCouponNum uses it without a null check.
ShoppingOrderCell_10::ShoppingOrderCell_10(ui::TableViewCellStyle, std::string reuseIdentifier)
    : OrderChooserRowCell(std::move(reuseIdentifier), "优惠卷", "(0张)", "-¥0.00", false),
      couponStr(titleLabel_),
      couponNum(countLabel_),
      couponMoney(stateLabel_) {}

// A count of 3 reads "(3张)". The layout request matters because the label's width changes with the
// number of digits.
void ShoppingOrderCell_10::setAvailableCouponNum(long number) {
  availableCouponNum = number;
  std::string text = "(";
  text += std::to_string(number);
  text += "张)";
  couponNum->setText(std::move(text));
  setNeedsLayout();
}

// Takes the value as it arrives and lets orderAmountOf read the amount. Only the text on the right
// changes; the number of coupons has its own setter.
void ShoppingOrderCell_10::updateCellWithCouponData(const fnd::Value& couponValue) {
  couponMoney->setText("-¥" + orderAmountOf(couponValue).twoDecimals());
  setNeedsLayout();
}

// Uses the count position for a money amount, so "¥0.00" stands in red right after the title,
// while the state text on the right starts as "未使用".
ShoppingOrderCell_11::ShoppingOrderCell_11(ui::TableViewCellStyle, std::string reuseIdentifier)
    : OrderChooserRowCell(std::move(reuseIdentifier), "礼品卡", "¥0.00", "未使用", false),
      giftCardStr(titleLabel_),
      giftCardLabel(countLabel_),
      UseGiftCardLabel(stateLabel_) {}

// Changes the amount beside the title only; the state text in UseGiftCardLabel stays as it was.
void ShoppingOrderCell_11::setGiftCardMoney(const std::string& money) {
  giftCardMoney = money;
  giftCardLabel->setText("¥" + twoDecimalAmount(money));
  setNeedsLayout();
}

// Passes an empty count text, so this row has no count label and names only the title and the
// state. It is also the one chooser row here that draws a bottom line.
ShoppingOrderCell_12::ShoppingOrderCell_12(ui::TableViewCellStyle, std::string reuseIdentifier)
    : OrderChooserRowCell(std::move(reuseIdentifier), "T码", "", "未使用", true),
      TnumberStr(titleLabel_),
      TnumberLabel(stateLabel_) {}

// The amount replaces the initial "未使用" in the state label, and this setter has no case that
// brings that text back.
void ShoppingOrderCell_12::setTnumberMoney(const std::string& money) {
  TnumberMoney = money;
  TnumberLabel->setText("-￥" + twoDecimalAmount(money));
  setNeedsLayout();
}

}  // namespace mall
