#pragma once
// The one-second countdown behind the SMS code buttons.
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/run_loop.h"

namespace mall {

// The countdown of an SMS code button: a repeating one-second timer that ticks at once when
// started; each tick takes one from timerNum and reports it; at 0 the timer pauses. The timer
// is made on the first start and invalidated with the countdown.
class SmsCountdown {
 public:
  explicit SmsCountdown(std::function<void(std::int32_t left)> tick) : tick_(std::move(tick)) {}
  ~SmsCountdown();
  SmsCountdown(const SmsCountdown&) = delete;
  SmsCountdown& operator=(const SmsCountdown&) = delete;

  // timerNum = `from`, then a tick at once and one a second.
  void start(std::int32_t from = 60);
  void pause();
  bool running() const;

  std::int32_t timerNum = 0;
  std::shared_ptr<fnd::Timer> timer;

 private:
  std::function<void(std::int32_t)> tick_;
};

}  // namespace mall
