#pragma once
// Colours: RGBA in 0..1, made from components, a white level, a hex text or a platform name. A
// colour may instead be a pattern of a bundle image, drawn tiled (its components are then clear).

#include <optional>
#include <string>

namespace ui {

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 0;
  std::string patternImage;  // bundle image name of a pattern colour, else empty

  bool operator==(const Color&) const = default;

  static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a, {}}; }
  // 0..255 components.
  static Color rgb255(int r, int g, int b, double a = 1) { return rgba(r / 255.0, g / 255.0, b / 255.0, a); }
  static Color white(double level, double a = 1) { return rgba(level, level, level, a); }
  // "rrggbb" or "rrggbbaa", either case, with or without a leading '#'; nothing for another text.
  static std::optional<Color> fromHex(const std::string& hex);
  // "rrggbb" with the given alpha; black for a text that is not six hex digits.
  static Color hex(const std::string& hex, double alpha = 1);
  static Color pattern(const std::string& imageName) { return {0, 0, 0, 0, imageName}; }
  // The platform's named colours: black, darkGray, lightGray, white, gray, red, green, blue, cyan,
  // yellow, magenta, orange, purple, brown, clear. Nothing for another name.
  static std::optional<Color> named(const std::string& name);

  static Color blackColor() { return rgba(0, 0, 0); }
  static Color clearColor() { return rgba(0, 0, 0, 0); }
  static Color whiteColor() { return rgba(1, 1, 1); }
  static Color lightGrayColor() { return white(2.0 / 3); }
  static Color grayColor() { return white(0.5); }
  static Color darkGrayColor() { return white(1.0 / 3); }
  static Color redColor() { return rgba(1, 0, 0); }
  // The background of grouped tables.
  static Color groupTableViewBackgroundColor() { return rgb255(239, 239, 244); }

  Color withAlpha(double a) const {
    Color c = *this;
    c.alpha = a;
    return c;
  }
  bool isClear() const { return alpha <= 0 && patternImage.empty(); }
  // "#rrggbb" or "#rrggbbaa" when not opaque; "pattern(name)" for a pattern.
  std::string hexText() const;
};

}  // namespace ui
