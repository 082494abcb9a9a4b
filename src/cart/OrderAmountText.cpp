/*
 * Reads the leading decimal number of a text or value as exact cents and prints cents in the
 * locale's grouped form. Input without a usable number becomes zero instead of an error, so
 * callers cannot tell "0" from "abc".
 */
#include "cart/OrderAmountText.h"

#include <cstdint>

namespace mall {

fnd::Money orderAmountOf(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digitsFrom = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // Set by a digit on either side of the point: "5." and ".5" count, while "-" and "." give 0.
  bool digits = i > digitsFrom;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fractionFrom = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    digits = digits || i > fractionFrom;
  }
  if (!digits) return {};
  // Passes on just the scanned part: " 12.5元" is parsed as "12.5".
  return fnd::Money::parse(text.substr(start, i - start)).value_or(fnd::Money{});
}

fnd::Money orderAmountOf(const fnd::Value& value) {
  if (value.is_string()) return orderAmountOf(value.get_ref<const std::string&>());
  if (value.is_number()) return fnd::Money::fromValue(value).value_or(fnd::Money{});
  return {};
}

std::string groupedAmount(fnd::Money amount) {
  const std::int64_t cents = amount.cents();
  // Negates as unsigned, because the smallest 64-bit value has no positive signed counterpart.
  const std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  std::string out = cents < 0 ? "-" : "";
  // The whole part through the device locale's formatter (exact: a whole number of at most nine
  // digits), the fraction as its two digits after the locale's decimal separator.
  out += fnd::decimalStyleString(static_cast<double>(magnitude / 100));
  if (const auto fraction = static_cast<unsigned>(magnitude % 100)) {
    // Dropping the first and last character of a formatted 0.5 leaves the separator, even one of
    // several bytes.
    const std::string half = fnd::decimalStyleString(0.5);  // "0.5", "0,5"
    out += half.size() > 2 ? half.substr(1, half.size() - 2) : ".";
    out += static_cast<char>('0' + fraction / 10);
    // Both digits are written, so 1005 cents end in "05"; -100050 cents give "-1,000.50" in zh_CN.
    out += static_cast<char>('0' + fraction % 10);
  }
  return out;
}

}  // namespace mall
