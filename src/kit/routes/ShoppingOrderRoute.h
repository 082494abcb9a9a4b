#pragma once
// The order confirmation page, for the cart's chosen rows or for one product bought at once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mall {

struct TZShoppingCartProduct;  // the cart's row record; read only where the cart's header is included

struct ShoppingOrderRoute {
  std::vector<std::shared_ptr<TZShoppingCartProduct>> goodsInfoArray{};  // from the cart
  std::vector<std::string> id_numArray{};  // from the product page: goods id, then the quantity
  std::string regionId{};                  // from the product page: the member's region
  std::int32_t isBook = 0;                 // 1: a deposit (pre-sale) order
  bool isGoodsDetails = false;             // opened from the product page
};

}  // namespace mall
