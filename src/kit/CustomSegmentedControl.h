#pragma once
// A row of equally sized buttons supplied by a delegate, with a divider picture between
// neighbours. Touching a button selects it alone and reports its position to the delegate.
#include <cstddef>
#include <memory>
#include <vector>

#include "ui/controls.h"
#include "ui/view.h"

namespace mall {

class CustomSegmentedControl;

class CustomSegmentedControlDelegate {
 public:
  virtual ~CustomSegmentedControlDelegate() = default;
  // The button of segment `index` (required).
  virtual std::shared_ptr<ui::Button> buttonFor(CustomSegmentedControl& control, std::size_t index) = 0;
  virtual void touchDownAtSegmentIndex(CustomSegmentedControl& /*control*/, std::size_t /*index*/) {}
  virtual void touchUpInsideSegmentIndex(CustomSegmentedControl& /*control*/, std::size_t /*index*/) {}
};

// Which end caps of a button picture stay when it is stretched to a button's width.
enum class CapLocation { CapLeftAndRight, CapLeft, CapMiddle, CapRight };

class CustomSegmentedControl : public ui::View {
 public:
  // `count` segments of `segmentSize`, `dividerImage` between neighbours: the frame is
  // (0, 0, count × width + (count − 1) × divider width, height).
  static std::shared_ptr<CustomSegmentedControl> initWithSegmentCount(
      std::size_t count, ui::Size segmentSize, std::shared_ptr<ui::Image> dividerImage, long tag,
      std::shared_ptr<CustomSegmentedControlDelegate> delegate);
  using View::View;

  std::shared_ptr<CustomSegmentedControlDelegate> delegate;  // owned
  std::vector<std::shared_ptr<ui::Button>> buttons;
  int selIndex = 0;

  // The picture made `buttonWidth` wide, stretched between the caps that stay: both ends, the
  // left or the right end only, or none (CapMiddle).
  // The picture stretched to `buttonWidth` with only the chosen end caps showing: both ends, the
  // left or the right end, or none (CapMiddle).
  static std::shared_ptr<ui::Image> image(const ui::Image& image, CapLocation location, double capWidth,
                                          double buttonWidth);

 private:
  void touchDownAction(ui::Control& sender);
  void touchUpInsideAction(ui::Control& sender);
};

}  // namespace mall
