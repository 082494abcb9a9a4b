// The cart row and the empty-cart view: what a row shows for a product (and for the next product
// when it is reused), and the cart's amount texts.
#include <gtest/gtest.h>

#include "cart/CartAmounts.h"
#include "cart/ShoppingCartCell.h"
#include "cart/TZShoppingCartProduct.h"
#include "support/app_test.h"
#include "ui/image.h"

using namespace mall;

namespace cart_cell_test {

// Checks the cart's formatting and layout directly on objects built in memory, with no page around
// them. Products come from one helper that fixes id, name and title, so a test varies just price,
// quantity and picture URL. Amounts are checked as exact cents and as text; a single cell is then
// refilled several times, so anything left over from the previous product would show up as a
// failure.
TZShoppingCartProduct cartProduct(const std::string& price, const std::string& number,
                                  const std::string& imageUrl = "") {
  TZShoppingCartProduct p;
  p.productId = "501";
  p.productName = "澜川 冰箱";
  p.productTitle = "三门风冷";
  p.price = price;
  p.number = number;
  p.imageUrl = imageUrl;
  return p;
}

class CartCellTest : public AppTest {};

TEST_F(CartCellTest, AmountsAreGroupedByCommasWithTwoDecimalsOnlyForFractions) {
  // Inputs are cents: 129900 loses its zero fraction and reads "1,299", while 259980 keeps both
  // decimals. 5 needs padding to "0.05", and a minus sign stays in front of the digits.
  const std::vector<std::pair<std::int64_t, std::string>> cases{{0, "0"},
                                                                {3980, "39.80"},
                                                                {129900, "1,299"},
                                                                {259980, "2,599.80"},
                                                                {123456789, "1,234,567.89"},
                                                                {100000000000, "1,000,000,000"},
                                                                {-5050, "-50.50"},
                                                                {5, "0.05"}};
  for (const auto& [cents, text] : cases) EXPECT_EQ(cartAmountText(fnd::Money::fromCents(cents)), text) << cents;
  EXPECT_EQ(cartLineAmount(cartProduct("19.90", "2")).cents(), 3980);
  EXPECT_EQ(cartLineAmount(cartProduct("1299.90", "2")).cents(), 259980);
  // A price that is no number, or an empty quantity, makes the line worth zero instead of failing.
  EXPECT_EQ(cartLineAmount(cartProduct("abc", "2")).cents(), 0);
  EXPECT_EQ(cartLineAmount(cartProduct("10", "")).cents(), 0);
}

TEST_F(CartCellTest, ARowShowsTheProductAndStepperImagesForItsQuantity) {
  ShoppingCartCell cell(ui::TableViewCellStyle::Default, ShoppingCartCell::kReuseIdentifier);
  EXPECT_EQ(cell.contentLabel->frame(), ui::Rect(95, 20, 270, 30));
  EXPECT_EQ(cell.removeButton->frame(), ui::Rect(206, 5.5, 54, 29));
  EXPECT_TRUE(cell.editView->isHidden());
  EXPECT_FALSE(cell.noEditView->isHidden());

  const auto image = [](const std::shared_ptr<ui::Button>& b) {
    return b->imageForState(ui::ControlState::Normal)->name();
  };
  // The order matters because the cell is reused: going from 100 to 5 must switch the plus image
  // back, and going from 1 to 150 the minus image. 150 shows that a quantity above 100 looks like
  // 100 itself.
  struct Case {
    std::string number, minus, plus;
  };
  // The same cell, reused from product to product.
  for (const Case& c : std::vector<Case>{{"100", kReduCountSelectedImage, kPlusCountNormalImage},
                                         {"5", kReduCountSelectedImage, kPlusCountSelectedImage},
                                         {"1", kReduCountNormalImage, kPlusCountSelectedImage},
                                         {"150", kReduCountSelectedImage, kPlusCountNormalImage}}) {
    cell.updateCellSubObjectInfo(cartProduct("1299.00", c.number));
    EXPECT_EQ(image(cell.reduButton), c.minus) << c.number;
    EXPECT_EQ(image(cell.plusButton), c.plus) << c.number;
    EXPECT_EQ(cell.countLabel->text(), c.number);
    EXPECT_EQ(cell.editCountLabel->text(), c.number);
  }
  EXPECT_EQ(cell.priceLabel->text(), "¥ 1,299");
  EXPECT_EQ(cell.contentLabel->text(), "三门风冷");
  EXPECT_EQ(cell.titleImageView->image()->name(), "NoImage_horizontal_zaruro") << "no picture URL";
  // Filling the row hides both parts, even the one visible after construction, so the caller has
  // to show one afterwards.
  EXPECT_TRUE(cell.editView->isHidden() && cell.noEditView->isHidden()) << "the page shows its mode's part";

  // The text "<null>" counts as no title, and an empty price gives an empty label, not "¥ 0". Both
  // must overwrite the previous product's texts.
  auto untitled = cartProduct("", "2", "http://127.0.0.1:1/p.png");
  untitled.productTitle = "<null>";
  cell.updateCellSubObjectInfo(untitled);
  EXPECT_EQ(cell.contentLabel->text(), "");
  EXPECT_EQ(cell.priceLabel->text(), "");
  EXPECT_EQ(cell.titleImageView->imageURL(), "http://127.0.0.1:1/p.png");
}

TEST_F(CartCellTest, TheEmptyViewStacksAroundTheMiddle) {
  EmptyShoppingCartView empty(ui::Rect(0, 0, 375, 603));
  // Centred across: (375 - 107) / 2 = 134. The middle is at 301.5, so the picture ends 20 above it
  // and the button starts 50 below.
  EXPECT_EQ(empty.pictureView->frame(), ui::Rect(134, 174.5, 107, 107));
  EXPECT_EQ(empty.goToHomePageButton->frame(), ui::Rect(138.5, 351.5, 98, 37));
  EXPECT_EQ(empty.goToHomePageButton->titleForState(ui::ControlState::Normal), "去逛逛");
}

}  // namespace cart_cell_test
