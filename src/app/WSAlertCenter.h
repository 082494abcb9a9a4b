#pragma once
// The toast centre: short texts shown one at a time in a dark box in the middle of the key
// window. Texts queue in posting order; a text equal to one waiting or on screen is dropped.
// Each toast appears in 0.15 s, holds 1.5 s and fades out in 0.2 s on the main loop's clock,
// then the next one follows at once. Main thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mall {

class WSAlertCenter {
 public:
  // One queued toast: the text and an optional image.
  struct Entry {
    std::string text;
    std::optional<std::string> image;  // name of a bundle image
    bool operator==(const Entry&) const = default;
  };

  static constexpr double kAppearDuration = 0.15;
  static constexpr double kHoldDelay = 1.5;
  static constexpr double kHideDuration = 0.2;

  static WSAlertCenter& defaultCenter();

  // Ignores an empty text; otherwise posts it without an image.
  void postAlertWithMessage(std::string_view text);
  void postAlertWithMessage(std::string_view text, std::optional<std::string> image);
  // Posts the text after `delay` seconds on the main loop.
  void postAlertWithMessageAfterDelay(std::string_view text, double delay);
  // 1: "商品开抢前会给你发送提醒"; 3 or 4: "已抢光，重新开卖会给你发送提醒"; else "收藏成功".
  void postAlertWithMessageStaus(int status);

  // The queue; its head is the toast on screen while active() holds.
  const std::deque<Entry>& alerts() const { return alerts_; }
  bool active() const { return active_; }
  // The text on screen, if any.
  std::optional<std::string> currentMessage() const;
  // The texts shown, in order, since the last clearShownMessages() (the last 100 are kept): what
  // the terminal client and the tests read.
  const std::deque<std::string>& shownMessages() const { return shown_; }
  void clearShownMessages() { shown_.clear(); }

  // Back to idle with an empty queue (the main loop was reset under it, as between tests).
  void reset();

 private:
  WSAlertCenter();
  void showAlerts();
  void animationStep2();
  void animationStep3();
  void schedule(double delay, void (WSAlertCenter::*step)());

  std::deque<Entry> alerts_;
  bool active_ = false;
  std::deque<std::string> shown_;
  std::uint64_t pending_ = 0;       // id of the scheduled next step
  std::uint64_t generation_ = 0;    // bumped by reset(); steps of an older generation do nothing
};

}  // namespace mall
