#pragma once
// Stand-in for the social login and sharing client, its share half (the login half and the
// accounts it keeps are sdk::SocialLogin): its settings (its own toast
// at the end of a share, the shared URL resource, a title and a link per target platform), the
// shares posted and the authorisations it keeps per platform name ("wxsession", "wxtimeline",
// "sina", "qq", "qzone", ...). Every call is recorded.
//
// A share goes to the target's app, whose screen (the app's name, what is shared, "发送" and
// "取消") covers the app until the shopper answers it there: "发送" answers the share with
// kSocialResponseSuccess (200), "取消" with kSocialResponseCancel. A share to several targets
// first shows the client's sheet of those targets and "取消" (which cancels); the chosen target's
// app screen follows. WeChat's and QQ's targets need their apps installed: the sheet leaves out
// the others, and a share straight to one that is missing fails. One share is shown at a time: a
// share posted while another one's sheet or screen shows fails, as does one with no target or
// nothing to show it over. Failures (kSocialResponseFailure) are answered on the main loop after
// the call returns; a test may answer a share itself. With showsShareResultToast in force when
// the share was posted, the answer also shows the client's own toast, "分享成功" for 200 and
// "分享失败" for anything else. Completions run on the main thread, from the answer. Main thread
// only.
//
// The QQ and WeChat clients' tests whether their apps are installed answer from the
// application's installed URL schemes (ui::Application), which tests and the terminal set.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "services/social_login.h"
#include "ui/image.h"
#include "ui/view.h"

namespace ui {
class AlertController;
}

namespace sdk {

class OutsideAppViewController;

// A network resource a share carries ("image" with its address).
struct SocialUrlResource {
  std::string type;
  std::string url;
  bool operator==(const SocialUrlResource&) const = default;
};

// What one platform's card shows besides the text and the picture.
struct SocialPlatformSettings {
  std::string title;
  std::string url;
  bool operator==(const SocialPlatformSettings&) const = default;
};

class SocialClient {
 public:
  using Completion = std::function<void(const SocialResponse&)>;

  struct Share {
    std::vector<std::string> platforms;
    std::string text;
    std::shared_ptr<ui::Image> image;
    std::optional<SocialUrlResource> urlResource;
    std::weak_ptr<ui::ViewControllerBase> presenter;
    // The per-platform settings in force when it was posted.
    std::map<std::string, SocialPlatformSettings> settings;
    int wechatMessageKind = 0;  // the setting in force when it was posted
    std::optional<int> answer;  // the response code it was answered with
  };

  static SocialClient& shared();

  // ---- settings ----
  // Whether the client shows its own toast when a share ends.
  bool showsShareResultToast = true;
  // The URL resource that shares may carry.
  SocialUrlResource urlResource;
  // The kind of message WeChat's shares go as, in the sharing client's numbering (0: its own
  // default; 4: a web page, as the store's pages ask); it stays until set again.
  int wechatMessageKind = 0;
  void setTitle(const std::string& platform, std::string title);
  void setUrl(const std::string& platform, std::string url);
  const std::map<std::string, SocialPlatformSettings>& platformSettings() const { return settings_; }

  // ---- sharing ----
  // Posts a share (no location); the completion runs when it is answered.
  void postShare(std::vector<std::string> platforms, std::string text, std::shared_ptr<ui::Image> image,
                 std::optional<SocialUrlResource> resource, std::weak_ptr<ui::ViewControllerBase> presenter,
                 Completion completion);
  // The shares posted, oldest first: every open one and the latest answered ones (the oldest
  // answered shares go once more than kKeptShares are kept).
  static constexpr std::size_t kKeptShares = 50;
  const std::vector<Share>& shares() const { return shares_; }
  std::size_t openShares() const;
  // Answers the oldest open share with that response code (its sheet or screen goes); false when
  // none is open.
  bool answerShare(int responseCode);

  // ---- authorisations ----
  // Drops the platform's authorisation and runs the completion with code 200.
  void deleteAuthorization(const std::string& platform, const Completion& completion);
  // Platform names whose authorisation was asked to be dropped, in order.
  const std::vector<std::string>& deletedAuthorizations() const { return deleted_; }

  // ---- registration and return URLs ----
  struct PlatformKeys {
    std::string appKey, appSecret, redirectURL;
    bool operator==(const PlatformKeys&) const = default;
  };
  void setAppKey(std::string key) { appKey_ = std::move(key); }
  const std::string& appKey() const { return appKey_; }
  // Registers a platform ("wechat", "qq", "sina") with its keys and the page shares link back to.
  void setPlatform(const std::string& platform, std::string appKey, std::string appSecret, std::string redirectURL);
  const std::map<std::string, PlatformKeys>& platforms() const { return platforms_; }
  // Logs in through the platform's own app, which returns to `redirectURL`.
  void openSingleSignOn(const std::string& platform, std::string redirectURL);
  const std::map<std::string, std::string>& singleSignOn() const { return singleSignOn_; }
  // A URL a platform's app opened to return to this app: true when its scheme belongs to a
  // registered platform (WeChat: its application ID; QQ: "tencent" and its application ID).
  // Recorded either way.
  bool handleOpenURL(const std::string& url);
  const std::vector<std::string>& handledURLs() const { return handled_; }
  // The app became active again.
  void applicationDidBecomeActive() { ++becameActive_; }
  int becameActiveCount() const { return becameActive_; }

