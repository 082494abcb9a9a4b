// The XML property-list form: writer and reader.
#include <charconv>
#include <cstdio>
#include <limits>

#include "foundation/digest.h"
#include "foundation/plist_codec.h"

namespace fnd::plist::detail {

namespace {

// to_chars writes no terminator, hence the append up to `end`. It ignores the locale, and 32 bytes
// hold the longest results: 20 characters for a 64-bit integer, 24 for a double in shortest form.
template <class Number>
void appendNumber(std::string& out, Number n) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, end);
}

// value() recurses over the tree and appends to the shared out_, with text() escaping strings and
// keys on the way. The first false goes straight up through the calls, so one reason is reported
// and document() drops the partial output.
class XmlWriter {
 public:
  explicit XmlWriter(std::string* error) : error_(error) {}

  std::optional<std::string> document(const Value& v) {
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    if (!value(v, 0)) return std::nullopt;
    out_ += "</plist>\n";
    // out_ is a member, so without the move the whole text would be copied. The writer is spent
    // afterwards.
    return std::move(out_);
  }

 private:
  bool fail(std::string why) {
    if (error_) *error_ = std::move(why);
    return false;
  }

  // XML 1.0 excludes these characters even as numeric references, so escaping cannot help and the
  // whole write fails. A 0x01 byte is reported as U+0001.
  bool refuseCharacter(char32_t cp) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "U+%04X cannot be written in an XML property list", static_cast<unsigned>(cp));
    return fail(buf);
  }

  // Character data, escaped. A raw carriage return would be read back as a line feed.
  bool text(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
      auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x80) {
        std::size_t start = i;
        auto cp = nextUtf8(s, i);
        if (!cp) return fail("text is not UTF-8");
        if (*cp == 0xFFFE || *cp == 0xFFFF) return refuseCharacter(*cp);
        out_.append(s.substr(start, i - start));
        continue;
      }
      ++i;
      switch (c) {
        case '&':
          out_ += "&amp;";
          break;
        case '<':
          out_ += "&lt;";
          break;
        // XML does not allow "]]>" in character data; escaping every '>' saves looking for that
        // sequence.
        case '>':
          out_ += "&gt;";
          break;
        case '\r':
          out_ += "&#13;";
          break;
        case '\t':
        case '\n':
          out_ += static_cast<char>(c);
          break;
        default:
          if (c < 0x20) return refuseCharacter(c);
          out_ += static_cast<char>(c);
      }
    }
    return true;
  }

  // `depth`: the arrays and dictionaries around `v`.
  bool value(const Value& v, int depth) {
    if (v.is_structured() && !mayOpenContainer(depth)) return fail(kTooDeep);
    // Each value starts on its own line, so the indent is written once here. The cases below
    // indent just their inner lines and end tags.
    out_.append(static_cast<std::size_t>(depth), '\t');
    switch (v.type()) {
      case Value::value_t::string:
        out_ += "<string>";
        if (!text(v.get_ref<const std::string&>())) return false;
        out_ += "</string>\n";
        return true;
      case Value::value_t::boolean:
        out_ += v.get<bool>() ? "<true/>\n" : "<false/>\n";
        return true;
      case Value::value_t::number_integer:
        out_ += "<integer>";
        appendNumber(out_, v.get<std::int64_t>());
        out_ += "</integer>\n";
        return true;
      // Kept apart from the signed case because a number above 9223372036854775807 would turn
      // negative as int64_t. The reader gives smaller ones the signed type, so an unsigned 5 comes
      // back as a signed 5.
      case Value::value_t::number_unsigned:
        out_ += "<integer>";
        appendNumber(out_, v.get<std::uint64_t>());
        out_ += "</integer>\n";
        return true;
      case Value::value_t::number_float:
        out_ += "<real>";
        appendNumber(out_, v.get<double>());  // shortest text that reads back the same, -0 kept
        out_ += "</real>\n";
        return true;
      case Value::value_t::binary: {
        if (auto seconds = dateSeconds(v)) {
          auto t = civilTime(*seconds);
          // The year has exactly four digits in the 20-character form that date() requires.
          if (!t) return fail("a date outside the years 1 to 9999 cannot be written in an XML property list");
          char buf[64];
          std::snprintf(buf, sizeof buf, "<date>%04d-%02d-%02dT%02d:%02d:%02dZ</date>\n", t->year, t->month, t->day,
                        t->hour, t->minute, t->second);
          out_ += buf;
          return true;
        }
        if (!isData(v)) return fail("a binary value of a foreign kind is not a property-list value");
        std::string encoded = base64Encode(dataBytes(v));
        out_ += "<data>\n";
        // A line of 76 characters carries 57 bytes: 60 bytes encode to 80 characters, written as
        // lines of 76 and 4. The append stops at the end of `encoded` for a short last line. The
        // reader removes the added tabs and line breaks before decoding.
        for (std::size_t at = 0; at < encoded.size(); at += 76) {
          out_.append(static_cast<std::size_t>(depth), '\t');
          out_.append(encoded, at, 76);
          out_ += '\n';
        }
        out_.append(static_cast<std::size_t>(depth), '\t');
        out_ += "</data>\n";
        return true;
      }
      case Value::value_t::array:
        if (v.empty()) {
          out_ += "<array/>\n";
          return true;
        }
        out_ += "<array>\n";
        for (const auto& item : v)
          if (!value(item, depth + 1)) return false;
        out_.append(static_cast<std::size_t>(depth), '\t');
        out_ += "</array>\n";
        return true;
      case Value::value_t::object:
        if (v.empty()) {
          out_ += "<dict/>\n";
          return true;
        }
        out_ += "<dict>\n";
        for (const auto& [key, item] : v.items()) {
          // The key is indented here because text() adds no indent; value() indents the item
          // itself.
          out_.append(static_cast<std::size_t>(depth) + 1, '\t');
          out_ += "<key>";
          if (!text(key)) return false;
          out_ += "</key>\n";
          if (!value(item, depth + 1)) return false;
        }
        out_.append(static_cast<std::size_t>(depth), '\t');
        out_ += "</dict>\n";
        return true;
      default:
        return fail("null is not a property-list value");
    }
  }

  std::string* error_;
  std::string out_;
};

