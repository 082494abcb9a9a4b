#pragma once
// The cart's small bars: the selection button the cart and the payment rows use, the section
// header above each cart product and the footer under the cart list. They hold no cart logic:
// the cart page sets their texts, images, states and targets.
#include <memory>
#include <optional>
#include <string>

#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

inline constexpr const char* kGoodsNormalImage = "goods_normal";
inline constexpr const char* kGoodsSelectedImage = "goods_selected";

// A custom-type button with the selection state of the thing it stands for. A tap does not
// change isSelected: an owner that tracks a selection flips it and sets the image to match.
class OrderSelectBtn : public ui::Button {
 public:
  explicit OrderSelectBtn(ui::Rect frame = {}) : ui::Button(ui::ButtonType::Custom, frame) {}
  bool isSelected = false;
  // The image of a state: "goods_selected" or "goods_normal", for the normal control state.
  void showSelectionImage(bool selected);
  // As a button's, and "(selected)" while it shows "goods_selected": the tick a person sees ("全选"
  // ticked), which its title would hide.
  std::optional<std::string> renderText() const override;
};

// The header above one cart product: its selection button and the product name, laid out from
// the frame given at creation.
class CustomHeaderView : public ui::TableViewHeaderFooterView {
 public:
  CustomHeaderView(std::string reuseIdentifier, const ui::Rect& frame);
  ui::Rect rect;
  std::shared_ptr<OrderSelectBtn> selectedButton;
  std::shared_ptr<ui::Label> titleLabel;
};

// The bar under the cart list: "全选" on the left, then either the total and "结算" (normal mode)
// or "删除" (edit mode).
class ShoppingCartFooter : public ui::View {
 public:
  explicit ShoppingCartFooter(const ui::Rect& frame);
  // Tells the footer's select-all button from the headers' buttons, tagged with their section.
  static constexpr long kSelectAllTag = -1;

  std::shared_ptr<OrderSelectBtn> selectAllBtn;
  std::shared_ptr<ui::View> noEditView;
  std::shared_ptr<ui::Button> settlementBtn;
  std::shared_ptr<ui::Label> totalPriceLabel;
  std::shared_ptr<ui::View> editView;
  std::shared_ptr<ui::Button> delAllButton;
};

}  // namespace mall
