#pragma once
// Base64 text to bytes through the mbedtls decoder.

#include <string>
#include <string_view>

namespace mall {

class Base64 {
 public:
  // The decoded bytes; empty bytes for text that is not Base64 or decodes to nothing.
  static std::string decodeString(std::string_view text);
};

}  // namespace mall
