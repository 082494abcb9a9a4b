#pragma once
// A store web page in the web container.
#include <optional>
#include <string>

namespace mall {

struct WebRoute {
  std::string url{};
  std::optional<std::string> title{};        // the navigation title, fixed
  std::optional<std::string> originTitle{};  // the title shown until the page gives its own
  bool showShare = false;                    // the share button in the navigation bar
};

}  // namespace mall
