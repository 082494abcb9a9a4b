#include "kit/SmsCountdown.h"

#include <algorithm>

namespace mall {

SmsCountdown::~SmsCountdown() {
  if (timer) timer->invalidate();
}

void SmsCountdown::start(std::int32_t from) {
  if (!timer) timer = fnd::Timer::scheduled(1, true, [this](fnd::Timer&) { tick(); });
  timerNum = from;
  end_ = Deadline::in(from - 1);
  timer->setFireDate(fnd::RunLoop::main().now());
}

void SmsCountdown::tick() {
  timerNum = static_cast<std::int32_t>(std::max<std::int64_t>(end_.wholeSecondsLeft(), 0));
  if (timerNum <= 0) pause();
  if (tick_) tick_(timerNum);
}

void SmsCountdown::pause() {
  if (timer) timer->setFireDate(fnd::Timer::distantFuture);
}

bool SmsCountdown::running() const { return timer && timer->fireDate() < fnd::Timer::distantFuture; }

}  // namespace mall
