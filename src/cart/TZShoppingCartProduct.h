#pragma once
// One row of the local cart.
#include <functional>
#include <string>

#include "storage/VTDaoModelBase.h"

namespace mall {

struct TZShoppingCartProduct : VTDaoModelBase {
  std::string id, productId, productName, productTitle, price, number, imageUrl;

  TZShoppingCartProduct() { primaryArray = {"productId"}; }

  // Completes, before returning, with the sum of the integer values of `number` over every local
  // cart row (0 when there are none). Does nothing while the database facade is inert.
  static void getShoppingCartProductTotal(const std::function<void(int)>& completion);
  // Deletes every local cart row (logout); no change broadcast.
  static void removeShoppingCartInfoFromDataBase();

  MALL_RECORD(TZShoppingCartProduct, id, productId, productName, productTitle, price, number, imageUrl)
};

}  // namespace mall
