#pragma once
// The one-second countdown behind the SMS code buttons.
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/run_loop.h"
#include "kit/Deadline.h"

namespace mall {

// The countdown of an SMS code button: a repeating one-second timer that ticks at once when
// started. The first tick already counts one second off: it reports from - 1, and each tick the
// whole seconds left to from - 1 seconds after the start (read from the clock, so a held loop
// does not hold the count); at 0 the timer pauses. The timer is made on the first start and
// invalidated with the countdown.
class SmsCountdown {
 public:
  explicit SmsCountdown(std::function<void(std::int32_t left)> tick) : tick_(std::move(tick)) {}
  ~SmsCountdown();
  SmsCountdown(const SmsCountdown&) = delete;
  SmsCountdown& operator=(const SmsCountdown&) = delete;

  // timerNum = `from`, then a tick at once and one a second, each setting timerNum to what it
  // reports.
  void start(std::int32_t from = 60);
  // Goes on counting to `end`, the end of a countdown started earlier (by a page since closed):
  // a tick at once and one a second, as after start.
  void resume(Deadline end);
  // The moment the count reaches 0.
  Deadline end() const { return end_; }
  void pause();
  bool running() const;

  std::int32_t timerNum = 0;
  std::shared_ptr<fnd::Timer> timer;

 private:
  void tick();
  void run(Deadline end);

  std::function<void(std::int32_t)> tick_;
  Deadline end_;
};

}  // namespace mall
