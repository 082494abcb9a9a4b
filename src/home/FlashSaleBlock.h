#pragma once
// The flash-sale block of the Home header: three promotion pictures (two side by side above a wide
// one) and, inside the left one, a countdown in days, hours, minutes and seconds to the first
// promotion's deadline. A one-second timer of the main loop shows the time left to the end the
// count started with, read from the loop's clock; a count that is running ignores a new deadline
// until it has reached zero.
#include <functional>
#include <memory>
#include <string>

#include "foundation/run_loop.h"
#include "home/HomeModels.h"
#include "kit/Deadline.h"
#include "ui/controls.h"

namespace mall {

class ThreePieceView : public ui::View {
 public:
  static constexpr long kLeftTag = 101, kRightTag = 201, kBottomTag = 301;

  explicit ThreePieceView(ui::Rect frame = {});
  ~ThreePieceView() override;

  // Picture URLs of the three slots; an empty one shows "rect.png" and its slot ignores taps.
  void setLeftURL(const std::string& url);
  void setRightURL(const std::string& url);
  void setBottomURL(const std::string& url);
  // The first promotion: its deadline (seconds since 1970) starts the countdown when positive.
  void setLeftModel(std::shared_ptr<HeaderModel> model);
  // Counts down from `seconds`; does nothing while a count runs or for 0.
  void startTimerCountDown(double seconds);
  void stopTimerCountDown();
  bool isCounting() const { return timer_ != nullptr; }
  // The tap report with the tapped picture's tag.
  void currentSelected(std::function<void(long tag)> block) { block_ = std::move(block); }

  std::shared_ptr<ui::Button> leftBtn, rightBtn, bottomBtn;
  std::shared_ptr<ui::Label> dayLabel, hourLabel, minuteLabel, secondLabel;
  std::shared_ptr<HeaderModel> leftModel;
  const std::string& leftURL() const { return urls_[0]; }
  const std::string& rightURL() const { return urls_[1]; }
  const std::string& bottomURL() const { return urls_[2]; }
  // The picture shown by a slot (0 left, 1 right, 2 bottom).
  const std::shared_ptr<ui::ImageView>& slotImage(int slot) const { return images_[slot]; }

 private:
  void setUI();
  void configCountDownLabel();
  void setSlotURL(int slot, const std::string& url);
  void tick();
  void showBoxes(long days, long hours, long minutes, long seconds);
  void btnClicked(long tag);

  std::function<void(long)> block_;
  std::string urls_[3];
  std::shared_ptr<ui::ImageView> images_[3];
  std::shared_ptr<fnd::Timer> timer_;
  Deadline end_;
};

}  // namespace mall
