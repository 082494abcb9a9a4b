#pragma once
// Points, sizes, rectangles, insets, ranges and affine transforms of the view layer.

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// Point, Size and EdgeInsets have constructors (not only member-wise initialisation) so that
// Point(x, y) compiles with every compiler the project builds with.
struct Point {
  double x = 0, y = 0;
  constexpr Point() = default;
  constexpr Point(double px, double py) : x(px), y(py) {}
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(double w, double h) : width(w), height(h) {}
  bool operator==(const Size&) const = default;
  bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct Rect {
  Point origin;
  Size size;
  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}
  bool operator==(const Rect&) const = default;

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return std::fmin(origin.x, origin.x + size.width); }
  double minY() const { return std::fmin(origin.y, origin.y + size.height); }
  double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
  double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  bool isEmpty() const { return size.width == 0 || size.height == 0; }
  // Half-open: the right and bottom edges are outside, as on the platform.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  bool intersects(const Rect& r) const {
    return !isEmpty() && !r.isEmpty() && minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY() &&
           r.minY() < maxY();
  }
  // The common part; an empty rect at the origin when they do not meet.
  Rect intersection(const Rect& r) const;
  Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
  Rect insetBy(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
  }
};

struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  constexpr EdgeInsets() = default;
  constexpr EdgeInsets(double t, double l, double b, double r) : top(t), left(l), bottom(b), right(r) {}
  bool operator==(const EdgeInsets&) const = default;
};
inline Rect insetRect(const Rect& r, const EdgeInsets& e) {
  return {r.origin.x + e.left, r.origin.y + e.top, r.size.width - e.left - e.right, r.size.height - e.top - e.bottom};
}

// A range of UTF-16 code units in a text.
struct Range {
  std::size_t location = 0, length = 0;
  bool operator==(const Range&) const = default;
  std::size_t end() const { return location + length; }
};

// a b c d tx ty, applied as x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const AffineTransform&) const = default;

  static AffineTransform identity() { return {}; }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  // Rotation by `radians`; quarter turns give exact 0/±1 entries.
  static AffineTransform rotation(double radians);
  bool isIdentity() const { return *this == AffineTransform{}; }
  // this, then `t`.
  AffineTransform concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
  }
  AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
  AffineTransform translated(double dx, double dy) const { return translation(dx, dy).concat(*this); }
  AffineTransform rotated(double radians) const { return rotation(radians).concat(*this); }
  AffineTransform inverted() const;
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The bounding box of the transformed rect.
  Rect apply(const Rect& r) const;
};

std::string describe(const Rect& r);

// The platform's text form of a rectangle, "{{x, y}, {w, h}}", and its reading back: the first
// four numbers of the text in that order, missing ones 0 (a text without numbers gives the
// zero rectangle).
std::string stringFromRect(const Rect& r);
Rect rectFromString(std::string_view text);

}  // namespace ui
