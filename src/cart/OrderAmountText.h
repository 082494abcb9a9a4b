#pragma once
// Amounts of the checkout rows as text, in exact cents: a server amount read as its leading
// decimal number (the platform's reading of a text as a number, without binary rounding), and
// the two money forms the rows print.
#include <string>
#include <string_view>

#include "foundation/numbers.h"
#include "foundation/value.h"

namespace mall {

// The leading decimal number of a text (blanks, an optional sign, digits, an optional fraction;
// more than two decimals round half away from zero); 0 when there is none ("abc", "").
fnd::Money orderAmountOf(std::string_view text);
inline fnd::Money orderAmountOf(const std::string& text) { return orderAmountOf(std::string_view(text)); }
inline fnd::Money orderAmountOf(const char* text) { return orderAmountOf(std::string_view(text)); }
// Numbers as their exact text, texts as above; 0 for anything else (null, missing).
fnd::Money orderAmountOf(const fnd::Value& value);
// Whether an order's deposit ("advance") makes it a deposit order: any amount above 0. The one
// rule for the order page's rows, its amount due and its taps.
inline bool isDepositAdvance(const fnd::Value& advance) { return orderAmountOf(advance) > fnd::Money(); }
// Two decimals always: "30.00", "0.00", "-5.50".
inline std::string twoDecimalAmount(const fnd::Value& value) { return orderAmountOf(value).twoDecimals(); }
// Grouped as the device locale groups numbers; whole amounts without decimals, others with
// two: "2,999", "751.98", "1,000.50" in zh_CN.
std::string groupedAmount(fnd::Money amount);

}  // namespace mall
