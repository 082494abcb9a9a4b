/*
 * Sends simulated touches through small view trees and checks which views and recognizers respond,
 * and in what order. Views and recognizer actions append short strings to a vector, so a single
 * comparison covers what fired, how often and in which sequence. Recognizers, their delegates and
 * their failure links are set up before the first touch. The tests cover raw touches, taps, swipes
 * and pans, and end with the lifetime of a view removed in mid-gesture.
 */
#include "ui/gesture.h"

#include <cmath>

#include "ui/controls.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

class TouchLog : public View {
 public:
  using View::View;
  std::vector<std::string> seen;
  void touchesBegan(const Touches& t) override { seen.push_back("began " + where(t)); }
  void touchesMoved(const Touches& t) override { seen.push_back("moved " + where(t)); }
  void touchesEnded(const Touches& t) override { seen.push_back("ended " + where(t)); }
  void touchesCancelled(const Touches&) override { seen.push_back("cancelled"); }

 private:
  std::string where(const Touches& t) const {
    // Converted to this view's own coordinates and then cut to whole numbers: a touch at (110,
    // 120) on a pad placed at (100, 100) logs "10,20".
    Point p = t.at(0).locationInView(this);
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
  }
};

// Lets a pan begin only when it moves more across than down, as list rows do.
class Gate : public GestureRecognizerDelegate {
 public:
  bool allow = true;
  bool gestureRecognizerShouldBegin(GestureRecognizer& g) override {
    // The cast is unchecked, so this delegate may be set on pan recognizers only. An exact
    // diagonal is refused too, as the comparison is strict.
    Point t = static_cast<PanGestureRecognizer&>(g).translationInView(g.view());
    return allow && std::fabs(t.x) > std::fabs(t.y);
  }
};

}  // namespace

using Gestures = UiTest;

TEST_F(Gestures, RawTouchesArriveInTheHitViewsCoordinates) {
  auto root = make<View>(Rect{0, 0, 300, 300});
  auto pad = make<TouchLog>(Rect{100, 100, 100, 100});
  root->addSubview(pad);
  TouchDriver d(*root);
  EXPECT_EQ(d.begin({110, 120}), pad);
  d.move({150, 160});
  // No point is given: the touch ends where the last move left it, hence "ended 50,60".
  d.end();
  EXPECT_EQ(pad->seen, (std::vector<std::string>{"began 10,20", "moved 50,60", "ended 50,60"}));
}

TEST_F(Gestures, SingleTapWaitsForTheDoubleTapToFail) {
  auto root = make<TouchLog>(Rect{0, 0, 300, 300});
  std::vector<std::string> fired;
  auto single = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { fired.push_back("single"); });
  auto twice = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) {
    Point p = g.locationInView(g.view());
    fired.push_back("double at " + std::to_string(static_cast<int>(p.x)));
  });
  twice->numberOfTapsRequired = 2;
  // Without this link the first tap of a double tap could fire "single" as well; with it, a double
  // tap yields one entry only.
  single->requireGestureRecognizerToFail(twice);
  root->addGestureRecognizer(single);
  root->addGestureRecognizer(twice);

  tap(*root, {40, 40});
  // The double tap leaves a single began and cancelled pair in the view's log, just as the one tap
  // before it does.
  tap(*root, {40, 40}, 2);
  EXPECT_EQ(fired, (std::vector<std::string>{"single", "double at 40"}));
  EXPECT_EQ(single->state(), GestureState::Failed);
  // The recognised taps cancelled the view's own touches.
  EXPECT_EQ(root->seen, (std::vector<std::string>{"began 40,40", "cancelled", "began 40,40", "cancelled"}));

  // Without cancelling, the view sees its touch end; a moved finger is no tap.
  single->setCancelsTouchesInView(false);
  root->seen.clear();
  tap(*root, {10, 10});
  drag(*root, {10, 10}, {60, 10});
  // Two entries from before plus one "single" for the tap at (10, 10); the 50-point drag adds
  // none.
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_EQ(root->seen.at(1), "ended 10,10");
}

TEST_F(Gestures, InnerTapWinsAndControlsKeepTheirTaps) {
  auto root = make<View>(Rect{0, 0, 300, 300});
  auto inner = make<View>(Rect{0, 0, 100, 100});
  auto button = make<Button>(ButtonType::Custom, Rect{200, 200, 50, 50});
  root->addSubview(inner);
  root->addSubview(button);
  std::vector<std::string> fired;
  root->addGestureRecognizer(
      std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { fired.push_back("outer"); }));
  inner->addGestureRecognizer(
      std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { fired.push_back("inner"); }));
  button->addTarget(
      nullptr, [&](Control&) { fired.push_back("button"); }, ControlEvent::TouchUpInside);
  // This point lies in both `inner` and `root`, yet only the inner recognizer fires. The next lies
  // in `root` alone, and the last on the button, whose own action runs in place of the outer tap.
  tap(*root, {50, 50});
  tap(*root, {150, 150});
  tap(*root, {225, 225});
  EXPECT_EQ(fired, (std::vector<std::string>{"inner", "outer", "button"}));
  EXPECT_TRUE(inner->isTappable());
}

