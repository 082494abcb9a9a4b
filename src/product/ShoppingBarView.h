#pragma once
// The product page's bottom bar: the cart button with the cart count, "加入购物车" and one
// right-hand button whose text and action follow the stock state of the chosen district. It
// sends nothing itself: each tap reaches the page through the operation block as a code.
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/controls.h"
#include "ui/view.h"

namespace mall {

// The stock state of the chosen district.
enum StockState : std::int32_t {
  StockStateHave = 1,      // in stock: "立即购买"
  StockStateNone = 2,      // out of stock: "到货通知"
  StockStateBookable = 3,  // out of stock but bookable: "我要预订"
};

// What a tap asks of the page.
enum ShoppingBarOperation : std::int32_t {
  ShoppingBarOperationNotice = 0,    // open the arrival-notice form
  ShoppingBarOperationCart = 1,      // open the cart
  ShoppingBarOperationAdd = 2,       // add one unit to the cart
  ShoppingBarOperationBook = 3,      // book the product
  ShoppingBarOperationBuyNow = 4,    // buy now
};

class ShoppingBarView : public ui::View {
 public:
  using OperationBlock = std::function<void(std::int32_t code)>;

  // The whole bar for the state; another state leaves the right-hand button blank.
  static std::shared_ptr<ShoppingBarView> initWithFrame(ui::Rect frame, std::int32_t stockState);
  explicit ShoppingBarView(ui::Rect frame = {}) : ui::View(frame) {}

  std::shared_ptr<ui::Button> shopCarBut, addToCar, buyNow;
  std::shared_ptr<ui::Label> lab_goodsNumber;  // the page sets its text and visibility
  OperationBlock operationBlock;

  void setOperationBlock(OperationBlock block) { operationBlock = std::move(block); }
  // Calls the block with the code when one is set.
  void operationWithType(std::int32_t code);
  // Hides the add button and the count, and widens the right-hand button to the screen's width.
  void onlyShowBuyButton();

 private:
  void build(std::int32_t stockState);
  void bindCode(ui::Button& button, std::int32_t code);
};

}  // namespace mall
