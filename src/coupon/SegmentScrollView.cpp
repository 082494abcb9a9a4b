/*
 * Keeps a bar of tags and a paged area in step. A tap goes through btnClick to the block, which
 * moves the pages at once; a swipe ends in scrollViewDidEndDecelerating, which sets defaultIndex
 * and restyles the bar without calling the block, so neither path sets off the other. Tags count
 * from 1 and pages from 0, hence the shifts by one between them. The bar marks its selected tag
 * only when updateView or btnClick runs, so building it is not enough: a setter has to follow.
 */
#include "coupon/SegmentScrollView.h"

#include <algorithm>

#include "foundation/log.h"
#include "kit/ColorExtensions.h"
#include "ui/animation.h"
#include "ui/application.h"

namespace mall {

namespace {
double segmentScreenWidth() { return ui::Screen::main().bounds().width(); }
ui::Font segmentTagFont() { return ui::Font::named("PingFangSC-Regular", 14); }
}  // namespace

std::shared_ptr<SegmentTagView> SegmentTagView::initWithFrame(ui::Rect frame, std::vector<std::string> titles,
                                                              const std::vector<fnd::Value>& counts,
                                                              TapBlock clickBlick) {
  auto bar = ui::make<SegmentTagView>(frame);
  const double w = segmentScreenWidth(), h = frame.height();
  const std::size_t n = titles.size();
  // Up to five tags share the screen's width, and more than five keep a fifth each and scroll. On
  // a width of 375, three tags are 125 wide; eight are 75 wide, with 600 of content. The inner max
  // avoids dividing by zero when there are no titles.
  bar->btn_w = w / static_cast<double>(n > kMostTagsOnScreen ? kMostTagsOnScreen : std::max<std::size_t>(n, 1));
  bar->titles = std::move(titles);
  bar->titleFont = segmentTagFont();
  bar->titleNomalColor = colorWithHex("969699");
  bar->titleSelectColor = colorWithHex("2196f3");
  bar->bgScrollView = ui::make<ui::ScrollView>(ui::Rect(0, 0, w, h));
  bar->bgScrollView->setBackgroundColor(ui::Color::whiteColor());
  bar->bgScrollView->showsHorizontalScrollIndicator = false;
  bar->bgScrollView->setContentSize(ui::Size(bar->btn_w * static_cast<double>(n), h));
  bar->addSubview(bar->bgScrollView);
  bar->selectLine = ui::make<ui::View>(ui::Rect(0, 0, kLineWidth, kLineHeight));
  bar->selectLine->setBackgroundColor(bar->titleSelectColor);
  // Added before the buttons, so their white backgrounds lie over its upper part. In a bar 40 high
  // the line spans 35.5 to 39.5 and the buttons end at 38, which leaves 1.5 points in view.
  bar->bgScrollView->addSubview(bar->selectLine);
  bar->BottomLine = ui::make<ui::Label>(ui::Rect(0, h - 0.5, w, 0.5));
  bar->BottomLine->setBackgroundColor(colorWithHex("c8c8cc").withAlpha(0.5));
  // Belongs to the bar and not to the scroll view, so it stays put while the tags scroll.
  bar->addSubview(bar->BottomLine);
  std::weak_ptr<SegmentTagView> weak = bar;
  for (std::size_t i = 0; i < n; ++i) {
    auto button = ui::make<ui::Button>(ui::ButtonType::Custom,
                                       ui::Rect(static_cast<double>(i) * bar->btn_w, 0, bar->btn_w, h - 2));
    button->setTag(static_cast<long>(i + 1));
    // A title without a matching count is shown with empty brackets.
    const std::string count = i < counts.size() ? fnd::textForm(counts[i]) : std::string();
    button->setTitle(bar->titles[i] + "(" + count + ")", ui::ControlState::Normal);
    button->setTitleColor(bar->titleNomalColor, ui::ControlState::Normal);
    button->setTitleColor(bar->titleSelectColor, ui::ControlState::Selected);
    button->setBackgroundColor(ui::Color::whiteColor());
    button->titleLabel().setFont(bar->titleFont);
    // The bar owns the button and the button owns this closure, so the bar is held weakly to avoid
    // a cycle.
    button->addTarget(
        bar.get(),
        [weak](ui::Control& sender) {
          auto self = weak.lock();
          if (auto* tapped = dynamic_cast<ui::Button*>(&sender); self && tapped) self->btnClick(*tapped);
        },
        ui::ControlEvent::TouchDown);
    bar->bgScrollView->addSubview(button);
    bar->btns.push_back(button);
  }
  bar->block = std::move(clickBlick);
  return bar;
}

void SegmentTagView::setTitleNomalColor(ui::Color color) {
  titleNomalColor = std::move(color);
  updateView();
}
void SegmentTagView::setTitleSelectColor(ui::Color color) {
  titleSelectColor = std::move(color);
  updateView();
}
void SegmentTagView::setTitleFont(ui::Font font) {
  titleFont = std::move(font);
  updateView();
}
// Moves the mark only and leaves the pages where they are. An index that matches no tag deselects
// them all, while the line and selectedBtn keep their last values.
void SegmentTagView::setDefaultIndex(std::int64_t index) {
  defaultIndex = index;
  updateView();
}

ui::Rect SegmentTagView::lineFrameUnder(const ui::Button& button) const {
  return ui::Rect(button.frame().x() + (button.frame().width() - kLineWidth) / 2, height() - 4.5, kLineWidth,
                  kLineHeight);
}

void SegmentTagView::updateView() {
  for (const auto& button : btns) {
    button->setTitleColor(titleNomalColor, ui::ControlState::Normal);
    button->setTitleColor(titleSelectColor, ui::ControlState::Selected);
    button->titleLabel().setFont(titleFont);
    selectLine->setBackgroundColor(titleSelectColor);
    if (button->tag() == defaultIndex) {
      selectedBtn = button;
      button->titleLabel().setFont(ui::Font::systemFont(14));
      button->setSelected(true);
      selectLine->setFrame(lineFrameUnder(*button));
    } else {
      button->setSelected(false);
    }
  }
}

void SegmentTagView::btnClick(ui::Button& button) {
  // A second tap on the selected tag stops here, so the block runs only on a change.
  if (button.tag() == defaultIndex) return;
  if (block) block(button.tag());
  if (selectedBtn) {
    selectedBtn->titleLabel().setFont(segmentTagFont());
    selectedBtn->setSelected(false);
  }
  // The sender comes as a plain reference; the search finds the shared pointer that selectedBtn
  // has to hold.
  for (const auto& b : btns)
    if (b.get() == &button) selectedBtn = b;
  button.titleLabel().setFont(segmentTagFont());
  button.setSelected(true);
  defaultIndex = button.tag();
  fnd::log(button.currentTitle());
  const double farthest = bgScrollView->contentSize().width - segmentScreenWidth();
  // Leaves two tags to the left of the tapped one, within the scrollable range. With eight tags of
  // 75 on a width of 375, farthest is 225: tag 5 at 300 gives 150, tag 8 at 525 would give 375 and
  // is cut to 225, and tag 1 is raised to 0. Up to five tags never scroll.
  const double x = std::max(0.0, std::min(button.frame().x() - 2 * btn_w, farthest));
  const ui::Rect line = lineFrameUnder(button);
  ui::Animation::animate(0.2, [this, x, line] {
    bgScrollView->setContentOffset(ui::Point(x, 0), true);
    selectLine->setFrame(line);
  });
}

std::shared_ptr<SegmentScrollView> SegmentScrollView::initWithFrame(ui::Rect frame, std::vector<std::string> titleArray,
                                                                    std::vector<std::shared_ptr<ui::View>> contentViewArray,
                                                                    const std::vector<fnd::Value>& couponNumArray) {
  auto container = ui::make<SegmentScrollView>(frame);
  const double w = segmentScreenWidth(), h = frame.height();
  container->contentViewNum = static_cast<std::int64_t>(contentViewArray.size());
  auto paged = ui::make<ui::ScrollView>(ui::Rect(0, 0, w, h));
  paged->setContentSize(ui::Size(w * static_cast<double>(contentViewArray.size()), h));
  paged->showsVerticalScrollIndicator = false;
  paged->showsHorizontalScrollIndicator = false;
  paged->setDelegate(container);
  paged->bounces = false;
  paged->pagingEnabled = true;
  container->bgScrollView = paged;
  container->addSubview(paged);
  std::weak_ptr<ui::ScrollView> weakPaged = paged;
  container->segmentToolView = SegmentTagView::initWithFrame(
      ui::Rect(0, 0, w, kTagBarHeight), std::move(titleArray), couponNumArray, [weakPaged, w](std::int64_t tagNumber) {
        // On a width of 375, tag 3 moves the pages to 2 * 375 = 750.
        if (auto area = weakPaged.lock()) area->setContentOffset(ui::Point(static_cast<double>(tagNumber - 1) * w, 0), false);
      });
  // More than a font change: the setter runs updateView, which selects tag 1 and brings the line
  // from the bar's corner to its place under that tag.
  container->segmentToolView->setTitleFont(segmentTagFont());
  container->addSubview(container->segmentToolView);
  for (std::size_t i = 0; i < contentViewArray.size(); ++i) {
    // A null view leaves its page blank but keeps its slot, so the later pages still match their
    // tags.
    if (!contentViewArray[i]) continue;
    contentViewArray[i]->setFrame(ui::Rect(static_cast<double>(i) * w, kTagBarHeight, w, h - kTagBarHeight));
    paged->addSubview(contentViewArray[i]);
  }
  return container;
}

void SegmentScrollView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  // Only the paged area may move the selection; other scroll views reporting here are ignored.
  if (&scrollView != bgScrollView.get() || !segmentToolView) return;
  const double w = segmentScreenWidth();
  // Paging comes to rest on whole pages, so an offset of 750 on a width of 375 gives 2, which is
  // tag 3.
  segmentToolView->setDefaultIndex(static_cast<std::int64_t>(scrollView.contentOffset().x / w) + 1);
}

}  // namespace mall