TEST_F(Gestures, SwipeByDirection) {
  auto root = make<View>(Rect{0, 0, 300, 300});
  std::vector<std::string> fired;
  auto left = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { fired.push_back("left"); });
  left->direction = SwipeDirection::Left;
  auto down = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { fired.push_back("down"); });
  down->direction = SwipeDirection::Down;
  root->addGestureRecognizer(left);
  root->addGestureRecognizer(down);
  // 100 points left and 10 down still counts as left: a swipe tolerates some drift across its
  // direction. The next drag is the same case for down, with y growing downwards.
  drag(*root, {200, 100}, {100, 110});
  drag(*root, {100, 100}, {110, 200});
  drag(*root, {100, 100}, {200, 100});  // right: nobody listens
  drag(*root, {100, 100}, {80, 100});   // too short
  EXPECT_EQ(fired, (std::vector<std::string>{"left", "down"}));
}

TEST_F(Gestures, PanReportsStatesTranslationAndVelocity) {
  auto root = make<View>(Rect{0, 0, 300, 300});
  auto pad = make<View>(Rect{100, 100, 100, 100});
  // Scaling works about the centre, so the pad covers 50 to 250 in the window on both axes while
  // its own bounds stay 100 wide.
  pad->setTransform(AffineTransform::scale(2, 2));  // pad units are half the window's
  root->addSubview(pad);
  auto gate = std::make_shared<Gate>();
  std::vector<std::string> seen;
  auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
    auto& p = static_cast<PanGestureRecognizer&>(g);
    // A null view asks for window units, so the logged values are not halved by the pad's scale.
    Point t = p.translationInView(nullptr);
    seen.push_back(std::to_string(static_cast<int>(g.state())) + ":" + std::to_string(static_cast<int>(t.x)));
  });
  pan->setDelegate(gate);
  pad->addGestureRecognizer(pan);

  TouchDriver d(*root);
  d.begin({150, 150});
  d.move({155, 150}, 0.1);  // within the start distance
  // The first report, "1:20", counts from the touch-down at 150 and so includes the 5 points that
  // were too few to start the pan.
  d.move({170, 150}, 0.1);
  d.move({190, 150}, 0.1);
  // The last move covered 20 points in 0.1 seconds, which is 200 a second in the window and 100 in
  // pad units.
  EXPECT_NEAR(pan->velocityInView(nullptr).x, 200, 1e-9);
  EXPECT_NEAR(pan->velocityInView(pad.get()).x, 100, 1e-9);
  EXPECT_NEAR(pan->translationInView(pad.get()).x, 20, 1e-9);
  // Restarts the count from zero in mid-pan: the following 10-point move reports 10, not 50, and
  // the lift repeats that 10 with state 3.
  pan->setTranslation({}, nullptr);
  d.move({200, 150}, 0.1);
  d.end();
  EXPECT_EQ(seen, (std::vector<std::string>{"1:20", "2:40", "2:10", "3:10"}));
  // The finger is 50 window points right of the centre, which is 25 pad units past the pad's
  // middle at 50.
  EXPECT_NEAR(pan->locationInView(pad.get()).x, 75, 1e-9);

  // The delegate may refuse the start: a vertical drag, or any drag once closed.
  seen.clear();
  // 10 across against 100 down, so the gate refuses and the action never runs.
  drag(*root, {150, 150}, {160, 250});
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(pan->state(), GestureState::Failed);
  gate->allow = false;
  // Purely sideways, so only the closed `allow` flag can refuse it.
  drag(*root, {150, 150}, {250, 150});
  EXPECT_TRUE(seen.empty());
}

// An action may take its view away while the finger is still on it (the intro's last picture
// replaced by the tab root as the finger moves on): the view stays until the finger lifts, so
// the next moves reach a live view and not a destroyed one.
TEST_F(Gestures, AViewItsOwnActionDropsLastsUntilTheFingerLifts) {
  auto root = make<View>(Rect{0, 0, 300, 300});
  auto pad = make<View>(Rect{0, 0, 300, 300});
  pad->addSubview(make<View>(Rect{0, 0, 300, 300}));  // the view the finger lands on
  root->addSubview(pad);
  std::weak_ptr<View> weak = pad;
  int actions = 0;
  // The action holds the view weakly because the view owns the recognizer; a strong capture would
  // form a cycle and keep the pad alive past the final check.
  pad->addGestureRecognizer(std::make_shared<PanGestureRecognizer>([&](GestureRecognizer&) {
    ++actions;
    if (auto v = weak.lock()) v->removeFromSuperview();
  }));
  // Drops the test's own reference, so that the removal inside the action takes away the
  // superview's hold and only the touch in progress can keep the pad alive.
  pad.reset();
  TouchDriver d(*root);
  d.begin({150, 150});
  d.move({120, 150});
  EXPECT_FALSE(weak.expired()) << "gone with the finger still on it";
  d.move({100, 150});
  d.end();
  // One action for each of the two moves and one for the lift; the later ones still run though the
  // first has already removed the view.
  EXPECT_EQ(actions, 3);
  EXPECT_TRUE(weak.expired());
}
