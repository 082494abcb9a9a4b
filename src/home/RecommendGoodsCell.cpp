/*
 * Builds the home channel's product rows and a sideways picture strip, with widths taken from the
 * screen. In a recommended row the first product of a group gives the head picture and the next
 * three fill the strip below it. A tap climbs from an item's button through the item, the strip
 * and the cell to the row's callback, and the strip's and cell's callbacks are looked up at tap
 * time. Those two owners are held weakly, so a tap that comes after they are gone does nothing.
 * The fill methods need objects already held by a shared_ptr.
 */
#include "home/RecommendGoodsCell.h"

#include <algorithm>
#include <utility>

#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/image.h"

namespace mall {

namespace {
// Heights as shares of the screen width: on a 320-point screen the head is 170 high and the strip
// 185, together 355.
constexpr double kHeadRatio = 0.53125;
constexpr double kStripRatio = 0.578125;

double recommendScreenWidth() { return ui::Screen::main().bounds().size.width; }

// "￥" and the whole-number part of the price, its digits grouped.
std::string recommendPriceText(const std::string& price) {
  // The fraction is cut off, not rounded: "1299.90" becomes 1299 before grouping. When the
  // grouping gives no text, the "￥" stands alone.
  return "￥" + Tools::stringSegmentation(fnd::Value(fnd::longLongValue(std::string_view(price)))).value_or("");
}
}  // namespace

// ---- One product of the strip ----

RecommendGoodsCellItem::RecommendGoodsCellItem(ui::Rect frame, const std::string& img, const std::string& goodsName,
                                               const std::string& price, const std::string& id, bool showLeftLine,
                                               GoodsIdBlock block)
    : ui::View(frame), goodsId(id), selectBlock(std::move(block)) {
  const double w = frame.size.width, h = frame.size.height;
  button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect{0, 0, w, h});
  // The handler holds a bare this, so it must not run after the item is gone.
  button->addTarget(
      this, [this](ui::Control&) { didClick(); }, ui::ControlEvent::TouchUpInside);
  addSubview(button);

  // Starts 2 points below the top edge and runs to the bottom. The strip hides it on its first
  // item, which has no neighbour on the left.
  leftLine = ui::make<ui::View>(ui::Rect{0, 2, 1, h - 2});
  leftLine->setBackgroundColor(ui::Color::hex("efeff4"));
  leftLine->setHidden(!showLeftLine);
  button->addSubview(leftLine);

  // The 70 points taken from the height hold the texts: 10 above the picture, a gap of 15, two
  // labels of 20 and 5 left at the bottom. With h = 185 the picture ends at 125, the name at 160
  // and the price at 180.
  imgView = ui::make<ui::ImageView>(ui::Rect{10, 10, w - 20, h - 70});
  imgView->setContentMode(ui::ContentMode::ScaleAspectFit);
  imgView->setImageWithURL(img, ui::Image::named(kPlaceholder));
  button->addSubview(imgView);

  lab_name = ui::make<ui::Label>(ui::Rect{8, imgView->frame().maxY() + 15, w - 16, 20});
  lab_name->setText(goodsName);
  lab_name->setTextAlignment(ui::TextAlignment::Center);
  lab_name->setFont(ui::Font::systemFont(14));
  lab_name->setTextColor(ui::Color::rgb255(92, 96, 102));
  button->addSubview(lab_name);

  lab_price = ui::make<ui::Label>(ui::Rect{0, lab_name->frame().maxY(), w - 16, 20});
  lab_price->setText(price);
  lab_price->setTextAlignment(ui::TextAlignment::Center);
  lab_price->setFont(ui::Font::systemFont(13));
  lab_price->setTextColor(ui::Color::hex("32beff"));
  button->addSubview(lab_price);

  // Hidden on every new item, so showBottonLine has to be called again after the strip is
  // refilled.
  lab_bottom = ui::make<ui::Label>(ui::Rect{0, h - 0.5, w, 0.5});
  lab_bottom->setBackgroundColor(ui::Color::hex("c8c7cc"));
  lab_bottom->setHidden(true);
  button->addSubview(lab_bottom);
}

void RecommendGoodsCellItem::didClick() {
  if (selectBlock) selectBlock(goodsId);
}

// ---- The strip of three ----

