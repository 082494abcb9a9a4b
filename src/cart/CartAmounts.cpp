/*
 * Computes cart line amounts from the price and quantity texts, and writes amounts out digit by
 * digit from whole cents, without floating point.
 */
#include "cart/CartAmounts.h"

#include "cart/OrderAmountText.h"
#include "cart/TZShoppingCartProduct.h"
#include "foundation/value.h"

namespace mall {

std::int64_t cartQuantityOf(const std::string& number) { return fnd::longLongValue(std::string_view(number)); }

fnd::Money cartUnitPrice(const TZShoppingCartProduct& product) { return orderAmountOf(product.price); }

fnd::Money cartLineAmount(const TZShoppingCartProduct& product) {
  return cartUnitPrice(product) * cartQuantityOf(product.number);
}

std::string cartAmountText(fnd::Money amount) {
  const std::int64_t cents = amount.cents();
  // Negated as unsigned, since the lowest 64-bit value has no positive signed counterpart.
  std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  const std::string whole = std::to_string(magnitude / 100);
  std::string out = cents < 0 ? "-" : "";
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // For 259800 cents the whole part is "2598"; three digits remain at i = 1, giving "2,598".
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  if (const auto fraction = static_cast<unsigned>(magnitude % 100)) {
    out += '.';
    // Both digits are written, so 5 cents become ".05".
    out += static_cast<char>('0' + fraction / 10);
    out += static_cast<char>('0' + fraction % 10);
  }
  return out;
}

}  // namespace mall
