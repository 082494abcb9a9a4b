/*
 * Builds a table row of two goods side by side, laid out once for the screen's width and refilled
 * on reuse. The cell makes two items, hands them their goods and forwards their taps to its own
 * clickCellBlock. An item stacks picture, name, comment figures and price from top to bottom, the
 * frame of one giving the top of the next; without goods it hides these and shows a notice
 * instead. The main heights are given for a width of 375 points and scaled from there.
 */
#include "home/OtherGoodsCell.h"

#include <limits>

#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/gesture.h"
#include "ui/image.h"

namespace mall {

namespace {

// A float, to match the constants in baseFontSize, where whole widths compare exactly.
float channelScreenWidth() { return static_cast<float>(ui::Screen::main().bounds().width()); }

ui::Color channelGoodsGrey() { return ui::Color::rgb255(142, 142, 147); }
ui::Color channelGoodsOrange() { return ui::Color::rgb255(255, 118, 50); }

}  // namespace

// ---- OtherGoodsCell ----

float OtherGoodsCell::realHeightWithHeight(float x) { return x / 375.0f * channelScreenWidth(); }

// Gives 272 at width 375 and about 232 at 320.
float OtherGoodsCell::cellHeight() { return 272.0f * channelScreenWidth() / 375.0f; }

double OtherGoodsCell::baseFontSize() {
  const float w = channelScreenWidth();
  // Exact widths: 320 gets 14 and 414 gets 17, while other widths, larger ones included, get 16.
  // The labels take up to 3 off this.
  if (w == 320.0f) return 14;
  if (w == 414.0f) return 17;
  return 16;
}

OtherGoodsCell::OtherGoodsCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  const double W = channelScreenWidth();
  const double h = cellHeight();
  auto bottomLine = ui::make<ui::View>(ui::Rect(0, h - 1, W, 1));
  bottomLine->setBackgroundColor(colorWithHex("efeff4"));
  contentView().addSubview(bottomLine);

  // The items end one point above the cell's bottom, which leaves the bottom line uncovered. The
  // left one alone shows the line between the two.
  firstItem = ui::make<OtherGoodSCellItem>(ui::Rect(0, 0, W / 2, h - 1), true);
  secondItem = ui::make<OtherGoodSCellItem>(ui::Rect(W / 2, 0, W / 2, h - 1), false);
  // The items reach the cell only while it lives.
  auto forward = [this, alive = std::weak_ptr<int>(lifeToken_)](const std::optional<std::string>& goodsId) {
    if (alive.lock()) didClickCellWithGoodsId(goodsId);
  };
  firstItem->setClickCellBlock(forward);
  secondItem->setClickCellBlock(forward);
  contentView().addSubview(firstItem);
  contentView().addSubview(secondItem);
}

// A null pointer is allowed for either side and turns that half into the empty notice.
void OtherGoodsCell::updateGoodsItemWithFirst(const std::shared_ptr<GoodsInfo>& first,
                                              const std::shared_ptr<GoodsInfo>& second) {
  firstItem->updateGoodsCellItemWithInfo(first);
  secondItem->updateGoodsCellItemWithInfo(second);
}

// goodsId is empty when the tapped half has no goods, so the receiver must expect that.
void OtherGoodsCell::didClickCellWithGoodsId(const std::optional<std::string>& goodsId) {
  if (clickCellBlock) clickCellBlock(goodsId);
}

// ---- OtherGoodSCellItem ----

