/*
 * Builds system fonts by asking the app-wide hook first and falling back to the platform name,
 * with a suffix for the weight. The mutex guards the one shared hook.
 */
#include "ui/font.h"

#include <mutex>

namespace ui {

namespace {
std::mutex hookMu;
Font::Replacement& hook() {
  static Font::Replacement h;
  return h;
}
std::optional<Font> replaced(double size, std::optional<double> weight) {
  Font::Replacement h;
  {
    // Copy under the lock and call after it is released: a hook that installs another hook would
    // otherwise lock the mutex twice.
    std::lock_guard lock(hookMu);
    h = hook();
  }
  return h ? h(size, weight) : std::nullopt;
}
const char* weightName(double w) {
  // In-between weights fall toward regular: -0.7 gives Thin, 0.25 gives Medium.
  if (w <= FontWeight::UltraLight) return "-Ultralight";
  if (w <= FontWeight::Thin) return "-Thin";
  if (w <= FontWeight::Light) return "-Light";
  if (w < FontWeight::Medium) return "";
  if (w < FontWeight::Semibold) return "-Medium";
  if (w < FontWeight::Bold) return "-Semibold";
  if (w < FontWeight::Heavy) return "-Bold";
  if (w < FontWeight::Black) return "-Heavy";
  return "-Black";
}
}  // namespace

void Font::setSystemFontReplacement(Replacement h) {
  std::lock_guard lock(hookMu);
  hook() = std::move(h);
}

Font Font::systemFont(double size) {
  if (auto f = replaced(size, std::nullopt)) return *f;
  return {platformSystemName, size};
}

Font Font::systemFont(double size, double weight) {
  if (auto f = replaced(size, weight)) return *f;
  return {std::string(platformSystemName) + weightName(weight), size};
}

Font Font::boldSystemFont(double size) { return {platformBoldName, size}; }

bool Font::isBold() const {
  // The search is case-sensitive, so "Bold" doesn't cover "Semibold"; Medium counts as bold too.
  for (const char* k : {"Bold", "Semibold", "Heavy", "Black", "Medium"})
    if (fontName.find(k) != std::string::npos) return true;
  return false;
}

}  // namespace ui
