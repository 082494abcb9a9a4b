#include "cart/ShoppingCartViewController.h"

#include <algorithm>

#include "cart/TZShoppingCartProduct.h"
#include "foundation/log.h"
#include "kit/AppShell.h"
#include "kit/ScreenRegistry.h"
#include "kit/ShellSingletons.h"
#include "network/LoginModel.h"
#include "storage/VTDAOBase.h"
#include "ui/navigation.h"

namespace mall {

void ShoppingCartViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto changed =
      fnd::weakly(self<ShoppingCartViewController>(), [](const std::shared_ptr<ShoppingCartViewController>& page,
                                                         const fnd::Notification&) { page->productCartChange(); });
  keep(VTDAOBase::addTableChangedBroadCast<TZShoppingCartProduct>(changed));
  keep(fnd::subscribe(kSubmitGoodsSucceed, changed));
  keep(fnd::subscribe(BROADCAST_LGOIN_SUCCESS, [](const fnd::Notification&) {
    ShoppingCartBadge::setBadgeValueForShoppingCart(LoginModel::getCartNumber());
  }));
}

void ShoppingCartViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  auto* navigation = navigationController();
  if (LoginModel::isLogin() || !navigation) return;
  auto shown = login_.lock();
  const auto& stack = navigation->viewControllers();
  if (shown && std::find(stack.begin(), stack.end(), shown) != stack.end()) return;
  auto login = ScreenRegistry::make("LoginViewController", {{"hiddenBack", true}});
  if (!login) {
    fnd::log("ShoppingCartViewController: no LoginViewController");
    return;
  }
  login_ = login;
  navigation->pushViewController(login, true);
  if (auto shell = AppShell::current()) shell->setFlagLoginVC(login);
}

void ShoppingCartViewController::productCartChange() {
  if (auto shell = AppShell::current()) shell->showShoppingCartTotal();
}

void registerCartScreens() { ScreenRegistry::registerScreen<ShoppingCartViewController>("ShoppingCartViewController"); }

}  // namespace mall
