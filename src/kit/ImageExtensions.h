#pragma once
// Image extensions: orientation changes, an upright copy, a one-colour image, and a copy of the
// upright pixels at another scale.

#include <memory>

#include "ui/color.h"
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

}  // namespace mall
