/*
 * Builds a row of buttons once, from left to right, and handles their touches by comparing the
 * sender with the stored buttons. A touch down moves the selection and then tells the delegate; a
 * touch up inside only clears highlights and reports. The picture helper stands apart and uses no
 * control state.
 */
#include "kit/CustomSegmentedControl.h"

#include <algorithm>

namespace mall {

std::shared_ptr<CustomSegmentedControl> CustomSegmentedControl::initWithSegmentCount(
    std::size_t count, ui::Size segmentSize, std::shared_ptr<ui::Image> dividerImage, long tag,
    std::shared_ptr<CustomSegmentedControlDelegate> delegate) {
  const double dividerWidth = dividerImage ? dividerImage->size().width : 0;
  const double n = static_cast<double>(count);
  // Three segments of 100 with a divider 1 wide give 3 × 100 + 2 × 1 = 302. The max keeps a count
  // of 0 from subtracting a divider's width.
  auto control = ui::make<CustomSegmentedControl>(
      ui::Rect(0, 0, n * segmentSize.width + std::max(0.0, n - 1) * dividerWidth, segmentSize.height));
  control->setTag(tag);
  // Has to be set before the loop, which asks the delegate for each button.
  control->delegate = std::move(delegate);
  double x = 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto button = control->delegate ? control->delegate->buttonFor(*control, i) : nullptr;
    if (!button) button = ui::make<ui::Button>(ui::ButtonType::Custom);
    button->setFrame(ui::Rect(x, 0, segmentSize.width, segmentSize.height));
    // A plain pointer is enough for the handlers, and a shared one would make control and buttons
    // own each other.
    CustomSegmentedControl* self = control.get();  // the control owns its buttons
    button->addTarget(
        self, [self](ui::Control& sender) { self->touchDownAction(sender); }, ui::ControlEvent::TouchDown);
    button->addTarget(
        self, [self](ui::Control& sender) { self->touchUpInsideAction(sender); }, ui::ControlEvent::TouchUpInside);
    control->addSubview(button);
    control->buttons.push_back(button);
    if (i + 1 < count && dividerImage) {
      auto divider = ui::make<ui::ImageView>(dividerImage);
      divider->setFrame(ui::Rect(x + segmentSize.width, 0, dividerWidth, segmentSize.height));
      control->addSubview(divider);
    }
    x += segmentSize.width + dividerWidth;
  }
  return control;
}

void CustomSegmentedControl::touchDownAction(ui::Control& sender) {
  // The button count stands for "not found", as no valid index reaches it.
  std::size_t position = buttons.size();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const bool chosen = buttons[i].get() == &sender;
    if (chosen) position = i;
    buttons[i]->setSelected(chosen);
    buttons[i]->setHighlighted(false);
  }
  if (position == buttons.size()) return;
  // Stored before the call, so the delegate already reads the new index from the control.
  selIndex = static_cast<int>(position);
  if (delegate) delegate->touchDownAtSegmentIndex(*this, position);
}

void CustomSegmentedControl::touchUpInsideAction(ui::Control& sender) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    buttons[i]->setHighlighted(false);
    // The loop goes on after the match so that the remaining buttons lose their highlight too.
    if (buttons[i].get() == &sender && delegate) delegate->touchUpInsideSegmentIndex(*this, i);
  }
}

std::shared_ptr<ui::Image> CustomSegmentedControl::image(const ui::Image& image, CapLocation location, double capWidth,
                                                         double buttonWidth) {
  // The picture is drawn wider by each cap that must not show, starting left of the button by
  // the left cap when that one is hidden; what falls inside the button's width stays.
  const bool hideLeft = location == CapLocation::CapRight || location == CapLocation::CapMiddle;
  const bool hideRight = location == CapLocation::CapLeft || location == CapLocation::CapMiddle;
  // For a button of 100 and caps of 10, CapMiddle draws 120 and keeps 10 to 110, while CapLeft
  // draws 110 and keeps 0 to 100, pushing the right cap out.
  const double drawnWidth = buttonWidth + (hideLeft ? capWidth : 0) + (hideRight ? capWidth : 0);
  const double height = image.size().height;
  auto drawn = image.scaledTo({drawnWidth, height});
  if (!drawn || drawn->isEmpty()) return drawn;
  const double scale = drawn->scale();
  // The crop is given in pixels, hence the scale: at scale 2 a cap of 10 starts the cut at 20.
  auto visible = drawn->cropped(ui::Rect((hideLeft ? capWidth : 0) * scale, 0, buttonWidth * scale, height * scale));
  return visible ? visible : drawn;
}

}  // namespace mall
