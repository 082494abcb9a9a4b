/*
 * Works on UTF-8 text whose positions and lengths callers give and receive in UTF-16 units.
 * Counting, trimming and prefix cutting decode the UTF-8 in place, while substrings and case
 * mapping go through an ICU string and back. Searching, splitting and replacing compare plain
 * bytes, so they match exact spellings only. The control escapers share one scanner that finds the
 * next sequence to rewrite, and the formatter rebuilds each printf conversion to suit the value a
 * FormatArg yields. The functions here keep no state between calls.
 */
#include "foundation/text.h"

#include <cstdio>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "foundation/icu_text.h"

namespace fnd {

namespace {
using icu_text::toUnicode;
using icu_text::toUtf8;

// Walks inward from both ends one code point at a time, so a multibyte character is dropped whole
// or kept whole. An ill-formed sequence decodes to a negative value and stops the trimming on that
// side.
template <class Pred>
std::string trimWith(std::string_view text, Pred isTrimmed) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(s, next, length, c);
    if (c < 0 || !isTrimmed(c)) break;
    begin = next;
  }
  int32_t end = length;
  // The backward walk never goes below begin, so text made only of trimmed characters skips this
  // loop and comes out empty.
  while (end > begin) {
    int32_t prev = end;
    UChar32 c;
    U8_PREV(s, begin, prev, c);
    if (c < 0 || !isTrimmed(c)) break;
    end = prev;
  }
  return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}
}  // namespace

// Code points above U+FFFF take a surrogate pair and count as two; an ill-formed sequence is
// negative here and counts as one. "aé😀" is 7 bytes and 4 units.
std::size_t utf16Length(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  std::size_t units = 0;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    units += (c > 0xFFFF) ? 2 : 1;
  }
  return units;
}

// The longest prefix of whole characters that fits the budget. With "a😀b" and 2 units, the emoji
// would bring the count to 3, so the result is "a" rather than half a pair.
std::string prefixWithinUtf16(std::string_view text, std::size_t utf16Units) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  std::size_t units = 0;
  int32_t end = 0;
  while (end < length) {
    int32_t next = end;
    UChar32 c;
    U8_NEXT(s, next, length, c);
    units += (c > 0xFFFF) ? 2 : 1;
    if (units > utf16Units) break;
    end = next;
  }
  return std::string(text.substr(0, static_cast<std::size_t>(end)));
}

// Searches by bytes, then measures the text before the match to get a UTF-16 location. Finding "b"
// in "aé😀b" hits byte 7 and returns location 4, length 1. An empty needle is never found.
TextRange rangeOfString(std::string_view text, std::string_view needle) {
  if (needle.empty()) return {};
  auto pos = text.find(needle);
  if (pos == std::string_view::npos) return {};
  return {utf16Length(text.substr(0, pos)), utf16Length(needle)};
}

std::string substringWithRange(std::string_view text, TextRange range) {
  if (!range.found()) return {};
  icu::UnicodeString u = toUnicode(text);
  auto length = static_cast<std::size_t>(u.length());
  if (range.location >= length) return {};
  // The location is known to be below the length here, so the subtraction can't wrap, and
  // comparing with the remainder avoids adding location and length, which could overflow.
  std::size_t count = std::min(range.length, length - range.location);
  return toUtf8(u.tempSubString(static_cast<int32_t>(range.location), static_cast<int32_t>(count)));
}

std::string substringToIndex(std::string_view text, std::size_t utf16Index) {
  return substringWithRange(text, {0, utf16Index});
}

// Passes kNotFound as a length meaning "to the end"; this relies on it being at least as large as
// any remainder, which substringWithRange then cuts it down to.
std::string substringFromIndex(std::string_view text, std::size_t utf16Index) {
  return substringWithRange(text, {utf16Index, TextRange::kNotFound});
}

std::string trimBlanksAndTabs(std::string_view text) {
  // The platform's whitespace set: tab and the space separators (Zs).
  return trimWith(text, [](UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; });
}

// Uses the Unicode White_Space property, which takes in line and paragraph separators as well as
// the blanks trimBlanksAndTabs removes.
std::string trimWhitespaceAndNewlines(std::string_view text) {
  return trimWith(text, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; });
}

// The root locale keeps case mapping independent of the user's language: "I" becomes "i" even
// under Turkish settings.
std::string lowercase(std::string_view text) { return toUtf8(toUnicode(text).toLower(icu::Locale::getRoot())); }
std::string uppercase(std::string_view text) { return toUtf8(toUnicode(text).toUpper(icu::Locale::getRoot())); }
std::string caseFold(std::string_view text) { return toUtf8(toUnicode(text).foldCase()); }

bool containsString(std::string_view text, std::string_view needle) {
  return !needle.empty() && text.find(needle) != std::string_view::npos;
}

