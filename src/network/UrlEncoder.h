#pragma once
// Percent-encoding of the main request path's query values, and its decoding.
#include <optional>
#include <string>
#include <string_view>

namespace mall {

class UrlEncoder {
 public:
  // UTF-8 percent-encoding that keeps only ASCII letters, digits and "-", "_", ".", "~".
  static std::string encodeToPercentEscapeString(std::string_view text);
  // Every "+" becomes a blank, then the escapes are decoded as UTF-8; nothing when an escape is
  // malformed.
  static std::optional<std::string> decodeFromPercentEscapeString(std::string_view text);
};

}  // namespace mall
