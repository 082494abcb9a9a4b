#pragma once
// Image extensions: orientation changes, an upright copy, one-colour images, an image tinted to
// one colour, a copy of the upright pixels at another scale, and a button's background colour per
// state.

#include <memory>

#include "ui/color.h"
#include "ui/controls.h"
#include "ui/image.h"

namespace mall {

// The image drawn upright into a new picture at `scale`; its pixels are the image's upright pixels.
std::shared_ptr<ui::Image> imageWithScale(const ui::Image& image, double scale);

// Upright, at scale 1: the size in points becomes the image's size in pixels.
std::shared_ptr<ui::Image> rotateImageToOrientationUp(const ui::Image& image);

// The same pixels at scale 1 with the orientation turned or mirrored.
std::shared_ptr<ui::Image> rotate90CounterClockwise(const ui::Image& image);
std::shared_ptr<ui::Image> rotate90Clockwise(const ui::Image& image);
std::shared_ptr<ui::Image> rotate180(const ui::Image& image);
std::shared_ptr<ui::Image> flipHorizontal(const ui::Image& image);
std::shared_ptr<ui::Image> flipVertical(const ui::Image& image);
std::shared_ptr<ui::Image> flipAll(const ui::Image& image);

// A 1 × 1 point picture at scale 1 filled with the colour.
std::shared_ptr<ui::Image> createImageWithColor(const ui::Color& color);
// A picture of `size` points at the main screen's scale filled with the colour.
std::shared_ptr<ui::Image> imageFromColor(const ui::Color& color, ui::Size size);
// The image's shape in one colour (its alpha mask filled with the colour), e.g. bar icons in the bar's tint.
std::shared_ptr<ui::Image> imageWithColor(const ui::Image& image, const ui::Color& color);

// The 1 × 1 picture of the colour as the button's background image for `state`.
void setBackgroundColor(ui::Button& button, const ui::Color& color, unsigned state);

}  // namespace mall
