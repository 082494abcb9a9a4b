#pragma once
// The product page of one product.
#include <string>

namespace mall {

struct ProductRoute {
  std::string goodsId{};
  bool isDeposit = false;  // a deposit (pre-sale) product
};

}  // namespace mall
