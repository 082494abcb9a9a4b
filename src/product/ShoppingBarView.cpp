/*
 * Builds the bottom bar for one stock state and turns its taps into operation codes. initWithFrame
 * makes the bar and then calls build, which lays out the controls and ties them to codes through
 * bindCode; a tap runs operationWithType, which hands the code to operationBlock. The state is not
 * stored, so a different state needs a new bar. onlyShowBuyButton reshapes a bar that is already
 * built.
 */
#include "product/ShoppingBarView.h"

#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "ui/image.h"
#include "ui/application.h"

namespace mall {

namespace {
const ui::Color kAddBlue = ui::Color::rgba(0.2392, 0.749, 0.9882, 1);
const ui::Color kBuyRed = ui::Color::rgb255(235, 45, 102);
const ui::Color kNoticeGreen = ui::Color::rgba(0.098, 0.6196, 0.5882, 1);
const ui::Color kInactiveGrey = ui::Color::rgb255(217, 217, 217);
}  // namespace

std::shared_ptr<ShoppingBarView> ShoppingBarView::initWithFrame(ui::Rect frame, std::int32_t stockState) {
  auto bar = ui::make<ShoppingBarView>(frame);
  // build cannot move into the constructor: bindCode calls shared(), which needs a bar already
  // owned by a shared pointer.
  bar->build(stockState);
  return bar;
}

// The closure holds the bar weakly, because the bar owns the button and a strong capture would
// keep both alive for good.
void ShoppingBarView::bindCode(ui::Button& button, std::int32_t code) {
  std::weak_ptr<ShoppingBarView> weak = std::static_pointer_cast<ShoppingBarView>(shared());
  button.addTarget(
      this,
      [weak, code](ui::Control&) {
        if (auto bar = weak.lock()) bar->operationWithType(code);
      },
      ui::ControlEvent::TouchUpInside);
}

void ShoppingBarView::build(std::int32_t stockState) {
  const double w = ui::Screen::main().bounds().width();
  const double h = frame().height();
  setBackgroundColor(ui::Color::whiteColor());

  auto line = ui::make<ui::Label>(ui::Rect(0, 0, w, 0.5));
  line->setBackgroundColor(ui::Color::lightGrayColor());
  addSubview(line);

  shopCarBut = Tools::buttonWithFrame(ui::Rect(5, 5, w / 5, 34), "", ui::Color::whiteColor(), "shoppingBar_car_nor",
                                      "shoppingBar_car_sel");
  bindCode(*shopCarBut, ShoppingBarOperationCart);
  addSubview(shopCarBut);

  lab_goodsNumber = Tools::labelWithFrame(ui::Rect(w / 5 - 27, 3, 20, 20), "99", ui::Color::whiteColor(),
                                          ui::TextAlignment::Center, ui::Font::systemFont(12));
  lab_goodsNumber->setBackgroundColor(colorWithHex("32BEFF"));
  Tools::setView(*lab_goodsNumber, 10, 1, ui::Color::whiteColor());
  addSubview(lab_goodsNumber);

  // On a screen 320 wide this button covers 64 to 192 and buyNow covers 192 to 320.
  addToCar = Tools::buttonWithFrame(ui::Rect(w / 5, 0, 2 * w / 5, h), "加入购物车", ui::Color::whiteColor());
  addToCar->setBackgroundColor(kAddBlue);
  bindCode(*addToCar, ShoppingBarOperationAdd);
  addSubview(addToCar);

  buyNow = Tools::buttonWithFrame(ui::Rect(3 * w / 5, 0, 2 * w / 5, h), "", ui::Color::whiteColor());
  switch (stockState) {
    case StockStateHave:
      buyNow->setTitle("立即购买", ui::ControlState::Normal);
      buyNow->setBackgroundColor(kBuyRed);
      bindCode(*buyNow, ShoppingBarOperationBuyNow);
      break;
    case StockStateNone:
      buyNow->setTitle("到货通知", ui::ControlState::Normal);
      buyNow->setBackgroundColor(kNoticeGreen);
      bindCode(*buyNow, ShoppingBarOperationNotice);
      // Nothing can be added without stock, so the button turns grey and takes no touches.
      addToCar->setBackgroundColor(kInactiveGrey);
      addToCar->setUserInteractionEnabled(false);
      break;
    case StockStateBookable:
      buyNow->setTitle("我要预订", ui::ControlState::Normal);
      buyNow->setBackgroundColor(kBuyRed);
      bindCode(*buyNow, ShoppingBarOperationBook);
      addToCar->setBackgroundColor(kInactiveGrey);
      addToCar->setUserInteractionEnabled(false);
      break;
    default:
      break;
  }
  addSubview(buyNow);
}

void ShoppingBarView::operationWithType(std::int32_t code) {
  if (operationBlock) operationBlock(code);
}

void ShoppingBarView::onlyShowBuyButton() {
  addToCar->setHidden(true);
  lab_goodsNumber->setHidden(true);
  // buyNow was added last, so at full width it also covers the cart button, which is not hidden
  // itself.
  ui::Rect f = buyNow->frame();
  f.origin.x = 0;
  f.size.width = ui::Screen::main().bounds().width();
  buyNow->setFrame(f);
}

}  // namespace mall
