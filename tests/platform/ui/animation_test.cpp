/*
 * Checks when animations end, using a clock that the tests move by hand with advance(). Changes
 * made in an animate block show at once, while its completion runs from a later advance(). The log
 * records what was started, so the tests read durations, kinds and keys from it after the fact.
 */
#include "ui/animation.h"

#include "ui_fixture.h"

using namespace ui;

using Animations = UiTest;

TEST_F(Animations, ChangesApplyAtOnceAndCompletionWaitsForTheClock) {
  auto v = make<View>(Rect{0, 0, 10, 10});
  std::vector<std::string> done;
  Animation::animate(
      0.3, [&] { v->setAlpha(0); }, [&](bool finished) { done.push_back(finished ? "fade" : "cut"); });
  Animation::animate(
      0.2, 0.5, AnimationOptions::CurveEaseOut, [&] { v->setX(100); }, [&](bool) { done.push_back("move"); });
  Animation::animate(
      0, [] {}, [&](bool) { done.push_back("instant"); });
  EXPECT_EQ(v->alpha(), 0);
  EXPECT_EQ(v->x(), 100);
  EXPECT_TRUE(done.empty());  // never inside the call
  EXPECT_EQ(Animation::runningCount(), 3u);

  // Moving the clock by nothing is enough to run the completion of a zero-length animation.
  advance(0);
  EXPECT_EQ(done, (std::vector<std::string>{"instant"}));
  advance(0.29);
  EXPECT_EQ(done.size(), 1u);
  // The clock now stands at 0.31, just past the fade's 0.3; at 0.29 it was still pending.
  advance(0.02);
  EXPECT_EQ(done, (std::vector<std::string>{"instant", "fade"}));
  advance(0.38);  // the move ends at 0.7
  EXPECT_EQ(done.size(), 2u);
  advance(0.02);
  EXPECT_EQ(done.back(), "move");
  EXPECT_EQ(Animation::runningCount(), 0u);

  const auto& log = Animation::log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].delay, 0.5);
  EXPECT_EQ(log[1].options, AnimationOptions::CurveEaseOut);
  EXPECT_TRUE(log[1].completed);
}

TEST_F(Animations, LayerTransitionsAreRecordedByKeyUntilTheyEnd) {
  auto v = make<View>();
  addTransition(*v, {"push", "fromRight", 0.35}, "pageTurn");
  // No key is given here, so the transition is filed under its type, "fade".
  addTransition(*v, {"fade", "", 0.2});
  ASSERT_EQ(v->layer().animations.count("pageTurn"), 1u);
  EXPECT_EQ(v->layer().animations.at("pageTurn").subtype, "fromRight");
  EXPECT_EQ(v->layer().animations.count("fade"), 1u);
  advance(0.21);
  EXPECT_EQ(v->layer().animations.count("fade"), 0u);
  EXPECT_EQ(v->layer().animations.count("pageTurn"), 1u);
  advance(0.15);
  EXPECT_TRUE(v->layer().animations.empty());
  EXPECT_EQ(Animation::log().at(0).kind, "layer:push");
  EXPECT_EQ(Animation::log().at(0).key, "pageTurn");
}

TEST_F(Animations, BeginCommitBlockWithoutDurationLastsTheDefault) {
  int stopped = 0;
  Animation::beginAnimations("hide");
  Animation::setAnimationDelay(1.5);
  Animation::setAnimationDidStop([&] { ++stopped; });
  Animation::commitAnimations();
  // The default duration counts from the end of the delay: nothing has stopped at 1.69, but 1.71
  // is past 1.5 plus the default.
  advance(1.69);
  EXPECT_EQ(stopped, 0);
  advance(0.02);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(Animation::log().at(0).kind, "block");
  EXPECT_EQ(Animation::log().at(0).duration, Animation::defaultDuration);
}

// A client left running animates its banners every few seconds for days: the log keeps the latest
// animations only, and one still running is kept however old, its completion still recorded.
TEST_F(Animations, TheLogKeepsTheLatestAnimationsAndEveryOneStillRunning) {
  auto v = make<View>();
  bool longDone = false;
  Animation::animate(
      1e6, [] {}, [&](bool) { longDone = true; });
  // Animations are numbered from 0 in starting order, and completedBetween takes a range whose end
  // is excluded, so (0, 1) asks about the long one alone.
  const std::uint64_t longOne = 0;
  constexpr int kBanners = 20000;
  for (int i = 0; i < kBanners; ++i) {
    Animation::animate(0.3, [&] { v->setX(i); }, {});
    // Each banner ends before the next begins. All 20000 steps take 10000 seconds, so the long
    // animation is still running afterwards.
    advance(0.5);
  }
  EXPECT_EQ(Animation::startedCount(), kBanners + 1u);
  EXPECT_LT(Animation::log().size(), 5000u);
  EXPECT_EQ(Animation::log().front().duration, 1e6);
  EXPECT_EQ(Animation::log().back().kind, "animate");
  EXPECT_TRUE(Animation::log().back().completed);
  EXPECT_FALSE(Animation::completedBetween(longOne, longOne + 1));
  EXPECT_TRUE(Animation::completedBetween(longOne + 1, Animation::startedCount()));

  advance(1e6);
  EXPECT_TRUE(longDone);
  EXPECT_TRUE(Animation::completedBetween(0, Animation::startedCount()));
  // The log moves on past the long one once it has completed.
  for (int i = 0; i < 5000; ++i) {
    Animation::animate(0.3, [] {}, {});
    advance(0.5);
  }
  EXPECT_LT(Animation::log().size(), 5000u);
  // The front entry is no longer the long animation, so being old protects an entry just while it
  // runs.
  EXPECT_NE(Animation::log().front().duration, 1e6);
}
