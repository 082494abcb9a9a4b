#pragma once
// Animations on the main loop's clock. The changes are applied at once; the completion runs
// (finished = true) when the loop's clock passes delay + duration. Every animation and layer
// transition is logged, for tests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/view.h"

namespace ui {

namespace AnimationOptions {
inline constexpr unsigned LayoutSubviews = 1u << 0, AllowUserInteraction = 1u << 1, BeginFromCurrentState = 1u << 2,
                          Repeat = 1u << 3, Autoreverse = 1u << 4, CurveEaseInOut = 0u << 16, CurveEaseIn = 1u << 16,
                          CurveEaseOut = 2u << 16, CurveLinear = 3u << 16, TransitionNone = 0u << 20,
                          TransitionFlipFromLeft = 1u << 20, TransitionFlipFromRight = 2u << 20,
                          TransitionCurlUp = 3u << 20, TransitionCurlDown = 4u << 20,
                          TransitionCrossDissolve = 5u << 20, TransitionFlipFromTop = 6u << 20,
                          TransitionFlipFromBottom = 7u << 20;
}

struct AnimationRecord {
  std::string kind;      // "animate", "spring", "transition", "block", or "layer:<type>" for layer transitions
  std::string key;       // the layer transition's key, or the name of a begin/commit block
  double startTime = 0;  // loop time it was started
  double duration = 0;
  double delay = 0;
  unsigned options = 0;
  const View* view = nullptr;  // transitions: which view (for identity only; it may be gone)
  bool completed = false;      // the completion has run
};

class Animation {
 public:
  using Changes = std::function<void()>;
  using Completion = std::function<void(bool finished)>;

  static void animate(double duration, Changes changes, Completion completion = {});
  static void animate(double duration, double delay, unsigned options, Changes changes, Completion completion = {});
  static void animateWithSpring(double duration, double delay, double damping, double velocity, unsigned options,
                                Changes changes, Completion completion = {});
  // A view transition (cross-dissolve, flips) around `changes`.
  static void transition(View& view, double duration, unsigned options, Changes changes, Completion completion = {});

  // The begin/commit form: the changes are the code between the two calls; the did-stop
  // callback runs when delay + duration have passed. An animation that sets no duration lasts
  // the platform's default of 0.2 s.
  static constexpr double defaultDuration = 0.2;
  static void beginAnimations(const std::string& name = {});
  static void setAnimationDuration(double seconds);
  static void setAnimationDelay(double seconds);
  static void setAnimationCurve(unsigned curveOption);
  static void setAnimationDidStop(std::function<void()> callback);
  static void commitAnimations();

  // Animations logged since the last clear, in order: the latest few thousand (older ones that
  // have completed are let go).
  static const std::vector<AnimationRecord>& log();
  static void clearLog();
  // Animations whose completion has not run yet.
  static std::size_t runningCount();
  // How many animations have started since the last clear; those started from number `first`
  // (a count read before) up to `end` have all completed.
  static std::uint64_t startedCount();
  static bool completedBetween(std::uint64_t first, std::uint64_t end);
};

// Adds a layer transition ("fade", "push", "moveIn", "reveal"; subtype "fromLeft", "fromRight",
// "fromTop", "fromBottom") under `key` (the type when empty); it is removed from the layer once
// its duration has passed on the loop's clock.
void addTransition(View& view, Transition transition, const std::string& key = {});

}  // namespace ui
