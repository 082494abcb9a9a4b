#pragma once
// Stand-in for the social login client (WeChat, QQ, Weibo accounts): a login runs the platform's
// authorisation over a presenting screen and an account-information request follows. Every call
// is recorded and stays open until it is answered with a response (code 200 is success); nothing
// succeeds on its own. A login shows the social app's own screen ("授权" and "取消") until it is
// answered: "授权" asks the platform's service (setService: the store's social service, which gives
// an access token to the shopper's account) and answers with what it gives, "取消" answers
// kSocialResponseCancel; a test may answer instead. With a service, an account-information request
// is answered by the service's profile of the authorised account; without one it waits for a test.
// A successful login stores the platform's account. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "ui/view.h"

namespace sdk {

inline constexpr int kSocialResponseSuccess = 200;
inline constexpr int kSocialResponseCancel = 2009;   // the shopper left the authorisation
inline constexpr int kSocialResponseFailure = 2002;  // the platform refused or could not be reached

// The name a platform's app shows ("微信" for "wxsession", "wxtimeline", "wechat..."; "QQ" for "qq"
// and "qzone"; "微博" for "sina"; any other platform's own name).
std::string socialAppName(const std::string& platform);

struct SocialResponse {
  int responseCode = 0;
  // A login: the account ({"accessToken", "usid", ...}); account information: a dictionary of
  // "access_token", "openid" or "uid", "screen_name", "profile_image_url", "gender", ...
  fnd::Value data;
  std::string message;
};

class SocialLogin {
 public:
  using Completion = std::function<void(const SocialResponse& response)>;

  struct Call {
    enum class Kind { Login, AccountInfo, CancelAuth };
    Kind kind = Kind::Login;
    std::string platform;
    std::weak_ptr<ui::ViewControllerBase> presenter;  // a login: the screen it shows over
    bool presentInController = false;                 // a login: shown in that screen's context
  };

  // The platform's authorisation, shown over `presenter`; open until answered.
  static void loginWithPlatform(const std::string& platform, ui::ViewControllerBase& presenter,
                                bool presentInController, Completion completion);
  // The account information of the platform's authorised account; open until answered.
  static void requestAccountInfo(const std::string& platform, Completion completion);
  // The stored accounts, a dictionary by platform name.
  static fnd::Value accounts();
  // Drops the stored authorisation of the platform (answered at once: 200, or 404 for none).
  static void cancelAuthWithPlatform(const std::string& platform, Completion completion);

  // What the social apps ask their platforms: the authorisation of the shopper's account ("授权";
  // a success carries the account: "accessToken", "usid", ...) and the profile of an authorised
  // account (a success carries "access_token", "openid" or "uid", "screen_name", ...). Each answers
  // on the main loop. Empty members: "授权" answers a failure, account information waits.
  struct Service {
    std::function<void(const std::string& platform, Completion done)> authorize;
    std::function<void(const std::string& platform, const fnd::Value& account, Completion done)> accountInfo;
  };
  static void setService(Service service);

  // ---- Recorded calls and the answers (tests, terminal) ----
  static const std::vector<Call>& calls();
  static std::size_t pendingRequests();
  // The kind of the oldest open request.
  static Call::Kind pendingKind();
  // Answers the oldest open request (a login's screen goes); false when none is open. A login
  // answered with 200 stores the response's data as the platform's account.
  static bool answer(SocialResponse response);
  // No calls, no accounts (tests).
  static void reset();
};

}  // namespace sdk
