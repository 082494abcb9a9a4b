/*
 * Stacks the product page's upper part and its lower area in one outer scroll view and slides
 * between them when a drag is released. The lower area sits just past the outer content, so it is
 * reached only by the animated jump in scrollViewDidEndDragging, and a negative top inset then
 * holds the view there until scrollToUpPart removes it. The base configComplete builds the shared
 * views and calls the upStateMethod hook, so titles, pages, goods and parent must be set before it
 * runs. Height changes go through layoutForContentHeight, which keeps the lower area's position
 * and the release limit in step. Below, the tab strip and the paged scroll view drive each other,
 * with scrollIndex marking the last page handled.
 */
#include "product/GoodsDetailScrollView.h"

#include <cmath>

#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "product/SingleGoodsCtr.h"
#include "ui/animation.h"
#include "ui/application.h"

namespace mall {

namespace {
constexpr double kStrip = 44;     // the drag hint, the tab strip, the pull beyond the end
constexpr double kCarousel = 300;
double pagerScreenWidth() { return ui::Screen::main().bounds().width(); }
}  // namespace

// ---- DragScrollView ----

void DragScrollView::configComplete() {
  const double w = width(), h = height();
  scrollView = ui::make<ui::ScrollView>(ui::Rect(0, 0, w, h));
  addSubview(scrollView);
  auto self = std::static_pointer_cast<DragScrollView>(shared());
  scrollView->setDelegate(self);
  scrollView->bounces = true;
  scrollView->showsVerticalScrollIndicator = false;
  // One point taller than the frame, so the view can be dragged even before a subclass lays out
  // its real content height.
  scrollView->setContentSize({w, h + 1});

  upIndicateView = ui::make<ui::View>(ui::Rect(0, scrollView->contentSize().height - kStrip, w, kStrip));
  initUpIndicateView();
  scrollView->addSubview(upIndicateView);

  barView = ui::make<ui::View>(ui::Rect(0, h, w, kStrip));
  initBarView();
  scrollView->addSubview(barView);

  downScroll = ui::make<ui::ScrollView>(ui::Rect(0, h, w, h));
  // The tab strip and the lower area start at the same height, so the strip has to stay in front
  // or the lower area would cover it.
  scrollView->insertSubviewBelow(downScroll, barView.get());
  downScroll->setDelegate(self);
  downScroll->setContentSize({w, h});

  downIndicateView = ui::make<ui::View>(ui::Rect(0, 0, w, kStrip));
  downIndicateView->addSubview(Tools::labelWithFrame(ui::Rect(0, 0, w, kStrip), "返回商品详情", ui::Color::blackColor(),
                                                     ui::TextAlignment::Center, ui::Font::systemFont(14)));
  downScroll->addSubview(downIndicateView);

  // Runs last because an override may already use the scroll view, the hint, the bar strip and the
  // lower area.
  upStateMethod();
}

void DragScrollView::initUpIndicateView() {
  upIndicate = ui::make<DragIndicateView>(ui::Rect(0, 0, width(), kStrip));
  upIndicate->setLeftText("查看商品详情-");
  upIndicate->setRightText("-可能会产生较多流量");
  upIndicate->drawView();
  upIndicateView->addSubview(upIndicate);
}

// Places the bar strip and the lower area directly at the end of content c and derives the release
// limit from it. The furthest resting offset is c - h, and the limit lies 44 beyond. With h = 600
// and c = 1000, the upper part rests at 400 at most and a release past 444 switches. Call it after
// each height change, or the limit and the lower area no longer match the content.
void DragScrollView::layoutForContentHeight(double c) {
  const double w = width(), h = height();
  scrollView->setContentSize({w, c});
  for (const std::shared_ptr<ui::View>& v : {barView, std::static_pointer_cast<ui::View>(downScroll)}) {
    ui::Rect f = v->frame();
    f.origin.y = c;
    v->setFrame(f);
  }
  moveMaxLimit = static_cast<float>(c - h + kStrip);
}

void DragScrollView::scrollToUpPart() {
  std::weak_ptr<DragScrollView> weak = std::static_pointer_cast<DragScrollView>(shared());
  ui::Animation::animate(
      0.3, 0, ui::AnimationOptions::CurveEaseInOut,
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The inset set on the way down pins the offset at c, so it is cleared before the offset
        // is clamped back into the normal range. With c = 1000 and h = 600 the view lands on 400,
        // the end of the upper part rather than its top.
        self->scrollView->setContentInset({});
        self->scrollView->setContentOffset(self->scrollView->clampedOffset(self->scrollView->contentOffset()));
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->scrollView->bounces = true;
        self->state = 0;
        self->upStateMethod();
      });
}

