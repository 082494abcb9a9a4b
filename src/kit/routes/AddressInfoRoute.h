#pragma once
// The member's address book (from the order page: to choose the delivery address).
#include <memory>
#include <optional>
#include <vector>

namespace mall {

class AddressSingleData;  // the address record; read only where the region's header is included

struct AddressInfoRoute {
  // The addresses the opener already holds; none: the page loads them.
  std::optional<std::vector<std::shared_ptr<AddressSingleData>>> addressList{};
};

}  // namespace mall