  // Back to the first state: default settings, nothing posted, registered or kept.
  void reset();

 private:
  SocialClient() = default;
  std::string appKey_;
  std::map<std::string, PlatformKeys> platforms_;
  std::map<std::string, std::string> singleSignOn_;
  std::vector<std::string> handled_;
  int becameActive_ = 0;
  std::map<std::string, SocialPlatformSettings> settings_;
  // What an open share still needs, one per share in shares_.
  struct Pending {
    std::uint64_t id = 0;
    Completion completion;  // emptied once answered
    bool showsToast = false;
    std::weak_ptr<ui::AlertController> sheet;
    std::weak_ptr<OutsideAppViewController> screen;
  };
  std::size_t indexOf(std::uint64_t id) const;  // shares_.size() when gone
  bool answer(std::uint64_t id, int responseCode);
  void answerLater(std::uint64_t id, int responseCode);
  // Whether that share's sheet or app screen is on screen.
  bool showing(const Pending& pending) const;
  void showTargets(std::uint64_t id, const std::vector<std::string>& targets);
  void showTargetApp(std::uint64_t id, const std::string& platform);
  // Drops the oldest answered shares beyond kKeptShares.
  void trim();

  std::vector<Share> shares_;
  std::vector<Pending> pending_;
  std::uint64_t nextShareId_ = 1;
  std::vector<std::string> deleted_;
};

// The QQ client's test whether the QQ app is installed.
class QQClient {
 public:
  static constexpr const char* kScheme = "mqq";
  static bool isQQInstalled();
  static void setInstalled(bool installed);
};

// A response of the WeChat app, handed back through a return URL: to a sent message (a share)
// or to a payment. Error code 0 is success, -2 the shopper cancelled, anything else a failure.
struct WXResponse {
  enum class Kind { SendMessage, Pay };
  Kind kind = Kind::SendMessage;
  int errCode = -1;
};

class WXApiDelegate {
 public:
  virtual ~WXApiDelegate() = default;
  virtual void onResp(const WXResponse& /*response*/) {}
};

// The WeChat client: its test whether the WeChat app is installed, the app's registration and
// the return URLs of the WeChat app.
class WeChatClient {
 public:
  static constexpr const char* kScheme = "weixin";
  static bool isWXAppInstalled();
  static void setInstalled(bool installed);

  // Registers the app under its WeChat application ID (false, and nothing kept, for an empty one).
  static bool registerApp(const std::string& appId, const std::string& description);
  static const std::string& registeredAppId();
  static const std::string& registeredDescription();
  // A URL the WeChat app opened to return to this app. One whose scheme is the registered
  // application ID gives the delegate a response at once: host "pay" a payment response, any
  // other host a sent-message response, each with the error code of the query item "ret"
  // (missing or not a number: -1, a failure). Any other URL: false and no response.
  static bool handleOpenURL(const std::string& url, WXApiDelegate& delegate);
  // Every URL handed to handleOpenURL, oldest first.
  static const std::vector<std::string>& handledURLs();
  // No registration, URLs or payments (also run by the test resets).
  static void resetClient();

  // ---- Payments ----
  // Whether the installed WeChat app supports the client's interface (settable; true at first).
  static bool isWXAppSupportApi();
  static void setSupportsApi(bool supports);
  // A payment request, prepared by the merchant's server.
  struct PayReq {
    std::string partnerId, prepayId, nonceStr, package, sign;
    std::uint32_t timeStamp = 0;
    bool operator==(const PayReq&) const = default;
  };
  // Hands the request to the WeChat app: recorded, and its screen ("付款", "取消") shows until the
  // payment is answered. False, with nothing shown, when the app is not installed or the client
  // not registered.
  static bool sendReq(const PayReq& request);
  // Every request sent, oldest first, and how each was answered (its error code) so far.
  static const std::vector<PayReq>& payRequests();
  static std::optional<int> payAnswer(std::size_t index);
  // Answers the oldest open payment: the WeChat app returns to the app with the payment URL
  // "<app id>://pay/?returnKey=<prepay id>&ret=<code>" (0 paid, -2 cancelled). False when none is open.
  static bool answerPayment(int errCode);
  // What "付款" asks: whether the merchant's payment of that request went through (on the main
  // loop). Without a payment service "付款" answers a failure (-1).
  using PaymentService = std::function<void(const PayReq& request, std::function<void(bool paid)> done)>;
  static void setPaymentService(PaymentService service);
};

}  // namespace sdk
