#include "account/LogoutCleanUp.h"

#include <string>
#include <utility>

#include "foundation/notification_center.h"
#include "kit/ShellSingletons.h"
#include "network/LoginModel.h"
#include "network/UserManager.h"
#include "region/HomePageModel.h"
#include "services/customer_service_chat.h"
#include "storage/VTUserDefaults.h"

namespace mall {

RIAWebRequestLib::Handle LogoutCleanUp::clickOutLogin(std::any object, std::function<void(bool success)> replied) {
  if (const std::string mid = LoginModel::memberId(); !mid.empty())
    VTUserDefaults::setValue(fnd::Value(mid), UserDefaultsKey::logoutUnanswered);
  return LoginModel::logoutAccount([object = std::move(object), replied = std::move(replied)](bool success) {
    // Answered, either way (a transport failure included): the person has seen what became of it.
    VTUserDefaults::setValue(std::nullopt, UserDefaultsKey::logoutUnanswered);
    if (replied) replied(success);
    // Cleared, the chat included, only once the server has ended the session.
    if (success) endLocalSession(object);
  });
}

void LogoutCleanUp::endLocalSession(const std::any& object) {
  // The session ends here (however it came to): no logout of it is left to send.
  VTUserDefaults::setValue(std::nullopt, UserDefaultsKey::logoutUnanswered);
  sdk::CustomerServiceChat::logoutMember();
  TZLoginUser::removeUserInfoFromDataBase();
  if (auto clearCart = localCartClearing().get()) clearCart();
  fnd::NotificationCenter::defaultCenter().post(kLogOutSuccess, object);
  ShoppingCartBadge::setBadgeValueForShoppingCart("");
  HomePageModel::createDefaultRegions();
  UserManager::shareManager().userLogout();
}

void LogoutCleanUp::resumeUnansweredLogout() {
  const auto asked = VTUserDefaults::getValueWithKey(UserDefaultsKey::logoutUnanswered);
  if (!asked) return;
  const std::string mid = LoginModel::memberId();
  if (mid.empty() || !asked->is_string() || asked->get<std::string>() != mid) {
    VTUserDefaults::setValue(std::nullopt, UserDefaultsKey::logoutUnanswered);
    return;
  }
  clickOutLogin(std::any(), nullptr);
}

Hook<void()>& LogoutCleanUp::localCartClearing() {
  static Hook<void()> hook;
  return hook;
}

}  // namespace mall
