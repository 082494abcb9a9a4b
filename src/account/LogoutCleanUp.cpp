#include "account/LogoutCleanUp.h"

#include <utility>

#include "foundation/notification_center.h"
#include "kit/ShellSingletons.h"
#include "network/LoginModel.h"
#include "network/UserManager.h"
#include "region/HomePageModel.h"
#include "services/customer_service_chat.h"

namespace mall {

RIAWebRequestLib::Handle LogoutCleanUp::clickOutLogin(std::any object, std::function<void(bool success)> replied) {
  return LoginModel::logoutAccount([object = std::move(object), replied = std::move(replied)](bool success) {
    if (replied) replied(success);
    if (!success) return;
    // The chat goes only once the server has ended the session.
    sdk::CustomerServiceChat::logoutMember();
    TZLoginUser::removeUserInfoFromDataBase();
    if (auto clearCart = localCartClearing().get()) clearCart();
    fnd::NotificationCenter::defaultCenter().post(kLogOutSuccess, object);
    ShoppingCartBadge::setBadgeValueForShoppingCart("");
    HomePageModel::createDefaultRegions();
    UserManager::shareManager().userLogout();
  });
}

Hook<void()>& LogoutCleanUp::localCartClearing() {
  static Hook<void()> hook;
  return hook;
}

}  // namespace mall
