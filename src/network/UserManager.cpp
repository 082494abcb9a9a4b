#include "network/UserManager.h"

#include "foundation/lifetime.h"
#include "foundation/user_defaults.h"
#include "storage/VTUserDefaults.h"

namespace mall {

UserManager& UserManager::shareManager() {
  static UserManager* manager = [] {
    auto* created = new UserManager();
    fnd::registerTestReset([created] {
      created->userInfo.reset();
      created->currentPosition.reset();
    });
    return created;
  }();
  return *manager;
}

void UserManager::saveUserInfo(std::shared_ptr<UserInfoModel> info) {
  userInfo = std::move(info);
  auto& defaults = fnd::UserDefaults::standardUserDefaults();
  if (userInfo) defaults.setObject(UserDefaultsKey::key_login_user_info, userInfo->outPutDic());
  else defaults.removeObject(UserDefaultsKey::key_login_user_info);
}

void UserManager::saveUserName(std::string_view userName) {
  fnd::UserDefaults::standardUserDefaults().setString(UserDefaultsKey::key_login_user_name, userName);
}

void UserManager::userLogout() { saveUserInfo(nullptr); }

std::string UserManager::API_HttpHeaderAuthorization() const {
  std::string value = "Bearer ";
  auto appToken = fnd::UserDefaults::standardUserDefaults().objectForKey(UserDefaultsKey::key_token);
  if (appToken && appToken->is_string()) value += appToken->get<std::string>();
  if (userInfo && !userInfo->token.empty()) value += " " + userInfo->token;
  return value;
}

}  // namespace mall
