/*
 * Reads JSON and CBOR into Value trees and turns values back into JSON, plain text, numbers and
 * booleans. Both parsers go through readLimited, which feeds the library's events to a
 * DepthLimitedBuilder, so one depth check and one style of error reporting serve the two formats.
 * The conversions come in pairs: the overload taking a Value switches on the stored type and hands
 * strings to the overload taking text. The functions share no state, and bad input to a conversion
 * gives a fallback value rather than an error.
 */
#include "foundation/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace fnd {

namespace {

// Builds a value from the library's reading events like its own parser does, and refuses an array
// or dictionary that would open deeper than kMaxNestingDepth: the readers stop there, before they
// go (or recurse) any deeper.
class DepthLimitedBuilder {
 public:
  // The tree is built directly in `root`, held by reference, so `root` must outlive the builder.
  explicit DepthLimitedBuilder(Value& root) : dom_(root, /*allow_exceptions=*/false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool b) { return dom_.boolean(b); }
  bool number_integer(Value::number_integer_t n) { return dom_.number_integer(n); }
  bool number_unsigned(Value::number_unsigned_t n) { return dom_.number_unsigned(n); }
  bool number_float(Value::number_float_t n, const Value::string_t& text) { return dom_.number_float(n, text); }
  bool string(Value::string_t& s) { return dom_.string(s); }
  bool binary(Value::binary_t& b) { return dom_.binary(b); }
  bool key(Value::string_t& k) { return dom_.key(k); }
  // open() runs first, so a refused container never reaches dom_; the false result makes the
  // library's parser stop.
  bool start_object(std::size_t n) { return open() && dom_.start_object(n); }
  bool start_array(std::size_t n) { return open() && dom_.start_array(n); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  // The library calls this for malformed input. Returning false ends the parse, and the text kept
  // here is what readLimited reports.
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    error_ = e.what();
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  // Counts containers open at the same time, not containers in total: `[[],[]]` reaches depth 2,
  // because end_array gives a level back. With 512 open, the next one is refused. The parser then
  // stops without calling parse_error, so the reason has to be set here.
  bool open() {
    if (depth_ == kMaxNestingDepth) {
      error_ = "arrays and objects nested deeper than " + std::to_string(kMaxNestingDepth) + " levels";
      return false;
    }
    ++depth_;
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<Value> dom_;
  int depth_ = 0;
  std::string error_;
};

// The value `read` builds through a DepthLimitedBuilder, or nothing with the reason in `error`.
template <class Read>
std::optional<Value> readLimited(std::string* error, Read&& read) {
  Value root;
  DepthLimitedBuilder builder(root);
  bool ok = false;
  try {
    ok = read(builder);
  } catch (const Value::exception& e) {  // a size beyond what a container can hold
    if (error) *error = e.what();
    return std::nullopt;
  }
  if (ok) return root;
  if (error) *error = builder.error().empty() ? "malformed input" : builder.error();
  return std::nullopt;
}

}  // namespace

std::optional<Value> parseJson(std::string_view text, std::string* error) {
  return readLimited(error, [text](DepthLimitedBuilder& builder) {
    // Strict means that the text must end after one value: `1 2` is refused rather than read as 1.
    return Value::sax_parse(text.begin(), text.end(), &builder, Value::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/false);
  });
}

std::optional<Value> parseCbor(std::string_view bytes, std::string* error) {
  return readLimited(error, [bytes](DepthLimitedBuilder& builder) {
    // The library's reader, told to keep the tag of a binary value as its subtype.
    auto input = nlohmann::detail::input_adapter(bytes.begin(), bytes.end());
    using Reader = nlohmann::detail::binary_reader<Value, decltype(input), DepthLimitedBuilder>;
    // With `store`, a tag before a binary value becomes its subtype; the library's default
    // handling would treat the tag as a parse error.
    return Reader(std::move(input), Value::input_format_t::cbor)
        .sax_parse(Value::input_format_t::cbor, &builder, /*strict=*/true, Value::cbor_tag_handler_t::store);
  });
}

std::string toJson(const Value& v, bool pretty) {
  return v.dump(pretty ? 2 : -1, ' ', false, Value::error_handler_t::replace);
}

std::string numberText(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  // The shortest form of a double needs at most 24 characters, as in "-1.7976931348623157e+308",
  // so to_chars can't run out of room and its error code isn't checked.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, res.ptr);
  // to_chars writes "1e+21"; keep that form, as the platform does.
  return s;
}

std::string textForm(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
      return "<null>";
    case Value::value_t::boolean:
      return v.get<bool>() ? "1" : "0";
    case Value::value_t::number_integer:
      return std::to_string(v.get<std::int64_t>());
    case Value::value_t::number_unsigned:
      return std::to_string(v.get<std::uint64_t>());
    case Value::value_t::number_float:
      return numberText(v.get<double>());
    case Value::value_t::string:
      // A string on its own comes out without quotes; inside an array or dictionary it goes
      // through toJson and is quoted and escaped.
      return v.get_ref<const std::string&>();
    default:
      return toJson(v);
  }
}

// A key that is present with a null value gives "<null>", not nothing; only a missing key or a
// non-dictionary gives nothing.
std::optional<std::string> textFormIfPresent(const Value& obj, std::string_view key) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  if (it == obj.end()) return std::nullopt;
  return textForm(*it);
}

