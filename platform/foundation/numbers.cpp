/*
 * Formats numbers for a locale through ICU, and reads and writes money amounts as integer cents.
 * Text input is checked by hand before ICU sees it, so the accepted syntax does not vary with the
 * locale. Money is parsed digit by digit without floating point, and JSON strings and reals go
 * through that same parser.
 */
#include "foundation/numbers.h"

#include <limits>
#include <map>
#include <memory>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include "foundation/dates.h"
#include "foundation/icu_text.h"

namespace fnd {

namespace {
// Built once per locale and thread.
icu::number::LocalizedNumberFormatter* decimalStyle(std::string_view locale) {
  // Per-thread, so it needs no lock. Nothing is erased from it, so a returned pointer stays valid
  // until the thread ends.
  thread_local std::map<std::string, std::unique_ptr<icu::number::LocalizedNumberFormatter>, std::less<>> cache;
  std::string id = locale.empty() ? deviceLocale() : std::string(locale);
  if (auto it = cache.find(id); it != cache.end()) return it->second.get();
  // Nine significant digits count both sides of the point, and ties go to the even digit:
  // 1234567.885 becomes 1,234,567.88 in en_US.
  auto style = std::make_unique<icu::number::LocalizedNumberFormatter>(
      icu::number::NumberFormatter::withLocale(icu::Locale(id.c_str()))
          .precision(icu::number::Precision::minMaxSignificantDigits(1, 9))
          .roundingMode(UNUM_ROUND_HALFEVEN)
          .grouping(UNUM_GROUPING_AUTO));
  return cache.emplace(id, std::move(style)).first->second.get();
}

// An optional sign, digits and an optional fraction after ".", with at least one digit.
bool isPlainDecimal(std::string_view text) {
  std::size_t i = 0, digits = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
  // The digit count rejects "." and a lone sign, while ".5" and "5." pass; the end check rejects
  // "12a".
  return digits > 0 && i == text.size();
}
}  // namespace

using icu_text::toUtf8;

std::optional<std::string> decimalStyleString(std::string_view text, std::string_view locale) {
  if (!isPlainDecimal(text)) return std::nullopt;
  // ICU reads a decimal text without a leading "+" or a bare "." before the fraction.
  std::string digits(text.starts_with('+') ? text.substr(1) : text);
  // Turns ".5" into "0.5" and "-.5" into "-0.5"; the next line turns "12." into "12".
  if (auto point = digits.find('.'); point == 0 || (point == 1 && digits[0] == '-')) digits.insert(point, "0");
  if (digits.ends_with('.')) digits.pop_back();
  UErrorCode status = U_ZERO_ERROR;
  // ICU calls do nothing once `status` holds a failure, so one check after both is enough.
  icu::UnicodeString out = decimalStyle(locale)->formatDecimal(digits, status).toString(status);
  if (U_FAILURE(status)) return std::nullopt;
  return toUtf8(out);
}

std::string decimalStyleString(double value, std::string_view locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString out = decimalStyle(locale)->formatDouble(value, status).toString(status);
  return U_FAILURE(status) ? std::string() : toUtf8(out);
}

std::optional<Money> Money::parse(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Leaves room for the cents: at most `kLimit` * 100 plus a fraction of 100 still fits in 64
  // bits.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 100 - 1;
  std::int64_t yuan = 0;
  std::size_t i = 0, digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    // Tested before multiplying, so `yuan` * 10 plus a digit of up to 9 cannot pass `kLimit`.
    if (yuan > (kLimit - 9) / 10) return std::nullopt;
    yuan = yuan * 10 + (text[i] - '0');
  }
  std::int64_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    int place = 0;
    bool roundUp = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, ++place) {
      // Only the third decimal decides the rounding; later ones are just checked to be digits.
      // "1.2349" gives 123 cents, "1.235" gives 124.
      if (place < 2) fraction = fraction * 10 + (text[i] - '0');
      else if (place == 2) roundUp = text[i] >= '5';
    }
    // A single decimal means tenths: "1299.9" has fraction 9, made 90, for 129990 cents.
    if (place == 1) fraction *= 10;
    // May reach 100, which carries into the yuan in the sum below: "0.999" gives 100 cents.
    if (roundUp) ++fraction;
  }
  if (i != text.size() || digits == 0) return std::nullopt;
  std::int64_t cents = yuan * 100 + fraction;
  // The sign is applied after rounding the magnitude, so halves move away from zero: "-0.005"
  // gives -1 cent.
  return Money(negative ? -cents : cents);
}

std::optional<Money> Money::fromValue(const Value& v) {
  if (v.is_string()) return parse(v.get_ref<const std::string&>());
  if (v.is_number_integer()) {
    auto yuan = v.get<std::int64_t>();
    if (yuan > std::numeric_limits<std::int64_t>::max() / 100 || yuan < std::numeric_limits<std::int64_t>::min() / 100)
      return std::nullopt;
    return Money(yuan * 100);
  }
  // Multiplying the double by 100 would bring in binary error (19.99 * 100 falls just below 1999).
  // A text with an exponent gives nothing.
  if (v.is_number_float()) return parse(numberText(v.get<double>()));
  return std::nullopt;
}

std::string Money::twoDecimals() const {
  // Negated as unsigned, because the smallest 64-bit integer has no positive counterpart.
  std::uint64_t magnitude = cents_ < 0 ? 0 - static_cast<std::uint64_t>(cents_) : static_cast<std::uint64_t>(cents_);
  // The sign is written separately, since the whole part of -5 cents is 0 and would lose it:
  // "-0.05".
  std::string out = cents_ < 0 ? "-" : "";
  out += std::to_string(magnitude / 100);
  const auto fraction = unsigned(magnitude % 100);
  out += '.';
  out += char('0' + fraction / 10);
  out += char('0' + fraction % 10);
  return out;
}

std::string Money::wholeOrTwoDecimals() const {
  std::string text = twoDecimals();
  // The last three characters are ".00" here: "3999.00" becomes "3999".
  return isWhole() ? text.substr(0, text.size() - 3) : text;
}

}  // namespace fnd