void RecommendGoodsCellItemColl::updateItemCollectionViewWithGoodsArray(const ProductGroup& goods, GoodsIdBlock block) {
  // Stored on the strip rather than copied into the items, so replacing selectBlock later also
  // changes what the present items report.
  selectBlock = std::move(block);
  removeAllSubviews();
  const double w = recommendScreenWidth();
  // Items are subviews of the strip; a strong pointer in their callbacks would make a cycle that
  // keeps both alive. shared_from_this also means this can't run from a constructor.
  std::weak_ptr<RecommendGoodsCellItemColl> weak =
      std::static_pointer_cast<RecommendGoodsCellItemColl>(shared_from_this());
  const std::size_t count = std::min<std::size_t>(3, goods.size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto& product = goods[i];
    // A null product leaves its third of the strip blank; the later ones keep their places,
    // because the frame follows the index.
    if (!product) continue;
    const ui::Rect frame{static_cast<double>(i) * w / 3, 0, w / 3, w * kStripRatio};
    addSubview(ui::make<RecommendGoodsCellItem>(frame, product->imageUrl, product->productType,
                                                recommendPriceText(product->price), product->productId, i > 0,
                                                [weak](const std::string& id) {
                                                  auto strip = weak.lock();
                                                  if (strip && strip->selectBlock) strip->selectBlock(id);
                                                }));
  }
}

// Works on the items present now; subviews of other types are passed over.
void RecommendGoodsCellItemColl::showBottonLine(bool show) {
  for (const auto& view : subviews())
    if (auto item = std::dynamic_pointer_cast<RecommendGoodsCellItem>(view)) item->lab_bottom->setHidden(!show);
}

// ---- The recommended row ----

RecommendGoodsCell::RecommendGoodsCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double w = recommendScreenWidth();
  categoryImgView = ui::make<ui::ImageView>(ui::Rect{0, 0, w, w * kHeadRatio});
  categoryImgView->setBackgroundColor(ui::Color::lightGrayColor().withAlpha(0.1));
  contentView().addSubview(categoryImgView);
  goodsCollectionView = ui::make<RecommendGoodsCellItemColl>(ui::Rect{0, w * kHeadRatio, w, w * kStripRatio});
  contentView().addSubview(goodsCollectionView);
}

// Four products are the least that fill a row: one for the head and three for the strip.
// updateCellWithGoodsArray uses the same limit, so the height given to the table and the height
// set on the cell agree.
double RecommendGoodsCell::cellHeightWithGoodsArray(const ProductGroup& goods) {
  if (goods.size() <= 3) return 0;
  const double w = recommendScreenWidth();
  return w * kStripRatio + w * kHeadRatio;
}

void RecommendGoodsCell::updateCellWithGoodsArray(const ProductGroup& goods) {
  if (goods.size() <= 3) {
    setHeight(0);
    return;
  }
  setHeight(cellHeightWithGoodsArray(goods));
  // A null first product still sets the head picture, with an empty address, so that the fill
  // takes the same path.
  updateImgeWithUrl(goods.front() ? goods.front()->imageUrl : std::string());
  std::weak_ptr<RecommendGoodsCell> weak = std::static_pointer_cast<RecommendGoodsCell>(shared_from_this());
  // Skips the head's product; begin() + 1 is valid because the size is over 3 here. The strip cuts
  // the rest to three: of six goods, 0 is the head, 1 to 3 are shown and 4 and 5 are not.
  goodsCollectionView->updateItemCollectionViewWithGoodsArray(ProductGroup(goods.begin() + 1, goods.end()),
                                                              [weak](const std::string& id) {
                                                                if (auto cell = weak.lock()) cell->didSelectGoods(id);
                                                              });
}

// Stretches the picture to the head's frame without keeping its proportions. kPlaceholder here is
// the cell's own constant, a different image from the item's.
void RecommendGoodsCell::updateImgeWithUrl(const std::string& url) {
  categoryImgView->setContentMode(ui::ContentMode::ScaleToFill);
  categoryImgView->setImageWithURL(url, ui::Image::named(kPlaceholder));
}

void RecommendGoodsCell::didSelectGoods(const std::string& goodsId) {
  if (chooseCellBlock) chooseCellBlock(goodsId);
}

// ---- The new-goods row ----

