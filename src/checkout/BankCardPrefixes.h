#pragma once
// Bank-card number prefixes (six or eight digits) and the name of the bank that issues the cards,
// a fixed table (src/checkout/BankCardPrefixes.cpp, written by scripts/bank-card-prefixes).
#include <span>
#include <string_view>

namespace mall {

struct BankCardPrefix {
  std::string_view prefix, bankName;
};

// Every prefix once, sorted by its text.
std::span<const BankCardPrefix> bankCardPrefixes();

}  // namespace mall