// One delegate serves several scroll views, so the dragged one is told apart by address. Both
// limits are strict: the lower area pulled down by exactly 44 stays, and so does an upper pull
// that ends exactly on moveMaxLimit.
void DragScrollView::scrollViewDidEndDragging(ui::ScrollView& dragged, bool) {
  if (&dragged == downScroll.get()) {
    if (dragged.contentOffset().y < -kStrip) scrollToUpPart();
    return;
  }
  if (&dragged != scrollView.get() || dragged.contentOffset().y <= moveMaxLimit) return;
  // Bouncing stays off for as long as the lower part is shown; scrollToUpPart turns it back on
  // when its slide ends.
  scrollView->bounces = false;
  // Captured by value, so the animation and its completion aim at the same offset even if the
  // content height changes during the 0.4 seconds.
  const double c = scrollView->contentSize().height;
  std::weak_ptr<DragScrollView> weak = std::static_pointer_cast<DragScrollView>(shared());
  ui::Animation::animate(
      0.4, 0, ui::AnimationOptions::CurveEaseInOut,
      [weak, c] {
        auto self = weak.lock();
        if (!self) return;
        // A top inset of -c makes c the smallest offset allowed, which keeps the outer view from
        // being scrolled back up while the lower part is shown.
        self->scrollView->setContentInset({-c, 0, 0, 0});
        self->scrollView->setContentOffset({0, c});
      },
      [weak, c](bool) {
        auto self = weak.lock();
        if (!self) return;
        // A drag that decelerates comes to rest where it would have without the new inset.
        self->scrollView->setContentOffset({0, c});
        self->state = 1;
        self->downStateMethod();
      });
}

// ---- GoodsDetailScrollView ----

std::shared_ptr<GoodsDetailScrollView> GoodsDetailScrollView::initWithFrame(ui::Rect frame,
                                                                           const std::shared_ptr<SingleGoodsCtr>& parent,
                                                                           std::shared_ptr<SingleGoodsData> goods) {
  auto pager = ui::make<GoodsDetailScrollView>(frame);
  pager->parentCtr = parent;
  pager->singleGoodsObj = std::move(goods);
  pager->setBackgroundColor(colorWithHex("efeff4"));
  // The notification centre and the callbacks hold the pager weakly, so none of them keeps it
  // alive; the destructor then removes the registration made under this pointer.
  std::weak_ptr<GoodsDetailScrollView> weak = pager;
  fnd::NotificationCenter::defaultCenter().addObserver(pager.get(), kSingleGoodsTableHeightChanged,
                                                       [weak](const fnd::Notification& note) {
                                                         if (auto self = weak.lock()) self->mmmm(note);
                                                       });
  return pager;
}

GoodsDetailScrollView::~GoodsDetailScrollView() { fnd::NotificationCenter::defaultCenter().removeObserver(this); }

void GoodsDetailScrollView::configComplete() {
  // The base call also builds the upper part through upStateMethod. Without titles the method
  // stops after it, leaving segmentView and goodDetailScroll null, which the later methods check
  // for.
  DragScrollView::configComplete();
  if (segmentTitles.empty()) return;
  const double w = width(), h = height(), screenW = pagerScreenWidth();
  const ui::Color strip = ui::Color::rgba(0.9608, 0.9608, 0.9608, 1);
  segmentView = QEV_SegmentView::initWithFrame(ui::Rect(0, 0, w, kStrip));
  // Tab positions are given outright, one in each half of the screen: at a screen width of 375
  // they start at 50 and 237.5. Sizing by content is turned off to go with them.
  segmentView->itemRectArrayOut =
      std::vector<std::string>{ui::stringFromRect(ui::Rect(50, 0, 50, kStrip)),
                               ui::stringFromRect(ui::Rect(screenW * 0.5 + 50, 0, 50, kStrip))};
  segmentView->setItemWidthDueToContent(false);
  segmentView->setTitleFont(ui::Font::boldSystemFont(14));
  segmentView->setTitleNorColor(ui::Color::blackColor().withAlpha(0.6));
  segmentView->setTitleSelColor(colorWithHex("32beff"));
  segmentView->setBarViewNorColor(strip);
  segmentView->setBarViewHightlightedColor(colorWithHex("32beff"));
  segmentView->setSegmentTitleArray(segmentTitles);
  segmentView->setBackgroundColor(strip);
  Tools::setView(*segmentView, 1, 0.5, ui::Color::lightGrayColor());
  std::weak_ptr<GoodsDetailScrollView> weak = std::static_pointer_cast<GoodsDetailScrollView>(shared());
  segmentView->setIndexBlock([weak](int) {
    if (auto self = weak.lock()) self->scrollDetailView();
  });
  barView->addSubview(segmentView);
  barView->setHidden(true);
  downScroll->setHidden(true);

  goodDetailScroll = ui::make<ui::ScrollView>(ui::Rect(0, 49, w, h - 49));
  // Pages are laid out by screen width, while paging and scrollViewDidScroll go by this view's own
  // width, so the pager must be as wide as the screen for the two to agree.
  goodDetailScroll->setContentSize({static_cast<double>(segmentTitles.size()) * screenW, h - 49});
  goodDetailScroll->pagingEnabled = true;
  goodDetailScroll->setDelegate(weak);
  goodDetailScroll->setBackgroundColor(colorWithHex("efeff4"));
  downScroll->addSubview(goodDetailScroll);

  auto parent = parentCtr.lock();
  // Stops at the shorter list, so a title without a page, or a page without a title, is not built.
  for (std::size_t i = 0; i < segmentTitles.size() && i < categoryCtrArray.size(); ++i) {
    auto& page = categoryCtrArray[i];
    page->showIndicate = true;
    page->view()->setFrame(ui::Rect(static_cast<double>(i) * screenW, 0, screenW, h - 88 - 5));
    // The page is owned through categoryCtrArray, so a strong capture here would form a cycle.
    page->backBlock = [weak] {
      if (auto self = weak.lock()) self->scrollToUpPart();
    };
    goodDetailScroll->addSubview(page->view());
    if (parent) parent->addChildViewController(page);
  }
}

