#pragma once
// Numbers: the platform's decimal-style formatter (ICU) and an exact money type in integer cents.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/value.h"

namespace fnd {

// The decimal-style formatter of `locale` ("" = the device locale, dates.h deviceLocale): grouping
// on, at most 9 significant digits, trailing fraction zeros dropped ("1299.90" -> "1,299.9",
// "3999.00" -> "3,999" in en_US and zh_CN, "3.999" in de_DE). The text is a number as programs
// and servers write one, whatever the locale: an optional sign, digits and an optional fraction
// after "." ("3999.00", "-12.5", ".5"); nothing for anything else ("1,299", "12abc", "").
std::optional<std::string> decimalStyleString(std::string_view text, std::string_view locale = {});
std::string decimalStyleString(double value, std::string_view locale = {});

// An amount of money in exact integer cents (fen).
class Money {
 public:
  constexpr Money() = default;
  static constexpr Money fromCents(std::int64_t cents) { return Money(cents); }

  // A server amount: optional blanks, an optional sign, digits with an optional fraction
  // ("1299.9", "-3", ".5", "12."); more than two decimals round half away from zero. Nothing for
  // anything else (empty, "abc", "1e5", "1,299", out of range).
  static std::optional<Money> parse(std::string_view text);
  // A JSON value: texts as parse, integers as whole yuan, reals through their shortest text.
  static std::optional<Money> fromValue(const Value& v);

  constexpr std::int64_t cents() const { return cents_; }
  constexpr bool isWhole() const { return cents_ % 100 == 0; }

  // Always two decimals: "1999.50", "3999.00", "-0.05".
  std::string twoDecimals() const;
  // Whole amounts without decimals, others with two: "3999", "1999.50", "751.98".
  std::string wholeOrTwoDecimals() const;

  constexpr Money operator+(Money o) const { return Money(cents_ + o.cents_); }
  constexpr Money operator-(Money o) const { return Money(cents_ - o.cents_); }
  constexpr Money operator*(std::int64_t quantity) const { return Money(cents_ * quantity); }
  constexpr Money& operator+=(Money o) {
    cents_ += o.cents_;
    return *this;
  }
  constexpr Money& operator-=(Money o) {
    cents_ -= o.cents_;
    return *this;
  }
  constexpr auto operator<=>(const Money&) const = default;

 private:
  constexpr explicit Money(std::int64_t cents) : cents_(cents) {}
  std::int64_t cents_ = 0;
};

}  // namespace fnd
