#pragma once
// The cart's amounts: a line's amount is its exact unit price times its whole quantity; amounts
// are shown grouped by "," in threes whatever the device locale, whole ones without decimals and
// the others with two ("2,598", "39.80", "1,299.90").
#include <cstdint>
#include <string>

#include "foundation/numbers.h"

namespace mall {

struct TZShoppingCartProduct;

// The quantity text's leading whole number (0 when it has none).
std::int64_t cartQuantityOf(const std::string& number);
// The unit price read exactly.
fnd::Money cartUnitPrice(const TZShoppingCartProduct& product);
// The unit price read exactly, times the quantity.
fnd::Money cartLineAmount(const TZShoppingCartProduct& product);
std::string cartAmountText(fnd::Money amount);

}  // namespace mall
