// The cart's header and footer bars and the selection button, per screen width.
#include <string>
#include <vector>

#include "cart/CartBars.h"
#include "support/app_test.h"

using namespace mall;

namespace cart_bars_test {

class CartBarsTest : public AppTest {};

TEST_F(CartBarsTest, HeaderLaysOutFromItsFrame) {
  for (double width : {320.0, 375.0}) {
    auto header = ui::make<CustomHeaderView>("header", ui::Rect(0, 0, width, 38));
    EXPECT_EQ(header->rect, ui::Rect(0, 0, width, 38));
    EXPECT_EQ(header->selectedButton->frame(), ui::Rect(0, 0, 40, 38));
    // The title starts 10 points after the 40 point button and stops 10 short of the right edge,
    // giving 260 points on a 320 wide bar and 315 on a 375 wide one.
    EXPECT_EQ(header->titleLabel->frame(), ui::Rect(50, 0, width - 60, 38)) << width;
    EXPECT_EQ(header->titleLabel->text(), "");
    EXPECT_EQ(header->titleLabel->font(), ui::Font::systemFont(16));
    EXPECT_FALSE(header->selectedButton->isSelected);
    EXPECT_EQ(header->selectedButton->imageForState(ui::ControlState::Normal)->name(), "goods_normal");
    EXPECT_EQ(header->reuseIdentifier(), "header");
  }
}

TEST_F(CartBarsTest, FooterSplitsIntoSelectAllAndTheRightPartPerWidth) {
  struct Case {
    double width;
    double settleX, totalWidth;
  };
  // Positions are relative to the right part, which starts at 75. The settle button is 98 wide and
  // ends at the edge: 320 - 75 - 98 = 147 and 375 - 75 - 98 = 202. The total stops 12 points
  // before it, at 135 and 190.
  for (const auto& c : {Case{320, 147, 135}, Case{375, 202, 190}}) {
    auto footer = ui::make<ShoppingCartFooter>(ui::Rect(0, 600, c.width, 48));
    EXPECT_EQ(footer->selectAllBtn->frame(), ui::Rect(0, 0, 75, 48));
    EXPECT_EQ(footer->selectAllBtn->tag(), ShoppingCartFooter::kSelectAllTag);
    EXPECT_EQ(footer->selectAllBtn->currentTitle(), "全选");
    EXPECT_EQ(footer->selectAllBtn->titleEdgeInsets(), (ui::EdgeInsets{0, 0, 0, -20}));
    EXPECT_EQ(footer->noEditView->frame(), ui::Rect(75, 0, c.width - 75, 48));
    EXPECT_EQ(footer->settlementBtn->frame(), ui::Rect(c.settleX, 0, 98, 48)) << c.width;
    // Adding the 75 back gives the place on screen: 222 for the narrow bar, where 222 + 98 meets
    // the 320 edge.
    EXPECT_EQ(footer->settlementBtn->frameInWindow().x(), c.settleX + 75);
    EXPECT_EQ(footer->totalPriceLabel->frame(), ui::Rect(0, 0, c.totalWidth, 48)) << c.width;
    EXPECT_EQ(footer->totalPriceLabel->textColor(), ui::Color::rgb255(235, 46, 102));
    EXPECT_EQ(footer->totalPriceLabel->textAlignment(), ui::TextAlignment::Center);
    // A new footer starts out of edit mode. The delete button has the same frame as the settle
    // button, so switching between the two views swaps them in place.
    EXPECT_TRUE(footer->editView->isHidden());
    EXPECT_FALSE(footer->noEditView->isHidden());
    EXPECT_EQ(footer->delAllButton->frame(), ui::Rect(c.settleX, 0, 98, 48));
    EXPECT_EQ(footer->delAllButton->currentTitle(), "删除");
    // The top rule lies over everything.
    ASSERT_FALSE(footer->subviews().empty());
    // The last subview is drawn on top, so anything added to the footer after the rule would cover
    // it and break this check.
    EXPECT_EQ(footer->subviews().back()->frame(), ui::Rect(0, 0, c.width, 0.5));
  }
}

TEST_F(CartBarsTest, SelectionButtonKeepsItsOwnStateApartFromTheControls) {
  auto button = ui::make<OrderSelectBtn>(ui::Rect(0, 0, 40, 38));
  // setSelected changes the control's state, while isSelected is a separate field that the cart
  // keeps for itself; the two must not be mixed up.
  button->setSelected(true);
  EXPECT_FALSE(button->isSelected) << "a fresh button stands for nothing selected";
  // The button needs to be in the window for the tap to reach it.
  ui_.window()->addSubview(button);
  ui_.tap(button);
  EXPECT_FALSE(button->isSelected) << "a tap alone does not change it";
  // The tick is drawn by swapping the image of the Normal state, so it doesn't depend on the
  // control being selected.
  button->showSelectionImage(true);
  EXPECT_EQ(button->imageForState(ui::ControlState::Normal)->name(), "goods_selected");
}

// The screen's text shows the tick a person sees: "全选" ticked reads "(selected)" after its title,
// a product's box after its image; the mark taken off, it reads as before.
TEST_F(CartBarsTest, TheTickShowsInTheScreensText) {
  auto footer = ui::make<ShoppingCartFooter>(ui::Rect(0, 600, 375, 48));
  auto header = ui::make<CustomHeaderView>("header", ui::Rect(0, 0, 375, 38));
  EXPECT_EQ(footer->selectAllBtn->renderText(), "\"全选\"");
  EXPECT_EQ(header->selectedButton->renderText(), "image goods_normal");
  // The mark is added to the text after the title or image, and for the header's box the image
  // name changes as well, from goods_normal to goods_selected.
  footer->selectAllBtn->showSelectionImage(true);
  header->selectedButton->showSelectionImage(true);
  EXPECT_EQ(footer->selectAllBtn->renderText(), "\"全选\" (selected)");
  EXPECT_EQ(header->selectedButton->renderText(), "image goods_selected (selected)");
  footer->selectAllBtn->showSelectionImage(false);
  EXPECT_EQ(footer->selectAllBtn->renderText(), "\"全选\"");
}

}  // namespace cart_bars_test
