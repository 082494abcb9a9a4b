#include "account/LogoutCleanUp.h"

#include <utility>

#include "cart/TZProductSelectStatus.h"
#include "cart/TZShoppingCartProduct.h"
#include "foundation/notification_center.h"
#include "kit/ShellSingletons.h"
#include "network/LoginModel.h"
#include "network/UserManager.h"
#include "region/HomePageModel.h"
#include "services/customer_service_chat.h"
#include "storage/VTDAOBase.h"

namespace mall {

RIAWebRequestLib::Handle LogoutCleanUp::clickOutLogin(std::any object, std::function<void(bool success)> done) {
  sdk::CustomerServiceChat::logoutMember();
  return LoginModel::logoutAccount([object = std::move(object), done = std::move(done)](bool success) {
    if (success) {
      TZLoginUser::removeUserInfoFromDataBase();
      auto& db = VTDAOBase::shardVTDAOBase();
      db.clearTableData(TZShoppingCartProduct());
      db.clearTableData(TZProductSelectStatus());
      fnd::NotificationCenter::defaultCenter().post(kLogOutSuccess, object);
      ShoppingCartBadge::setBadgeValueForShoppingCart("");
      HomePageModel::createDefaultRegions();
      UserManager::shareManager().userLogout();
    }
    if (done) done(success);
  });
}

}  // namespace mall
