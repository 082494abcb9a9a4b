// The old-style text property-list codec: writer and parser.
#include <cstdio>

#include "foundation/plist.h"
#include "foundation/plist_codec.h"

namespace fnd::plist {

namespace {
using detail::kTooDeep;
using detail::mayOpenContainer;

// The writer leaves a string bare when it consists of these characters, and parseString reads a
// bare word as a run of them, so a change here alters both sides together. '-' is in the set and
// -5 needs no quotes; '+' and the space are not.
bool isPlainChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '/' || c == ':' || c == '.' || c == '-';
}

// Padded to four digits because readUnit takes up to four: a 0x01 byte followed by the letter a
// becomes \U0001a, which reads back as unit 1 and then the a. With fewer digits the a would join
// the number.
void appendUnitEscape(std::string& out, unsigned unit) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\U%04x", unit);
  out += buf;
}

// False when `s` is not UTF-8.
bool appendQuoted(std::string& out, std::string_view s) {
  // A leading '/' could read back as the start of a comment.
  bool plain = !s.empty() && s.front() != '/';
  // An empty string counts as not plain and is written as "", since a bare word needs at least one
  // character. A slash further in may stay bare: a//b reads as one word, because comments are
  // looked for between tokens.
  for (unsigned char c : s) plain = plain && isPlainChar(c);
  if (plain) {
    out += s;
    return true;
  }
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const std::size_t start = i;
      // nextUtf8 moves `i` past the sequence it checked, so those bytes are copied unescaped. On
      // failure `out` keeps half-written text, which writeText drops.
      if (!detail::nextUtf8(s, i)) return false;
      out.append(s, start, i - start);
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7F) appendUnitEscape(out, c);
        else out += static_cast<char>(c);
    }
  }
  out += '"';
  return true;
}

// The result, such as 2001-01-01 00:00:00 +0000, holds spaces and a plus sign, so it gets quotes
// and reads back as a string, not as a date.
std::optional<std::string> dateDescription(double seconds) {
  auto t = detail::civilTime(seconds);
  if (!t) return std::nullopt;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d +0000", t->year, t->month, t->day, t->hour, t->minute,
                t->second);
  return buf;
}

// `depth`: the arrays and dictionaries around `v`.
bool writeValue(std::string& out, const Value& v, int depth) {
  // The same test as in parseValue, made before any output, so nesting that the parser would
  // refuse is not written. Scalars may still sit inside the deepest container.
  if (v.is_structured() && !mayOpenContainer(depth)) return false;
  const std::string indent(static_cast<std::size_t>(depth) * 4, ' ');
  switch (v.type()) {
    case Value::value_t::object:
      out += "{\n";
      for (const auto& [key, item] : v.items()) {
        out += indent;
        out += "    ";
        if (!appendQuoted(out, key)) return false;
        out += " = ";
        if (!writeValue(out, item, depth + 1)) return false;
        // The last entry gets its semicolon too, because parseDict demands one after every value.
        out += ";\n";
      }
      out += indent;
      out += '}';
      return true;
    case Value::value_t::array: {
      out += "(\n";
      bool first = true;
      for (const auto& item : v) {
        // The separator goes before each item but the first, which leaves no comma at the end. An
        // empty array is "(", a line break, the indent and ")".
        if (!first) out += ",\n";
        first = false;
        out += indent;
        out += "    ";
        if (!writeValue(out, item, depth + 1)) return false;
      }
      if (!first) out += '\n';
      out += indent;
      out += ')';
      return true;
    }
    case Value::value_t::string:
      return appendQuoted(out, v.get_ref<const std::string&>());
    case Value::value_t::null:
      // '<' is not a plain character, so this goes out in quotes; bare, it would be read as the
      // start of hexadecimal data.
      return appendQuoted(out, "<null>");
    case Value::value_t::binary: {
      // Dates and data share the binary type: dates are tried first, and a binary value that is
      // neither is refused below.
      if (auto d = dateSeconds(v)) {
        auto text = dateDescription(*d);
        return text && appendQuoted(out, *text);
      }
      if (!isData(v)) return false;
      static constexpr char kHex[] = "0123456789abcdef";
      out += '<';
      std::size_t i = 0;
      for (std::uint8_t byte : v.get_binary()) {
        // Five bytes 01 02 03 04 05 give <01020304 05>. parseData skips white space, so the
        // grouping does not change the value.
        if (i && i % 4 == 0) out += ' ';
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
        ++i;
      }
      out += '>';
      return true;
    }
    // Numbers as the platform prints them, booleans 1/0; quoted where the text is not a plain
    // word ("1.5e+20"), so that the reader takes it back.
    default:
      appendQuoted(out, textForm(v));
      return true;
  }
}