// Folding can change lengths ("ß" becomes "ss", so "STRASSE" is found in "Straße"), which is why
// this answers yes or no and gives no position in the original text.
bool containsCaseInsensitive(std::string_view text, std::string_view needle) {
  return !needle.empty() && caseFold(text).find(caseFold(needle)) != std::string::npos;
}

// An empty prefix or suffix answers false, unlike starts_with and ends_with, in line with the
// empty needle of containsString.
bool hasPrefix(std::string_view text, std::string_view prefix) { return !prefix.empty() && text.starts_with(prefix); }
bool hasSuffix(std::string_view text, std::string_view suffix) { return !suffix.empty() && text.ends_with(suffix); }

// Keeps empty parts, so joined with the same separator restores the text: "a,,b" gives "a", "" and
// "b", and empty text gives one empty part.
std::vector<std::string> componentsSeparatedBy(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  if (separator.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  std::size_t start = 0;
  for (;;) {
    auto pos = text.find(separator, start);
    if (pos == std::string_view::npos) break;
    parts.emplace_back(text.substr(start, pos - start));
    start = pos + separator.size();
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

std::string replaceOccurrences(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would match at the same place forever, so the loop below must not see one.
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t start = 0;
  for (;;) {
    auto pos = text.find(from, start);
    if (pos == std::string_view::npos) break;
    out.append(text.substr(start, pos - start));
    out.append(to);
    // Resumes after the match in the source, so inserted text is never searched again: replacing
    // "aa" by "b" in "aaa" gives "ba".
    start = pos + from.size();
  }
  out.append(text.substr(start));
  return out;
}

namespace {
// Where the first byte escapeControls changes stands in `text`, from `from` on; npos for none.
std::size_t firstControl(std::string_view text, std::size_t from, LineBreaks lineBreaks) {
  for (std::size_t i = from; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20) {
      // Only the newline depends on lineBreaks; tab and carriage return are reported in either
      // mode.
      if (c != '\n' || lineBreaks == LineBreaks::Escaped) return i;
    } else if (c == 0x7F) {
      return i;
    } else if (c == 0xC2 && i + 1 < text.size()) {
      // A sequence is reported only when its following bytes are present, which lets
      // appendEscapingControls read them without checking bounds again.
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return i;  // U+0080 to U+009F
    } else if (c == 0xE2 && i + 2 < text.size()) {
      // The direction overrides, embeddings and isolates (U+202A to U+202E, U+2066 to U+2069): a
      // text holding one shows the rest of its line reversed or moved.
      const auto second = static_cast<unsigned char>(text[i + 1]), third = static_cast<unsigned char>(text[i + 2]);
      if ((second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9))
        return i;
    }
  }
  return std::string_view::npos;
}
}  // namespace

bool holdsControls(std::string_view text, LineBreaks lineBreaks) {
  return firstControl(text, 0, lineBreaks) != std::string_view::npos;
}

void appendEscapingControls(std::string& out, std::string_view text, LineBreaks lineBreaks) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t start = 0;
  for (std::size_t at; (at = firstControl(text, start, lineBreaks)) != std::string_view::npos;) {
    out.append(text.substr(start, at - start));
    const auto c = static_cast<unsigned char>(text[at]);
    start = at + 1;
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == 0xC2) {
      const auto next = static_cast<unsigned char>(text[at + 1]);
      out += {'\\', 'u', '0', '0', kHex[next >> 4], kHex[next & 0xF]};
      start = at + 2;
    } else if (c == 0xE2) {
      const unsigned point = 0x2000u | ((static_cast<unsigned char>(text[at + 1]) & 0x3Fu) << 6) |
                             (static_cast<unsigned char>(text[at + 2]) & 0x3Fu);
      out += {'\\', 'u', '2', '0', kHex[(point >> 4) & 0xF], kHex[point & 0xF]};
      start = at + 3;
    } else {
      out += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
    }
  }
  out.append(text.substr(start));
}

std::string escapeControls(std::string_view text, LineBreaks lineBreaks) {
  std::string out;
  out.reserve(text.size());
  appendEscapingControls(out, text, lineBreaks);
  return out;
}

std::string FormatArg::description() const {
  switch (kind_) {
    case Kind::Nil:
      return "(null)";
    case Kind::Object:
      return textForm(value_);
    case Kind::Integer:
      return std::to_string(integer_);
    case Kind::Real:
      return numberText(real_);
  }
  return {};
}

// Nil counts as 0, and a real value loses its fraction toward zero, so -2.7 gives -2.
long long FormatArg::integer() const {
  switch (kind_) {
    case Kind::Object:
      return longLongValue(value_);
    case Kind::Integer:
      return integer_;
    case Kind::Real:
      return static_cast<long long>(real_);
    default:
      return 0;
  }
}

