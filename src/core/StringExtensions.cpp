#include "core/StringExtensions.h"

#include "foundation/digest.h"
#include "foundation/regex.h"
#include "foundation/text.h"
#include "foundation/url.h"

namespace mall {

namespace {
// The platform hands the digest its C string, so a zero character ends the text.
std::string_view cString(std::string_view text) { return text.substr(0, text.find('\0')); }

constexpr fnd::URLCharacterSet kEncodeURLKept("-_.");
}  // namespace

std::string MD5Digest(std::string_view text) { return fnd::md5Hex(cString(text)); }
std::string md5(std::string_view text) { return MD5Digest(text); }
std::string sha1(std::string_view text) { return fnd::sha1Hex(cString(text)); }

bool validatePassword(std::string_view text) { return fnd::matchesPattern("^[a-zA-Z0-9]{8,16}+$", text); }
bool validateMobilePhone(std::string_view text) { return fnd::utf16Length(text) == 11; }

std::string encodeURL(std::string_view text) { return fnd::percentEncode(text, kEncodeURLKept); }

}  // namespace mall
