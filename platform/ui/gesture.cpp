/*
 * Drives one simulated finger through a view tree and lets gesture recognisers compete for it.
 * TouchDriver::begin hit-tests the root and gathers recognisers from the hit view outward; move
 * feeds the continuous ones, and end settles the discrete ones. The order of candidates_, nearest
 * view first, decides who wins. move, end and cancel do nothing unless a begin has hit a view. The
 * free functions at the end pick a window point and run a short-lived driver through that
 * sequence.
 */
#include "ui/gesture.h"

#include <algorithm>
#include <cmath>

#include "ui/controls.h"
#include "ui/view.h"

namespace ui {

namespace {
constexpr double kTapSlop = 10;   // a finger that moves further is not a tap
constexpr double kPanStart = 10;  // a pan begins after this much movement
constexpr double kSwipeMinimum = 30;

double dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

GestureRecognizer::GestureRecognizer(Action action) { addTarget(std::move(action)); }

Point GestureRecognizer::locationInView(const View* v) const { return last_.locationInView(v); }

// Writes state_ directly instead of through setState, so no action runs when a new touch begins.
void GestureRecognizer::reset() {
  state_ = GestureState::Possible;
  touching_ = false;
}

void GestureRecognizer::setState(GestureState s) {
  state_ = s;
  if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended) {
    // Runs over a copy, because an action may add or remove targets on this recogniser and so
    // invalidate the vector being walked.
    auto actions = actions_;
    for (auto& a : actions) a(*this);
  }
}

// With no delegate, or one that has already been destroyed, the answer is yes.
bool GestureRecognizer::askShouldBegin() {
  auto d = delegate();
  return !d || d->gestureRecognizerShouldBegin(*this);
}

// Only the start and lift points are compared, not the path between them. The tap count must match
// exactly, so a touch begun with tapCount 2 does not satisfy a recogniser that wants 1.
bool TapGestureRecognizer::wouldRecognizeAtEnd(const Touch& t) {
  return numberOfTouchesRequired == 1 && t.tapCount == numberOfTapsRequired &&
         dist(t.windowLocation, start_.windowLocation) <= kTapSlop;
}

// The longer axis decides: dx 40, dy -10 is Right, while dx 40, dy 40 is neither, since both
// comparisons are strict. direction is a bit mask, so Right | Left accepts either way.
bool SwipeGestureRecognizer::wouldRecognizeAtEnd(const Touch& t) {
  double dx = t.windowLocation.x - start_.windowLocation.x, dy = t.windowLocation.y - start_.windowLocation.y;
  unsigned d = 0;
  if (std::fabs(dx) >= kSwipeMinimum && std::fabs(dx) > std::fabs(dy))
    d = dx > 0 ? SwipeDirection::Right : SwipeDirection::Left;
  if (std::fabs(dy) >= kSwipeMinimum && std::fabs(dy) > std::fabs(dx))
    d = dy > 0 ? SwipeDirection::Down : SwipeDirection::Up;
  return (d & direction) != 0;
}

// Window vectors map to a view's coordinates through the view's transform only.
static Point vectorIn(const View* v, Point w) {
  if (!v) return w;
  // Converting the origin as well as the tip and subtracting cancels the view's position, leaving
  // only scale and rotation.
  Point a = v->convertPointFrom({0, 0}, nullptr), b = v->convertPointFrom(w, nullptr);
  return {b.x - a.x, b.y - a.y};
}
static Point vectorOut(const View* v, Point p) {
  if (!v) return p;
  Point a = v->convertPointTo({0, 0}, nullptr), b = v->convertPointTo(p, nullptr);
  return {b.x - a.x, b.y - a.y};
}

Point PanGestureRecognizer::translationInView(const View* v) const {
  Point w{last_.windowLocation.x - base_.x + offset_.x, last_.windowLocation.y - base_.y + offset_.y};
  return vectorIn(v, w);
}

// Counting restarts at the latest touch. After a zero translation set at x 130, a move to x 135
// reads as 5, not as the distance from the start.
void PanGestureRecognizer::setTranslation(Point t, const View* v) {
  base_ = last_.windowLocation;
  offset_ = vectorOut(v, t);
}

Point PanGestureRecognizer::velocityInView(const View* v) const { return vectorIn(v, velocity_); }

void PanGestureRecognizer::moved(const Touch& t) {
  double dt = t.timestamp - last_.timestamp;
  // A step with no time in it keeps the earlier velocity, which avoids dividing by zero.
  if (dt > 0)
    velocity_ = {(t.windowLocation.x - t.previousWindowLocation.x) / dt,
                 (t.windowLocation.y - t.previousWindowLocation.y) / dt};
  if (state() == GestureState::Possible) {
    // The state stays Possible here, and TouchDriver::move then stores the touch in last_, so the
    // next dt covers one step only.
    if (dist(t.windowLocation, start_.windowLocation) < kPanStart) return;
    // The delegate sees the translation and velocity so far when asked.
    base_ = start_.windowLocation;
    // Drops any offset left by setTranslation in an earlier gesture. As base_ is the start point,
    // a pan that begins 12 units out already reports a translation of 12.
    offset_ = {};
    last_ = t;
    if (!askShouldBegin()) {
      // Once Failed, neither branch of this method matches, so the pan stays out until the next
      // begin resets it.
      setState(GestureState::Failed);
      return;
    }
    setState(GestureState::Began);
    return;
  }
  if (state() == GestureState::Began || state() == GestureState::Changed) {
    last_ = t;
    setState(GestureState::Changed);
  }
}

void PanGestureRecognizer::endedContinuous(const Touch& t) {
  if (state() == GestureState::Began || state() == GestureState::Changed) {
    last_ = t;
    setState(GestureState::Ended);
  }
}

// --- TouchDriver ---

TouchDriver::TouchDriver(View& root) : root_(root) {}

std::shared_ptr<View> TouchDriver::begin(Point p, int tapCount) {
  if (active_) cancel();
  hit_ = root_.hitTest(root_.convertPointFrom(p, nullptr));
  candidates_.clear();
  viewCancelled_ = false;
  touch_ = {p, p, tapCount, hit_, 0};
  // active_ is still false here, so later move and end calls are ignored.
  if (!hit_) return nullptr;
  active_ = true;
  auto* hitControl = dynamic_cast<Control*>(hit_.get());
  bool controlTakesTaps = hitControl && hitControl->isEnabled();
  for (View* v = hit_.get(); v; v = v->superview()) {
    for (auto& g : v->gestureRecognizers()) {
      if (!g->isEnabled()) continue;
      auto* tapG = dynamic_cast<TapGestureRecognizer*>(g.get());
      // The control's own tap recognisers stay in, and so do ancestors that want more than one
      // tap. A disabled control gives no such protection.
      if (tapG && controlTakesTaps && v != hit_.get() && tapG->numberOfTapsRequired == 1) continue;
      if (auto d = g->delegate(); d && !d->shouldReceiveTouch(*g, touch_)) continue;
      candidates_.push_back(g);
    }
  }
  for (auto& g : candidates_) {
    if (View* v = g->view()) held_.push_back(v->shared());
    g->reset();
    g->touching_ = true;
    g->start_ = g->last_ = touch_;
    g->began(touch_);
  }
  hit_->touchesBegan({touch_});
  return hit_;
}

void TouchDriver::cancelViewTouches() {
  if (viewCancelled_ || !hit_) return;
  viewCancelled_ = true;
  hit_->touchesCancelled({touch_});
}

void TouchDriver::move(Point p, double dt) {
  if (!active_) return;
  touch_.previousWindowLocation = touch_.windowLocation;
  touch_.windowLocation = p;
  touch_.timestamp += dt;
  // The copy holds its own references, so the loop stays valid if an action changes candidates_.
  for (auto& g : std::vector(candidates_)) {
    if (g->isContinuous()) {
      g->moved(touch_);
      if (g->state() == GestureState::Began && g->cancelsTouchesInView()) cancelViewTouches();
    }
    // Keeps locationInView current for recognisers that do not store the touch themselves; a
    // running pan does so in moved.
    if (!g->isContinuous() || g->state() == GestureState::Possible) g->last_ = touch_;
  }
  if (!viewCancelled_) hit_->touchesMoved({touch_});
}

void TouchDriver::end() {
  if (!active_) return;
  // Cleared before any action runs, so a nested end or cancel returns at once.
  active_ = false;
  // Continuous recognisers that began hold the touch; discrete ones then compete.
  bool continuousRan = false;
  for (auto& g : candidates_) {
    if (!g->isContinuous()) continue;
    // Must be read before endedContinuous, which moves a running recogniser to Ended.
    bool running = g->state() == GestureState::Began || g->state() == GestureState::Changed;
    g->endedContinuous(touch_);
    continuousRan = continuousRan || running;
  }
  std::vector<GestureRecognizer*> would;
  if (!continuousRan)
    for (auto& g : candidates_)
      if (!g->isContinuous() && g->wouldRecognizeAtEnd(touch_)) would.push_back(g.get());
  std::vector<GestureRecognizer*> won;
  for (auto* g : would) {
    bool blocked = false;
    for (auto& w : g->mustFail_)
      if (auto other = w.lock(); other && std::find(would.begin(), would.end(), other.get()) != would.end())
        blocked = true;
    // A later recogniser needs consent alongside every winner so far; a yes from either delegate
    // of the pair is enough.
    for (auto* winner : won) {
      auto d1 = g->delegate();
      auto d2 = winner->delegate();
      bool together = (d1 && d1->shouldRecognizeSimultaneously(*g, *winner)) ||
                      (d2 && d2->shouldRecognizeSimultaneously(*winner, *g));
      if (!together) blocked = true;
    }
    // A blocked recogniser's delegate is not asked. One whose delegate refuses never joins won, so
    // it does not block those after it.
    if (blocked || !g->askShouldBegin()) {
      g->setState(GestureState::Failed);
      continue;
    }
    won.push_back(g);
  }
  bool cancels = false;
  for (auto* g : won) cancels = cancels || g->cancelsTouchesInView();
  // The view loses its touch before the winners' actions run.
  if (cancels) cancelViewTouches();
  for (auto* g : won) {
    g->last_ = touch_;
    g->setState(GestureState::Ended);
  }
  for (auto& g : candidates_) {
    g->touching_ = false;
    if (g->state() == GestureState::Possible) g->setState(GestureState::Failed);
  }
  if (!viewCancelled_) hit_->touchesEnded({touch_});
  candidates_.clear();
  held_.clear();
  hit_.reset();
}

void TouchDriver::cancel() {
  if (!active_) return;
  active_ = false;
  for (auto& g : candidates_) {
    g->touching_ = false;
    // setState runs no actions for Cancelled, so targets are not told.
    if (g->state() == GestureState::Began || g->state() == GestureState::Changed) g->setState(GestureState::Cancelled);
  }
  cancelViewTouches();
  candidates_.clear();
  held_.clear();
  hit_.reset();
}

std::shared_ptr<View> tap(View& root, Point p, int tapCount) {
  TouchDriver d(root);
  auto hit = d.begin(p, tapCount);
  d.end();
  return hit;
}

std::shared_ptr<View> tap(View& view, int tapCount) {
  View* root = &view;
  while (root->superview()) root = root->superview();
  Rect r = view.frameInWindow();
  return tap(*root, {r.midX(), r.midY()}, tapCount);
}

namespace {
View& rootOf(View& view) {
  View* root = &view;
  while (root->superview()) root = root->superview();
  return *root;
}

Rect aimedPart(View& root, View& view) { return aimedPart(view.frameInWindow(), root.frameInWindow()); }
}  // namespace

// A frame spanning y 700 to 800 in a root 750 high gives 700 to 750, so the finger aims at y 725.
Rect aimedPart(const Rect& frame, const Rect& rootFrame) {
  const Rect r = frame.intersection(rootFrame);
  return r.isEmpty() ? frame : r;
}

Point aimPoint(const Rect& part, int k) {
  if (k == 0) return {part.midX(), part.midY()};
  --k;
  // Grid points are cell centres at 10, 30, 50, 70 and 90 percent, row by row. For k = 8 the index
  // becomes 7: column 2, row 1, so 50 percent across and 30 percent down.
  return {part.x() + part.width() * (k % 5 * 2 + 1) / 10, part.y() + part.height() * (k / 5 * 2 + 1) / 10};
}

std::optional<Point> pointReaching(View& root, View& view) {
  TouchProbe probe;
  const Rect r = aimedPart(root, view);
  auto reaches = [&](Point p) {
    auto hit = root.hitTest(root.convertPointFrom(p, nullptr));
    return hit && hit->isDescendantOf(&view);
  };
  for (int k = 0; k < kAimPoints; ++k)
    if (const Point p = aimPoint(r, k); reaches(p)) return p;
  return std::nullopt;
}

Point reachablePoint(View& view) {
  View& root = rootOf(view);
  if (auto p = pointReaching(root, view)) return *p;
  const Rect r = aimedPart(root, view);
  return {r.midX(), r.midY()};
}

// When no point reaches the view, the tap still lands on the centre, so the returned view may be a
// different one.
std::shared_ptr<View> tapReachable(View& view, int tapCount) {
  return tap(rootOf(view), reachablePoint(view), tapCount);
}

// Moves are evenly spaced and finish exactly on `to`. From x 0 to 100 with the defaults, each move
// covers 20 units in 0.05 s, a velocity of 400 per second. Fewer than one step counts as one.
void drag(View& root, Point from, Point to, int steps, double seconds) {
  TouchDriver d(root);
  if (!d.begin(from)) return;
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    double f = static_cast<double>(i) / steps;
    d.move({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, seconds / steps);
  }
  d.end();
}

}  // namespace ui