OtherGoodSCellItem::OtherGoodSCellItem(ui::Rect frame, bool showLine) : ui::View(frame) {
  const double w = frame.width(), hh = frame.height();
  const double W = channelScreenWidth();
  const double f = OtherGoodsCell::baseFontSize();
  // Scales heights given for width 375: real(40) is about 34.1 at width 320. The casts are there
  // because realHeightWithHeight works in float.
  auto real = [](double x) { return static_cast<double>(OtherGoodsCell::realHeightWithHeight(static_cast<float>(x))); };

  line = ui::make<ui::View>(ui::Rect(w - 1, 0, 1, hh));
  line->setBackgroundColor(colorWithHex("efeff4"));
  line->setHidden(!showLine);
  addSubview(line);

  // At width 375 the stack runs from here as follows: picture 10 to 170, name 180 to 220, comments
  // to 240, price to 260, inside an item 271 high.
  img_goodsThumb = ui::make<ui::ImageView>(ui::Rect(10, 10, w - 20, real(180) - 20));
  img_goodsThumb->setContentMode(ui::ContentMode::ScaleAspectFit);
  addSubview(img_goodsThumb);

  lab_goodsNameInfo =
      Tools::labelWithFrame(ui::Rect(10, img_goodsThumb->frame().maxY() + 10, w - 20, real(40)), "",
                            ui::Color::rgb255(46, 48, 51), ui::TextAlignment::Left, ui::Font::systemFont(f));
  // 0 lifts the line limit, so the frame height set in updateGoodsCellItemWithInfo decides how
  // much of the name shows.
  lab_goodsNameInfo->setNumberOfLines(0);
  addSubview(lab_goodsNameInfo);

  const double halfWidth = (w - 20) / 2;
  const double nameBottom = lab_goodsNameInfo->frame().maxY();
  lab_commentPerson = Tools::labelWithFrame(ui::Rect(10, nameBottom, halfWidth, real(20)), "", channelGoodsGrey(),
                                            ui::TextAlignment::Left, ui::Font::systemFont(f - 3));
  addSubview(lab_commentPerson);
  lab_goodComment = Tools::labelWithFrame(ui::Rect(10 + halfWidth, nameBottom, halfWidth, real(20)), "",
                                          channelGoodsGrey(), ui::TextAlignment::Right, ui::Font::systemFont(f - 3));
  addSubview(lab_goodComment);

  const double priceTop = lab_goodComment->frame().maxY();
  lab_price = Tools::labelWithFrame(ui::Rect(5, priceTop, W / 2, real(20)), "", channelGoodsOrange(),
                                    ui::TextAlignment::Left, ui::Font::boldSystemFont(f - 1));
  addSubview(lab_price);
  lab_stock = Tools::labelWithFrame(ui::Rect(w - 50, priceTop, 40, real(20)), "有货", channelGoodsOrange(),
                                    ui::TextAlignment::Right, ui::Font::systemFont(f - 2));
  addSubview(lab_stock);

  lab_noGoods = Tools::labelWithFrame(ui::Rect(10, 56, w - 20, 20), kNoGoodsText, channelGoodsGrey(),
                                      ui::TextAlignment::Center, ui::Font::systemFont(14));
  lab_noGoods->setHidden(true);
  addSubview(lab_noGoods);

  // The item owns the recognizer, so the block holds a bare this; a shared pointer would make a
  // cycle.
  addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { tapMethod(); }));
}

// Sets visibility and background in both directions, since a reused item may go from goods to none
// or back.
void OtherGoodSCellItem::updateGoodsCellItemWithInfo(const std::shared_ptr<GoodsInfo>& info) {
  const bool shown = info != nullptr;
  for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
           img_goodsThumb, lab_goodsNameInfo, lab_commentPerson, lab_goodComment, lab_stock, lab_price})
    v->setHidden(!shown);
  lab_noGoods->setHidden(shown);
  setBackgroundColor(shown ? ui::Color::whiteColor() : colorWithHex("efeff4"));
  if (!shown) {
    // Drops the id of the earlier goods, so a tap on the empty half does not pass it on.
    goodsId.reset();
    return;
  }
  goodsId = info->productId.text();
  img_goodsThumb->setImageWithURL(info->imageUrl.text(), ui::Image::named("NoImage_horizontal_zaruro"));
  const std::string name = info->productNameFirst.text() + info->productNameSecond.text();
  lab_goodsNameInfo->setText(name);
  lab_commentPerson->setText(info->totalCommentCount.text() + "人评价");
  lab_goodComment->setText(info->goodCommentRate.text() + "%好评");
  // Grouped digits without trailing fraction zeros; a price that is no number shows as it came.
  const std::string price = Tools::stringSegmentation(info->price.value).value_or(info->price.text());
  lab_price->setText("￥" + price);
  lab_stock->setText(info->inStock() ? "有货" : "无货");

  // One line when the name fits on one, else two.
  const ui::Font font = lab_goodsNameInfo->font();
  const ui::Rect frame = lab_goodsNameInfo->frame();
  // The width is fixed and the height unbounded, so the result grows with the lines the name
  // needs.
  const double t = Tools::sizeForText(name, font, {frame.width(), std::numeric_limits<double>::max()}).height();
  const double l = Tools::heightForFont(font);
  // The extra point absorbs small differences in measuring: with a line height of 19, a text of 19
  // gives 20 and one of 38 gives 39. Longer names get the height of two lines as well. The labels
  // below stay where the constructor placed them.
  lab_goodsNameInfo->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), t > l + 1 ? 2 * l + 1 : l + 1));
}

// Reads goodsId at the time of the tap, so the block needs no renewal when the cell is reused.
void OtherGoodSCellItem::tapMethod() {
  if (clickCellBlock) clickCellBlock(goodsId);
}

}  // namespace mall
