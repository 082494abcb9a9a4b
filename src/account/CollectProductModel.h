#pragma once
// A favourite product of the member's favourites list.
#include <string>

#include "core/FieldTable.h"

namespace mall {

struct CollectProductModel : Fielded {
  std::string productFullName, price, imageUrl, productTitle, sku, productId;

  MALL_FIELDS(CollectProductModel, productFullName, price, imageUrl, productTitle, sku, productId)
};

}  // namespace mall
