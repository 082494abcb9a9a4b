/*
 * Computes rectangle overlaps, rotations, inverses and bounding boxes, and turns rectangles into
 * text and back. describe keeps six significant digits, while stringFromRect writes finite numbers
 * so that rectFromString gets equal values back. Nothing here keeps state between calls.
 */
#include "ui/geometry.h"

#include <algorithm>
#include <cstdio>
#include <charconv>
#include <numbers>

namespace ui {

Rect Rect::intersection(const Rect& r) const {
  // Without this check the subtractions below could give negative sizes. Rects that only share an
  // edge count as apart.
  if (!intersects(r)) return {};
  double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
  double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::rotation(double radians) {
  // Snap quarter turns so that rotated frames stay exact.
  double turns = radians / (std::numbers::pi / 2);
  double s = std::sin(radians), c = std::cos(radians);
  if (std::fabs(turns - std::round(turns)) < 1e-9) {
    // The remainder keeps its sign, so adding 4 brings negative turns into 0 to 3: -90 degrees is
    // turn -1, becomes 3 and gives s = -1, c = 0.
    switch (((static_cast<long>(std::llround(turns)) % 4) + 4) % 4) {
      case 0:
        s = 0;
        c = 1;
        break;
      case 1:
        s = 1;
        c = 0;
        break;
      case 2:
        s = 0;
        c = -1;
        break;
      default:
        s = -1;
        c = 0;
        break;
    }
  }
  return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::inverted() const {
  double det = a * d - b * c;
  // A singular matrix, such as a scale by 0, has no inverse and comes back unchanged.
  if (det == 0) return *this;
  return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::apply(const Rect& r) const {
  Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}), apply(Point{r.minX(), r.maxY()}),
                apply(Point{r.maxX(), r.maxY()})};
  // Compare all four corners, since a rotation can make any of them the extreme one.
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

static std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string describe(const Rect& r) {
  return "{" + num(r.origin.x) + ", " + num(r.origin.y) + ", " + num(r.size.width) + ", " + num(r.size.height) + "}";
}

}  // namespace ui

namespace ui {

// The shortest text that reads back as the same number, independent of the locale.
static std::string exactNumber(double v) {
  char buf[32];
  auto result = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminator, so result.ptr marks the end.
  return std::string(buf, result.ptr);
}

std::string stringFromRect(const Rect& r) {
  return "{{" + exactNumber(r.origin.x) + ", " + exactNumber(r.origin.y) + "}, {" + exactNumber(r.size.width) + ", " +
         exactNumber(r.size.height) + "}}";
}

Rect rectFromString(std::string_view text) {
  double values[4] = {0, 0, 0, 0};
  std::size_t found = 0;
  const char* p = text.data();
  const char* last = text.data() + text.size();
  while (found < 4 && p < last) {
    double v = 0;
    auto [end, ec] = std::from_chars(p, last, v);  // independent of the locale
    if (ec == std::errc() && end != p) {
      values[found++] = v;
      p = end;
    } else {
      // Braces, commas and spaces don't parse and are stepped over one character at a time: "{{1,
      // 2}" gives 1, 2, 0, 0.
      ++p;
    }
  }
  return {values[0], values[1], values[2], values[3]};
}

}  // namespace ui
