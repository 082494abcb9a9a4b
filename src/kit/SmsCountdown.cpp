/*
 * Counts down to a fixed end time, which the repeating timer compares with the clock on each tick.
 */
#include "kit/SmsCountdown.h"

#include <algorithm>

namespace mall {

SmsCountdown::~SmsCountdown() {
  if (timer) timer->invalidate();
}

void SmsCountdown::start(std::int32_t from) {
  timerNum = from;
  // With from = 60 the end lies 59 seconds ahead, so the first tick reports 59.
  run(Deadline::in(from - 1));
}

void SmsCountdown::resume(Deadline end) {
  timerNum = static_cast<std::int32_t>(std::max<std::int64_t>(end.wholeSecondsLeft(), 0));
  run(end);
}

void SmsCountdown::run(Deadline end) {
  if (!timer) timer = fnd::Timer::scheduled(1, true, [this](fnd::Timer&) { tick(); });
  end_ = end;
  timer->setFireDate(fnd::RunLoop::main().now());
}

void SmsCountdown::tick() {
  timerNum = static_cast<std::int32_t>(std::max<std::int64_t>(end_.wholeSecondsLeft(), 0));
  // Pausing comes before the callback, so a callback that starts a new countdown is not paused
  // again.
  if (timerNum <= 0) pause();
  if (tick_) tick_(timerNum);
}

void SmsCountdown::pause() {
  if (timer) timer->setFireDate(fnd::Timer::distantFuture);
}

bool SmsCountdown::running() const { return timer && timer->fireDate() < fnd::Timer::distantFuture; }

}  // namespace mall