NewGoodsCell::NewGoodsCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double w = recommendScreenWidth(), h = cellHeight();
  img_goods = ui::make<ui::ImageView>(ui::Rect{0, 0, w, h});
  img_goods->setBackgroundColor(ui::Color::lightGrayColor().withAlpha(0.1));
  // Keeps a picture drawn larger than the row from spilling over its neighbours.
  img_goods->setClipsToBounds(true);
  contentView().addSubview(img_goods);
  const ui::Color line = ui::Color::lightGrayColor().withAlpha(0.7);
  lineTop = ui::make<ui::Label>(ui::Rect{0, 0, w, 0.5});
  lineTop->setBackgroundColor(line);
  contentView().addSubview(lineTop);
  // Lies inside the row's last half point, so it stays within the row's height.
  lineBottom = ui::make<ui::Label>(ui::Rect{0, h - 0.5, w, 0.5});
  lineBottom->setBackgroundColor(line);
  lineBottom->setHidden(true);
  contentView().addSubview(lineBottom);
}

// Keeps a 320 to 140 proportion: a 375-point screen gives 164.0625.
double NewGoodsCell::cellHeight() { return recommendScreenWidth() / 320 * 140; }

// ---- The picture strip ----

HorizontalSlideView::HorizontalSlideView(ui::Rect frame) : ui::View(frame) { setUI(); }

// Called by the constructor. It adds its views without removing earlier ones, so it is to run once
// per strip.
void HorizontalSlideView::setUI() {
  setBackgroundColor(ui::Color::whiteColor());
  topTitleLabel = ui::make<ui::Label>(ui::Rect{0, 0, 80, 35});
  topTitleLabel->setFont(ui::Font::systemFont(16));
  topTitleLabel->setTextAlignment(ui::TextAlignment::Center);
  topTitleLabel->setTextColor(ui::Color::blackColor());
  topTitleLabel->setBackgroundColor(ui::Color::clearColor());
  addSubview(topTitleLabel);
  // Sits below the 35-point title. Its 130 points hold a picture from 10 to 105 and a caption from
  // 105 to 125.
  scrollView = ui::make<ui::ScrollView>(ui::Rect{0, 35, recommendScreenWidth(), 130});
  scrollView->bounces = true;
  scrollView->showsVerticalScrollIndicator = false;
  addSubview(scrollView);
}

void HorizontalSlideView::fillViewWithDataArray(const std::vector<std::string>& urls, const std::string& headerTitle,
                                                const std::vector<std::string>& titles, const ui::Color& titleColor,
                                                const ui::Color& picTitleColor) {
  if (urls.empty()) return;
  std::weak_ptr<HorizontalSlideView> weak = std::static_pointer_cast<HorizontalSlideView>(shared_from_this());
  for (std::size_t i = 0; i < urls.size(); ++i) {
    // A step of 115 is a picture of 100 and a gap of 15: picture 2 starts at 240 and ends at 340,
    // within a content width of 355 for three.
    const double x = static_cast<double>(i) * 115 + 10;
    auto title = ui::make<ui::Label>(ui::Rect{0, 0, 80, 35});
    title->setFont(ui::Font::systemFont(16));
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setTextColor(titleColor);
    title->setBackgroundColor(ui::Color::clearColor());
    title->setText(headerTitle);
    addSubview(title);

    imageView = ui::make<ui::ImageView>(ui::Rect{x, 10, 100, 95});
    imageView->setImageWithURL(urls[i]);
    // The tag is all the delegate receives about the picture, so it must subtract 100 to get back
    // the index in urls.
    imageView->setTag(100 + static_cast<long>(i));
    imageView->setUserInteractionEnabled(true);
    scrollView->addSubview(imageView);

    auto caption = ui::make<ui::Label>(ui::Rect{x, 105, 100, 20});
    // Fewer titles than addresses leave the remaining captions empty.
    caption->setText(i < titles.size() ? titles[i] : std::string());
    caption->setFont(ui::Font::systemFont(14));
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setTextColor(picTitleColor);
    caption->setBackgroundColor(ui::Color::clearColor());
    scrollView->addSubview(caption);

    scrollView->setContentSize({static_cast<double>(urls.size()) * 115 + 10, scrollView->contentSize().height});
    scrollView->setBackgroundColor(ui::Color::rgb255(230, 230, 230));
    topTitleLabel->setText(headerTitle);
    // Held weakly, since the strip owns the picture and the picture owns the recognizer.
    imageView->addGestureRecognizer(ui::make<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
      if (auto strip = weak.lock()) strip->tapAction(recognizer);
    }));
  }
}

void HorizontalSlideView::tapAction(ui::GestureRecognizer& recognizer) {
  // The delegate is not kept alive by the strip; once it is gone, taps are dropped.
  auto target = delegate.lock();
  if (!target || !recognizer.view()) return;
  target->horizontalSlideview(*this, recognizer.view()->tag());
}

}  // namespace mall
