#include "kit/SmsCountdown.h"

namespace mall {

SmsCountdown::~SmsCountdown() {
  if (timer) timer->invalidate();
}

void SmsCountdown::start(std::int32_t from) {
  if (!timer) {
    timer = fnd::Timer::scheduled(1, true, [this](fnd::Timer&) {
      --timerNum;
      if (timerNum <= 0) pause();
      if (tick_) tick_(timerNum);
    });
  }
  timerNum = from;
  timer->setFireDate(fnd::RunLoop::main().now());
}

void SmsCountdown::pause() {
  if (timer) timer->setFireDate(fnd::Timer::distantFuture);
}

bool SmsCountdown::running() const { return timer && timer->fireDate() < fnd::Timer::distantFuture; }

}  // namespace mall
