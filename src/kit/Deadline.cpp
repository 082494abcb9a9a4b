#include "kit/Deadline.h"

#include <algorithm>
#include <cmath>

#include "foundation/run_loop.h"

namespace mall {

Deadline Deadline::in(double seconds) {
  Deadline d;
  d.at_ = fnd::RunLoop::main().now() + seconds;
  return d;
}

double Deadline::secondsLeft() const {
  const double left = at_ - fnd::RunLoop::main().now();
  const double whole = std::round(left);
  return std::fabs(left - whole) < 1e-6 ? whole : left;
}

std::int64_t Deadline::wholeSecondsLeft() const {
  // Bounded so that a far moment (a store's count of seconds can be any size) still converts.
  constexpr double kBound = 1e18;
  return static_cast<std::int64_t>(std::clamp(std::ceil(secondsLeft()), -kBound, kBound));
}

}  // namespace mall
