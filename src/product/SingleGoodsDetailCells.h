#pragma once
// The eight rows of the product's base-info table. Each builds its views with placeholder texts
// when it is made; the table fills texts, frames, visibility and images through the properties,
// and sizes a row before it exists through the row class's cellHeightWithContent.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/Qev_ImageScrollView.h"
#include "kit/ShellSingletons.h"
#include "kit/StarViews.h"
#include "product/SGCommAndOderModule.h"
#include "ui/controls.h"

namespace mall {

// Category name, product name, price and deposit (70 high).
class SingleGoodsDetailCell_goodsType : public TableViewCellWithLine {
 public:
  SingleGoodsDetailCell_goodsType(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static float cellHeightWithContent() { return 70; }
  std::shared_ptr<ui::Label> lab_name, lab_type, lab_dingjinName, lab_dingjin, lab_priceName, lab_price;
};

// The activity text, wrapped, in the system font of 13.
class SingleGoodsDetailCell_activity : public TableViewCellWithLine {
 public:
  SingleGoodsDetailCell_activity(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // 44 for a missing or empty text; else its height wrapped to the screen's width − 20, plus 20,
  // at least 44.
  static float cellHeightWithContent(const std::optional<std::string>& text);
  std::shared_ptr<ui::Label> lab_activity;
};

// The selling title, wrapped, in the system font of 13; sized like the activity row.
class SingleGoodsDetailCell_sellInfo : public TableViewCellWithLine {
 public:
  SingleGoodsDetailCell_sellInfo(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static float cellHeightWithContent(const std::optional<std::string>& text) {
    return SingleGoodsDetailCell_activity::cellHeightWithContent(text);
  }
  std::shared_ptr<ui::Label> lab_sellInfo;
};

// Delivery district, stock and delivery estimate (60 high); a tap on the district or the
// location button runs chooseRegionBlock.
class SingleGoodsDetailCell_addressAndStock : public TableViewCellWithLine {
 public:
  SingleGoodsDetailCell_addressAndStock(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static float cellHeightWithContent() { return 60; }
  std::shared_ptr<ui::Label> lab_title, lab_address, lab_stock, lab_arrivalTime;
  std::shared_ptr<ui::Button> but_addImg;
  std::function<void()> chooseRegionBlock;
  void setChooseRegionBlock(std::function<void()> block) { chooseRegionBlock = std::move(block); }
  void tapMethod();
};

// The service badges (44 high).
class SingleGoodsDetailCell_sendInfo : public TableViewCellWithLine {
 public:
  SingleGoodsDetailCell_sendInfo(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static float cellHeightWithContent() { return 44; }
  // A badge: a black title in the system font of 14 after the named image.
  static std::shared_ptr<ui::Button> getButWithFrame(ui::Rect frame, const std::string& image, const std::string& title);
  std::shared_ptr<ui::Label> lab_title;
  std::shared_ptr<ui::Button> but_payAfter, but_freeSend, but_coinsurance;
};

// Good-review rate, review count and an arrow (44 high).
class SingleGoodsDetailCell_commentIndi : public TableViewCellWithLine {
 public:
  SingleGoodsDetailCell_commentIndi(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static float cellHeightWithContent() { return 44; }
  std::shared_ptr<ui::Label> lab_goodRate, lab_commentNum;
  std::shared_ptr<ui::ImageView> img_arrow;
};

// One review: stars, name, text folding to three lines, pictures.
class SingleGoodsDetailCell_commentDetail : public TableViewCellWithLine {
 public:
  SingleGoodsDetailCell_commentDetail(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // The text's height wrapped to the screen's width − 46 in the system font of 14.
  static double contentHeight(const std::string& content);
  // One line of the system font of 14.
  static double lineHeight();
  // Unfolded: T + 50; folded: 3 lines + 50 when T > 3 lines + 1, else T + 50; plus 74 with pictures.
  static float cellHeightWithContent(const CommentItemData& comment, bool unfolded);
  static float cellHeightWithContent(const CommentItemData& comment) { return cellHeightWithContent(comment, true); }

  std::shared_ptr<StarsView> starView;
  std::shared_ptr<ui::Label> lab_nickname, lab_content;
  std::shared_ptr<ui::Button> but_Extend, but_board;
  std::shared_ptr<Qev_ImageScrollView> imageScrollView;
  std::function<void(SingleGoodsDetailCell_commentDetail&)> commentBlock;
  std::function<void(long index, SingleGoodsDetailCell_commentDetail&)> clickImageBlock;
  void setCommentBlock(std::function<void(SingleGoodsDetailCell_commentDetail&)> block) {
    commentBlock = std::move(block);
  }
  void setClickBlock(std::function<void(long, SingleGoodsDetailCell_commentDetail&)> block) {
    clickImageBlock = std::move(block);
  }
  void clickCommentCell();
  void clickImageWithTag(long index);
};

// The nearby-stores link (44 high).
class SingleGoodsDetailCell_store : public TableViewCellWithLine {
 public:
  SingleGoodsDetailCell_store(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static float cellHeightWithContent() { return 44; }
  std::shared_ptr<ui::Label> lab_title;
};

}  // namespace mall
