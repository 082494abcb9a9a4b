#pragma once
// Percent-encoding of the main request path's query values.
#include <string>
#include <string_view>

namespace mall {

class UrlEncoder {
 public:
  // UTF-8 percent-encoding that keeps only ASCII letters, digits and "-", "_", ".", "~".
  static std::string encodeToPercentEscapeString(std::string_view text);
};

}  // namespace mall
