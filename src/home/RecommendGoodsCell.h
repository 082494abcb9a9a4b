#pragma once
// The rows of the mall home channel and a picture strip. Sizes that vary follow the screen's
// width W, never the table's:
// - RecommendGoodsCell: a product group's head picture (W × 0.53125) over a strip of its next three
//   products (W × 0.578125 high), each with picture, name and "￥" + the grouped whole-number price;
//   a tap on a product reports its id.
// - NewGoodsCell: one picture the width of the screen (W / 320 × 140 high) between two hairlines.
// - HorizontalSlideView: a titled strip of captioned pictures, 115 points apart, scrolling
//   sideways; a tapped picture is reported to the delegate with its tag (100 + index).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "home/MallHomeModels.h"
#include "ui/controls.h"
#include "ui/gesture.h"
#include "ui/scroll_view.h"
#include "ui/table_view.h"

namespace mall {

using GoodsIdBlock = std::function<void(const std::string& goodsId)>;

class RecommendGoodsCellItem : public ui::View {
 public:
  static constexpr const char* kPlaceholder = "NoImage_horizontal_zaruro";

  // The whole item is one button (the picture, the texts and the hairlines lie on it).
  RecommendGoodsCellItem(ui::Rect frame, const std::string& img, const std::string& goodsName, const std::string& price,
                         const std::string& goodsId, bool showLeftLine, GoodsIdBlock selectBlock);
  // Reports goodsId when a callback is set.
  void didClick();

  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::View> leftLine;
  std::shared_ptr<ui::ImageView> imgView;
  std::shared_ptr<ui::Label> lab_name, lab_price, lab_bottom;
  std::string goodsId;
  GoodsIdBlock selectBlock;
};

class RecommendGoodsCellItemColl : public ui::View {
 public:
  using ui::View::View;
  // Replaces the items by one for each of the first three products (fewer when fewer are given).
  void updateItemCollectionViewWithGoodsArray(const ProductGroup& goods, GoodsIdBlock block);
  // Shows or hides every item's bottom hairline.
  void showBottonLine(bool show);

  GoodsIdBlock selectBlock;
};

class RecommendGoodsCell : public ui::TableViewCell {
 public:
  static constexpr const char* kPlaceholder = "NoImage_horizontal_zaruro_2";

  RecommendGoodsCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // A group of more than three: the row's height, the head's picture and the next three products;
  // otherwise the row's height becomes 0 and nothing else changes.
  void updateCellWithGoodsArray(const ProductGroup& goods);
  // 0 for three products or fewer, else W × 0.578125 + W × 0.53125.
  static double cellHeightWithGoodsArray(const ProductGroup& goods);
  void updateImgeWithUrl(const std::string& url);
  void setChooseCellBlock(GoodsIdBlock block) { chooseCellBlock = std::move(block); }
  void didSelectGoods(const std::string& goodsId);

  std::shared_ptr<ui::ImageView> categoryImgView;
  std::shared_ptr<RecommendGoodsCellItemColl> goodsCollectionView;
  GoodsIdBlock chooseCellBlock;
};

class NewGoodsCell : public ui::TableViewCell {
 public:
  NewGoodsCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // W / 320 × 140.
  static double cellHeight();

  std::shared_ptr<ui::ImageView> img_goods;
  std::shared_ptr<ui::Label> lineTop, lineBottom;  // lineBottom hidden until its user shows it
};

class HorizontalSlideView;

class HorizontalSlideViewDelegate {
 public:
  virtual ~HorizontalSlideViewDelegate() = default;
  virtual void horizontalSlideview(HorizontalSlideView& view, long tag) = 0;
};

class HorizontalSlideView : public ui::View {
 public:
  explicit HorizontalSlideView(ui::Rect frame = {});
  void setUI();
  // Nothing for no pictures. Otherwise one picture (tag 100 + i) and caption per address, over a
  // content width of 115 per picture + 10; the header title on the strip.
  void fillViewWithDataArray(const std::vector<std::string>& urls, const std::string& headerTitle,
                             const std::vector<std::string>& titles, const ui::Color& titleColor,
                             const ui::Color& picTitleColor);
  // Reports the tapped picture's tag to the delegate.
  void tapAction(ui::GestureRecognizer& recognizer);
  void setDelegate(std::weak_ptr<HorizontalSlideViewDelegate> d) { delegate = std::move(d); }

  std::shared_ptr<ui::Label> topTitleLabel;
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::ImageView> imageView;  // the picture made last
  std::weak_ptr<HorizontalSlideViewDelegate> delegate;
};

}  // namespace mall