// Also called each time the view slides back up; an existing baseInfoView marks the upper part as
// built. The table's height is read back after creation to place what follows. With a pager height
// of 600 and a table of 300, the hint starts at 600, the content ends at 688 and the release limit
// is 132.
void GoodsDetailScrollView::upStateMethod() {
  if (baseInfoView) return;
  auto parent = parentCtr.lock();
  const double screenW = pagerScreenWidth();
  imgShowView = SGImgShowView::initWithFrame(ui::Rect(0, 0, screenW, kCarousel),
                                             singleGoodsObj ? singleGoodsObj->subImages : std::vector<std::string>{},
                                             parent);
  imgShowView->configComplete();
  scrollView->addSubview(imgShowView);
  baseInfoView = GDS_BaseInfoView::initWithFrame(ui::Rect(0, kCarousel, screenW, height() - kCarousel), singleGoodsObj,
                                                 parent);
  scrollView->addSubview(baseInfoView);
  const double h = baseInfoView->height();
  ui::Rect hint = upIndicateView->frame();
  hint.origin.y = h + kCarousel;
  upIndicateView->setFrame(hint);
  layoutForContentHeight(h + kStrip + kCarousel + kStrip);
}

// Repeats the layout of upStateMethod for a new table height, with one extra point of content: a
// height of 500 puts the hint at 800 and the content end at 889. A notice that comes before the
// table exists is dropped.
void GoodsDetailScrollView::mmmm(const fnd::Notification& notification) {
  if (!baseInfoView) return;
  const auto text = notification.userInfo.get<std::string>("height");
  const double h = static_cast<float>(fnd::doubleValue(std::string_view(text.value_or(""))));
  ui::Rect f = baseInfoView->frame();
  f.size.height = h;
  baseInfoView->setFrame(f);
  ui::Rect hint = upIndicateView->frame();
  hint.origin.y = h + kCarousel;
  upIndicateView->setFrame(hint);
  layoutForContentHeight(h + 1 + kStrip + kCarousel + kStrip);
}

// Runs when the slide down ends and again on each page change, so the page's showGoodsInfo can be
// called repeatedly. An index with no page behind it, including a negative one that wraps to a
// huge value in the cast, loads nothing.
void GoodsDetailScrollView::downStateMethod() {
  barView->setHidden(false);
  downScroll->setHidden(false);
  if (!segmentView) return;
  const auto index = static_cast<std::size_t>(segmentView->index());
  if (index < categoryCtrArray.size()) categoryCtrArray[index]->showGoodsInfo();
}

// The strip's index is set first because downStateMethod reads it to choose the page.
void GoodsDetailScrollView::indexChanged(std::int32_t index) {
  if (segmentView) segmentView->setIndex(index);
  downStateMethod();
}

// A tapped tab only moves the pages sideways; the page's data is asked for from
// scrollViewDidScroll when the page number changes.
void GoodsDetailScrollView::scrollDetailView() {
  if (!segmentView || !goodDetailScroll) return;
  const double x = segmentView->index() * pagerScreenWidth();
  std::weak_ptr<ui::ScrollView> weak = goodDetailScroll;
  ui::Animation::animate(0.2, [weak, x] {
    if (auto pages = weak.lock()) pages->setContentOffset({x, 0});
  });
}

void GoodsDetailScrollView::scrollViewDidScroll(ui::ScrollView& scrolled) {
  if (&scrolled == scrollView.get()) {
    if (!imgShowView) return;
    ui::Rect f = imgShowView->frame();
    // Moving the strip down by half the offset inside the scrolled content makes it appear to rise
    // at half speed: at offset 100 it sits at 50 and has risen 50 on screen.
    f.origin.y = scrolled.contentOffset().y / 2;
    imgShowView->setFrame(f);
    return;
  }
  if (&scrolled != goodDetailScroll.get()) return;
  const double w = scrolled.frame().width();
  if (w <= 0) return;
  // Adding half a width rounds to the nearest page. At width 400, offset 190 gives page 0 and 210
  // gives page 1.
  const auto page = static_cast<std::int32_t>(std::trunc((scrolled.contentOffset().x + w / 2) / w));
  // A pull past the last page can yield a number beyond the titles, which is refused. Comparing
  // with scrollIndex lets one change through per page instead of one per scroll event. Page 0 is
  // the starting value, so its first load comes from the slide down.
  if (page >= 0 && page < static_cast<std::int32_t>(segmentTitles.size()) && page != scrollIndex) {
    scrollIndex = page;
    indexChanged(page);
  }
}

}  // namespace mall
