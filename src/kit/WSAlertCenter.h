#pragma once
// The toast centre: short texts shown one at a time in a dark box in the middle of the key
// window. Texts queue in posting order; a text equal to one waiting or on screen is dropped.
// Each toast appears in 0.15 s (from twice its size to its size, alpha 0 to 1), holds 1.5 s and
// shrinks to half its size while fading out in 0.2 s, on the main loop's clock; then the next one
// follows at once. The box is one WSAlertView, shown above everything in the key window of the
// moment and turned with the status-bar orientation. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/WSAlertView.h"
#include "ui/image.h"

namespace mall {

class WSAlertCenter {
 public:
  // One queued toast: the text and an optional image.
  struct Entry {
    std::string text;
    std::shared_ptr<ui::Image> image;
    bool operator==(const Entry&) const = default;
  };

  static constexpr double kAppearDuration = 0.15;
  static constexpr double kHoldDelay = 1.5;
  static constexpr double kHideDuration = 0.2;  // the platform's default animation duration

  static WSAlertCenter& defaultCenter();

  // Ignores an empty text; otherwise posts it without an image.
  void postAlertWithMessage(std::string_view text);
  void postAlertWithMessage(std::string_view text, std::shared_ptr<ui::Image> image);
  // Posts the text after `delay` seconds on the main loop.
  void postAlertWithMessage(std::string_view text, double delay);
  // 1: "商品开抢前会给你发送提醒"; 3 or 4: "已抢光，重新开卖会给你发送提醒"; else "收藏成功".
  void postAlertWithMessageStaus(int status);

  // The queue; its head is the toast on screen while active() holds.
  const std::deque<Entry>& alerts() const { return alerts_; }
  bool active() const { return active_; }
  const std::shared_ptr<WSAlertView>& alertView() const { return alertView_; }
  // The text on screen, if any.
  std::optional<std::string> currentMessage() const;
  // The texts shown, in order: each is recorded on the application as a "toast", where the
  // terminal client and the tests read what was shown.
  std::vector<std::string> shownMessages() const;

  // Back to idle with an empty queue (the main loop was reset under it, as between tests).
  void reset();

 private:
  WSAlertCenter();
  void showAlerts();
  void animationStep2();
  void hideStep();
  void animationStep3();
  void schedule(double delay, void (WSAlertCenter::*step)());
  // Runs `step` once an animation's completion comes, unless the centre was reset meanwhile.
  std::function<void(bool)> then(void (WSAlertCenter::*step)());

  std::deque<Entry> alerts_;
  bool active_ = false;
  std::shared_ptr<WSAlertView> alertView_;
  double angle_ = 0;              // rotation of the toast on screen, radians
  std::uint64_t pending_ = 0;     // id of the scheduled next step
  std::uint64_t generation_ = 0;  // bumped by reset(); steps of an older generation do nothing
};

}  // namespace mall
