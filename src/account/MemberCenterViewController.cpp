#include "account/MemberCenterViewController.h"

#include "kit/ShellSingletons.h"
#include "network/LoginModel.h"

namespace mall {

void MemberCenterViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  keep(fnd::subscribe(BROADCAST_LGOIN_SUCCESS, [](const fnd::Notification&) {
    ShoppingCartBadge::setBadgeValueForShoppingCart(LoginModel::getCartNumber());
  }));
}

}  // namespace mall
