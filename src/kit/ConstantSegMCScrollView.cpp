/*
 * Lays out a title bar and side-by-side pages and keeps the two in step. The factories only store
 * their arguments; configCompleteWithIndexChangedBlock builds both parts, so call it after them
 * and only once, since every run adds another bar and scroll view. A tapped title goes from the
 * bar's callback to the scroll offset, a finished swipe from the offset back to the bar, and both
 * end in changeIndex.
 */
#include "kit/ConstantSegMCScrollView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/animation.h"

namespace mall {

std::shared_ptr<ConstantSegMCScrollView> ConstantSegMCScrollView::initWithFrame(
    ui::Rect frame, std::vector<std::string> titles, std::vector<std::shared_ptr<ui::View>> views) {
  auto view = ui::make<ConstantSegMCScrollView>(frame);
  view->titles_ = std::move(titles);
  view->views_ = std::move(views);
  return view;
}

std::shared_ptr<ConstantSegMCScrollView> ConstantSegMCScrollView::initWithFrame(
    ui::Rect frame, std::vector<std::string> titles, std::vector<std::shared_ptr<ui::ViewController>> ctrs,
    ui::ViewController& parent) {
  auto view = ui::make<ConstantSegMCScrollView>(frame);
  view->titles_ = std::move(titles);
  view->ctrs_ = std::move(ctrs);
  view->parent_ = parent.self();
  return view;
}

void ConstantSegMCScrollView::configCompleteWithIndexChangedBlock(IndexChangedBlock block) {
  block_ = std::move(block);
  const double w = width();
  // A frame shorter than the bar gives pages of height 0, not a negative one.
  const double pageHeight = std::max(0.0, height() - kSegmentHeight);

  segmentView = QEV_SegmentView::initWithFrame(ui::Rect(0, 0, w, kSegmentHeight));
  segmentView->setItemWidthDueToContent(false);
  segmentView->setSegmentTitleArray(titles_);
  // The bar lives inside this view: a weak hold keeps them from owning each other.
  std::weak_ptr<ConstantSegMCScrollView> weak = std::static_pointer_cast<ConstantSegMCScrollView>(shared());
  segmentView->setIndexBlock([weak](int index) {
    auto self = weak.lock();
    if (!self) return;
    self->scrollView->setContentOffset({index * self->scrollView->width(), 0}, true);
    self->changeIndex(index);
  });
  addSubview(segmentView);

  scrollView = ui::make<ui::ScrollView>(ui::Rect(0, kSegmentHeight, w, pageHeight));
  scrollView->pagingEnabled = true;
  scrollView->showsHorizontalScrollIndicator = false;
  scrollView->setContentSize({static_cast<double>(titles_.size()) * w, pageHeight});
  scrollView->setDelegate(std::static_pointer_cast<ConstantSegMCScrollView>(shared()));
  addSubview(scrollView);

  auto parent = parent_.lock();
  // The titles decide the number of pages: surplus views are ignored, and a title without a page
  // leaves an empty stretch one width long. With a width of 320, page 2 starts at x = 640.
  for (std::size_t i = 0; i < titles_.size(); ++i) {
    std::shared_ptr<ui::View> page;
    if (i < views_.size()) {
      page = views_[i];
    } else if (i < ctrs_.size() && ctrs_[i] && parent) {
      // Containment has an order: the parent adopts the child before its view goes in, and
      // didMoveToParentViewController follows once the view is in place.
      parent->addChildViewController(ctrs_[i]);
      page = ctrs_[i]->view();
    }
    if (!page) continue;
    page->setFrame(ui::Rect(static_cast<double>(i) * w, 0, w, pageHeight));
    scrollView->addSubview(page);
    if (i < ctrs_.size() && ctrs_[i] && parent) ctrs_[i]->didMoveToParentViewController(parent.get());
  }
  changeIndex(0);
}

void ConstantSegMCScrollView::scrollViewDidEndDecelerating(ui::ScrollView& paged) {
  if (paged.width() <= 0) return;
  // Rounding absorbs small offsets from a page edge: 639.6 at a width of 320 is page 2, where
  // cutting off would give 1.
  const int page = static_cast<int>(std::lround(paged.contentOffset().x / paged.width()));
  if (segmentView) segmentView->setIndex(page);
  changeIndex(page);
}

void ConstantSegMCScrollView::changeIndex(int index) {
  if (block_) block_(index);
}

}  // namespace mall
