/*
 * Wraps the foundation decoder, turning its no-result case into empty bytes.
 */
#include "core/Base64.h"

#include "foundation/digest.h"

namespace mall {

std::string Base64::decodeString(std::string_view text) { return fnd::base64Decode(text).value_or(std::string()); }

}  // namespace mall
