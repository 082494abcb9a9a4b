#pragma once
// The page of an order submitted with nothing to pay now (cash on delivery, or a zero amount).
#include "foundation/value.h"

namespace mall {

struct OrderSubmitSucceedRoute {
  fnd::Value order;  // the submission reply's "data"
};

}  // namespace mall
