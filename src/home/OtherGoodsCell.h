#pragma once
// The row of the category channel lists: two goods side by side, each a tappable item with
// picture, name, review count, good-review rate, price and stock; an item without goods shows
// "一 没有更多宝贝啦 一" on a grey ground. Sizes follow the screen width W, designed for 375.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "home/OtherGoodsModule.h"
#include "ui/controls.h"
#include "ui/table_view.h"
#include "ui/view.h"

namespace mall {

class OtherGoodSCellItem : public ui::View {
 public:
  using ClickBlock = std::function<void(const std::optional<std::string>& goodsId)>;
  static constexpr const char* kNoGoodsText = "一 没有更多宝贝啦 一";

  // showLine: a separator along the item's right edge.
  OtherGoodSCellItem(ui::Rect frame, bool showLine);

  // Shows the goods, or the empty item for none; every shown value is set again.
  void updateGoodsCellItemWithInfo(const std::shared_ptr<GoodsInfo>& info);
  // The tap: the callback with goodsId.
  void tapMethod();
  void setClickCellBlock(ClickBlock block) { clickCellBlock = std::move(block); }

  std::shared_ptr<ui::View> line;
  std::shared_ptr<ui::ImageView> img_goodsThumb;
  std::shared_ptr<ui::Label> lab_goodsNameInfo, lab_commentPerson, lab_goodComment, lab_price, lab_stock, lab_noGoods;
  std::optional<std::string> goodsId;
  ClickBlock clickCellBlock;
};

class OtherGoodsCell : public ui::TableViewCell {
 public:
  using ClickBlock = OtherGoodSCellItem::ClickBlock;

  OtherGoodsCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  // The row height, 272 × W / 375.
  static float cellHeight();
  // A design size for a 375-point-wide screen on this screen: x / 375 × W.
  static float realHeightWithHeight(float x);
  // The base font size: 14 on a 320-point-wide screen, 17 on a 414-point-wide one, else 16.
  static double baseFontSize();

  // Fills the left item with `first` and the right one with `second` (the empty item for none).
  void updateGoodsItemWithFirst(const std::shared_ptr<GoodsInfo>& first, const std::shared_ptr<GoodsInfo>& second);
  void didClickCellWithGoodsId(const std::optional<std::string>& goodsId);
  void setClickCellBlock(ClickBlock block) { clickCellBlock = std::move(block); }

  std::shared_ptr<OtherGoodSCellItem> firstItem, secondItem;
  ClickBlock clickCellBlock;

 private:
  std::shared_ptr<int> lifeToken_ = std::make_shared<int>(0);  // the items' taps reach the cell while it lives
};

}  // namespace mall
