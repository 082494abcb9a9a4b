#pragma once
// Signs a shopper in with a social account (platform names "wxsession", "qq", "sina") through the
// social login client and hands the account back as one dictionary for the store's social login:
//   "plat"               the platform name as given
//   "token"              the account information's "access_token"
//   "userId"             its "openid" when that has a value, else its "uid"
//   "gender"             "1" when its "gender" reads "男", "man" or "1", else "0"
//   "profile_image_url"  the avatar address
//   "screen_name"        the display name
// A member without a value is left out; "plat" and "gender" are always there. The completion gets
// nothing when the login or the account-information request does not succeed, or the account
// comes without a "userId" or "token".
#include <functional>
#include <optional>
#include <string>

#include "foundation/value.h"
#include "ui/view.h"

namespace mall {

class UMLoginPublicClass {
 public:
  using LoginInfo = std::function<void(const std::optional<fnd::Value>& accountInfo)>;

  // Runs the platform's login shown over `loginCtr`, then asks for the account information;
  // calls the completion once.
  static void loginWithThirdPlat(const std::string& plat, ui::ViewControllerBase& loginCtr, LoginInfo loginInfo);
  // Drops the stored authorisation of the platform, when there is one.
  static void deleteOauthWithThirdPlat(const std::string& plat);
  // The result dictionary of an account-information dictionary.
  static fnd::Value accountDictionary(const std::string& plat, const fnd::Value& info);
};

}  // namespace mall
