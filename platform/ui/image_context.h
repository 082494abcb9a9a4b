#pragma once
// An image context: a picture of some size in points at a scale, drawn into in code (fills,
// lines, gradients) and read back as an image. Pixels are 8-bit RGBA, painted where a pixel's
// centre falls inside the shape (no antialiasing, so the result is exact and the same
// everywhere) and blended source-over. Coordinates are in points with the origin top left.
// The clip is a rectangle; saveGState and restoreGState keep and bring back the clip.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/color.h"
#include "ui/geometry.h"
#include "ui/image.h"

namespace ui {

// The platform's numbering.
enum class LineCap { Butt = 0, Round = 1, Square = 2 };

class ImageContext {
 public:
  // An opaque context starts black, any other transparent.
  ImageContext(Size size, bool opaque, double scale);

  Size size() const { return size_; }
  double scale() const { return scale_; }

  void saveGState();
  void restoreGState();
  // Narrows the clip to `rect` (intersected with the current clip).
  void clipToRect(Rect rect);

  // Fills `rect` with corners rounded to `radius` (at most half the shorter side).
  void fillRoundedRect(Rect rect, double radius, const Color& color);
  // Strokes the straight line from `from` to `to`.
  void strokeLine(Point from, Point to, const Color& color, double width, LineCap cap);
  // A linear gradient along start → end through `colors` at `locations` (0..1, ascending, one
  // per colour), over the whole clip; before the start and after the end the end colours
  // continue only when extended.
  void drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations, Point start,
                          Point end, bool extendBefore, bool extendAfter);

  // The picture drawn so far.
  std::shared_ptr<Image> image() const;

 private:
  template <class Paint>
  void paint(Rect area, Paint colourAt);
  void blend(std::size_t pixel, const Color& color);

  Size size_;
  double scale_;
  int width_, height_;
  std::vector<std::uint8_t> rgba_;
  Rect clip_;
  std::vector<Rect> saved_;
};

}  // namespace ui
