#pragma once
// The T码 page of the order being confirmed.
#include <memory>

#include "foundation/value.h"
#include "ui/view_controller.h"

namespace mall {

struct TCodeRoute {
  // The order's goods: "productIds", "numbers" and, when the order has an address, "regionId".
  fnd::Value diction = fnd::Value::object();
  // The order page that hears the accepted code, also when the answer comes after the T码 page
  // was left.
  std::weak_ptr<ui::ViewController> orderPage{};
};

}  // namespace mall
