#pragma once
// Text extensions: digests in lower-case hexadecimal, two small checks and URL escaping.
// Digests are taken over the text's UTF-8 bytes up to its first zero character.

#include <string>
#include <string_view>

namespace mall {

// MD5 as 32 lower-case hexadecimal digits; names the reply-cache files.
std::string MD5Digest(std::string_view text);
// The same digest, the same way.
std::string md5(std::string_view text);
// SHA-1 as 40 lower-case hexadecimal digits.
std::string sha1(std::string_view text);

// 8 to 16 ASCII letters or digits, the whole text.
bool validatePassword(std::string_view text);
// Exactly 11 characters (UTF-16 units).
bool validateMobilePhone(std::string_view text);

// UTF-8 percent-escaped with only letters, digits and "-_." left as they are (every character a
// URL may not hold and also ":/?#[]@!$ &'()*+,;=\"<>%{}|\\^~`" escaped).
std::string encodeURL(std::string_view text);

}  // namespace mall
