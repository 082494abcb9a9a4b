#pragma once
// The store's minisite of a product ("周边门店").
#include <string>

namespace mall {

struct StoreAroundRoute {
  std::string url{};
};

}  // namespace mall
