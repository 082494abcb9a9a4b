/*
 * Draws one cart product row and the view for an empty cart. The row is built once with
 * placeholder texts and refilled through updateCellSubObjectInfo, which starts with cleanObj so
 * that a reused row keeps nothing of its previous product. The price part and the stepper part
 * share one frame, and both are hidden after a fill until the page shows the one for its mode. The
 * stepper images follow the quantity limits in the header.
 */
#include "cart/ShoppingCartCell.h"

#include "cart/CartAmounts.h"
#include "cart/OrderAmountText.h"
#include "cart/TZShoppingCartProduct.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/font.h"

namespace mall {

namespace {

// Shown from creation until the first fill; a filled row falls back to the other picture instead.
constexpr const char* kCartRowDefaultImage = "goodsimage_default";
constexpr const char* kCartRowNoPictureImage = "NoImage_horizontal_zaruro";

std::shared_ptr<ui::Label> cartCellLabel(const ui::Rect& frame, const ui::Color& color, double fontSize,
                                         ui::TextAlignment alignment) {
  return Tools::labelWithFrame(frame, std::string(), color, alignment, ui::Font::systemFont(fontSize));
}

}  // namespace

// A null field can arrive as the literal text "<null>", which must not reach the screen.
std::string cartFieldText(const std::string& text) { return text == "<null>" ? std::string() : text; }

ShoppingCartCell::ShoppingCartCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // The 95 points left of the text column plus a margin of 10 on the right: a 375 wide screen
  // gives 270, so the column runs from 95 to 365.
  const double width = ui::Screen::main().bounds().width() - 105;
  const ui::Color text = colorWithHex("5c6066");

  titleImageView = ui::make<ui::ImageView>(ui::Rect(10, 20, 75, 75));
  titleImageView->setImageNamed(kCartRowDefaultImage);
  // Image views commonly ignore touches by default, and the page puts a tap recognizer on this one
  // to open the product.
  titleImageView->setUserInteractionEnabled(true);
  contentView().addSubview(titleImageView);

  contentLabel = cartCellLabel(ui::Rect(95, 20, width, 30), text, 12, ui::TextAlignment::Left);
  contentLabel->setNumberOfLines(2);
  contentLabel->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
  contentLabel->setBackgroundColor(ui::Color::clearColor());
  contentView().addSubview(contentLabel);

  auto separator = ui::make<ui::View>(ui::Rect(95, 65, width, 0.5));
  separator->setBackgroundColor(colorWithHex("e5e5e5"));
  contentView().addSubview(separator);

  // Same frame as editView below, so just one of the two may be visible. Its children use
  // coordinates relative to x 95.
  noEditView = ui::make<ui::View>(ui::Rect(95, 67.5, width, 40));
  contentView().addSubview(noEditView);
  priceLabel = cartCellLabel(ui::Rect(width - 70, 9, 70, 22), ui::Color::grayColor(), 14, ui::TextAlignment::Center);
  priceLabel->setText("¥ 0");
  noEditView->addSubview(priceLabel);
  noEditView->addSubview(Tools::labelWithFrame(ui::Rect(0, 9, 40, 20), std::string("数量:"), text,
                                               ui::TextAlignment::Center, ui::Font::systemFont(14)));
  countLabel = cartCellLabel(ui::Rect(40, 9, 30, 20), text, 14, ui::TextAlignment::Left);
  countLabel->setText("1");
  noEditView->addSubview(countLabel);

  editView = ui::make<ui::View>(ui::Rect(95, 67.5, width, 40));
  editView->setHidden(true);
  contentView().addSubview(editView);
  // The stepper is laid edge to edge: minus from 0 to 20, the quantity from 20 to 50 and plus from
  // 50 to 70.
  reduButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 5, 20, 20));
  reduButton->setImage(ui::Image::named(kReduCountNormalImage), ui::ControlState::Normal);
  editView->addSubview(reduButton);
  editCountLabel = cartCellLabel(ui::Rect(20, 5, 30, 20), ui::Color::grayColor(), 16, ui::TextAlignment::Center);
  editCountLabel->setText("1");
  editView->addSubview(editCountLabel);
  plusButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(50, 5, 20, 20));
  plusButton->setImage(ui::Image::named(kPlusCountSelectedImage), ui::ControlState::Normal);
  editView->addSubview(plusButton);
  // With a width of 270 the button runs from 206 to 260, which leaves 10 points to the right edge
  // of the part.
  removeButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(width - 64, 5.5, 54, 29));
  removeButton->setTitle("删除", ui::ControlState::Normal);
  removeButton->titleLabel().setFont(ui::Font::systemFont(14));
  removeButton->setTitleColor(text, ui::ControlState::Normal);
  Tools::setView(*removeButton, 5, 1, colorWithHex("e5e5e5"));
  editView->addSubview(removeButton);
}

