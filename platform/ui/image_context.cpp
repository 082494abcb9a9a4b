/*
 * Draws fills, lines and gradients into an RGBA byte buffer. Each drawing method describes its
 * shape as a function from a point to an optional colour; paint() calls it for the pixel centres
 * within the area and the clip, and blend() composites the result into the buffer. Shapes and the
 * clip stay in points until paint() turns them into pixels. image() copies the buffer, so drawing
 * may go on without altering a picture already taken.
 */
#include "ui/image_context.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ui {

namespace {
// Clamping comes before the cast so that an out-of-range channel saturates instead of wrapping;
// 0.5 becomes 127.5, rounded to 128.
std::uint8_t byte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

Color mix(const Color& a, const Color& b, double t) {
  return Color::rgba(a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
                     a.alpha + (b.alpha - a.alpha) * t);
}
}  // namespace

// Later members are computed from scale_, width_ and height_, so their declaration order matters.
// A partial pixel rounds up: 10.3 points at scale 2 is 20.6, hence 21 pixels. A scale of zero or
// less counts as 1.
ImageContext::ImageContext(Size size, bool opaque, double scale)
    : size_(size),
      scale_(scale > 0 ? scale : 1),
      width_(std::max(0, static_cast<int>(std::ceil(size.width * scale_)))),
      height_(std::max(0, static_cast<int>(std::ceil(size.height * scale_)))),
      rgba_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0),
      clip_(0, 0, size.width, size.height) {
  if (opaque)
    for (std::size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
}

void ImageContext::saveGState() { saved_.push_back(clip_); }

void ImageContext::restoreGState() {
  if (saved_.empty()) return;
  clip_ = saved_.back();
  saved_.pop_back();
}

void ImageContext::clipToRect(Rect rect) {
  Rect r = clip_.intersection(rect);
  clip_ = r.isEmpty() ? Rect(0, 0, 0, 0) : r;
}

// Stored colours are not premultiplied, so the weighted sum is divided by the resulting alpha.
// Half-transparent red over opaque black gives alpha 1 and red 0.5, stored as 128; over a clear
// pixel it gives alpha 0.5 and red 0.5 / 0.5 = 1.
void ImageContext::blend(std::size_t pixel, const Color& c) {
  std::uint8_t* p = &rgba_[pixel * 4];
  const double sa = std::clamp(c.alpha, 0.0, 1.0);
  const double da = p[3] / 255.0;
  const double oa = sa + da * (1 - sa);
  if (oa <= 0) {
    p[0] = p[1] = p[2] = p[3] = 0;
    return;
  }
  auto channel = [&](double s, std::uint8_t d) { return (s * sa + d / 255.0 * da * (1 - sa)) / oa; };
  p[0] = byte(channel(c.red, p[0]));
  p[1] = byte(channel(c.green, p[1]));
  p[2] = byte(channel(c.blue, p[2]));
  p[3] = byte(oa);
}

// Calls colourAt(point) for the centre of every pixel inside both `area` and the clip; a colour
// it returns is blended into that pixel.
template <class Paint>
void ImageContext::paint(Rect area, Paint colourAt) {
  const Rect r = clip_.intersection(area);
  if (r.isEmpty() || width_ == 0 || height_ == 0) return;
  // Rounding outwards gives every candidate pixel; the test on the centre then decides. At scale 2
  // a span from 0.3 to 1 tries pixels 0 and 1, whose centres are 0.25 and 0.75, and keeps only the
  // second.
  const int x0 = std::max(0, static_cast<int>(std::floor(r.minX() * scale_)));
  const int y0 = std::max(0, static_cast<int>(std::floor(r.minY() * scale_)));
  const int x1 = std::min(width_, static_cast<int>(std::ceil(r.maxX() * scale_)));
  const int y1 = std::min(height_, static_cast<int>(std::ceil(r.maxY() * scale_)));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Point p{(x + 0.5) / scale_, (y + 0.5) / scale_};
      if (!r.contains(p)) continue;
      if (std::optional<Color> c = colourAt(p))
        blend(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x), *c);
    }
}

