// The segment bars: layout by content and by equal widths, the indicator's moves, choosing items
// by tap and from code, the strip's scrolling; the two other segment controls.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ConstantSegMCScrollView.h"
#include "kit/CustomSegmentedControl.h"
#include "kit/QEV_SegmentView.h"
#include "support/app_test.h"
#include "ui/animation.h"
#include "ui/view_controller.h"

namespace {

using namespace mall;

class SegmentViewTest : public AppTest {
 protected:
  // A bar on a shown screen.
  std::shared_ptr<QEV_SegmentView> showBar(ui::Rect frame, std::vector<std::string> titles, bool byContent = true) {
    auto bar = QEV_SegmentView::initWithFrame(frame);
    bar->setItemWidthDueToContent(byContent);
    bar->setSegmentTitleArray(std::move(titles));
    bar->setIndexBlock([this](int index) { chosen.push_back(index); });
    auto screen = ui::make<ui::ViewController>();
    screen->view()->addSubview(bar);
    ui_.show(screen);
    return bar;
  }
  static ui::Rect barFrame(const QEV_SegmentView& bar) { return bar.indicateBarView()->barView()->frame(); }
  static ui::Color titleColor(const QEV_SegmentView& bar, std::size_t i) {
    return *bar.segmentButArray().at(i)->titleColorForState(ui::ControlState::Normal);
  }
  // The duration of the indicator's move that `change` causes.
  static double moveDuration(const std::function<void()>& change) {
    ui::Animation::clearLog();
    change();
    return ui::Animation::log().empty() ? -1 : ui::Animation::log().front().duration;
  }

