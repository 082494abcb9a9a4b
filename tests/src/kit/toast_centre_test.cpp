/*
 * Checks the toast centre by posting texts to the shared instance and moving the time on with
 * advance. The first fixture follows the queue: which text shows when, which are dropped, and what
 * the history keeps. The second adds a key window and measures the toast's box, its place, fade
 * and turning. The centre is one object for all tests, so what one leaves in it would reach the
 * next.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/WSAlertCenter.h"
#include "support/app_test.h"

namespace {

using mall::WSAlertCenter;

class ToastCentreTest : public AppTest {
 protected:
  WSAlertCenter& centre() { return WSAlertCenter::defaultCenter(); }
  // The history of texts that have come up, which keeps them after they are gone; alerts() is the
  // queue, in which the text now showing still counts.
  std::vector<std::string> shown() { return centre().shownMessages(); }
};

TEST_F(ToastCentreTest, QueuedTextsShowOneAfterAnotherOnTheTimeline) {
  centre().postAlertWithMessage("一");
  centre().postAlertWithMessage("二");
  centre().postAlertWithMessage("");
  centre().postAlertWithMessage("三");
  // Three of four: the empty text is dropped, and the one already showing is counted.
  EXPECT_EQ(centre().alerts().size(), 3u);
  // Each toast takes 0.15 + 1.5 + 0.2 s; the next follows without a gap.
  const std::pair<double, std::optional<std::string>> timeline[] = {
      {0.0, "一"}, {1.84, "一"}, {1.86, "二"}, {3.69, "二"}, {3.71, "三"}, {5.54, "三"}, {5.56, std::nullopt}};
  // The table holds times from the start, so each step advances by the difference. With 1.85 s a
  // toast, the changes fall at 1.85, 3.70 and 5.55, and the rows look 0.01 s before and after
  // each.
  double t = 0;
  for (const auto& [at, text] : timeline) {
    advance(at - t);
    t = at;
    EXPECT_EQ(centre().currentMessage(), text) << "at " << at;
  }
  EXPECT_FALSE(centre().active());
  EXPECT_EQ(shown(), (std::vector<std::string>{"一", "二", "三"}));
  // What the UI driver and the terminal client read as the toasts shown.
  EXPECT_EQ(ui_.toasts(), shown());
}

TEST_F(ToastCentreTest, TextAlreadyQueuedOrFadingIsDropped) {
  centre().postAlertWithMessage("同一");
  centre().postAlertWithMessage("同一");
  EXPECT_EQ(centre().alerts().size(), 1u);
  // The fade runs from 1.65 to 1.85 s, so at 1.75 the text still counts as queued and a repeat is
  // dropped.
  advance(1.75);  // fading out
  centre().postAlertWithMessage("同一");
  EXPECT_EQ(centre().alerts().size(), 1u);
  advance(0.2);
  EXPECT_FALSE(centre().active());
  // At 1.95 s the first toast is gone, so the same text is accepted again and stands twice in the
  // history.
  centre().postAlertWithMessage("同一");
  EXPECT_EQ(centre().currentMessage(), "同一");
  EXPECT_EQ(shown(), (std::vector<std::string>{"同一", "同一"}));
}

TEST_F(ToastCentreTest, DelayedPostAndFixedStatusTexts) {
  centre().postAlertWithMessage("稍后", 2.0);
  advance(1.9);
  EXPECT_FALSE(centre().active());
  advance(0.2);
  EXPECT_EQ(centre().currentMessage(), "稍后");
  // The codes are posted out of order so that each text can be matched to its own: 1 before the
  // sale, 4 sold out, 0 added to favourites.
  centre().postAlertWithMessageStaus(1);
  centre().postAlertWithMessageStaus(4);
  centre().postAlertWithMessageStaus(0);
  // The four toasts need 4 × 1.85 = 7.4 s from the 2-second mark, so by 12.1 s all have shown.
  advance(10);
  EXPECT_EQ(shown(), (std::vector<std::string>{"稍后", "商品开抢前会给你发送提醒", "已抢光，重新开卖会给你发送提醒",
                                               "收藏成功"}));
}

}  // namespace

#include "ui/application.h"
#include "ui/render.h"

namespace {

class ToastBoxTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    window = ui::make<ui::Window>();
    window->makeKeyAndVisible();
  }
  // Empties the shared centre first, so that no queued toast or box outlives the window, and only
  // then runs the base clean-up.
  void TearDown() override {
    mall::WSAlertCenter::defaultCenter().reset();
    ui::Application::shared().reset();
    ui::Image::resetNamed();
    AppTest::TearDown();
  }
  mall::WSAlertView& box() { return *WSAlertCenter::defaultCenter().alertView(); }
  std::shared_ptr<ui::Window> window;
};

// Compares within a tiny tolerance because heights such as 16.8 + 30 are not exact in floating
// point.
void expectRect(const ui::Rect& r, double x, double y, double w, double h) {
  EXPECT_NEAR(r.x(), x, 1e-9);
  EXPECT_NEAR(r.y(), y, 1e-9);
  EXPECT_NEAR(r.width(), w, 1e-9);
  EXPECT_NEAR(r.height(), h, 1e-9);
}

// The width is 56 + 40 = 96 and the height 16.8 + 30 = 46.8. Centred in 375 points the left edge
// would be 139.5; it is cut to 139.
TEST_F(ToastBoxTest, OneLineBoxIsCentredOnWholePointsAndShownAboveTheWindow) {
  WSAlertCenter::defaultCenter().postAlertWithMessage("库存不足");
  // Bold 14-point text: 4 × 14 wide, 16.8 high; the box adds 40 and 30.
  expectRect(box().frame(), 139, 310, 96, 46.8);
  expectRect(box().messageRect(), 20, 15, 56, 21.8);
  EXPECT_TRUE(box().transform().isIdentity());
  EXPECT_EQ(box().alpha(), 1);
  EXPECT_EQ(box().superview(), window.get());
  EXPECT_NE(ui::render().find("Label \"库存不足\""), std::string::npos) << ui::render();
  // At 1.7 s the fade has only just begun, yet alpha and transform already read as their end
  // values; the box itself leaves the window at 1.85 s.
  advance(1.7);
  EXPECT_EQ(box().alpha(), 0);
  EXPECT_EQ(box().transform(), ui::AffineTransform::scale(0.5, 0.5));
  advance(0.2);
  EXPECT_EQ(box().superview(), nullptr);
}

TEST_F(ToastBoxTest, LongTextWrapsAt160AndAnImageSitsAboveTheText) {
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "字";
  WSAlertCenter::defaultCenter().postAlertWithMessage(thirty);
  // 11 characters a line (154 points), 3 lines.
  EXPECT_NEAR(box().bounds().width(), 194, 1e-9);
  EXPECT_NEAR(box().bounds().height(), 3 * 16.8 + 30, 1e-9);

  ui::Image::registerNamed("toast_icon", {30, 20});
  WSAlertCenter::defaultCenter().postAlertWithMessage("库存不足", ui::Image::named("toast_icon"));
  // The second toast waits behind the first, so its box can be measured only after 1.85 s.
  advance(1.86);
  // The picture adds its height of 20 and a gap of 7, which also moves the text from 15 down to
  // 42. Its left edge is (96 − 30) / 2 = 33.
  EXPECT_NEAR(box().bounds().height(), 16.8 + 30 + 27, 1e-9);
  expectRect(box().messageRect(), 20, 42, 56, 21.8);
  expectRect(*box().imageRect(), 33, 15, 30, 20);
}

TEST_F(ToastBoxTest, TurnsWithTheStatusBar) {
  // Turned before the post, because the box is checked as soon as it shows, with no time advanced.
  ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
  WSAlertCenter::defaultCenter().postAlertWithMessage("倒过来");
  EXPECT_EQ(box().transform(), ui::AffineTransform::rotation(M_PI));
  ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
}

}  // namespace
