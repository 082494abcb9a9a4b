/*
 * Links a title bar and a paged scroll area so that both show the same channel, with lastIndex as
 * the shared state. Taps come in through clickIndex and page movement through scrollViewDidScroll;
 * both ask indexChanged first, so a channel is not reported again while it stays current.
 * initWithFrame stores the views and titles before build, which reads them.
 */
#include "home/MulCategoryScrollView.h"

#include <utility>

#include "ui/animation.h"
#include "ui/application.h"

namespace mall {

std::shared_ptr<MulCategoryScrollView> MulCategoryScrollView::initWithFrame(
    ui::Rect frame, std::vector<std::shared_ptr<ui::View>> views, std::vector<std::string> titles, IndexBlock block) {
  auto view = ui::make<MulCategoryScrollView>(frame);
  view->svVeiws = std::move(views);
  view->segmentTitleArray = std::move(titles);
  view->indexChangeBlock = std::move(block);
  view->build();
  // Called directly, because lastIndex is already 0 and indexChanged would refuse it. The block
  // runs before the caller has received the view.
  view->callBackWithIndex(0);
  return view;
}

void MulCategoryScrollView::build() {
  const ui::Color line = ui::Color::hex("efeff4");
  setBackgroundColor(line);
  lastIndex = 0;

  segmentView = QEV_SegmentView::initWithFrame({0, 0, ui::Screen::main().bounds().size.width, kBarHeight});
  segmentView->setSegmentTitleArray(segmentTitleArray);
  segmentView->setItemSpace(35);
  segmentView->setTitleNorColor(ui::Color::rgb255(46, 48, 51));
  segmentView->setTitleSelColor(ui::Color::rgb255(50, 190, 255));
  segmentView->setBarViewHightlightedColor(ui::Color::rgb255(50, 190, 255));
  segmentView->setShowIndicateLine(true);
  std::weak_ptr<MulCategoryScrollView> weak = std::static_pointer_cast<MulCategoryScrollView>(shared());
  segmentView->setIndexBlock([weak](int index) {
    if (auto bar = weak.lock()) bar->clickIndex(index);
  });
  addSubview(segmentView);
  const ui::Rect bar = segmentView->frame();
  auto bottomLine = ui::make<ui::View>(ui::Rect{bar.x(), bar.maxY() - 1, bar.width(), 1});
  bottomLine->setBackgroundColor(line);
  addSubview(bottomLine);

  const double w = width(), h = height() - kBarHeight;
  viewScroll = ui::make<ui::ScrollView>(ui::Rect{0, kBarHeight, w, h});
  viewScroll->pagingEnabled = true;
  viewScroll->bounces = true;
  viewScroll->showsHorizontalScrollIndicator = false;
  viewScroll->showsVerticalScrollIndicator = false;
  viewScroll->scrollsToTop = false;
  viewScroll->setContentOffset({0, 0});
  viewScroll->setDelegate(std::static_pointer_cast<MulCategoryScrollView>(shared()));
  viewScroll->setContentSize({w * static_cast<double>(svVeiws.size()), h});
  for (std::size_t i = 0; i < svVeiws.size(); ++i) {
    // A null view leaves its page blank, and the later ones keep their places.
    if (!svVeiws[i]) continue;
    svVeiws[i]->setX(static_cast<double>(i) * w);
    svVeiws[i]->setY(0);
    viewScroll->addSubview(svVeiws[i]);
  }
  addSubview(viewScroll);
}

void MulCategoryScrollView::scrollViewDidScroll(ui::ScrollView& scrolled) {
  const double w = scrolled.width();
  if (w <= 0) return;
  // Rounds to the nearest page: at width 320, offset 170 gives 1. A pull to the left of page 0 by
  // less than one and a half widths still gives 0, since the cast truncates toward zero.
  const int index = static_cast<int>((scrolled.contentOffset().x + w / 2) / w);
  if (index < 0 || index >= static_cast<int>(segmentTitleArray.size())) return;
  if (segmentView) segmentView->setIndex(index);
  if (indexChanged(index)) callBackWithIndex(index);
}

void MulCategoryScrollView::clickIndex(int index) {
  // lastIndex takes the new value before x is computed and the area moves, so the scroll callback
  // at the target page finds nothing new to report. A tap on the current title reports nothing but
  // still lines the area up with its page.
  if (indexChanged(index)) callBackWithIndex(index);
  std::weak_ptr<ui::ScrollView> area = viewScroll;
  const double x = lastIndex * (viewScroll ? viewScroll->width() : 0);
  ui::Animation::animate(kTitleTapDuration, [area, x] {
    if (auto scroll = area.lock()) scroll->setContentOffset({x, 0});
  });
}

bool MulCategoryScrollView::indexChanged(int index) {
  if (index == lastIndex) return false;
  lastIndex = index;
  return true;
}

void MulCategoryScrollView::callBackWithIndex(int index) {
  if (indexChangeBlock) indexChangeBlock(index);
}

}  // namespace mall
