/*
 * Builds the cart's selection button, section header and footer bar from fixed offsets within the
 * frame passed in. The constructors create the subviews and give them an unselected look, and the
 * owner then fills in texts, flags and targets. The tick is drawn as an image, so the button's
 * isSelected flag and its picture are two separate things that the owner has to change together.
 * The footer stacks two panels in the same place and starts with the edit one hidden.
 */
#include "cart/CartBars.h"

#include "kit/ColorExtensions.h"
#include "ui/font.h"

namespace mall {

void OrderSelectBtn::showSelectionImage(bool selected) {
  // Changes the picture alone; isSelected stays as it was, so a caller that tracks a selection
  // sets both.
  setImage(ui::Image::named(selected ? kGoodsSelectedImage : kGoodsNormalImage), ui::ControlState::Normal);
}

std::optional<std::string> OrderSelectBtn::renderText() const {
  std::optional<std::string> text = ui::Button::renderText();
  // The tick is recognised by the image's name, so a button with no image, or with any other
  // picture, keeps the plain button text.
  const auto image = imageForState(ui::ControlState::Normal);
  // The tick is an image, apart from the control's selected state (which the button's text shows).
  if (ui::Control::isSelected() || !image || image->name() != kGoodsSelectedImage) return text;
  // A ticked button with the title "全选" gives "全选 (selected)"; one without text gives
  // "(selected)".
  return text ? *text + " (selected)" : "(selected)";
}

CustomHeaderView::CustomHeaderView(std::string reuseIdentifier, const ui::Rect& frame)
    : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)), rect(frame) {
  setFrame(frame);
  auto background = ui::make<ui::View>(ui::Rect(0, 0, rect.width(), rect.height()));
  background->setBackgroundColor(ui::Color::whiteColor());
  addSubview(background);

  selectedButton = ui::make<OrderSelectBtn>(ui::Rect(0, 0, 40, rect.height()));
  selectedButton->showSelectionImage(false);
  selectedButton->setBackgroundColor(ui::Color::clearColor());
  addSubview(selectedButton);

  // Starts 10 points after the 40 point button and stops 10 before the right edge: a 375 wide
  // header gives a label of 315, from 50 to 365.
  titleLabel = ui::make<ui::Label>(ui::Rect(50, 0, rect.width() - 60, rect.height()));
  titleLabel->setTextColor(colorWithHex("2E3033"));
  titleLabel->setTextAlignment(ui::TextAlignment::Left);
  titleLabel->setFont(ui::Font::systemFont(16));
  titleLabel->setBackgroundColor(ui::Color::clearColor());
  addSubview(titleLabel);
}

ShoppingCartFooter::ShoppingCartFooter(const ui::Rect& frame) : ui::View(frame) {
  // What remains right of the 75 point select-all button. With w = 375 it is 300: the total label
  // takes 0 to 190 of it and the settlement button 202 to 300, flush with the right edge.
  const double w = frame.width(), h = frame.height(), partWidth = w - 75;
  setBackgroundColor(colorWithHex("F1F2F3"));

  selectAllBtn = ui::make<OrderSelectBtn>(ui::Rect(0, 0, 75, h));
  selectAllBtn->setTitle("全选", ui::ControlState::Normal);
  selectAllBtn->setTitleColor(ui::Color::blackColor(), ui::ControlState::Normal);
  selectAllBtn->showSelectionImage(false);
  selectAllBtn->setImageEdgeInsets({0, 0, 0, 0});
  selectAllBtn->setTitleEdgeInsets({0, 0, 0, -20});
  selectAllBtn->setTag(kSelectAllTag);
  addSubview(selectAllBtn);

  noEditView = ui::make<ui::View>(ui::Rect(75, 0, partWidth, h));
  noEditView->setBackgroundColor(ui::Color::clearColor());
  addSubview(noEditView);
  totalPriceLabel = ui::make<ui::Label>(ui::Rect(0, 0, partWidth - 110, h));
  totalPriceLabel->setTextColor(ui::Color::rgb255(235, 46, 102));
  totalPriceLabel->setTextAlignment(ui::TextAlignment::Center);
  totalPriceLabel->setFont(ui::Font::systemFont(16));
  totalPriceLabel->setBackgroundColor(ui::Color::clearColor());
  noEditView->addSubview(totalPriceLabel);
  settlementBtn = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(partWidth - 98, 0, 98, h));
  settlementBtn->setTitle("结算", ui::ControlState::Normal);
  settlementBtn->setBackgroundColor(colorWithHex("32BEFF"));
  noEditView->addSubview(settlementBtn);

  // Has the same frame as noEditView, so whoever switches modes has to hide one when showing the
  // other.
  editView = ui::make<ui::View>(ui::Rect(75, 0, partWidth, h));
  editView->setBackgroundColor(ui::Color::clearColor());
  editView->setHidden(true);
  addSubview(editView);
  delAllButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(partWidth - 98, 0, 98, h));
  delAllButton->setTitle("删除", ui::ControlState::Normal);
  delAllButton->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  delAllButton->setBackgroundColor(colorWithHex("B3BEC5"));
  editView->addSubview(delAllButton);

  // Added last so that it lies over the buttons.
  auto rule = ui::make<ui::Label>(ui::Rect(0, 0, w, 0.5));
  rule->setBackgroundColor(ui::Color::lightGrayColor());
  addSubview(rule);
}

}  // namespace mall