// Recursive descent with pos_ as the shared cursor. A parse method starts on the first character
// of its construct and, on success, leaves pos_ just past the last one. After a failure the
// callers return at once, so pos_ stays where the trouble was found. Neither pos_ nor error_ is
// reset, so one object serves one text.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  std::optional<Value> parseDocument(std::string* error) {
    skipSpace();
    auto v = parseValue(0);
    if (v) {
      skipSpace();
      // Without this check "a b" would be accepted as a.
      if (pos_ != s_.size()) v = fail("unexpected text after the value");
    }
    if (!v && error) *error = error_ + " at offset " + std::to_string(pos_);
    return v;
  }

 private:
  std::nullopt_t fail(const char* why) {
    if (error_.empty()) error_ = why;
    return std::nullopt;
  }

  void skipSpace() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
        auto end = s_.find("*/", pos_ + 2);
        pos_ = end == std::string_view::npos ? s_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  // `depth`: the arrays and dictionaries around the value.
  std::optional<Value> parseValue(int depth) {
    if (pos_ >= s_.size()) return fail("value expected");
    char c = s_[pos_];
    if ((c == '{' || c == '(') && !mayOpenContainer(depth)) return fail(kTooDeep);
    if (c == '{') return parseDict(depth);
    if (c == '(') return parseArray(depth);
    if (c == '<') return parseData();
    // Numbers and booleans have no syntax of their own here: 42 comes back as the string "42".
    auto str = parseString();
    if (!str) return std::nullopt;
    return Value(std::move(*str));
  }

  std::optional<std::string> parseString() {
    if (pos_ >= s_.size()) return fail("text expected");
    if (s_[pos_] == '"') return parseQuoted();
    std::size_t start = pos_;
    while (pos_ < s_.size() && isPlainChar(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    if (pos_ == start) return fail("unexpected character");
    return std::string(s_.substr(start, pos_ - start));
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // \U followed by up to four hexadecimal digits: one UTF-16 unit.
  std::uint32_t readUnit() {
    std::uint32_t unit = 0;
    for (int i = 0; i < 4 && pos_ < s_.size() && hexDigit(s_[pos_]) >= 0; ++i) unit = unit * 16 + hexDigit(s_[pos_++]);
    return unit;
  }

  std::optional<std::string> parseQuoted() {
    ++pos_;  // opening quote
    std::string out;
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') {
        // The writer takes UTF-8 only, so the reader does too.
        for (std::size_t i = 0; i < out.size();)
          if (static_cast<unsigned char>(out[i]) < 0x80) ++i;
          else if (!detail::nextUtf8(out, i)) return fail("text is not UTF-8");
        return out;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash at the very end has nothing to escape; leaving the loop reports unterminated
      // text.
      if (pos_ >= s_.size()) break;
      char e = s_[pos_++];
      switch (e) {
        case 'a':
          out += '\a';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'v':
          out += '\v';
          break;
        case 'U':
        case 'u': {
          std::uint32_t unit = readUnit();
          // A character above U+FFFF comes as two units. For \Ud83d\Ude00 the sum below is 0x10000
          // + (0x3D << 10) + 0x200 = 0x1F600.
          if (unit >= 0xD800 && unit < 0xDC00 && pos_ + 1 < s_.size() && s_[pos_] == '\\' &&
              (s_[pos_ + 1] == 'U' || s_[pos_ + 1] == 'u')) {
            std::size_t save = pos_;
            pos_ += 2;
            std::uint32_t low = readUnit();
            if (low >= 0xDC00 && low < 0xE000) {
              detail::appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
              break;
            }
            // The second escape is no low half, so it is put back and read on its own:
            // \Ud83d\U0041 gives U+FFFD and then A.
            pos_ = save;
          }
          detail::appendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            // Up to three octal digits: \101 is 64 + 0 + 1 = 65, the letter A. The number is a
            // code point and not a byte, so \351 becomes U+00E9, two bytes in UTF-8.
            std::uint32_t v = static_cast<std::uint32_t>(e - '0');
            for (int i = 0; i < 2 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++i)
              v = v * 8 + static_cast<std::uint32_t>(s_[pos_++] - '0');
            detail::appendUtf8(out, v);
          } else {
            out += e;  // \" \\ \' and any other character stand for themselves
          }
      }
    }
    return fail("unterminated text");
  }

  std::optional<Value> parseDict(int depth) {
    ++pos_;
    detail::DictBuilder dict;
    for (;;) {
      skipSpace();
      if (pos_ >= s_.size()) return fail("unterminated dictionary");
      if (s_[pos_] == '}') {
        ++pos_;
        return dict.take();
      }
      auto key = parseString();
      if (!key) return std::nullopt;
      skipSpace();
      if (pos_ >= s_.size() || s_[pos_] != '=') return fail("'=' expected");
      ++pos_;
      skipSpace();
      auto value = parseValue(depth + 1);
      if (!value) return std::nullopt;
      skipSpace();
      if (pos_ >= s_.size() || s_[pos_] != ';') return fail("';' expected");
      ++pos_;
      dict.add(std::move(*key), std::move(*value));
    }
  }

  std::optional<Value> parseArray(int depth) {
    ++pos_;
    Value arr = Value::array();
    for (;;) {
      skipSpace();
      if (pos_ >= s_.size()) return fail("unterminated array");
      if (s_[pos_] == ')') {
        ++pos_;
        return arr;
      }
      auto value = parseValue(depth + 1);
      if (!value) return std::nullopt;
      arr.push_back(std::move(*value));
      skipSpace();
      // The loop looks for ')' again after a comma, so (a, b,) is accepted and has two items,
      // while (a b) fails.
      if (pos_ < s_.size() && s_[pos_] == ',') {
        ++pos_;
      } else if (pos_ >= s_.size() || s_[pos_] != ')') {
        return fail("',' or ')' expected");
      }
    }
  }

  std::optional<Value> parseData() {
    ++pos_;
    std::string bytes;
    // The first digit of a pair, or -1 between pairs. It outlasts white space, so <a b> is the
    // single byte 0xAB, and <abc> ends with a digit left over and fails.
    int high = -1;
    for (;;) {
      skipSpace();
      if (pos_ >= s_.size()) return fail("unterminated data");
      char c = s_[pos_++];
      if (c == '>') break;
      int d = hexDigit(c);
      if (d < 0) return fail("hexadecimal digit expected");
      if (high < 0) {
        high = d;
      } else {
        bytes += static_cast<char>(high * 16 + d);
        high = -1;
      }
    }
    if (high >= 0) return fail("odd number of hexadecimal digits");
    return makeData(bytes);
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::string error_;
};
}  // namespace

std::optional<std::string> writeText(const Value& v) {
  std::string out;
  if (!writeValue(out, v, 0)) return std::nullopt;
  return out;
}

// The parser refers to `text` by view during this call; the strings in the result are copies.
std::optional<Value> readText(std::string_view text, std::string* error) { return Parser(text).parseDocument(error); }

namespace {
bool isUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();)
    if (static_cast<unsigned char>(s[i]) < 0x80) ++i;
    else if (!detail::nextUtf8(s, i)) return false;
  return true;
}

