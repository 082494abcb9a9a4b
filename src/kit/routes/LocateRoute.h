#pragma once
// The city chooser.
#include <functional>
#include <string>

namespace mall {

struct LocateRoute {
  std::function<void(const std::string& city)> chooseCityBlock{};  // told the city chosen
};

}  // namespace mall
