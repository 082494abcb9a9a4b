#pragma once
// The after-sales list: the member's requests, or those of one order.
#include <optional>
#include <string>

namespace mall {

struct ServiceRoute {
  std::optional<std::string> orderSn{};  // the order whose requests are shown; none: all of them
};

}  // namespace mall
