/*
 * Tests, converts and formats values for the rest of the app without keeping any state; only the
 * two size functions look at the disk. Query handling is layered: setURL takes the pairs that
 * parseURLQueryParamters finds, lays the new ones over them and rebuilds the address. Folder sizes
 * are likewise summed through fileSizeAtPath. deepCleanCollection is the one function that changes
 * its argument; the others return a new value.
 */
#include "storage/GlobalUtil.h"

#include <filesystem>
#include <vector>

#include "foundation/numbers.h"
#include "foundation/regex.h"
#include "foundation/sandbox.h"
#include "foundation/text.h"
#include "storage/DictionaryExtensions.h"

namespace mall {

namespace fs = std::filesystem;

bool GlobalUtil::isNotEmptyString(const fnd::Value& value) {
  // The type test must come first, because get_ref may only be asked for a string when the value
  // holds one.
  return value.is_string() && !value.get_ref<const std::string&>().empty();
}

bool GlobalUtil::isContainString(std::string_view string, std::string_view inString) {
  if (string.empty() || inString.empty()) return false;
  // The arguments swap places here: `string` is the part looked for and `inString` the text
  // searched, so ("AB", "xabc") gives true.
  return fnd::containsString(fnd::lowercase(inString), fnd::lowercase(string));
}

std::optional<std::string> GlobalUtil::trimString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return fnd::trimBlanksAndTabs(*text);
}

std::string GlobalUtil::getNetworkErrorCodeDescription(std::int64_t code) {
  switch (code) {
    case -1009: return "连接网络失败,请检查网络";
    case -1005: return "网络连接丢失";
    case -1003: return "找不到服务器";
    case -1002:
    case -1000: return "服务器地址请求出错";
    case -1001: return "你的网速不给力呀";
    default: return "服务器请求出错";
  }
}

std::optional<fnd::URL> GlobalUtil::setURL(const fnd::URL& url, const fnd::Value& params) {
  // Later assignments win, so `params` goes in after the address's own pairs: "p?a=1&b=2" with {b:
  // 3} becomes "p?a=1&b=3". A `params` that is not an object adds nothing.
  fnd::Value merged = parseURLQueryParamters(url).value_or(fnd::Value::object());
  if (params.is_object())
    for (const auto& [key, value] : params.items()) merged[key] = value;

  std::vector<std::string> pairs;
  pairs.reserve(merged.size());
  for (const auto& [key, value] : merged.items()) pairs.push_back(key + "=" + fnd::textForm(value));

  std::string base = url.absoluteString();
  // The old query is cut off because its pairs are already in `merged`; left in place, they would
  // appear twice.
  if (auto mark = base.find('?'); mark != std::string::npos && mark > 0) base.resize(mark);
  std::string text = base + "?" + fnd::joined(pairs, "&");
  return fnd::URL::parse(fnd::percentEncode(text, fnd::kURLLegacyAllowedSet));
}

std::optional<fnd::Value> GlobalUtil::parseURLQueryParamters(const fnd::URL& url) {
  const auto& query = url.query();
  if (!query || query->empty()) return std::nullopt;
  fnd::Value pairs = fnd::Value::object();
  for (const std::string& piece : fnd::componentsSeparatedBy(*query, "&")) {
    auto parts = fnd::componentsSeparatedBy(piece, "=");
    // Values stay text, never numbers. For example, "a=1&b&a=3" gives {a: "3"}: "b" splits into
    // one part and is skipped.
    if (parts.size() == 2) pairs[parts[0]] = parts[1];
  }
  return pairs;
}

void GlobalUtil::deepCleanCollection(fnd::Value& collection) {
  // Walked with an explicit stack: a parsed reply may nest deeper than the call stack allows.
  std::vector<fnd::Value*> pending{&collection};
  while (!pending.empty()) {
    fnd::Value* c = pending.back();
    pending.pop_back();
    if (!c->is_structured()) continue;
    for (auto& item : *c) {
      if (item.is_null()) item = "";
      else if (item.is_structured()) pending.push_back(&item);
    }
  }
}

std::optional<std::string> GlobalUtil::dictionaryToJson(const fnd::Value& dict) { return convertToJsonString(dict); }

bool GlobalUtil::validateEmail(std::string_view text) {
  return fnd::matchesPattern("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}", text);
}
bool GlobalUtil::validateMobile(std::string_view text) { return fnd::matchesPattern("^1[\\d]{10}$", text); }
bool GlobalUtil::validateUserName(std::string_view text) {
  // Two separate patterns, so a name mixing both scripts matches neither.
  return fnd::matchesPattern("^[一-鿿]+$", text) || fnd::matchesPattern("^[A-Za-z]+$", text);
}
bool GlobalUtil::validatePassword(std::string_view text) { return fnd::matchesPattern("^[a-zA-Z0-9]{6,20}+$", text); }
bool GlobalUtil::validateNickname(std::string_view text) { return fnd::matchesPattern("^[一-龥]{4,8}$", text); }
bool GlobalUtil::validateIdentityCard(std::string_view text) {
  return !text.empty() && fnd::matchesPattern("^(\\d{14}|\\d{17})(\\d|[xX])$", text);
}

std::string GlobalUtil::changeUrlToUTF(std::string_view text) {
  return fnd::percentEncode(text, fnd::kURLLegacyAllowedSet);
}
std::string GlobalUtil::encodeToPercentEscapeString(std::string_view text) {
  return fnd::percentEncode(text, fnd::kURLUnreservedSet);
}
std::optional<std::string> GlobalUtil::decodeFromPercentEscapeString(std::string_view text) {
  // A literal plus survives a round trip: encodeToPercentEscapeString writes it as "%2B", which
  // the blank replacement doesn't touch.
  return fnd::percentDecode(text, /*plusAsSpace=*/true);
}

std::uint64_t GlobalUtil::fileSizeAtPath(std::string_view path) {
  return fnd::Sandbox::isFile(fs::path(path)) ? fnd::Sandbox::size(fs::path(path)) : 0;
}

float GlobalUtil::folderSizeAtPath(std::string_view path) {
  const fs::path root(path);
  if (!fnd::Sandbox::exists(root)) return 0;
  std::uint64_t bytes = 0;
  // The subpaths may name folders too; fileSizeAtPath counts those as 0, so only file contents add
  // up. 1572864 bytes give 1.5.
  for (const std::string& sub : fnd::Sandbox::subpaths(root)) bytes += fileSizeAtPath((root / sub).string());
  return static_cast<float>(static_cast<double>(bytes) / 1048576.0);
}

std::string GlobalUtil::getMoneyString(std::int64_t fen) {
  return "￥" + fnd::Money::fromCents(fen).wholeOrTwoDecimals();
}

}  // namespace mall
