#pragma once
// The pay page of a submitted order.
#include "core/PaymentTypeData.h"
#include "foundation/value.h"

namespace mall {

struct OrderPayRoute {
  // Where the pay page's back button leads.
  enum BackTapy : int { BackToCart = 0, BackToProduct = 1, BackToOrders = 2 };
  fnd::Value order = fnd::Value::object();  // the order as the submission or the order list gave it
  PaymentTypeList methods;                  // the payment methods offered
  BackTapy back = BackToCart;
};

}  // namespace mall
