#pragma once
// The cart page pushed over another screen (the Cart tab's root is made at launch).
#include <cstdint>

#include "foundation/value.h"

namespace mall {

struct ShoppingCartRoute {
  std::int32_t fromItem = 0;           // 1: opened from the product page
  std::int64_t SelectGoodsNumber = 0;  // how many goods the opener put in the cart
  fnd::Value goodsIdArr{};             // an array: the goods ids to show chosen
};

}  // namespace mall