std::string textForm(const Value& obj, std::string_view key) {
  return textFormIfPresent(obj, key).value_or(std::string());
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::size_t skipBlanks(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && isBlank(t[i])) ++i;
  return i;
}

// Reads [blanks][sign]digits, saturating at the limits of T.
template <class T>
T readInteger(std::string_view t) {
  std::size_t i = skipBlanks(t);
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  using U = std::make_unsigned_t<T>;
  // The magnitude is gathered unsigned because the negative side reaches one further: for 32 bits
  // the limit is 2147483647, or 2147483648 after a minus.
  const U limit = negative ? U(std::numeric_limits<T>::max()) + 1 : U(std::numeric_limits<T>::max());
  U acc = 0;
  bool saturated = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    if (saturated) continue;
    U digit = U(t[i] - '0');
    // Tests whether acc * 10 + digit would pass the limit without computing it, as that could
    // wrap. For positive 32-bit text with acc 214748364, a 7 passes and gives 2147483647; an 8
    // compares against 214748363 and saturates.
    if (acc > (limit - digit) / 10) {
      saturated = true;
      acc = limit;
    } else {
      acc = acc * 10 + digit;
    }
  }
  // The minimum is returned by itself because its magnitude doesn't fit in T, so it can't be
  // converted first and negated after.
  if (negative) return acc == U(std::numeric_limits<T>::max()) + 1 ? std::numeric_limits<T>::min() : -T(acc);
  return T(acc);
}

template <class T>
T saturate(double d) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(d)) return 0;
  // The 64-bit maximum rounds up to 2^63 as a double, so `>=` is needed: 2^63 itself must not
  // reach the cast. What does is truncated toward zero, -2.9 to -2.
  if (d >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  if (d <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  return T(d);
}

template <class T>
T saturateInt(std::int64_t v) {
  if (v > std::int64_t(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  if (v < std::int64_t(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  return T(v);
}

}  // namespace

std::int32_t intValue(std::string_view text) { return readInteger<std::int32_t>(text); }
std::int64_t longLongValue(std::string_view text) { return readInteger<std::int64_t>(text); }

double doubleValue(std::string_view text) {
  std::size_t i = skipBlanks(text);
  std::size_t start = i;
  if (i < text.size() && text[i] == '+') start = ++i;  // from_chars takes no '+'
  double d = 0;
  auto res = std::from_chars(text.data() + start, text.data() + text.size(), d);
  // from_chars leaves `d` unchanged here, so returning it would turn "1e999" into 0 instead of
  // infinity. The matched part is copied because strtod needs a terminated string.
  if (res.ec == std::errc::result_out_of_range) {
    // Too large or too small: fall back to strtod's saturated reading.
    std::string s(text.substr(start, std::size_t(res.ptr - text.data()) - start));
    return std::strtod(s.c_str(), nullptr);
  }
  if (res.ec != std::errc()) return 0;
  return d;
}

// Only the first character after the zeros decides: "007" and "yes" are true, while "0", "no" and
// "0.5" are false, the last because it stops at the point.
bool boolValue(std::string_view text) {
  std::size_t i = skipBlanks(text);
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  char c = text[i];
  return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

std::int32_t intValue(const Value& v) {
  switch (v.type()) {
    case Value::value_t::boolean:
      return v.get<bool>() ? 1 : 0;
    case Value::value_t::number_integer:
      return saturateInt<std::int32_t>(v.get<std::int64_t>());
    // The JSON parser stores non-negative integers as unsigned, so this is the usual case for
    // them. The comparison is made unsigned, before narrowing: 3000000000 gives 2147483647.
    case Value::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      return u > std::uint64_t(std::numeric_limits<std::int32_t>::max()) ? std::numeric_limits<std::int32_t>::max()
                                                                         : std::int32_t(u);
    }
    case Value::value_t::number_float:
      return saturate<std::int32_t>(v.get<double>());
    case Value::value_t::string:
      // The explicit string_view selects the text overload; a std::string would convert equally
      // well to a Value and make the call ambiguous.
      return intValue(std::string_view(v.get_ref<const std::string&>()));
    default:
      return 0;
  }
}

std::int64_t longLongValue(const Value& v) {
  switch (v.type()) {
    case Value::value_t::boolean:
      return v.get<bool>() ? 1 : 0;
    case Value::value_t::number_integer:
      return v.get<std::int64_t>();
    case Value::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      return u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                         : std::int64_t(u);
    }
    case Value::value_t::number_float:
      return saturate<std::int64_t>(v.get<double>());
    case Value::value_t::string:
      return longLongValue(std::string_view(v.get_ref<const std::string&>()));
    default:
      return 0;
  }
}

double doubleValue(const Value& v) {
  switch (v.type()) {
    case Value::value_t::boolean:
      return v.get<bool>() ? 1 : 0;
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
      // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
      return v.get<double>();
    case Value::value_t::string:
      return doubleValue(std::string_view(v.get_ref<const std::string&>()));
    default:
      return 0;
  }
}

bool boolValue(const Value& v) {
  switch (v.type()) {
    case Value::value_t::boolean:
      return v.get<bool>();
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
      // Compared as a double, not cut to an integer, so the number 0.5 is true although the text
      // "0.5" is false.
      return v.get<double>() != 0;
    case Value::value_t::string:
      return boolValue(std::string_view(v.get_ref<const std::string&>()));
    default:
      return false;
  }
}

}  // namespace fnd
