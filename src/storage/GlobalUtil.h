#pragma once
// The second app-wide toolbox: text tests, the user-facing text of a network error, page-address
// query merging and parsing, null cleaning of parsed replies, JSON text, validators, percent
// coding, file sizes and money text. Class operations only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/url.h"
#include "foundation/value.h"

namespace mall {

class GlobalUtil {
 public:
  // True for a text other than the empty text; false for no value, "" and a value that is not text.
  static bool isNotEmptyString(const fnd::Value& value);
  static bool isNotEmptyString(const std::string& text) { return !text.empty(); }
  static bool isNotEmptyString(const char* text) { return text && *text; }
  static bool isNotEmptyString(const std::optional<std::string>& text) { return text && !text->empty(); }
  // Both texts not empty and `inString`, lower-cased, contains `string`, lower-cased.
  static bool isContainString(std::string_view string, std::string_view inString);
  // Blanks and tabs removed at both ends (line breaks stay); nothing for nothing.
  static std::optional<std::string> trimString(const std::optional<std::string>& text);

  // The text shown for a failed request, by the platform's URL error code.
  static std::string getNetworkErrorCodeDescription(std::int64_t code);

  // The address with `params` merged into its query (a parameter replaces a pair of the same
  // name), the whole text escaped for a URL; nothing when the result is not a valid address.
  static std::optional<fnd::URL> setURL(const fnd::URL& url, const fnd::Value& params);
  // The query's "name=value" pairs as written (not unescaped); pieces without exactly one "="
  // are skipped, a later pair replaces an earlier one. Nothing when there is no query or it is empty.
  static std::optional<fnd::Value> parseURLQueryParamters(const fnd::URL& url);
  // Replaces every null value inside the dictionaries and arrays of `collection`, at any depth,
  // by the empty text.
  static void deepCleanCollection(fnd::Value& collection);
  // Compact JSON text; nothing when the dictionary holds something JSON can't express.
  static std::optional<std::string> dictionaryToJson(const fnd::Value& dict);

  static bool validateEmail(std::string_view text);
  static bool validateMobile(std::string_view text);        // "1" and ten digits
  static bool validateUserName(std::string_view text);      // Chinese characters only, or Latin letters only
  static bool validatePassword(std::string_view text);      // 6 to 20 letters or digits
  static bool validateNickname(std::string_view text);      // 4 to 8 Chinese characters
  static bool validateIdentityCard(std::string_view text);  // 15 or 18 characters, the last may be x or X

  // Percent-escaped UTF-8: characters a URL may not hold (and "%" and "#"); for a query value
  // also each of "!*'();:@&=+$,/?%#[]". Decoding turns "+" into a blank first; nothing when an
  // escape is malformed.
  static std::string changeUrlToUTF(std::string_view text);
  static std::string encodeToPercentEscapeString(std::string_view text);
  static std::optional<std::string> decodeFromPercentEscapeString(std::string_view text);

  // Bytes of the item; 0 when there is none.
  static std::uint64_t fileSizeAtPath(std::string_view path);
  // The sizes of every item below the folder in binary megabytes; 0 when it does not exist.
  static float folderSizeAtPath(std::string_view path);

  // "￥12" for a whole amount in fen, else "￥12.50".
  static std::string getMoneyString(std::int64_t fen);
};

}  // namespace mall
