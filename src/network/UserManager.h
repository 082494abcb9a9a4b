#pragma once
// The session mirror: the member of the running session in memory (with a copy in the platform
// user defaults), the last account name, the position the city chooser picked, the "Authorization"
// value of the interface client, and the presenters of the login and registration screens. The
// mirror is empty at every launch; the stored member row (LoginModel::isLogin) is the durable
// login state. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/AreaModel.h"
#include "core/Hook.h"
#include "network/UserInfoModel.h"

namespace ui {
class ViewController;
}

namespace mall {

class UserManager {
 public:
  using Complete = std::function<void(bool success)>;

  static UserManager& shareManager();
  UserManager(const UserManager&) = delete;
  UserManager& operator=(const UserManager&) = delete;

  // Sets the mirror's member and keeps its dictionary form, without the member token, under
  // "key_login_user_info" (removed for none).
  void saveUserInfo(std::shared_ptr<UserInfoModel> info);
  // Keeps the account name of the last password login under "key_login_user_name". The password
  // is never stored.
  void saveUserName(std::string_view userName);
  // Empties the mirror (the account name stays).
  void userLogout();
  // True while the mirror holds a member.
  bool isLogin() const { return userInfo != nullptr; }
  // "Bearer ", then "key_token" of the platform user defaults when it is a non-empty text, then a
  // blank and the mirrored member's token when that is not empty; "Bearer " alone with neither.
  std::string API_HttpHeaderAuthorization() const;

  // Presents the login screen ("LoginViewController" of the screen registry) as the root of a new
  // PNavigationController, modally and animated, from `controller`. The registration screen
  // ("RegisterView", with "isMember" true) the same way. `complete` gets false when there is no
  // such screen to present; the screen itself reports nothing back. The kit installs the
  // presenter (screenPresenter); without one nothing is presented and `complete` gets false.
  void showUserLoginInController(const std::shared_ptr<ui::ViewController>& controller, Complete complete);
  void showUserRegisterInController(const std::shared_ptr<ui::ViewController>& controller, Complete complete);
  // Presents the screen of that class name from the controller ("isMember" true for the
  // registration).
  using ScreenPresenter = void(const std::shared_ptr<ui::ViewController>& from, const std::string& className,
                               bool isMember, const Complete& complete);
  static Hook<ScreenPresenter>& screenPresenter();

  std::shared_ptr<UserInfoModel> userInfo;     // the mirrored member, or none
  std::shared_ptr<AreaModel> currentPosition;  // kept for the city chooser and handed back

 private:
  UserManager() = default;
};

}  // namespace mall
