#pragma once
// The after-sales policy page, or an event page of the product page.
#include <string>

namespace mall {

struct RuleWebRoute {
  bool isEventPag = false;  // true: the event page at `url`; false: the after-sales policy
  std::string url{};
  std::string eventTitle{};
};

}  // namespace mall
