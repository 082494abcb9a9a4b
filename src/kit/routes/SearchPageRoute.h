#pragma once
// The search page.
#include <functional>
#include <string>

namespace mall {

struct SearchPageRoute {
  std::string searchKey{};                                        // the keyword shown in the box
  std::function<void(const std::string& keyword)> searchBlock{};  // told the keyword chosen
};

}  // namespace mall