// As writeValue writes `v` and the parser reads it back; false where writeValue fails.
bool readBack(const Value& v, int depth, Value& out) {
  // These cases mirror writeValue one by one, so a change to what it accepts or writes is needed
  // here too. On false `out` may be partly filled.
  if (v.is_structured() && !mayOpenContainer(depth)) return false;
  switch (v.type()) {
    case Value::value_t::object:
      out = Value::object();
      for (const auto& [key, item] : v.items()) {
        if (!isUtf8(key) || !readBack(item, depth + 1, out[key])) return false;
      }
      return true;
    case Value::value_t::array:
      out = Value::array();
      for (const auto& item : v) {
        // The element is added first and then filled in place, so a nested container is not built
        // apart and copied in.
        out.push_back(Value());
        if (!readBack(item, depth + 1, out.back())) return false;
      }
      return true;
    case Value::value_t::string:
      out = v;
      return isUtf8(v.get_ref<const std::string&>());
    case Value::value_t::null:
      out = "<null>";
      return true;
    case Value::value_t::binary:
      if (auto d = dateSeconds(v)) {
        auto text = dateDescription(*d);
        if (text) out = std::move(*text);
        return text.has_value();
      }
      // Two hexadecimal digits carry each byte exactly, so data comes back unchanged, unlike
      // dates, numbers and null, which turn into strings.
      out = v;
      return isData(v);
    default:
      out = textForm(v);
      return true;
  }
}
}  // namespace

// Starts at depth 0 like writeText, so the nesting limit falls at the same level; a half-built
// result is dropped.
std::optional<Value> readBackText(const Value& v) {
  Value out;
  if (!readBack(v, 0, out)) return std::nullopt;
  return out;
}

}  // namespace fnd::plist
