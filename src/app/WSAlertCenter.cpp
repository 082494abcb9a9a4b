/*
 * Plays queued toasts through a chain of timed steps on the main loop. showAlerts starts the head,
 * animationStep2 waits out its hold and fade, and animationStep3 removes it and calls showAlerts
 * again until the queue is empty. The head stays queued while on screen, so a repeat of it is
 * dropped as well.
 */
#include "app/WSAlertCenter.h"

#include "foundation/run_loop.h"

namespace mall {

namespace {
constexpr std::size_t kShownKept = 100;
}

WSAlertCenter::WSAlertCenter() = default;

WSAlertCenter& WSAlertCenter::defaultCenter() {
  static WSAlertCenter* center = new WSAlertCenter();  // lives as long as the process
  return *center;
}

void WSAlertCenter::postAlertWithMessage(std::string_view text) {
  if (text.empty()) return;
  postAlertWithMessage(text, std::nullopt);
}

void WSAlertCenter::postAlertWithMessage(std::string_view text, std::optional<std::string> image) {
  Entry entry{std::string(text), std::move(image)};
  // Text and image are both compared: the same text with another image is queued.
  for (const Entry& e : alerts_)
    if (e == entry) return;
  alerts_.push_back(std::move(entry));
  // A running chain reaches the new entry by itself; starting a second one would remove entries
  // too early.
  if (!active_) showAlerts();
}

void WSAlertCenter::postAlertWithMessageAfterDelay(std::string_view text, double delay) {
  fnd::dispatch::after(delay, [text = std::string(text)] { defaultCenter().postAlertWithMessage(text); });
}

void WSAlertCenter::postAlertWithMessageStaus(int status) {
  if (status == 1) postAlertWithMessage("商品开抢前会给你发送提醒");
  else if (status == 3 || status == 4) postAlertWithMessage("已抢光，重新开卖会给你发送提醒");
  else postAlertWithMessage("收藏成功");
}

std::optional<std::string> WSAlertCenter::currentMessage() const {
  if (!active_ || alerts_.empty()) return std::nullopt;
  return alerts_.front().text;
}

void WSAlertCenter::reset() {
  if (pending_) fnd::RunLoop::main().cancel(pending_);
  pending_ = 0;
  // Makes a step that escaped the cancel return without touching the new queue.
  ++generation_;
  alerts_.clear();
  active_ = false;
  shown_.clear();
}

void WSAlertCenter::schedule(double delay, void (WSAlertCenter::*step)()) {
  fnd::RunLoop& loop = fnd::RunLoop::main();
  pending_ = loop.scheduleAt(loop.now() + delay, [this, step, generation = generation_] {
    if (generation != generation_) return;
    // Cleared before the step runs, because the step may schedule the next one and store its id
    // here.
    pending_ = 0;
    (this->*step)();
  });
}

void WSAlertCenter::showAlerts() {
  if (alerts_.empty()) {
    active_ = false;
    return;
  }
  active_ = true;
  shown_.push_back(alerts_.front().text);
  if (shown_.size() > kShownKept) shown_.pop_front();
  schedule(kAppearDuration, &WSAlertCenter::animationStep2);
}

// Runs 0.15 s after the toast starts and waits 1.7 s, so a toast takes 1.85 s in all.
void WSAlertCenter::animationStep2() { schedule(kHoldDelay + kHideDuration, &WSAlertCenter::animationStep3); }

void WSAlertCenter::animationStep3() {
  if (!alerts_.empty()) alerts_.pop_front();
  showAlerts();
}

}  // namespace mall