void ImageContext::fillRoundedRect(Rect rect, double radius, const Color& color) {
  const Rect box(rect.minX(), rect.minY(), rect.maxX() - rect.minX(), rect.maxY() - rect.minY());
  // The limit turns a 100 × 40 box with radius 50 into a capsule of radius 20, and keeps the lower
  // bounds of the clamps below from passing the upper ones.
  const double rad = std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2);
  paint(box, [&](Point p) -> std::optional<Color> {
    // Inside unless the point lies in a corner square beyond its quarter circle.
    const double cx = std::clamp(p.x, box.minX() + rad, box.maxX() - rad);
    const double cy = std::clamp(p.y, box.minY() + rad, box.maxY() - rad);
    const double dx = p.x - cx, dy = p.y - cy;
    if (dx * dx + dy * dy > rad * rad) return std::nullopt;
    return color;
  });
}

void ImageContext::strokeLine(Point from, Point to, const Color& color, double width, LineCap cap) {
  const double half = std::max(width, 0.0) / 2;
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  // A Square corner on a slanted line lies about 1.41 × half from the endpoint, which an area
  // grown by half alone would cut off.
  const double reach = half + (cap == LineCap::Butt ? 0 : half);
  const Rect area(std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach, std::fabs(dx) + 2 * reach,
                  std::fabs(dy) + 2 * reach);
  if (length == 0 && cap == LineCap::Butt) return;
  paint(area, [&](Point p) -> std::optional<Color> {
    const double px = p.x - from.x, py = p.y - from.y;
    // Distance along the line (t) and across it (d).
    const double t = length > 0 ? (px * dx + py * dy) / length : 0;
    const double d = length > 0 ? std::fabs(px * dy - py * dx) / length : std::hypot(px, py);
    switch (cap) {
      case LineCap::Butt:
        return t >= 0 && t <= length && d <= half ? std::optional<Color>(color) : std::nullopt;
      case LineCap::Square:
        return t >= -half && t <= length + half && d <= half ? std::optional<Color>(color) : std::nullopt;
      case LineCap::Round: {
        const double along = std::clamp(t, 0.0, length);
        const double ex = px - (length > 0 ? along * dx / length : 0), ey = py - (length > 0 ? along * dy / length : 0);
        return std::hypot(ex, ey) <= half ? std::optional<Color>(color) : std::nullopt;
      }
    }
    return std::nullopt;
  });
}

void ImageContext::drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations,
                                      Point start, Point end, bool extendBefore, bool extendAfter) {
  if (colors.empty() || locations.size() != colors.size()) return;
  const double dx = end.x - start.x, dy = end.y - start.y;
  // Dividing by the squared length makes t a fraction of the way from start to end; when both
  // coincide t is 0 everywhere.
  const double length2 = dx * dx + dy * dy;
  paint(clip_, [&](Point p) -> std::optional<Color> {
    double t = length2 > 0 ? ((p.x - start.x) * dx + (p.y - start.y) * dy) / length2 : 0;
    if (t < 0 && !extendBefore) return std::nullopt;
    if (t > 1 && !extendAfter) return std::nullopt;
    t = std::clamp(t, 0.0, 1.0);
    if (t <= locations.front()) return colors.front();
    for (std::size_t i = 1; i < colors.size(); ++i)
      if (t <= locations[i]) {
        // With locations 0, 0.5 and 1, t = 0.6 falls in the second span and mixes 0.2 of the third
        // colour into the second.
        const double span = locations[i] - locations[i - 1];
        return mix(colors[i - 1], colors[i], span > 0 ? (t - locations[i - 1]) / span : 1);
      }
    return colors.back();
  });
}

std::shared_ptr<Image> ImageContext::image() const { return Image::fromPixels(width_, height_, rgba_, scale_); }

}  // namespace ui
