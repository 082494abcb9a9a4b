#pragma once
// The T码 page of the order being confirmed.
#include "foundation/value.h"

namespace mall {

struct TCodeRoute {
  // The order's goods: "productIds", "numbers" and, when the order has an address, "regionId".
  fnd::Value diction = fnd::Value::object();
};

}  // namespace mall
