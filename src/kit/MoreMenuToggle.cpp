/*
 * Shows or dismisses the screen's drop menu and keeps the caller's flag in step.
 */
#include "kit/MoreMenuToggle.h"

namespace mall {

void toggleStoreMoreMenu(BaseViewController& screen, bool& open) {
  if (open) {
    screen.dismissMore();
    open = false;
    return;
  }
  screen.showMore({"ic-Ellipse.png", "IC-CAR.png", "ic-home.png"}, {"查找", "购物车", "首页"});
  open = true;
}

}  // namespace mall
