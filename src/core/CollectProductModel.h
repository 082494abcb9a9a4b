#pragma once
// One product of the member's favourites.
#include <string>

#include "core/JsonModel.h"

namespace mall {

class CollectProductModel : public JSONModel {
 public:
  std::string productFullName, price, imageUrl, productTitle, sku, productId;
  MALL_FIELDS(CollectProductModel, productFullName, price, imageUrl, productTitle, sku, productId)
};

}  // namespace mall
