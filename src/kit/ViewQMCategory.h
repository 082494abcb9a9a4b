#pragma once
// Drawing helpers of the view class: a rounded rectangle (the toast box's background), a
// straight line along a rectangle's diagonal, and vertical linear gradients, each drawn into an
// image context.

#include <array>
#include <vector>

#include "ui/color.h"
#include "ui/geometry.h"
#include "ui/image_context.h"

namespace mall {

// Fills `rect` with the colour, corners rounded to `radius`.
void drawRoundRectangleInRect(ui::ImageContext& context, ui::Rect rect, double radius, const ui::Color& color);

// Strokes the line from the rectangle's origin to origin + size in the colour (red, green,
// blue, alpha), width and cap; the graphics state is kept. Width 1 and the butt cap by default.
void drawLineInRect(ui::ImageContext& context, ui::Rect rect, const std::array<double, 4>& colors, double width,
                    ui::LineCap cap);
void drawLineInRect(ui::ImageContext& context, ui::Rect rect, const std::array<double, 4>& colors);
void drawLineInRect(ui::ImageContext& context, ui::Rect rect, double red, double green, double blue, double alpha);

// Clips to `rect` and draws a gradient through the colours, evenly spaced, from (0, 0) to
// (0, rect height), extended at both ends. The clip stays in force afterwards.
void drawGradientInRect(ui::ImageContext& context, ui::Rect rect, const std::vector<ui::Color>& colors);
// Clips to `rect` and draws the gradient of two colours (eight RGBA components) from a quarter to
// three quarters of the rectangle's height, extended at both ends. The clip stays in force.
void drawLinearGradientInRect(ui::ImageContext& context, ui::Rect rect, const std::array<double, 8>& colors);

}  // namespace mall