double FormatArg::real() const {
  switch (kind_) {
    case Kind::Object:
      return doubleValue(value_);
    case Kind::Integer:
      return static_cast<double>(integer_);
    case Kind::Real:
      return real_;
    default:
      return 0;
  }
}

// Copies plain text and rebuilds each conversion from its flags, width and precision, dropping the
// length modifiers written in the format. The cases then add the modifier matching the widened
// value: "%-5d" with 42 runs as "%-5lld" and gives "42" and three spaces.
std::string stringWithFormat(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  // Null once the arguments run out; numeric conversions then print nothing and text conversions
  // print only their padding.
  auto take = [&]() -> const FormatArg* { return next == args.end() ? nullptr : &*next++; };
  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    std::size_t start = i++;
    std::string conversion = "%";
    while (i < format.size() && std::string_view("-+ #0'").find(format[i]) != std::string_view::npos)
      conversion += format[i++];
    auto number = [&]() {
      if (i < format.size() && format[i] == '*') {
        ++i;
        const FormatArg* a = take();
        // A '*' takes its number from the arguments before the value itself. A width of -6 adds
        // "-6", which reads as left alignment in six columns.
        conversion += std::to_string(a ? a->integer() : 0);
        return;
      }
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') conversion += format[i++];
    };
    number();
    if (i < format.size() && format[i] == '.') {
      conversion += format[i++];
      number();
    }
    while (i < format.size() && std::string_view("hlqLzjt").find(format[i]) != std::string_view::npos) ++i;
    // The format ended inside a conversion, so it is kept as written: "50%" stays "50%".
    if (i >= format.size()) {
      out.append(format.substr(start));
      break;
    }
    char conv = format[i++];
    char buf[512];
    auto emit = [&](auto value) {
      int n = std::snprintf(buf, sizeof buf, conversion.c_str(), value);
      if (n < 0) return;
      // snprintf returns the full length without the terminator, so output that doesn't fit is
      // formatted again in a buffer of exactly n + 1 bytes.
      if (static_cast<std::size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<std::size_t>(n));
      } else {
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(big.data(), big.size(), conversion.c_str(), value);
        out.append(big.data(), static_cast<std::size_t>(n));
      }
    };
    switch (conv) {
      case '%':
        out += '%';
        break;
      case '@':
      case 's': {
        const FormatArg* a = take();
        std::string text = a ? a->description() : std::string();
        // Width pads to UTF-16 units, on the left unless '-'.
        std::size_t width = 0;
        bool left = conversion.find('-') != std::string::npos;
        // Reads the width back from the rebuilt conversion. A leading 0 flag adds nothing to the
        // number and padding stays blank; digits after '.' are ignored, so text is not shortened.
        for (char d : conversion.substr(1)) {
          if (d == '.') break;
          if (d >= '0' && d <= '9') width = width * 10 + static_cast<std::size_t>(d - '0');
        }
        std::size_t len = utf16Length(text);
        std::string pad(width > len ? width - len : 0, ' ');
        out += left ? text + pad : pad + text;
        break;
      }
      case 'd':
      case 'i':
        if (const FormatArg* a = take()) {
          conversion += "lld";
          emit(a->integer());
        }
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        if (const FormatArg* a = take()) {
          conversion += "ll";
          conversion += conv;
          // Widened to 64 bits whatever the format said, so -1 under %x prints sixteen f digits.
          emit(static_cast<unsigned long long>(a->integer()));
        }
        break;
      case 'c':
        if (const FormatArg* a = take()) {
          conversion += 'c';
          emit(static_cast<int>(a->integer()));
        }
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (const FormatArg* a = take()) {
          conversion += conv;
          emit(a->real());
        }
        break;
      default:
        // Copies from the '%' on and takes no value, so later conversions still get their own
        // arguments.
        out.append(format.substr(start, i - start));
        break;  // unknown: kept as written
    }
  }
  return out;
}

// Reads a value from key="value" pairs joined by '&', up to the next quote and without unescaping.
// A missing key and an unclosed quote both give empty text, as does an empty value.
std::string quotedPairValue(std::string_view text, std::string_view key) {
  const std::string mark = std::string(key) + "=\"";
  for (std::size_t at = text.find(mark); at != std::string_view::npos; at = text.find(mark, at + 1)) {
    // A match must start a pair: looking for id in uid="5"&id="7" skips the hit inside uid and
    // returns 7.
    if (at != 0 && text[at - 1] != '&') continue;
    const std::size_t start = at + mark.size();
    const std::size_t end = text.find('"', start);
    if (end == std::string_view::npos) return {};
    return std::string(text.substr(start, end - start));
  }
  return {};
}

}  // namespace fnd
