#include "kit/UMLoginPublicClass.h"

#include <utility>

#include "services/social_login.h"

namespace mall {

namespace {

// The member of the account information, when it holds a value.
const fnd::Value* accountValue(const fnd::Value& info, const char* key) {
  if (!info.is_object()) return nullptr;
  auto it = info.find(key);
  return it == info.end() || it->is_null() ? nullptr : &*it;
}

// Whether the result dictionary holds a non-empty text form under `key`.
bool hasText(const fnd::Value& result, const char* key) {
  const auto* value = accountValue(result, key);
  const std::string text = value ? fnd::textForm(*value) : std::string();
  return !text.empty() && text != "<null>";
}

}  // namespace

fnd::Value UMLoginPublicClass::accountDictionary(const std::string& plat, const fnd::Value& info) {
  fnd::Value result = fnd::Value::object();
  result["plat"] = plat;
  if (const auto* token = accountValue(info, "access_token")) result["token"] = *token;
  if (const auto* openid = accountValue(info, "openid")) result["userId"] = *openid;
  else if (const auto* uid = accountValue(info, "uid")) result["userId"] = *uid;
  const auto* gender = accountValue(info, "gender");
  const std::string genderText = gender ? fnd::textForm(*gender) : std::string();
  result["gender"] = genderText == "男" || genderText == "man" || genderText == "1" ? "1" : "0";
  if (const auto* avatar = accountValue(info, "profile_image_url")) result["profile_image_url"] = *avatar;
  if (const auto* name = accountValue(info, "screen_name")) result["screen_name"] = *name;
  return result;
}

void UMLoginPublicClass::loginWithThirdPlat(const std::string& plat, ui::ViewControllerBase& loginCtr,
                                            LoginInfo loginInfo) {
  auto done = std::make_shared<LoginInfo>(std::move(loginInfo));
  auto finish = [done](const std::optional<fnd::Value>& result) {
    if (*done) std::exchange(*done, nullptr)(result);
  };
  sdk::SocialLogin::loginWithPlatform(plat, loginCtr, true, [plat, finish](const sdk::SocialResponse& login) {
    if (login.responseCode != sdk::kSocialResponseSuccess) return finish(std::nullopt);
    sdk::SocialLogin::requestAccountInfo(plat, [plat, finish](const sdk::SocialResponse& account) {
      // Without the account there is nothing to sign in with.
      if (account.responseCode != sdk::kSocialResponseSuccess) return finish(std::nullopt);
      // Nor without the account's id and token: the store could not tell whose account it is.
      fnd::Value result = accountDictionary(plat, account.data);
      if (!hasText(result, "userId") || !hasText(result, "token")) return finish(std::nullopt);
      finish(result);
    });
  });
}

void UMLoginPublicClass::deleteOauthWithThirdPlat(const std::string& plat) {
  if (sdk::SocialLogin::accounts().contains(plat)) sdk::SocialLogin::cancelAuthWithPlatform(plat, nullptr);
}

}  // namespace mall
