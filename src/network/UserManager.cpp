/*
 * Keeps the running session's member in one process-wide object and copies it into the platform
 * user defaults. saveUserInfo does both steps, and logout is the same call with no member, so
 * memory and defaults are emptied together. The authorization text is built anew at each call from
 * the stored application token and the member in memory. Screens open through a replaceable hook,
 * so this code needs no screen class.
 */
#include "network/UserManager.h"

#include "foundation/lifetime.h"
#include "foundation/user_defaults.h"
#include "storage/VTUserDefaults.h"

namespace mall {

UserManager& UserManager::shareManager() {
  // Created on first use and never deleted, so the reference stays valid while other statics are
  // destroyed at exit. The test reset empties the two fields and keeps the object.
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
  if (!userInfo) {
    defaults.removeObject(UserDefaultsKey::key_login_user_info);
    return;
  }
  // The member token lives in the member row only; the copy in the defaults goes without it.
  fnd::Value copy = userInfo->outPutDic();
  copy.erase("token");
  defaults.setObject(UserDefaultsKey::key_login_user_info, copy);
}

void UserManager::saveUserName(std::string_view userName) {
  fnd::UserDefaults::standardUserDefaults().setString(UserDefaultsKey::key_login_user_name, userName);
}

void UserManager::userLogout() { saveUserInfo(nullptr); }

Hook<UserManager::ScreenPresenter>& UserManager::screenPresenter() {
  static Hook<ScreenPresenter> hook;
  return hook;
}

namespace {
void presentScreen(const std::shared_ptr<ui::ViewController>& from, const std::string& className, bool isMember,
                   const UserManager::Complete& complete) {
  // An installed presenter takes over the duty to answer `complete`.
  if (auto present = UserManager::screenPresenter().get()) return present(from, className, isMember, complete);
  if (complete) complete(false);
}
}  // namespace

void UserManager::showUserLoginInController(const std::shared_ptr<ui::ViewController>& controller, Complete complete) {
  presentScreen(controller, "LoginViewController", false, complete);
}

void UserManager::showUserRegisterInController(const std::shared_ptr<ui::ViewController>& controller,
                                               Complete complete) {
  presentScreen(controller, "RegisterView", true, complete);
}

std::string UserManager::API_HttpHeaderAuthorization() const {
  std::string value = "Bearer ";
  auto appToken = fnd::UserDefaults::standardUserDefaults().objectForKey(UserDefaultsKey::key_token);
  // A stored value of another kind is passed over. With "A" stored and a member token "M" the
  // result is "Bearer A M".
  if (appToken && appToken->is_string()) value += appToken->get<std::string>();
  if (userInfo && !userInfo->token.empty()) value += " " + userInfo->token;
  return value;
}

}  // namespace mall
