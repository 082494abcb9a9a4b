/*
 * Passes both directions to the foundation's percent coder; a blank leaves as "%20", while "%20"
 * and "+" both read back as one.
 */
#include "network/UrlEncoder.h"

#include "foundation/url.h"

namespace mall {

std::string UrlEncoder::encodeToPercentEscapeString(std::string_view text) {
  return fnd::percentEncode(text, fnd::kURLUnreservedSet);
}

std::optional<std::string> UrlEncoder::decodeFromPercentEscapeString(std::string_view text) {
  return fnd::percentDecode(text, /*plusAsSpace=*/true);
}

}  // namespace mall
