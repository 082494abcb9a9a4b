#pragma once
// Gesture recognisers and the touch dispatch that drives them. Tests (and the terminal client)
// send touches through a TouchDriver, or tap() / drag() / swipe(); recognisers see the touches
// first, then the hit view gets them (cancelled instead when a recogniser that cancels touches
// in its view has recognised).
//
// Competition: of the recognisers that would recognise at once, the one nearest the hit view
// wins and the others fail, unless a delegate allows them together; one that must wait for
// another to fail fails when that other recognises. A tap recogniser of an ancestor does not
// take a single tap that lands on an enabled control.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/geometry.h"
#include "ui/responder.h"

namespace ui {

class View;
class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
  virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
};

class GestureRecognizer {
 public:
  using Action = std::function<void(GestureRecognizer&)>;
  explicit GestureRecognizer(Action action = {});
  virtual ~GestureRecognizer() = default;

  void addTarget(Action action) {
    if (action) actions_.push_back(std::move(action));
  }
  void removeAllTargets() { actions_.clear(); }
  View* view() const { return view_; }
  GestureState state() const { return state_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool cancelsTouchesInView() const { return cancelsTouches_; }
  void setCancelsTouchesInView(bool c) { cancelsTouches_ = c; }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  // This recogniser recognises only once `other` has failed.
  void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) { mustFail_.push_back(other); }
  // Where the touch is, in `v`'s coordinates (window coordinates for nullptr).
  Point locationInView(const View* v) const;
  std::size_t numberOfTouches() const { return touching_ ? 1 : 0; }

  virtual std::string_view kindName() const { return "Gesture"; }

 protected:
  friend class TouchDriver;
  friend class View;
  // Driven by the touch driver. Discrete recognisers answer at the end whether they would
  // recognise; continuous ones change state as the touch moves.
  virtual void began(const Touch&) {}
  virtual void moved(const Touch&) {}
  virtual bool wouldRecognizeAtEnd(const Touch&) { return false; }
  virtual void endedContinuous(const Touch&) {}
  virtual bool isContinuous() const { return false; }
  void reset();
  // Moves to `s` and runs the actions for Began, Changed and Ended.
  void setState(GestureState s);
  bool askShouldBegin();

  Touch start_, last_;
  bool touching_ = false;

 private:
  View* view_ = nullptr;  // cleared by the view when it lets the recogniser go
  std::vector<Action> actions_;
  GestureState state_ = GestureState::Possible;
  bool enabled_ = true;
  bool cancelsTouches_ = true;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::vector<std::weak_ptr<GestureRecognizer>> mustFail_;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  int numberOfTapsRequired = 1;
  int numberOfTouchesRequired = 1;
  std::string_view kindName() const override { return "Tap"; }

 protected:
  bool wouldRecognizeAtEnd(const Touch& t) override;
};

namespace SwipeDirection {
inline constexpr unsigned Right = 1, Left = 2, Up = 4, Down = 8;
}

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  unsigned direction = SwipeDirection::Right;
  std::string_view kindName() const override { return "Swipe"; }

 protected:
  bool wouldRecognizeAtEnd(const Touch& t) override;
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  // Movement since the gesture began (or since setTranslation), in `v`'s coordinates.
  Point translationInView(const View* v) const;
  void setTranslation(Point t, const View* v);
  // Points per second of the last movement, in `v`'s coordinates.
  Point velocityInView(const View* v) const;
  std::string_view kindName() const override { return "Pan"; }

 protected:
  bool isContinuous() const override { return true; }
  void moved(const Touch& t) override;
  void endedContinuous(const Touch& t) override;

 private:
  Point base_;    // window location the translation counts from
  Point offset_;  // translation set by setTranslation, in window units
  Point velocity_;
};

// One finger driven through a root view (a window): hit test, recognisers, touches.
class TouchDriver {
 public:
  explicit TouchDriver(View& root);
  // Puts the finger down; returns the view hit (nullptr: nothing there, the touch goes nowhere).
  std::shared_ptr<View> begin(Point windowPoint, int tapCount = 1);
  // Moves the finger; `dt` seconds after the previous step (for velocities).
  void move(Point windowPoint, double dt = 1.0 / 60);
  void end();
  void cancel();

 private:
  void cancelViewTouches();
  View& root_;
  std::shared_ptr<View> hit_;
  std::vector<std::shared_ptr<GestureRecognizer>> candidates_;
  // The candidates' views, kept for the touch: an action may take its screen away (the intro's
  // last page replaced by the tab root) while the finger still moves over it.
  std::vector<std::shared_ptr<View>> held_;
  Touch touch_;
  bool viewCancelled_ = false;
  bool active_ = false;
};

// A tap at a window point; returns the view hit.
std::shared_ptr<View> tap(View& root, Point windowPoint, int tapCount = 1);
// Taps the centre of `view` (through its window, or its topmost ancestor).
std::shared_ptr<View> tap(View& view, int tapCount = 1);
// The part of a view (window rect `frame`) a finger aims at: its part inside the root's
// `rootFrame`, or the whole view when none of it is inside.
Rect aimedPart(const Rect& frame, const Rect& rootFrame);
// The points a finger tries on the aimed part, in order: its centre, then a 5 × 5 grid over it.
constexpr int kAimPoints = 26;
Point aimPoint(const Rect& part, int k);
// Where a finger can reach `view` (window coordinates) through `root` (its window, or its topmost
// ancestor): the centre of its part inside the root, else the first point of a 5 × 5 grid over
// that part whose hit lands on the view or inside it (a row half under a bar); none when no point
// does (a view under a loading HUD, which takes every touch over the page). Asked under a
// TouchProbe: nothing acts on the touches tried.
std::optional<Point> pointReaching(View& root, View& view);
// pointReaching through the view's topmost ancestor, or the centre when no point reaches it.
Point reachablePoint(View& view);
// Taps `view` at its reachable point (`tapCount` 2: the second tap of a double tap); returns the
// view hit.
std::shared_ptr<View> tapReachable(View& view, int tapCount = 1);
// Drags a finger from one window point to another in `steps` moves over `seconds`.
void drag(View& root, Point from, Point to, int steps = 5, double seconds = 0.25);

}  // namespace ui