// The four white-space characters of XML. Form feed and vertical tab, which the text form also
// skips, do not count here.
bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns a view into `s`, so the caller's text must outlive the result.
std::string_view trimXmlSpace(std::string_view s) {
  while (!s.empty() && isXmlSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isXmlSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Bytes from 0x80 up belong to names, so a non-ASCII element name is taken whole and then refused
// by name. The cast matters where char is signed: such bytes would be negative and fail the
// comparison.
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
         c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// Works on one cursor, pos_. tag() consumes a whole tag; value() chooses by its name, dict() and
// array() call value() again for their items, and content() reads text through the end tag, so an
// element's reader returns with pos_ after that element. tag() needs '<' at pos_, which is why
// skipMisc runs before it between elements. A failure is passed up without further reading.
class XmlReader {
 public:
  XmlReader(std::string_view s, std::string* error) : s_(s), error_(error) {}

  std::optional<Value> document() {
    // A UTF-8 byte order mark may come before the document.
    if (startsWith("\xEF\xBB\xBF")) pos_ += 3;
    if (!skipMisc(true)) return std::nullopt;
    auto open = tag();
    if (!open) return std::nullopt;
    std::optional<Value> v;
    // The <plist> wrapper is optional: a bare <dict/> goes to the other branch and is read as the
    // value itself.
    if (open->name == "plist" && !open->closing) {
      if (open->empty) return fail("empty property list");
      if (!skipMisc(false)) return std::nullopt;
      auto inner = tag();
      if (!inner) return std::nullopt;
      if (inner->closing) return fail("empty property list");
      v = value(*inner, 0);
      if (!v || !skipMisc(false)) return std::nullopt;
      // A list holds one value. The tag of a second element arrives here and is refused, as it is
      // not the closing plist tag.
      auto close = tag();
      if (!close) return std::nullopt;
      if (!close->closing || close->name != "plist") return fail("</plist> expected");
    } else {
      v = value(*open, 0);
      if (!v) return std::nullopt;
    }
    if (!skipMisc(false)) return std::nullopt;
    if (pos_ != s_.size()) return fail("unexpected text after the property list");
    return v;
  }

 private:
  // `name` is a view into the document. tag() sets at most one of the flags: `closing` for </x>,
  // `empty` for <x/>.
  struct Tag {
    std::string_view name;
    bool closing = false;
    bool empty = false;
  };

  bool error(std::string_view why) {
    // The first failure wins. A separate flag records it because the caller's string may already
    // hold text, and because `error_` may be null.
    if (error_ && !failed_) {
      error_->assign(why);
      error_->append(" at offset ");
      error_->append(std::to_string(pos_));
    }
    failed_ = true;
    return false;
  }
  std::nullopt_t fail(std::string_view why) {
    error(why);
    return std::nullopt;
  }

  bool startsWith(std::string_view p) const { return s_.substr(pos_, p.size()) == p; }

  // Moves past the next `end`.
  bool skipPast(std::string_view end, std::string_view what) {
    auto at = s_.find(end, pos_);
    // pos_ is left alone, so the offset in the message points to the unfinished construct and not
    // to the end of the text.
    if (at == std::string_view::npos) {
      std::string why = "unterminated ";
      why += what;
      return error(why);
    }
    pos_ = at + end.size();
    return true;
  }

  bool skipDoctype() {
    char quote = 0;
    int brackets = 0;
    // Starts after the nine characters of "<!DOCTYPE". In <!DOCTYPE plist [<!ELEMENT a (b)>]> the
    // first '>' stands inside brackets and is passed over; the second ends the declaration.
    // Nothing declared inside is stored, so reference() knows just the five predefined names.
    for (std::size_t i = pos_ + 9; i < s_.size(); ++i) {
      char c = s_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        pos_ = i + 1;
        return true;
      }
    }
    return error("unterminated document type");
  }

  // White space, comments and processing instructions; in the prolog also the document type.
  bool skipMisc(bool prolog) {
    for (;;) {
      while (pos_ < s_.size() && isXmlSpace(s_[pos_])) ++pos_;
      if (startsWith("<!--")) {
        if (!skipPast("-->", "comment")) return false;
      } else if (startsWith("<?")) {
        if (!skipPast("?>", "processing instruction")) return false;
      } else if (prolog && startsWith("<!DOCTYPE")) {
        if (!skipDoctype()) return false;
      } else {
        // Stray text stops the skipping too and is left for the next step, where tag() reports
        // that an element was expected.
        return true;
      }
    }
  }

  std::optional<Tag> tag() {
    if (pos_ >= s_.size() || s_[pos_] != '<') return fail(pos_ >= s_.size() ? "unexpected end" : "element expected");
    ++pos_;
    Tag t;
    if (pos_ < s_.size() && s_[pos_] == '/') {
      t.closing = true;
      ++pos_;
    }
    std::size_t start = pos_;
    while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
    t.name = s_.substr(start, pos_ - start);
    if (t.name.empty()) return fail("element name expected");
    for (;;) {
      while (pos_ < s_.size() && isXmlSpace(s_[pos_])) ++pos_;
      if (pos_ >= s_.size()) return fail("unterminated tag");
      if (s_[pos_] == '>') {
        ++pos_;
        return t;
      }
      if (!t.closing && startsWith("/>")) {
        pos_ += 2;
        t.empty = true;
        return t;
      }
      // An end tag may have white space before its '>' but no attributes.
      if (t.closing) return fail("'>' expected");
      // An attribute (name="value"), which no element here needs.
      std::size_t name = pos_;
      while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
      if (pos_ == name) return fail("attribute expected");
      while (pos_ < s_.size() && isXmlSpace(s_[pos_])) ++pos_;
      if (pos_ >= s_.size() || s_[pos_] != '=') return fail("'=' expected");
      ++pos_;
      while (pos_ < s_.size() && isXmlSpace(s_[pos_])) ++pos_;
      if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) return fail("quoted attribute value expected");
      char quote = s_[pos_++];
      // The value ends at the same kind of quote that opened it, so it may contain the other kind
      // or a '>'. Name and value are checked for form and then dropped.
      if (!skipPast(std::string_view(&quote, 1), "attribute value")) return std::nullopt;
    }
  }

  // Appends line breaks as the XML rules read them: CR LF and a lone CR become LF.
  static void appendNormalized(std::string& out, std::string_view raw) {
    // Used for CDATA sections: "a CR LF b CR c" comes out with one LF after a and one after b.
    // content() does the same for ordinary text as it meets each CR.
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\r') {
        out += raw[i];
      } else {
        out += '\n';
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      }
    }
  }

  bool reference(std::string& out) {
    auto end = s_.find(';', pos_);
    // pos_ stands on the '&'. In the longest plain form, &#x10FFFF;, the semicolon is 9 places
    // further on, so 12 leaves room for a few leading zeros, while a lone '&' far ahead of some
    // semicolon counts as malformed.
    if (end == std::string_view::npos || end - pos_ > 12) return error("malformed reference");
    std::string_view name = s_.substr(pos_ + 1, end - pos_ - 1);
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      bool hex = name[1] == 'x';
      std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t cp = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
      // from_chars may stop early, so `p` must have reached the end: &#65; and &#x41; both give A,
      // &#6z; fails. Surrogates are refused because they are not characters and have no UTF-8
      // form.
      if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || cp > 0x10FFFF ||
          (cp >= 0xD800 && cp < 0xE000))
        return error("malformed character reference");
      if (cp == 0) return error("U+0000 cannot be read from an XML property list");
      // Goes straight to `out`, past the line-break rules, so the writer's &#13; comes back as a
      // real carriage return.
      appendUtf8(out, cp);
    } else {
      return error("unknown entity &" + std::string(name) + ";");
    }
    pos_ = end + 1;
    return true;
  }

  // The character data of `element` up to its end tag.
  std::optional<std::string> content(std::string_view element) {
    std::string out;
    for (;;) {
      // The explicit length 4 keeps the NUL in the search set; built from the bare literal, the
      // view would end before it. Text between these characters is copied in one piece.
      auto next = s_.find_first_of(std::string_view("<&\r\0", 4), pos_);
      if (next == std::string_view::npos) {
        pos_ = s_.size();
        return fail("unterminated <" + std::string(element) + ">");
      }
      out.append(s_.substr(pos_, next - pos_));
      pos_ = next;
      char c = s_[pos_];
      if (c == '\0') return fail("U+0000 cannot be read from an XML property list");
      if (c == '\r') {
        out += '\n';
        // CR LF moves two characters on and a lone CR one; either way a single LF has been added.
        if (startsWith("\r\n")) ++pos_;
        ++pos_;
      } else if (c == '&') {
        if (!reference(out)) return std::nullopt;
      } else if (startsWith("<![CDATA[")) {
        auto end = s_.find("]]>", pos_ + 9);
        if (end == std::string_view::npos) return fail("unterminated CDATA section");
        // References are not expanded in here: &amp; inside a CDATA section stays five characters
        // long.
        std::string_view raw = s_.substr(pos_ + 9, end - pos_ - 9);
        if (raw.find('\0') != std::string_view::npos) return fail("U+0000 cannot be read from an XML property list");
        appendNormalized(out, raw);
        pos_ = end + 3;
      } else if (startsWith("<!--")) {
        // The comment vanishes and the text around it joins up: a<!--x-->b reads as ab.
        if (!skipPast("-->", "comment")) return std::nullopt;
      } else if (startsWith("<?")) {
        if (!skipPast("?>", "processing instruction")) return std::nullopt;
      } else {
        auto end = tag();
        if (!end) return std::nullopt;
        // tag() would accept a nested start tag as well. It is refused here, so elements read
        // through content() cannot have children.
        if (!end->closing || end->name != element) return fail("unexpected element in <" + std::string(element) + ">");
        break;
      }
    }
    // Checked once over the joined text, after the end tag, so an error gives the offset behind
    // the element.
    for (std::size_t i = 0; i < out.size();) {
      if (static_cast<unsigned char>(out[i]) < 0x80) ++i;
      else if (!nextUtf8(out, i)) return fail("text is not UTF-8");
    }
    return out;
  }

  std::optional<Value> integer(std::string_view text) {
    text = trimXmlSpace(text);
    // The sign comes off first and the digits are read as unsigned, because the magnitude of the
    // lowest value, 9223372036854775808, does not fit a signed integer. An unsigned from_chars
    // takes no sign itself, so "+-5" is malformed.
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    int base = 10;
    // 0x1F gives 31 and -0x10 gives -16. A bare 0x stays decimal, stops at the x and is malformed.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      base = 16;
      text.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // On overflow from_chars still moves `p` past all the digits, so trailing junk is reported as
    // malformed and digits alone go on to the range check.
    if (text.empty() || ec == std::errc::invalid_argument || p != text.data() + text.size())
      return fail("malformed integer");
    constexpr auto kMaxSigned = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (ec == std::errc::result_out_of_range || (negative && magnitude > kMaxSigned + 1))
      return fail("integer beyond 64 bits");
    // Negating 9223372036854775808 as int64_t would overflow, so the minimum is named outright.
    if (negative)
      return Value(magnitude == kMaxSigned + 1 ? std::numeric_limits<std::int64_t>::min()
                                               : -static_cast<std::int64_t>(magnitude));
    // Signed as long as the number fits; 9223372036854775808 up to 18446744073709551615 stay
    // unsigned.
    if (magnitude <= kMaxSigned) return Value(static_cast<std::int64_t>(magnitude));
    return Value(magnitude);
  }

  std::optional<Value> real(std::string_view text) {
    text = trimXmlSpace(text);
    // from_chars takes no leading plus, so it is removed here. In "+-1" it is left in place, which
    // makes the text malformed instead of reading it as -1. A number out of range, such as 1e999,
    // fails below as well.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    double d = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return fail("malformed real");
    return Value(d);
  }

  // YYYY-MM-DDTHH:MM:SSZ, in UTC.
  std::optional<Value> date(std::string_view text) {
    text = trimXmlSpace(text);
    // Gives -1 at the first character that is not a digit, so a sign or a space cannot pass as
    // part of a number.
    auto field = [&](std::size_t at, std::size_t n) {
      int v = 0;
      for (std::size_t i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        v = v * 10 + (text[i] - '0');
      }
      return v;
    };
    std::optional<double> seconds;
    // The length is tested first, so the fixed positions here and in `field` exist. In
    // 2024-02-29T12:30:45Z the fields start at 0, 5, 8, 11, 14 and 17.
    if (text.size() == 20 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' &&
        text[16] == ':' && text[19] == 'Z')
      seconds = secondsFromCivil({field(0, 4), field(5, 2), field(8, 2), field(11, 2), field(14, 2), field(17, 2)});
    if (!seconds) return fail("malformed date");
    return makeDate(*seconds);
  }

  std::optional<Value> dict(const Tag& open, int depth) {
    DictBuilder dict;
    if (open.empty) return dict.take();
    for (;;) {
      if (!skipMisc(false)) return std::nullopt;
      auto t = tag();
      if (!t) return std::nullopt;
      // </dict> is accepted where a key could stand, so a key without a value fails further down.
      if (t->closing) {
        if (t->name != "dict") return fail("</dict> expected");
        return dict.take();
      }
      if (t->name != "key") return fail("<key> expected");
      std::string key;
      // <key/> is the empty key, the same as <key></key>.
      if (!t->empty) {
        auto k = content("key");
        if (!k) return std::nullopt;
        key = std::move(*k);
      }
      if (!skipMisc(false)) return std::nullopt;
      auto item = tag();
      if (!item) return std::nullopt;
      if (item->closing) return fail("a value expected after <key>");
      auto v = value(*item, depth + 1);
      if (!v) return std::nullopt;
      dict.add(std::move(key), std::move(*v));
    }
  }

  std::optional<Value> array(const Tag& open, int depth) {
    Value arr = Value::array();
    if (open.empty) return arr;
    for (;;) {
      if (!skipMisc(false)) return std::nullopt;
      auto t = tag();
      if (!t) return std::nullopt;
      // The end tag must match by name; value() never sees it, as it would refuse a closing tag.
      if (t->closing) {
        if (t->name != "array") return fail("</array> expected");
        return arr;
      }
      auto v = value(*t, depth + 1);
      if (!v) return std::nullopt;
      arr.push_back(std::move(*v));
    }
  }

  // `depth`: the arrays and dictionaries around the value.
  std::optional<Value> value(const Tag& open, int depth) {
    std::string_view n = open.name;
    if (open.closing) return fail("unexpected </" + std::string(n) + ">");
    // Tested before going down a level, which bounds the recursion. The writer asks the same
    // function, so the nesting it writes is accepted here.
    if ((n == "dict" || n == "array") && !mayOpenContainer(depth)) return fail(kTooDeep);
    if (n == "dict") return dict(open, depth);
    if (n == "array") return array(open, depth);
    // Unknown elements are refused before their content is read, so the code below deals with
    // these seven names.
    if (n != "string" && n != "integer" && n != "real" && n != "date" && n != "data" && n != "true" && n != "false")
      return fail("unexpected <" + std::string(n) + ">");
    std::string text;
    // <string/> gives an empty string like <string></string>, while <integer/> goes on with empty
    // text and fails as malformed.
    if (!open.empty) {
      auto c = content(n);
      if (!c) return std::nullopt;
      text = std::move(*c);
    }
    // Strings keep their outer white space; numbers and dates trim theirs.
    if (n == "string") return Value(std::move(text));
    if (n == "integer") return integer(text);
    if (n == "real") return real(text);
    if (n == "date") return date(text);
    if (n == "data") {
      std::string compact;
      for (char c : text)
        if (!isXmlSpace(c)) compact += c;
      auto bytes = base64Decode(compact);
      if (!bytes) return fail("malformed Base64 data");
      return makeData(*bytes);
    }
    // <true> </true> is accepted, but any other text inside is refused.
    if (!trimXmlSpace(text).empty()) return fail("unexpected text in <" + std::string(n) + ">");
    return Value(n == "true");
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::string* error_;
  bool failed_ = false;
};

}  // namespace

std::optional<std::string> writeXml(const Value& v, std::string* error) { return XmlWriter(error).document(v); }

// Tag names and the cursor refer to `bytes` during this call; the strings in the returned value
// are copies.
std::optional<Value> readXml(std::string_view bytes, std::string* error) { return XmlReader(bytes, error).document(); }

}  // namespace fnd::plist::detail
