#pragma once
// The horizontal segment bar: a strip of tappable items (titles, or images) that scrolls sideways
// when the items are wider than the bar, with an indicator bar sliding under the chosen item.
// Setting a title list, a colour, the font, a width rule or the chosen index re-lays the bar out
// or moves the highlight at once. A tap on an item chooses it, scrolls it into view and calls the
// selection callback; choosing an index from code moves the highlight without the callback.
//
//   auto bar = QEV_SegmentView::initWithFrame({0, 64, 375, 40});
//   bar->setSegmentTitleArray({"商品", "详情", "评价"});
//   bar->setIndexBlock([](int index) { ... });
//
// QEV_ColorBarView is the indicator: a track in one colour with a moving bar in another.
// Rectangles travel as the platform's rectangle texts (ui::stringFromRect).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/scroll_view.h"
#include "ui/view.h"

namespace mall {

class QEV_ColorBarView : public ui::View {
 public:
  // A white view with one item, the bar under item 1 and positions taken from the list.
  explicit QEV_ColorBarView(ui::Rect frame = {});

  int total() const { return total_; }
  int current() const { return current_; }
  int last() const { return last_; }
  bool usePositionArray() const { return usePositionArray_; }
  const std::vector<std::string>& positionArray() const { return positionArray_; }
  // Store the value and move the bar.
  void setTotal(int total);
  void setCurrent(int current);
  // Stores the list when it differs, and moves the bar in any case.
  void setPositionArray(std::vector<std::string> positions);
  // Store the value only.
  void setUsePositionArray(bool use) { usePositionArray_ = use; }
  void setLast(int last) { last_ = last; }

  // The track colour (also the view's background) and the moving bar's colour.
  const std::optional<ui::Color>& barViewNorColor() const { return barViewNorColor_; }
  void setBarViewNorColor(std::optional<ui::Color> color);
  const std::optional<ui::Color>& barViewHightlightedColor() const { return barViewHightlightedColor_; }
  void setBarViewHightlightedColor(std::optional<ui::Color> color);
  // The moving bar (made at the first positioning).
  const std::shared_ptr<ui::View>& barView() const { return barView_; }

  // Moves the bar under item `current` (its position-list rectangle, or an equal share of the
  // width), animated 0.1 s per item passed, at most 0.4 s. An item without a position leaves the
  // bar where it is.
  void updateBarViewPosition();

 private:
  int total_ = 1, current_ = 1, last_ = 1;
  bool usePositionArray_ = true;
  std::vector<std::string> positionArray_;
  std::shared_ptr<ui::View> barView_;
  std::optional<ui::Color> barViewNorColor_, barViewHightlightedColor_;
};

class QEV_SegmentView : public ui::View {
 public:
  using IndexBlock = std::function<void(int index)>;

  // A bar with the default settings, laid out.
  static std::shared_ptr<QEV_SegmentView> initWithFrame(ui::Rect frame);
  // The default settings only; initWithFrame builds the bar.
  explicit QEV_SegmentView(ui::Rect frame = {});

  // ---- Settings that re-lay the bar out ----
  const std::vector<std::string>& segmentTitleArray() const { return segmentTitleArray_; }
  void setSegmentTitleArray(std::vector<std::string> titles);
  const std::vector<std::string>& segmentImgArray() const { return segmentImgArray_; }
  void setSegmentImgArray(std::vector<std::string> names);
  const std::vector<std::string>& segmentSelectImgArray() const { return segmentSelectImgArray_; }
  void setSegmentSelectImgArray(std::vector<std::string> names);
  bool isTextMode() const { return isTextMode_; }
  void setIsTextMode(bool textMode);
  const ui::Font& titleFont() const { return titleFont_; }
  void setTitleFont(ui::Font font);
  float itemWidth() const { return itemWidth_; }
  void setItemWidth(float width);  // 0: the bar's width shared equally
  float itemSpace() const { return itemSpace_; }
  void setItemSpace(float space);
  bool itemWidthDueToContent() const { return itemWidthDueToContent_; }
  void setItemWidthDueToContent(bool dueToContent);
  // Also rebuilds the indicator.
  bool showIndicateLine() const { return showIndicateLine_; }
  void setShowIndicateLine(bool show);

  // ---- Settings that redraw the highlight or colour the indicator ----
  const ui::Color& titleNorColor() const { return titleNorColor_; }
  void setTitleNorColor(ui::Color color);
  const ui::Color& titleSelColor() const { return titleSelColor_; }
  void setTitleSelColor(ui::Color color);
  const ui::Color& barViewNorColor() const { return barViewNorColor_; }
  void setBarViewNorColor(ui::Color color);
  const ui::Color& barViewHightlightedColor() const { return barViewHightlightedColor_; }
  void setBarViewHightlightedColor(ui::Color color);

  // The chosen item. Setting an index of an item highlights it and scrolls it into view (no
  // callback); another index is kept but changes nothing on screen.
  int index() const { return index_; }
  void setIndex(int index);

  // ---- Settings read later ----
  IndexBlock indexBlock;                                     // the selection callback
  std::optional<std::vector<std::string>> itemRectArrayOut;  // positions for the next indicator
  float indicateLineH = 2;                                   // height of the next indicator
  std::shared_ptr<ui::ScrollView> scrollView;                // the strip
  void setIndexBlock(IndexBlock block) { indexBlock = std::move(block); }

  // The item frames of the last layout, in item order.
  const std::vector<std::string>& itemRectArray() const { return itemRectArray_; }
  const std::vector<std::shared_ptr<ui::Button>>& segmentButArray() const { return segmentButArray_; }
  const std::shared_ptr<QEV_ColorBarView>& indicateBarView() const { return indicateBarView_; }

  // ---- Operations ----
  void loadUI();
  void loadScrollView();
  void loadSegmentItems();
  void loadIndicateBarView();
  void setHightlightedIndex(int index);
  void setScrollViewOffsetWithIndex(int index);
  // An item's tap: chooses it, then calls the callback.
  void didSelectIndex(ui::Control& sender);
  void indexChangleCallBackWithIndex(int index);
  // Calls the callback with the chosen index.
  void getDefaultIndex();

 private:
  std::vector<std::string> segmentTitleArray_{"seg1", "seg2", "seg3"};
  std::vector<std::string> segmentImgArray_{"itemImg", "itemImg", "itemImg"};
  std::vector<std::string> segmentSelectImgArray_{segmentImgArray_};
  bool isTextMode_ = true;
  ui::Color titleNorColor_ = ui::Color::blackColor();
  ui::Color titleSelColor_ = ui::Color::redColor();
  ui::Font titleFont_ = ui::Font::systemFont(15);
  float itemWidth_ = 0;
  float itemSpace_ = 30;
  bool itemWidthDueToContent_ = true;
  bool showIndicateLine_ = true;
  ui::Color barViewNorColor_ = ui::Color::whiteColor();
  ui::Color barViewHightlightedColor_ = ui::Color::rgba(1, 0, 0, 0.8);
  int index_ = 0;
  std::vector<std::string> itemRectArray_;
  std::vector<std::shared_ptr<ui::Button>> segmentButArray_;
  std::shared_ptr<QEV_ColorBarView> indicateBarView_;
  ui::Size scrollContentSize_;
};

}  // namespace mall
