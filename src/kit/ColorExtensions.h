#pragma once
// Colours from six hexadecimal digits without "#" ("32beff", "F0F0F0"), either case.

#include <string>

#include "ui/color.h"

namespace mall {

// Red, green and blue from characters 1-2, 3-4 and 5-6, each ÷ 255; opaque, or with `alpha`.
// A text that is not six hexadecimal digits gives black.
inline ui::Color colorWithHex(const std::string& hex) { return ui::Color::hex(hex, 1); }
inline ui::Color colorWithHex(const std::string& hex, double alpha) { return ui::Color::hex(hex, alpha); }

}  // namespace mall
