/*
 * Lays out a row of buttons from titles or images in a scrolling strip and slides a coloured bar
 * to the chosen one. A layout pass rebuilds the buttons, records their frames as texts and hands
 * them to the indicator, which takes its target from that list or from an equal share of its
 * width. The strip must exist before the buttons, and the buttons before the indicator, whose
 * width comes from the last layout. A tap and setIndex share one path (button look, bar, scroll
 * offset); the tap then goes on to the callback.
 */
#include "kit/QEV_SegmentView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/animation.h"
#include "ui/text_metrics.h"

namespace mall {

// ---- QEV_ColorBarView ----

QEV_ColorBarView::QEV_ColorBarView(ui::Rect frame) : View(frame) { setBackgroundColor(ui::Color::whiteColor()); }

void QEV_ColorBarView::setTotal(int total) {
  total_ = total;
  updateBarViewPosition();
}

void QEV_ColorBarView::setCurrent(int current) {
  current_ = current;
  updateBarViewPosition();
}

void QEV_ColorBarView::setPositionArray(std::vector<std::string> positions) {
  if (positions != positionArray_) positionArray_ = std::move(positions);
  updateBarViewPosition();
}

void QEV_ColorBarView::setBarViewNorColor(std::optional<ui::Color> color) {
  barViewNorColor_ = color;
  setBackgroundColor(std::move(color));
}

void QEV_ColorBarView::setBarViewHightlightedColor(std::optional<ui::Color> color) {
  barViewHightlightedColor_ = color;
  // Before the first positioning there is no bar; updateBarViewPosition applies the stored colour
  // when it makes one.
  if (barView_) barView_->setBackgroundColor(std::move(color));
}

void QEV_ColorBarView::updateBarViewPosition() {
  const float viewWidth = static_cast<float>(width());
  // Made ahead of the early returns below, so the bar exists with its colour even while the
  // current item has no position.
  if (!barView_) {
    barView_ =
        ui::make<ui::View>(ui::Rect(0, 0, total_ > 0 ? viewWidth / static_cast<float>(total_) : viewWidth, height()));
    barView_->setBackgroundColor(barViewHightlightedColor_);
    addSubview(barView_);
  }
  float x = 0, w = 0;
  if (usePositionArray_) {
    if (current_ < 0 || static_cast<std::size_t>(current_) >= positionArray_.size()) return;
    const ui::Rect target = ui::rectFromString(positionArray_[static_cast<std::size_t>(current_)]);
    x = static_cast<float>(target.x());
    w = static_cast<float>(target.width());
  } else {
    if (total_ <= 0) return;
    // A view 375 wide with 3 items puts item 2 at x = 250 with w = 125.
    x = static_cast<float>(current_) * viewWidth / static_cast<float>(total_);
    w = viewWidth / static_cast<float>(total_);
  }
  // Item 0 to item 3 takes 0.3 s, 0 to 6 the capped 0.4 s. A repeat for the same item takes 0 s,
  // so a new layout places the bar without a slide.
  const float duration = std::min(0.4f, static_cast<float>(std::abs(current_ - last_)) * 0.1f);
  // Reached only when a target was found: an index without a position does not count as a move in
  // the next duration.
  last_ = current_;
  // Held weakly so that a pending animation does not keep a replaced bar alive.
  std::weak_ptr<ui::View> weakBar = barView_;
  ui::Animation::animate(duration, 0, ui::AnimationOptions::CurveEaseInOut, [weakBar, x, w] {
    if (auto bar = weakBar.lock()) {
      ui::Rect frame = bar->frame();
      frame.origin.x = x;
      frame.size.width = w;
      bar->setFrame(frame);
    }
  });
}

// ---- QEV_SegmentView ----

QEV_SegmentView::QEV_SegmentView(ui::Rect frame) : View(frame) {}

std::shared_ptr<QEV_SegmentView> QEV_SegmentView::initWithFrame(ui::Rect frame) {
  auto bar = ui::make<QEV_SegmentView>(frame);
  bar->loadUI();
  return bar;
}

void QEV_SegmentView::loadUI() {
  loadScrollView();
  loadSegmentItems();
  loadIndicateBarView();
}

void QEV_SegmentView::loadScrollView() {
  scrollView = ui::make<ui::ScrollView>(ui::Rect(0, 0, width(), height()));
  scrollView->showsHorizontalScrollIndicator = false;
  scrollView->setScrollEnabled(true);
  scrollView->scrollsToTop = false;
  scrollView->bounces = true;
  addSubview(scrollView);
}

// Rebuilds the buttons from scratch, so pointers taken earlier from segmentButArray refer to
// detached buttons afterwards. Without a strip (a bar made by the constructor alone) it returns at
// once, and the setters that call it just store their value for loadUI.
void QEV_SegmentView::loadSegmentItems() {
  if (!scrollView) return;
  for (auto& button : segmentButArray_) button->removeFromSuperview();
  segmentButArray_.clear();
  itemRectArray_.clear();

  const std::size_t n = isTextMode_ ? segmentTitleArray_.size() : segmentImgArray_.size();
  float itemW = n == 0 ? 0 : (itemWidth_ != 0 ? itemWidth_ : static_cast<float>(width()) / static_cast<float>(n));
  // Rounding down keeps equal shares within the bar: 375 / 4 = 93.75 becomes 93, and the four
  // items take 372.
  itemW = std::trunc(itemW);
  // Leaves 2 free at the bottom for the indicator: 38 in a bar 40 high.
  const float itemH = std::trunc(static_cast<float>(showIndicateLine_ ? height() - 2 : height()));
  float x = 0;
  for (std::size_t i = 0; i < n; ++i) {
    auto button = ui::make<ui::Button>(ui::ButtonType::Custom);
    // didSelectIndex reads the item's index back from this tag.
    button->setTag(static_cast<long>(i));
    if (isTextMode_) {
      button->setTitle(segmentTitleArray_[i], ui::ControlState::Normal);
      button->setTitleColor(titleNorColor_, ui::ControlState::Normal);
      button->titleLabel().setFont(titleFont_);
      // Overrides the common width for each title: a text 40.6 wide with a space of 30 gives 70,
      // and the next item starts 70 further right.
      if (itemWidthDueToContent_)
        itemW = std::trunc(static_cast<float>(ui::sizeOfText(segmentTitleArray_[i], titleFont_).width) + itemSpace_);
    } else {
      button->setImage(ui::Image::named(segmentImgArray_[i]), ui::ControlState::Normal);
    }
    button->setFrame(ui::Rect(x, 0, itemW, itemH));
    button->addTarget(
        this, [this](ui::Control& sender) { didSelectIndex(sender); }, ui::ControlEvent::TouchUpInside);
    scrollView->addSubview(button);
    segmentButArray_.push_back(button);
    itemRectArray_.push_back(ui::stringFromRect(button->frame()));
    x += itemW;
  }

  // New buttons start with the normal look, so the choice is painted again from index_.
  setHightlightedIndex(index_);
  scrollView->setContentSize({x, 0});
  scrollContentSize_ = {x, 0};
  if (indicateBarView_) {
    ui::Rect frame = indicateBarView_->frame();
    // The track spans at least the bar's width, even when the items end before its right edge.
    frame.size.width = std::max(static_cast<double>(x), width());
    indicateBarView_->setFrame(frame);
    // Switching the mode does not move the bar by itself; the setCurrent and setTotal calls below
    // do, so the mode is settled first.
    if (itemWidthDueToContent_) {
      indicateBarView_->setPositionArray(itemRectArray_);
      indicateBarView_->setUsePositionArray(true);
    } else {
      indicateBarView_->setUsePositionArray(false);
    }
    indicateBarView_->setCurrent(index_);
    indicateBarView_->setTotal(static_cast<int>(segmentTitleArray_.size()));
  }
}

void QEV_SegmentView::loadIndicateBarView() {
  // The old indicator goes before the check below, which is how switching the line off removes it.
  if (indicateBarView_) indicateBarView_->removeFromSuperview();
  indicateBarView_ = nullptr;
  if (!showIndicateLine_ || !scrollView) return;
  auto bar = ui::make<QEV_ColorBarView>(ui::Rect(0, height() - indicateLineH, scrollContentSize_.width, indicateLineH));
  bar->setBarViewNorColor(barViewNorColor_);
  bar->setBarViewHightlightedColor(barViewHightlightedColor_);
  if (itemWidthDueToContent_) {
    bar->setUsePositionArray(true);
    // An outside list lasts only until the next loadSegmentItems, which hands over itemRectArray_
    // again while content widths are on.
    bar->setPositionArray(itemRectArrayOut ? *itemRectArrayOut : itemRectArray_);
  } else {
    bar->setUsePositionArray(false);
  }
  bar->setTotal(static_cast<int>(segmentTitleArray_.size()));
  // A new indicator starts with current and last at 1, so an index_ of 0 gives a slide of 0.1 s
  // here.
  bar->setCurrent(index_);
  scrollView->addSubview(bar);
  indicateBarView_ = bar;
}

// Paints the buttons and moves the bar but leaves index_ alone, so the next layout returns to
// index_. An index outside the items leaves them all in the normal look and the bar where it is.
void QEV_SegmentView::setHightlightedIndex(int index) {
  const std::size_t n = segmentButArray_.size();
  if (n == 0) return;
  for (std::size_t j = 0; j < n; ++j) {
    if (static_cast<int>(j) == index) continue;
    if (isTextMode_) segmentButArray_[j]->setTitleColor(titleNorColor_, ui::ControlState::Normal);
    else if (j < segmentImgArray_.size())
      segmentButArray_[j]->setImage(ui::Image::named(segmentImgArray_[j]), ui::ControlState::Normal);
  }
  if (index < 0 || static_cast<std::size_t>(index) >= n) return;
  const auto i = static_cast<std::size_t>(index);
  if (isTextMode_) {
    segmentButArray_[i]->setTitleColor(titleSelColor_, ui::ControlState::Normal);
  } else {
    // A missing chosen image keeps the item's own.
    const auto& names = i < segmentSelectImgArray_.size() ? segmentSelectImgArray_ : segmentImgArray_;
    if (i < names.size()) segmentButArray_[i]->setImage(ui::Image::named(names[i]), ui::ControlState::Normal);
  }
  if (indicateBarView_) indicateBarView_->setCurrent(index);
}

void QEV_SegmentView::setScrollViewOffsetWithIndex(int index) {
  if (!scrollView || index < 0 || static_cast<std::size_t>(index) >= segmentButArray_.size()) return;
  const float c = std::trunc(static_cast<float>(segmentButArray_[static_cast<std::size_t>(index)]->frame().midX()));
  const float strip = static_cast<float>(scrollView->width());
  const float content = static_cast<float>(scrollView->contentSize().width);
  float x = 0;
  // Centres the item when there is room on both sides. With a strip of 375 and content of 900, a
  // centre of 500 gives 312, a centre of 100 gives 0 and a centre of 850 gives 525.
  if (strip / 2 < c && c < content - strip / 2) x = std::trunc(c - strip / 2);
  else if (c < strip / 2) x = 0;
  else x = content - strip;  // negative when the items are narrower than the bar
  std::weak_ptr<ui::ScrollView> weakStrip = scrollView;
  ui::Animation::animate(0.2, [weakStrip, x] {
    if (auto strip = weakStrip.lock()) strip->setContentOffset({x, 0});
  });
}

void QEV_SegmentView::setIndex(int index) {
  // Stored before the range check: index 4 set with three items is highlighted once a list of five
  // is laid out, though that layout does not scroll to it.
  index_ = index;
  if (index < 0 || static_cast<std::size_t>(index) >= segmentButArray_.size()) return;
  setHightlightedIndex(index);
  setScrollViewOffsetWithIndex(index);
}

void QEV_SegmentView::didSelectIndex(ui::Control& sender) {
  const int tag = static_cast<int>(sender.tag());
  // Chosen before the callback runs, so a callback that reads index() gets the new value. Tapping
  // the chosen item again calls it too.
  setIndex(tag);
  indexChangleCallBackWithIndex(tag);
}

void QEV_SegmentView::indexChangleCallBackWithIndex(int index) {
  if (indexBlock) indexBlock(index);
}

// Lets the owner run its selection code for the initial item, since setIndex does not call back.
void QEV_SegmentView::getDefaultIndex() { indexChangleCallBackWithIndex(index_); }

void QEV_SegmentView::setSegmentTitleArray(std::vector<std::string> titles) {
  segmentTitleArray_ = std::move(titles);
  loadSegmentItems();
}
void QEV_SegmentView::setSegmentImgArray(std::vector<std::string> names) {
  segmentImgArray_ = std::move(names);
  loadSegmentItems();
}
void QEV_SegmentView::setSegmentSelectImgArray(std::vector<std::string> names) {
  segmentSelectImgArray_ = std::move(names);
  loadSegmentItems();
}
void QEV_SegmentView::setIsTextMode(bool textMode) {
  isTextMode_ = textMode;
  loadSegmentItems();
}
void QEV_SegmentView::setTitleFont(ui::Font font) {
  titleFont_ = std::move(font);
  loadSegmentItems();
}
// Has no effect on titles while itemWidthDueToContent is on, as each title then sets its own
// width.
void QEV_SegmentView::setItemWidth(float width) {
  itemWidth_ = width;
  loadSegmentItems();
}
void QEV_SegmentView::setItemSpace(float space) {
  itemSpace_ = space;
  loadSegmentItems();
}
void QEV_SegmentView::setItemWidthDueToContent(bool dueToContent) {
  itemWidthDueToContent_ = dueToContent;
  loadSegmentItems();
}
void QEV_SegmentView::setShowIndicateLine(bool show) {
  showIndicateLine_ = show;
  // Items first: their height depends on the flag, and the indicator takes its width from this
  // layout.
  loadSegmentItems();
  loadIndicateBarView();
}
void QEV_SegmentView::setTitleNorColor(ui::Color color) {
  titleNorColor_ = std::move(color);
  // Recolouring needs no new layout; the highlight pass sets the title colours on the existing
  // buttons.
  setHightlightedIndex(index_);
}
void QEV_SegmentView::setTitleSelColor(ui::Color color) {
  titleSelColor_ = std::move(color);
  setHightlightedIndex(index_);
}
void QEV_SegmentView::setBarViewNorColor(ui::Color color) {
  // Kept here as well as in the indicator, because loadIndicateBarView colours each new indicator
  // from this field.
  barViewNorColor_ = color;
  if (indicateBarView_) indicateBarView_->setBarViewNorColor(std::move(color));
}
void QEV_SegmentView::setBarViewHightlightedColor(ui::Color color) {
  barViewHightlightedColor_ = color;
  if (indicateBarView_) indicateBarView_->setBarViewHightlightedColor(std::move(color));
}

}  // namespace mall
