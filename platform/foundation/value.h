#pragma once
// The dynamic value shared by JSON replies, property lists and user defaults, with the
// platform's reading and printing rules that screens rely on.

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fnd {

// Keys keep their insertion order, as the server sent them.
using Value = nlohmann::ordered_json;

// The deepest nesting of arrays and dictionaries that any reader of outside input accepts: JSON
// replies, property lists, the archives kept in user defaults, and the web engine's HTML and script
// values. `[[1]]` nests 2 deep (scalars don't count). Deeper input is a parse error, refused while
// it is read, so a value that came from outside can be copied, compared, printed and destroyed
// (the value type does these one call per level) on any thread's stack.
inline constexpr int kMaxNestingDepth = 512;

// Strict JSON. Returns nothing on malformed text or nesting deeper than kMaxNestingDepth; `error`
// receives the reason.
std::optional<Value> parseJson(std::string_view text, std::string* error = nullptr);
// CBOR as the value type writes it (binary values keep their subtype as a tag), with the same
// rules as parseJson.
std::optional<Value> parseCbor(std::string_view bytes, std::string* error = nullptr);
// Compact ("{"a":1}") or pretty (two-space indent) JSON text; invalid UTF-8 is replaced, never thrown.
std::string toJson(const Value& v, bool pretty = false);

// The platform's description text of a number: 50 -> "50", 12.5 -> "12.5", 1.0 -> "1",
// 1e21 -> "1e+21", -0.0 -> "-0" (shortest text that reads back to the same double).
std::string numberText(double d);

// The platform's description of a value: numbers as numberText, true -> "1", false -> "0",
// null -> "<null>", texts as they are, arrays and objects as compact JSON.
std::string textForm(const Value& v);
// textForm of obj[key]; "" when obj is not an object or has no such key.
std::string textForm(const Value& obj, std::string_view key);
// textForm of obj[key], or nothing when the key is missing (or obj is not an object).
std::optional<std::string> textFormIfPresent(const Value& obj, std::string_view key);

// Foundation readings of texts: leading blanks skipped, optional sign, leading digits, the rest
// ignored; no digits -> 0. 32-bit reads saturate at INT32_MIN / INT32_MAX, 64-bit likewise.
std::int32_t intValue(std::string_view text);
std::int64_t longLongValue(std::string_view text);
// Leading decimal number (with fraction and exponent); none -> 0.
double doubleValue(std::string_view text);
// True when, after blanks and an optional sign followed by zeros, the first character is 1-9,
// Y, y, T or t.
bool boolValue(std::string_view text);

// The same readings of a value: texts as above, numbers converted (saturating), true -> 1,
// false/null/arrays/objects -> 0.
std::int32_t intValue(const Value& v);
std::int64_t longLongValue(const Value& v);
double doubleValue(const Value& v);
bool boolValue(const Value& v);

// A payload dictionary for objects that are not JSON (records, screens) in notifications and
// parameter lists.
class AnyMap {
 public:
  AnyMap() = default;
  AnyMap(std::initializer_list<std::pair<const std::string, std::any>> init) : items_(init) {}

  void set(const std::string& key, std::any value) { items_[key] = std::move(value); }
  bool contains(const std::string& key) const { return items_.count(key) != 0; }
  void erase(const std::string& key) { items_.erase(key); }
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  const std::any* find(const std::string& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : &it->second;
  }
  // The value under `key` if it holds a T, else nothing.
  template <class T>
  std::optional<T> get(const std::string& key) const {
    const std::any* a = find(key);
    if (!a) return std::nullopt;
    if (const T* p = std::any_cast<T>(a)) return *p;
    return std::nullopt;
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::map<std::string, std::any> items_;
};

}  // namespace fnd
