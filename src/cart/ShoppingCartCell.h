#pragma once
// The cart page's views: the row of one cart product (picture, title, then either price and
// quantity or the quantity stepper and "删除") and the view that covers the page when the cart is
// empty. They only draw; the cart page wires their buttons.
#include <memory>
#include <string>

#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

struct TZShoppingCartProduct;

inline constexpr const char* kReduCountNormalImage = "reducount_nor";
inline constexpr const char* kReduCountSelectedImage = "reducount_sel";
inline constexpr const char* kPlusCountNormalImage = "pluscount_nor";
inline constexpr const char* kPlusCountSelectedImage = "pluscount_sel";
// Quantities the stepper allows.
inline constexpr long kCartMinQuantity = 1, kCartMaxQuantity = 100;

class ShoppingCartCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "ShoppingCartCell";
  static constexpr double kRowHeight = 115;

  ShoppingCartCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  // Fills the row from the product: picture (placeholder without a URL), title, quantity in
  // both parts, price, and the stepper images for the quantity. Both parts stay hidden: the page
  // shows the one of its mode.
  void updateCellSubObjectInfo(const TZShoppingCartProduct& product);
  // Clears the picture and the title and hides both parts.
  void cleanObj();
  // The stepper images of a quantity: minus lit above the minimum, plus dimmed at the maximum.
  void updateStepperImages(long quantity);

  std::shared_ptr<ui::ImageView> titleImageView;
  std::shared_ptr<ui::Label> contentLabel;
  std::shared_ptr<ui::View> noEditView;
  std::shared_ptr<ui::Label> priceLabel, countLabel;
  std::shared_ptr<ui::View> editView;
  std::shared_ptr<ui::Button> reduButton, plusButton, removeButton;
  std::shared_ptr<ui::Label> editCountLabel;
  std::shared_ptr<ui::Label> hasGoodsLabel;  // never created
};

class EmptyShoppingCartView : public ui::View {
 public:
  explicit EmptyShoppingCartView(const ui::Rect& frame);
  std::shared_ptr<ui::ImageView> pictureView;
  std::shared_ptr<ui::Button> goToHomePageButton;
};

// The text of a record field as the cart shows it: "" for the text "<null>".
std::string cartFieldText(const std::string& text);

}  // namespace mall
