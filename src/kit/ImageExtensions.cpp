/*
 * Turns, mirrors, tints and creates pictures. Turns and mirrors rearrange no pixels: a table maps
 * the current orientation to the new one, and a copy of the raw pixels is given that value. The
 * upright copies do the opposite and settle the orientation in the pixels themselves.
 */
#include "kit/ImageExtensions.h"

#include <array>

#include "kit/GlobalUtil.h"
#include "ui/application.h"
#include "ui/image_context.h"

namespace mall {

namespace {
using O = ui::ImageOrientation;
using Turn = std::array<O, 8>;  // new orientation, indexed by the current one in enum order

// Four turns lead back to the start: Up, Left, Down, Right, Up. This table and the others below
// depend on the enum's order and must change with it.
constexpr Turn kCounterClockwise = {O::Left,          O::Right,        O::Down,       O::Up,
                                    O::RightMirrored, O::LeftMirrored, O::UpMirrored, O::DownMirrored};
constexpr Turn kClockwise = {O::Right,        O::Left,          O::Up,           O::Down,
                             O::LeftMirrored, O::RightMirrored, O::DownMirrored, O::UpMirrored};
constexpr Turn kHalfTurn = {O::Down,         O::Up,         O::Right,         O::Left,
                            O::DownMirrored, O::UpMirrored, O::RightMirrored, O::LeftMirrored};
// Its own inverse, also for sideways pictures: Left becomes RightMirrored, and RightMirrored
// becomes Left again.
constexpr Turn kMirrorHorizontal = {O::UpMirrored, O::DownMirrored, O::RightMirrored, O::LeftMirrored,
                                    O::Up,         O::Down,         O::Right,         O::Left};
constexpr Turn kMirrorVertical = {O::DownMirrored, O::UpMirrored, O::LeftMirrored, O::RightMirrored,
                                  O::Down,         O::Up,         O::Left,         O::Right};

// Reads the orientation from the source, because the copy is built from raw pixels alone. Scale 1
// changes the size in points: 200 × 100 pixels at scale 2 measure 100 × 50 points before and 200 ×
// 100 after.
std::shared_ptr<ui::Image> turned(const ui::Image& image, const Turn& turn) {
  auto copy = ui::Image::fromPixels(image.pixelWidth(), image.pixelHeight(), image.pixels(), 1);
  return copy->withOrientation(turn[static_cast<std::size_t>(image.orientation())]);
}
}  // namespace

// Normalizing comes first, since the raw pixels of a turned image would lie sideways once its
// orientation is dropped.
std::shared_ptr<ui::Image> imageWithScale(const ui::Image& image, double scale) {
  auto up = image.normalized();
  return ui::Image::fromPixels(up->pixelWidth(), up->pixelHeight(), up->pixels(), scale);
}

std::shared_ptr<ui::Image> rotateImageToOrientationUp(const ui::Image& image) { return imageWithScale(image, 1); }

std::shared_ptr<ui::Image> rotate90CounterClockwise(const ui::Image& image) { return turned(image, kCounterClockwise); }
std::shared_ptr<ui::Image> rotate90Clockwise(const ui::Image& image) { return turned(image, kClockwise); }
std::shared_ptr<ui::Image> rotate180(const ui::Image& image) { return turned(image, kHalfTurn); }
std::shared_ptr<ui::Image> flipHorizontal(const ui::Image& image) { return turned(image, kMirrorHorizontal); }
std::shared_ptr<ui::Image> flipVertical(const ui::Image& image) { return turned(image, kMirrorVertical); }
// Mirroring on both axes equals a half turn: Up becomes UpMirrored, then Down.
std::shared_ptr<ui::Image> flipAll(const ui::Image& image) { return rotate180(image); }

std::shared_ptr<ui::Image> createImageWithColor(const ui::Color& color) { return ui::Image::withColor(color, {1, 1}); }

std::shared_ptr<ui::Image> imageFromColor(const ui::Color& color, ui::Size size) {
  ui::ImageContext context(size, false, ui::Screen::main().scale());
  context.fillRoundedRect({{0, 0}, size}, 0, color);
  return context.image();
}

std::shared_ptr<ui::Image> imageWithColor(const ui::Image& image, const ui::Color& color) {
  return GlobalUtil::setImage(image, color);
}

void setBackgroundColor(ui::Button& button, const ui::Color& color, unsigned state) {
  button.setBackgroundImage(createImageWithColor(color), state);
}

}  // namespace mall
