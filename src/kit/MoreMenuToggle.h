#pragma once
// The more button of the order pages: its drop menu ("查找", "购物车", "首页") opens on one tap and
// closes on the next; `open` tells which.
#include "kit/BaseViewController.h"

namespace mall {

void toggleStoreMoreMenu(BaseViewController& screen, bool& open);

}  // namespace mall
