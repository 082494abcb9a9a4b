// The root screen's bar that follows a scroll view: drags slide the navigation bar between its
// open and closed places, the content staying put while the bar takes up the drag, and a bar let
// go half-way snaps.
#include <gtest/gtest.h>

#include "kit/RootViewController.h"
#include "support/app_test.h"
#include "ui/gesture.h"
#include "ui/navigation.h"
#include "ui/scroll_view.h"

namespace {

class RootScreenTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    page = ui_.push<mall::RootViewController>();
    bar = &ui_.navigation()->navigationBar();
    bar->barTintColor = ui::Color::hex("32beff");
    bar->tintColorOverride = ui::Color::whiteColor();
    scroll = ui::make<ui::ScrollView>(page->view()->bounds());
    scroll->setContentSize({375, 3000});
    scroll->setContentOffset({0, 500});
    page->view()->addSubview(scroll);
    page->followScrollView(scroll);
    ui_.settle();
    containerHeight = page->view()->frame().height();
  }
  // A slow drag (no coasting) of the finger by `dy` points through the middle of the screen.
  void drag(double dy) {
    ui::drag(*ui_.window(), {187, 350}, {187, 350 + dy}, 10, 4);
    ui_.settle();
  }
  double barY() const { return bar->frame().y(); }

  std::shared_ptr<mall::RootViewController> page;
  ui::NavigationBar* bar = nullptr;
  std::shared_ptr<ui::ScrollView> scroll;
  double containerHeight = 0;
};

TEST_F(RootScreenTest, DragsSlideTheBarBetweenItsEndsAndAHalfWayBarSnaps) {
  ASSERT_EQ(barY(), 20);
  // Up by 100: the bar closes after 44 points and the content moves by the rest only.
  drag(-100);
  EXPECT_EQ(barY(), -24);
  EXPECT_TRUE(page->isCollapsed);
  EXPECT_EQ(scroll->contentOffset().y, 500 + 100 - 44);
  EXPECT_DOUBLE_EQ(page->overlay->alpha(), 1);
  EXPECT_EQ(page->overlay->backgroundColor(), ui::Color::hex("32beff"));
  EXPECT_DOUBLE_EQ(bar->tintColorOverride->alpha, 0);
  EXPECT_EQ(page->view()->frame().height(), containerHeight + 44);

  // Down by 30, let go at y 6 (at least −2): it snaps fully open.
  drag(30);
  EXPECT_EQ(barY(), 20);
  EXPECT_TRUE(page->isExpanded);
  EXPECT_DOUBLE_EQ(page->overlay->alpha(), 0);
  EXPECT_DOUBLE_EQ(bar->tintColorOverride->alpha, 1);
  EXPECT_EQ(bar->tintColorOverride->withAlpha(1), ui::Color::whiteColor());
  EXPECT_EQ(page->view()->frame().height(), containerHeight);

  // Up by 30, let go at y −10: it snaps closed.
  drag(-30);
  EXPECT_EQ(barY(), -24);
  EXPECT_TRUE(page->isCollapsed);
  EXPECT_EQ(page->view()->frame().height(), containerHeight + 44);

  // Up again while closed: only the content moves.
  const double offset = scroll->contentOffset().y;
  drag(-50);
  EXPECT_EQ(barY(), -24);
  EXPECT_EQ(scroll->contentOffset().y, offset + 50);
}

TEST_F(RootScreenTest, ABarWithoutATintIsWarnedAbout) {
  bar->barTintColor.reset();
  page->followScrollView(scroll);
  EXPECT_TRUE(console().contains("Warning: no bar tint color set"));
  // Asked again, the view keeps one recogniser for the bar beside its own.
  std::size_t pans = 0;
  for (const auto& g : scroll->gestureRecognizers())
    if (g != scroll->panGestureRecognizer()) ++pans;
  EXPECT_EQ(pans, 1u);
}

}  // namespace
