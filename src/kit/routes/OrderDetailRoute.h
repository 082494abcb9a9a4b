#pragma once
// The detail of one order.
#include <functional>
#include <string>

#include "ui/reuse.h"

namespace mall {

struct OrderDetailRoute {
  std::string orderSn{};
  std::string cOrderSn{};
  ui::IndexPath indexPath{};                   // the order's row in the list that opened it
  std::function<void(ui::IndexPath)> block{};  // tells that list the order changed
};

}  // namespace mall
