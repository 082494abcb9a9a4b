#pragma once
// The delivery tracking of an order.
#include <string>

namespace mall {

struct LogisticsTrackingRoute {
  std::string orderSn{};
  std::string cOrderSn{};
  bool isOrderDetails = false;  // opened from the order detail
};

}  // namespace mall