// Leaves the price and quantity labels alone, since updateCellSubObjectInfo overwrites them in any
// case. A caller that uses this method by itself gets them hidden with their parts, not emptied.
void ShoppingCartCell::cleanObj() {
  titleImageView->setImage(nullptr);
  contentLabel->setText("");
  noEditView->setHidden(true);
  editView->setHidden(true);
}

void ShoppingCartCell::updateStepperImages(long quantity) {
  // At 1 the minus is dimmed and the plus lit, at 50 both are lit, at 100 the minus is lit and the
  // plus dimmed. Only the images change; the buttons stay enabled, and the page's click methods
  // refuse a step past a limit.
  reduButton->setImage(ui::Image::named(quantity > kCartMinQuantity ? kReduCountSelectedImage : kReduCountNormalImage),
                       ui::ControlState::Normal);
  plusButton->setImage(ui::Image::named(quantity >= kCartMaxQuantity ? kPlusCountNormalImage : kPlusCountSelectedImage),
                       ui::ControlState::Normal);
}

void ShoppingCartCell::updateCellSubObjectInfo(const TZShoppingCartProduct& product) {
  // Has to come first: it hides both parts and drops the old picture, so a picture that loads
  // slowly does not leave the former product's image in the row.
  cleanObj();
  titleImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
  const std::string imageUrl = cartFieldText(product.imageUrl);
  if (imageUrl.empty()) titleImageView->setImageNamed(kCartRowNoPictureImage);
  else titleImageView->setImageWithURL(imageUrl, ui::Image::named(kCartRowNoPictureImage));
  contentLabel->setText(cartFieldText(product.productTitle));
  // Written to both labels, so that switching the mode shows the same quantity without another
  // fill.
  const std::string number = cartFieldText(product.number);
  countLabel->setText(number);
  editCountLabel->setText(number);
  // A missing price leaves the label blank instead of showing an amount of zero; any other text is
  // read by orderAmountOf as its leading number.
  const std::string price = cartFieldText(product.price);
  priceLabel->setText(price.empty() ? std::string() : "¥ " + cartAmountText(orderAmountOf(price)));
  // Uses the same reading of the text as the page's plus and minus handlers, so the images agree
  // with what a tap will do.
  updateStepperImages(static_cast<long>(cartQuantityOf(number)));
}

EmptyShoppingCartView::EmptyShoppingCartView(const ui::Rect& frame) : ui::View(frame) {
  // The line on which picture and texts meet. With a frame height of 600 it is 280: the picture
  // spans 173 to 280, the first text 280 to 320, the second 320 to 340 and the button 350 to 387.
  const double w = frame.width(), middle = (frame.height() - 40) / 2;
  const double screenWidth = ui::Screen::main().bounds().width();
  pictureView = ui::make<ui::ImageView>(ui::Rect((screenWidth - 107) / 2, middle - 107, 107, 107));
  pictureView->setImageNamed("no_cart");
  addSubview(pictureView);
  auto first = Tools::labelWithFrame(ui::Rect(0, middle, w, 40), std::string("您的购物车暂无商品"),
                                     ui::Color::blackColor(), ui::TextAlignment::Center, ui::Font::systemFont(16));
  first->setBackgroundColor(ui::Color::clearColor());
  addSubview(first);
  auto second = Tools::labelWithFrame(ui::Rect(0, middle + 40, w, 20), std::string("马上去挑点家电吧"),
                                      ui::Color::lightGrayColor(), ui::TextAlignment::Center, ui::Font::systemFont(12));
  second->setBackgroundColor(ui::Color::clearColor());
  addSubview(second);
  goToHomePageButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect((w - 98) / 2, middle + 70, 98, 37));
  goToHomePageButton->setTitle("去逛逛", ui::ControlState::Normal);
  goToHomePageButton->setTitleColor(ui::Color::lightGrayColor(), ui::ControlState::Normal);
  Tools::setView(*goToHomePageButton, 5, 1, ui::Color::lightGrayColor());
  addSubview(goToHomePageButton);
}

}  // namespace mall
