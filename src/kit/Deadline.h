#pragma once
// The moment a countdown runs to, on the main loop's clock.
#include <cstdint>

namespace mall {

// A countdown keeps its end and reads the time left at each tick instead of counting its ticks:
// the loop drops the ticks it missed while held (a long task, the process stopped), so a count of
// ticks falls behind the time that really passed and shows more time than is left.
class Deadline {
 public:
  Deadline() = default;  // a moment already past
  // The moment `seconds` from now.
  static Deadline in(double seconds);

  // Seconds from now to the moment, negative once it has passed. Within a microsecond of a whole
  // number it is that number, so ticks whole seconds apart read whole numbers whatever the
  // clock's sums carry.
  double secondsLeft() const;
  // secondsLeft() rounded up: 5 while more than 4 s are left, 0 in the second that follows the
  // moment, negative after that.
  std::int64_t wholeSecondsLeft() const;

 private:
  double at_ = 0;
};

}  // namespace mall
