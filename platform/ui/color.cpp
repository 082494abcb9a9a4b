/*
 * Converts text to colours and back. Hex text goes through one strict parser that yields nothing
 * for malformed input; the variant taking an alpha wraps that parser and falls back to black.
 * Parsed channels pass through single precision while the named colours stay in double, which
 * matters because colours compare exactly.
 */
#include "ui/color.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace ui {

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // tolower is undefined for negative values, so a byte above 0x7F must be widened as unsigned.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<Color> Color::fromHex(const std::string& text) {
  std::string h = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  if (h.size() != 6 && h.size() != 8) return std::nullopt;
  // Alpha starts at 255, so six digits give an opaque colour. The pair "80" becomes 8 * 16 + 0 =
  // 128.
  int v[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < h.size(); i += 2) {
    int hi = hexDigit(h[i]), lo = hexDigit(h[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    v[i / 2] = hi * 16 + lo;
  }
  // Components are kept in single precision, as the platform's colours are.
  auto ch = [](int n) { return static_cast<double>(static_cast<float>(n) / 255.0f); };
  return rgba(ch(v[0]), ch(v[1]), ch(v[2]), ch(v[3]));
}

Color Color::hex(const std::string& text, double alpha) {
  // Eight digits are refused here although fromHex takes them, as the alpha comes from the
  // argument.
  auto c = text.size() == 6 || (text.size() == 7 && text[0] == '#') ? fromHex(text) : std::nullopt;
  return c ? c->withAlpha(alpha) : blackColor().withAlpha(alpha);
}

std::optional<Color> Color::named(const std::string& name) {
  static const std::map<std::string, Color> table = {
      {"black", blackColor()},       {"darkGray", darkGrayColor()},  {"lightGray", lightGrayColor()},
      {"white", whiteColor()},       {"gray", grayColor()},          {"red", redColor()},
      {"green", rgba(0, 1, 0)},      {"blue", rgba(0, 0, 1)},        {"cyan", rgba(0, 1, 1)},
      {"yellow", rgba(1, 1, 0)},     {"magenta", rgba(1, 0, 1)},     {"orange", rgba(1, 0.5, 0)},
      {"purple", rgba(0.5, 0, 0.5)}, {"brown", rgba(0.6, 0.4, 0.2)}, {"clear", clearColor()}};
  auto it = table.find(name);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::string Color::hexText() const {
  if (!patternImage.empty()) return "pattern(" + patternImage + ")";
  // fmax drops a NaN in favour of 0; 0.5 gives 127.5, rounded to 128, "80".
  auto b = [](double v) { return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255)); };
  char buf[16];
  if (alpha >= 1) std::snprintf(buf, sizeof buf, "#%02x%02x%02x", b(red), b(green), b(blue));
  else std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", b(red), b(green), b(blue), b(alpha));
  return buf;
}

}  // namespace ui
