#pragma once
// The review composer of an ordered item, or the follow-up review of one already reviewed.
#include <functional>
#include <string>

#include "ui/reuse.h"

namespace mall {

struct ReviewRoute {
  std::string cOrderSn{};
  ui::IndexPath indexPath{};                   // the item's row in the order list
  std::function<void(ui::IndexPath)> block{};  // told after a successful upload
  bool append = false;                         // the follow-up review
};

}  // namespace mall