  std::vector<int> chosen;
};

TEST_F(SegmentViewTest, ItemsAsWideAsTheirTitlesAndTheStripScrollsToTheChosenOne) {
  // Five titles of two CJK characters in 15-point type: 30 + 30 points each, 300 in all.
  auto bar = showBar({0, 64, 150, 40}, {"商品", "详情", "评价", "推荐", "问答"});
  ASSERT_EQ(bar->segmentButArray().size(), 5u);
  EXPECT_EQ(bar->itemRectArray(),
            (std::vector<std::string>{"{{0, 0}, {60, 38}}", "{{60, 0}, {60, 38}}", "{{120, 0}, {60, 38}}",
                                      "{{180, 0}, {60, 38}}", "{{240, 0}, {60, 38}}"}));
  EXPECT_EQ(bar->scrollView->contentSize().width, 300);
  EXPECT_EQ(bar->indicateBarView()->frame(), ui::Rect(0, 38, 300, 2));
  EXPECT_EQ(barFrame(*bar), ui::Rect(0, 0, 60, 2));
  EXPECT_EQ(titleColor(*bar, 0), ui::Color::redColor());

  struct Step {
    std::size_t item;
    double offset;  // near the start 0, in the middle centred, near the end the right edge
    double barX;
  } steps[] = {{2, 75, 120}, {3, 135, 180}, {4, 150, 240}, {2, 75, 120}, {1, 15, 60}, {0, 0, 0}, {0, 0, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.item);
    ui_.tap(bar->segmentButArray()[s.item]);  // where a finger reaches it in the strip
    EXPECT_EQ(bar->index(), static_cast<int>(s.item));
    EXPECT_EQ(bar->scrollView->contentOffset().x, s.offset);
    EXPECT_EQ(barFrame(*bar).x(), s.barX);
    EXPECT_EQ(titleColor(*bar, s.item), ui::Color::redColor());
    EXPECT_EQ(titleColor(*bar, s.item == 0 ? 1 : 0), ui::Color::blackColor());
  }
  EXPECT_EQ(chosen, (std::vector<int>{2, 3, 4, 2, 1, 0, 0})) << "every tap calls back, the same item too";

  // Items narrower than the bar: the last item's end sits at the bar's right edge.
  bar->setSegmentTitleArray({"商品", "详情"});
  bar->setIndex(1);
  EXPECT_EQ(bar->scrollView->contentOffset().x, 120 - 150);
}

TEST_F(SegmentViewTest, EqualWidthsAndTheIndicatorsPace) {
  auto bar = showBar({0, 64, 375, 40}, {"商品", "详情"}, false);
  EXPECT_EQ(bar->segmentButArray()[1]->frame(), ui::Rect(187, 0, 187, 38));
  EXPECT_DOUBLE_EQ(moveDuration([&] { bar->setIndex(1); }), 0.1f);
  EXPECT_EQ(barFrame(*bar), ui::Rect(187.5, 0, 187.5, 2)) << "the indicator moves in halves of the bar";
  EXPECT_TRUE(chosen.empty()) << "choosing from code does not call back";

  bar->setSegmentTitleArray({"一", "二", "三", "四", "五", "六"});
  bar->setIndex(0);
  EXPECT_DOUBLE_EQ(moveDuration([&] { bar->setIndex(5); }), 0.4f) << "five items take 0.4 s, not 0.5";
  EXPECT_DOUBLE_EQ(barFrame(*bar).x(), 5 * 375.0f / 6);
}

TEST_F(SegmentViewTest, AnIndexOfNoItemChangesNothing) {
  auto bar = showBar({0, 64, 150, 40}, {"商品", "详情", "评价"});
  bar->setIndex(1);
  const ui::Rect before = barFrame(*bar);
  for (int index : {-1, 3, 7}) {
    bar->setIndex(index);
    EXPECT_EQ(barFrame(*bar), before) << index;
    EXPECT_EQ(titleColor(*bar, 1), ui::Color::redColor()) << index;
  }
  // A re-layout with the kept index highlights nothing and keeps the indicator where it was.
  bar->setTitleFont(ui::Font::systemFont(14));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(titleColor(*bar, i), ui::Color::blackColor());

  // A single item: the indicator ends under it.
  auto single = showBar({0, 0, 100, 30}, {"全部"});
  EXPECT_EQ(barFrame(*single), ui::Rect(0, 0, 60, 2));
  // A taller indicator still leaves the items 2 points short of the bar.
  single->indicateLineH = 4;
  single->setShowIndicateLine(true);
  EXPECT_EQ(single->segmentButArray()[0]->frame().height(), 28);
  EXPECT_EQ(single->indicateBarView()->frame(), ui::Rect(0, 26, 60, 4)) << "as wide as the items";
}

class CountingSegments : public CustomSegmentedControlDelegate {
 public:
  std::shared_ptr<ui::Button> buttonFor(CustomSegmentedControl&, std::size_t index) override {
    auto b = ui::make<ui::Button>(ui::ButtonType::Custom);
    b->setTitle("段" + std::to_string(index), ui::ControlState::Normal);
    return b;
  }
  void touchDownAtSegmentIndex(CustomSegmentedControl&, std::size_t index) override { downs.push_back(index); }
  void touchUpInsideSegmentIndex(CustomSegmentedControl&, std::size_t index) override { ups.push_back(index); }
  std::vector<std::size_t> downs, ups;
};

TEST_F(SegmentViewTest, TheOtherSegmentControls) {
  auto delegate = std::make_shared<CountingSegments>();
  auto control = CustomSegmentedControl::initWithSegmentCount(
      3, {80, 30}, ui::Image::withColor(ui::Color::grayColor(), {1, 30}), 9, delegate);
  EXPECT_EQ(control->frame(), ui::Rect(0, 0, 242, 30));
  EXPECT_EQ(control->buttons[2]->frame(), ui::Rect(162, 0, 80, 30));
  auto screen = ui::make<ui::ViewController>();
  screen->view()->addSubview(control);
  ui_.show(screen);
  ui_.tap(control->buttons[1]);
  EXPECT_EQ(control->selIndex, 1);
  EXPECT_TRUE(control->buttons[1]->isSelected());
  ui_.tap(control->buttons[2]);
  EXPECT_FALSE(control->buttons[1]->isSelected());
  EXPECT_EQ(delegate->downs, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(delegate->ups, (std::vector<std::size_t>{1, 2}));

  // Titles over pages: a tap pages, paging moves the highlight, both call back.
  std::vector<std::shared_ptr<ui::View>> pages{ui::make<ui::View>(), ui::make<ui::View>(), ui::make<ui::View>()};
  auto paged = ConstantSegMCScrollView::initWithFrame({0, 64, 375, 400}, {"一", "二", "三"}, pages);
  std::vector<int> indices;
  paged->configCompleteWithIndexChangedBlock([&](int index) { indices.push_back(index); });
  screen->view()->addSubview(paged);
  EXPECT_EQ(pages[2]->frame(), ui::Rect(750, 0, 375, 360));
  ui_.tap(paged->segmentView->segmentButArray()[2]);
  EXPECT_EQ(paged->scrollView->contentOffset().x, 750);
  paged->scrollView->pageTo(1);
  EXPECT_EQ(paged->segmentView->index(), 1);
  EXPECT_EQ(indices, (std::vector<int>{0, 2, 1}));
}

}  // namespace
