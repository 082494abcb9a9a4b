#pragma once
// Text operations with the platform's rules. Text is UTF-8 everywhere; lengths and ranges the
// platform counts are UTF-16 code units (ICU).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/value.h"

namespace fnd {

// A range in UTF-16 code units.
struct TextRange {
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  std::size_t location = kNotFound;
  std::size_t length = 0;
  bool found() const { return location != kNotFound; }
  bool operator==(const TextRange&) const = default;
};

// Length in UTF-16 code units (a CJK character is 1, an emoji 2). Invalid UTF-8 bytes count as
// one unit each.
std::size_t utf16Length(std::string_view text);
// The first occurrence of `needle` (UTF-16 units); not found for an empty needle.
TextRange rangeOfString(std::string_view text, std::string_view needle);
// The part of `text` in `range` (UTF-16 units), clamped to the text; a surrogate pair cut in half
// loses the half.
std::string substringWithRange(std::string_view text, TextRange range);
std::string substringToIndex(std::string_view text, std::size_t utf16Index);
std::string substringFromIndex(std::string_view text, std::size_t utf16Index);
// The longest start of `text` within `utf16Units` UTF-16 code units that ends between two
// characters: a character of two units (an emoji) across the limit is left out whole. A byte that
// starts no valid UTF-8 sequence counts as one unit, as in utf16Length.
std::string prefixWithinUtf16(std::string_view text, std::size_t utf16Units);

// Trimming at both ends: blanks and tabs only (line breaks stay); or all Unicode white space and
// line breaks.
std::string trimBlanksAndTabs(std::string_view text);
std::string trimWhitespaceAndNewlines(std::string_view text);

// Case mapping (ICU, locale independent) and full case folding.
std::string lowercase(std::string_view text);
// ASCII-only lower case of one character (header names, keys): no locale, no ICU.
inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
// The same for a whole text (schemes, tag and header names): other bytes stay as they are.
inline std::string asciiLowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = asciiLower(c);
  return lower;
}
std::string uppercase(std::string_view text);
std::string caseFold(std::string_view text);

bool containsString(std::string_view text, std::string_view needle);  // false for an empty needle
bool containsCaseInsensitive(std::string_view text, std::string_view needle);
bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);

// Pieces between separators, empty pieces kept ("a,,b" -> "a", "", "b"; "" -> one empty piece).
std::vector<std::string> componentsSeparatedBy(std::string_view text, std::string_view separator);
std::string joined(const std::vector<std::string>& parts, std::string_view separator);
// Every occurrence of `from` replaced, left to right; an empty `from` changes nothing.
std::string replaceOccurrences(std::string_view text, std::string_view from, std::string_view to);
// How escapeControls shows a line feed: as "\n" (a text on one line: a quoted text, a field of a
// log line), or as it is (a message of several lines).
enum class LineBreaks { Escaped, Kept };
// `text` with its control characters in a visible form, so that a text from outside (a store's
// reply, a typed line) printed on a terminal cannot drive it (move the cursor, retitle the window,
// wipe the screen): tab, line feed and carriage return as \t, \n and \r, the other C0 controls and
// DEL as \x1B, the C1 controls (U+0080 to U+009F) as \u009B, the direction overrides, embeddings
// and isolates (U+202A to U+202E, U+2066 to U+2069) as \u202E. Everything else stays as it is.
std::string escapeControls(std::string_view text, LineBreaks lineBreaks = LineBreaks::Escaped);
// The same, appended to `out`; a text without controls is appended as it is.
void appendEscapingControls(std::string& out, std::string_view text, LineBreaks lineBreaks = LineBreaks::Escaped);
// True when escapeControls would change `text`.
bool holdsControls(std::string_view text, LineBreaks lineBreaks = LineBreaks::Escaped);
// The value of `key="value"` in a text of such pairs joined by "&" (a payment order string); ""
// when the key is not there.
std::string quotedPairValue(std::string_view text, std::string_view key);

// One argument of stringWithFormat.
class FormatArg {
 public:
  FormatArg(const Value& v) : kind_(Kind::Object), value_(v) {}
  FormatArg(std::string_view s) : kind_(Kind::Object), value_(std::string(s)) {}
  FormatArg(const std::string& s) : kind_(Kind::Object), value_(s) {}
  FormatArg(const char* s) : kind_(s ? Kind::Object : Kind::Nil), value_(s ? Value(s) : Value()) {}
  FormatArg(std::optional<std::string> s) : kind_(s ? Kind::Object : Kind::Nil), value_(s ? Value(*s) : Value()) {}
  FormatArg(bool b) : kind_(Kind::Integer), integer_(b) {}
  FormatArg(int i) : kind_(Kind::Integer), integer_(i) {}
  FormatArg(long i) : kind_(Kind::Integer), integer_(i) {}
  FormatArg(long long i) : kind_(Kind::Integer), integer_(i) {}
  FormatArg(unsigned i) : kind_(Kind::Integer), integer_(i) {}
  FormatArg(unsigned long i) : kind_(Kind::Integer), integer_(static_cast<long long>(i)) {}
  FormatArg(unsigned long long i) : kind_(Kind::Integer), integer_(static_cast<long long>(i)) {}
  FormatArg(double d) : kind_(Kind::Real), real_(d) {}
  FormatArg(float d) : kind_(Kind::Real), real_(d) {}

  // "%@": the platform's description (textForm), "(null)" for nothing.
  std::string description() const;
  long long integer() const;
  double real() const;

 private:
  enum class Kind { Nil, Object, Integer, Real };
  Kind kind_;
  Value value_;
  long long integer_ = 0;
  double real_ = 0;
};

// printf-style formatting with the platform's "%@" (an object's description). Understands flags,
// width and precision, the length modifiers h, l, ll, q, z, and the conversions @ d i u x X o f F
// e E g G c s %. Arguments convert as needed (an object given to "%d" is read with longLongValue);
// a missing argument prints nothing.
std::string stringWithFormat(std::string_view format, std::initializer_list<FormatArg> args);
template <class... Args>
std::string stringWithFormat(std::string_view format, const Args&... args) {
  return stringWithFormat(format, {FormatArg(args)...});
}

}  // namespace fnd
