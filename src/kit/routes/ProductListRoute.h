#pragma once
// The product list of a keyword or of a category.
#include <cstdint>
#include <optional>
#include <string>

namespace mall {

struct ProductListRoute {
  enum Type : std::int64_t { Keyword = 0, Category = 1 };
  std::string searchKey{};  // the keyword, or the category id of a category list
  Type type = Keyword;
  std::optional<std::string> title{};
};

}  // namespace mall
