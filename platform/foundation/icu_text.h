#pragma once
// UTF-8 <-> ICU string conversions, shared by the foundation's and the UI's ICU users.

#include <string>
#include <string_view>

#include <unicode/unistr.h>

namespace fnd::icu_text {

inline icu::UnicodeString toUnicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUtf8(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace fnd::icu_text
