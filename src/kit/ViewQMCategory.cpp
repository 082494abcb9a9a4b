/*
 * Turns a rectangle and colours into drawing calls on an image context. The line overloads all end
 * in the one with an explicit width and cap, while the gradient helpers clip first and then paint
 * from top to bottom.
 */
#include "kit/ViewQMCategory.h"

namespace mall {

void drawRoundRectangleInRect(ui::ImageContext& context, ui::Rect rect, double radius, const ui::Color& color) {
  context.fillRoundedRect(rect, radius, color);
}

void drawLineInRect(ui::ImageContext& context, ui::Rect rect, const std::array<double, 4>& colors, double width,
                    ui::LineCap cap) {
  context.saveGState();
  context.strokeLine(rect.origin, {rect.x() + rect.width(), rect.y() + rect.height()},
                     ui::Color::rgba(colors[0], colors[1], colors[2], colors[3]), width, cap);
  context.restoreGState();
}

void drawLineInRect(ui::ImageContext& context, ui::Rect rect, const std::array<double, 4>& colors) {
  drawLineInRect(context, rect, colors, 1, ui::LineCap::Butt);
}

void drawLineInRect(ui::ImageContext& context, ui::Rect rect, double red, double green, double blue, double alpha) {
  drawLineInRect(context, rect, {red, green, blue, alpha});
}

void drawGradientInRect(ui::ImageContext& context, ui::Rect rect, const std::vector<ui::Color>& colors) {
  if (colors.empty()) return;
  std::vector<double> locations(colors.size(), 0);
  // Three colours land at 0, 0.5 and 1. A single colour skips the loop, which avoids dividing by
  // zero.
  for (std::size_t i = 1; i < colors.size(); ++i)
    locations[i] = static_cast<double>(i) / static_cast<double>(colors.size() - 1);
  // The gradient extends past both ends, so only the clip confines it. Callers that draw more
  // afterwards need to save and restore the state around this call.
  context.clipToRect(rect);
  context.drawLinearGradient(colors, locations, {0, 0}, {0, rect.height()}, true, true);
}

void drawLinearGradientInRect(ui::ImageContext& context, ui::Rect rect, const std::array<double, 8>& colors) {
  context.clipToRect(rect);
  // At height 100 the blend runs from 25 to 75, with plain bands of the end colours outside it.
  context.drawLinearGradient({ui::Color::rgba(colors[0], colors[1], colors[2], colors[3]),
                              ui::Color::rgba(colors[4], colors[5], colors[6], colors[7])},
                             {0, 1}, {0, rect.height() / 4}, {0, rect.height() * 3 / 4}, true, true);
}

}  // namespace mall
