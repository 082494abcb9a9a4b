#pragma once
// Fonts by name and point size. Every font measures with the same table (text_metrics.h); the
// name is kept so that screens and tests can tell which font a view was given.
//
// The system font can be replaced app-wide (setSystemFontReplacement): the hook decides what
// systemFont(size) and systemFont(size, weight) return. boldSystemFont(size) is never replaced.

#include <functional>
#include <optional>
#include <string>

namespace ui {

// Weights of the weighted system font, as the platform numbers them.
namespace FontWeight {
inline constexpr double UltraLight = -0.8, Thin = -0.6, Light = -0.4, Regular = 0, Medium = 0.23, Semibold = 0.3,
                        Bold = 0.4, Heavy = 0.56, Black = 0.62;
}

struct Font {
  std::string fontName = "Helvetica";
  double pointSize = 17;

  bool operator==(const Font&) const = default;

  // A font of that name ("Helvetica", "Helvetica-Bold", "Helvetica-Light", "PingFangSC-Regular",
  // "PingFangSC-Medium", "STHeitiSC-Light", "STHeitiSC-Medium", ...).
  static Font named(const std::string& name, double size) { return {name, size}; }
  static Font systemFont(double size);
  static Font systemFont(double size, double weight);
  static Font boldSystemFont(double size);

  // The platform's own system font names, used while no replacement is set.
  static constexpr const char* platformSystemName = ".SFUIText";
  static constexpr const char* platformBoldName = ".SFUIText-Bold";

  using Replacement = std::function<std::optional<Font>(double size, std::optional<double> weight)>;
  // App-wide hook for systemFont: returns the font to use, or nothing for the platform's own.
  // An empty function removes the hook.
  static void setSystemFontReplacement(Replacement hook);

  // Height of one line: 1.2 × the point size.
  double lineHeight() const { return pointSize * 1.2; }
  Font withSize(double size) const { return {fontName, size}; }
  bool isBold() const;
};

}  // namespace ui
