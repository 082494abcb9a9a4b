#pragma once
// The login facade: the API token every bearer header carries, the password and social-account
// logins, the logout on the server, the member's cart count at login, and the login state read
// from the stored member row. It keeps nothing itself: the API token and the small values live in
// VTUserDefaults, the member in the TZLoginUser table and in the session mirror (UserManager).
//
// Login state: a member is logged in while the stored row's token is not blank. getLoginUserID
// returns that token (not the member id): it is the second half of every bearer header.
#include "core/NotificationNames.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/value.h"
#include "network/BaseData.h"
#include "network/RIAWebRequestLib.h"
#include "network/TZLoginUser.h"

namespace mall {

// A login the store accepted whose member could not be kept on the device.
inline constexpr const char* kMemberNotKeptText = "登录信息无法保存，请检查手机存储空间";

// The text form of a value, or the empty text when it is blank: missing, null, "" or "<null>".
std::string textUnlessBlank(const std::optional<fnd::Value>& value);

// The reply model of both logins: the member row made from the reply's "data" dictionary (none
// when "data" is not one).
class LoginData : public BaseData {
 public:
  void setResponseModelFromDic(const fnd::Value& dic) override;
  std::shared_ptr<TZLoginUser> userInfo;
};

class LoginModel {
 public:
  // (success, the token; or the server's message on a refusal; or the empty text).
  using TokenBlock = std::function<void(bool success, const fnd::Value& value)>;
  // (success, the member row on success, none on failure).
  using LoginBlock = std::function<void(bool success, std::shared_ptr<TZLoginUser> user)>;
  using LogoutBlock = std::function<void(bool success)>;

  static constexpr double kTokenTimeoutSeconds = 15;
  // The Info.plist setting holding the client secret of the token fetch.
  static constexpr const char* kClientSecretKey = "TokenClientSecret";

  // ---- API token ----
  // Fetches the API token synchronously (15 s, no header) and stores it under "APITOKEN"; the
  // block runs before this returns. Any failure keeps the stored token.
  static void getApiToken(const TokenBlock& block);
  // The same in two steps: the request is sent now, and getApiToken(sent, block) waits for its
  // reply, so that the caller can do other work while the store answers.
  static fnd::HttpClient::Ahead requestApiToken();
  static void getApiToken(fnd::HttpClient::Ahead sent, const TokenBlock& block);
  // The text under "APITOKEN", "" when blank.
  static std::string getLocalApiToken();
  static void saveApiTokenToLocal(const std::string& token);

  // ---- logins and logout (blocks run on the main loop; a failed input check runs it at once) ----
  // Checks the input (toasts "请输入账号", "请输入密码", "请输入正确的手机/邮箱",
  // "请输入6~20个数字、字母、下划线、区分大小写"), then logs in and stores the session: the mirror,
  // the account name (never the password), the member row, the cart count, "Is_ThirdParty_Login"
  // "2" and BROADCAST_LGOIN_SUCCESS. A reply without a member id is a failed login ("登录失败"),
  // and nothing is stored; so is one that comes after another member logged in since it was sent
  // (answerMayLogIn), and one whose member row cannot be written (keepLoggedInMember). The session is stored whatever
  // became of the caller: a page that asks does not cancel the request when it goes. Returns the request's handle (0
  // when nothing was sent).
  static RIAWebRequestLib::Handle loginTarvoMall(const std::string& account, const std::string& psd, LoginBlock block);
  // The social-account login with the wrapper's login information ("plat", "userId",
  // "screen_name", "token", "profile_image_url"); stores the session like the password login, with
  // "Is_ThirdParty_Login" "1", the row's blank avatar and nickname taken from the login information.
  static RIAWebRequestLib::Handle thirdPartyLoginTarvoMall(const fnd::Value& loginInfo, LoginBlock block);
  // Tells the server the member logs out; on success shows "退出成功". Clears nothing locally.
  static RIAWebRequestLib::Handle logoutAccount(LogoutBlock block);

  // First check: a blank account or password shows its toast and gives false.
  static bool validateAccountAndPsdisNotNull(const std::string& account, const std::string& psd);
  // Second and third checks: a mobile number, e-mail address or letters-and-digits account; a
  // password of 6 to 20 letters, digits or "_".
  static bool checkAccountAndPsd(const std::string& account, const std::string& psd);

  // ---- the order of logins ----
  // A login (password, social, or a registration, which logs its new member in) as it is sent:
  // its place among the logins sent, and the member stored then ("" for nobody).
  struct LoginSent {
    std::uint64_t serial = 0;
    std::string storedMid;
  };
  static LoginSent loginSent();
  // Whether the answer of that login may store its member `mid`; when it may, the stored member
  // is taken as that login's. It may not when another member was stored since it was sent, save
  // by a login sent before it whose answer came first: a member who logged in meanwhile stays,
  // and of two logins out at once the later one's member is the one logged in.
  static bool answerMayLogIn(const LoginSent& sent, const std::string& mid);

  // ---- cart count ----
  // Stores the value's text form under "ShoppingCartProductTotalKey" ("" when blank).
  static void saveCartNumber(const fnd::Value& value);
  static std::string getCartNumber();

  // ---- login state ----
  static bool isLogin();
  // The stored member row's token; "" when there is no row or its token is blank.
  static std::string getLoginUserID();
  static std::shared_ptr<TZLoginUser> getLoginUserInfoFromLocal();
  // The stored member row's member id; "" when no row is stored. Taken when a member's request is
  // sent, to ask of its answer whether that member is still the stored one.
  static std::string storedMemberId();
  // The stored member row is that member's: a late answer for a member who logged out since is
  // not written into the row of whoever is stored now.
  static bool isStoredMember(const std::string& mid);
  // The logged-in member's id: the session's member, else (after a relaunch, before a login) the
  // stored row's while it holds a token; "" when nobody is logged in.
  static std::string memberId();
  // Stores the row (and logs the member into the chat); false for none or a failed write.
  static bool writeLoginUserInfoToLocal(const std::shared_ptr<TZLoginUser>& user);
  // The first step of storing a login's member, before anything else of the session: stores the
  // row, or says kMemberNotKeptText (a full or read-only device) in place of the run's general
  // notice of that refusal and gives false, the login then failing with nothing of it set.
  static bool keepLoggedInMember(const std::shared_ptr<TZLoginUser>& user);
};

}  // namespace mall
