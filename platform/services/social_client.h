#pragma once
// Stand-in for the social login and sharing client, its share half (the login half and the
// accounts it keeps are sdk::SocialLogin): its settings (its own toast
// at the end of a share, the shared URL resource, a title and a link per target platform), the
// shares posted and the authorisations it keeps per platform name ("wxsession", "wxtimeline",
// "sina", "qq", "qzone", ...). Every call is recorded. A posted share stays open until a test
// or the terminal answers it with a response code (200 is a success); nothing succeeds on its
// own. Completions run on the main thread, from the answer. Main thread only.
//
// The QQ and WeChat clients' tests whether their apps are installed answer from the
// application's installed URL schemes (ui::Application), which tests and the terminal set.

#include <cstddef>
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

namespace sdk {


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
    std::optional<int> answer;  // the response code it was answered with
  };

  static SocialClient& shared();

  // ---- settings ----
  // Whether the client shows its own toast when a share ends.
  bool showsShareResultToast = true;
  // The URL resource that shares may carry.
  SocialUrlResource urlResource;
  void setTitle(const std::string& platform, std::string title);
  void setUrl(const std::string& platform, std::string url);
  const std::map<std::string, SocialPlatformSettings>& platformSettings() const { return settings_; }

  // ---- sharing ----
  // Posts a share (no location); the completion runs when it is answered.
  void postShare(std::vector<std::string> platforms, std::string text, std::shared_ptr<ui::Image> image,
                 std::optional<SocialUrlResource> resource, std::weak_ptr<ui::ViewControllerBase> presenter,
                 Completion completion);
  // Every share posted, oldest first.
  const std::vector<Share>& shares() const { return shares_; }
  std::size_t openShares() const;
  // Answers the oldest open share with that response code; false when none is open.
  bool answerShare(int responseCode);

  // ---- authorisations ----
  // Drops the platform's authorisation and runs the completion with code 200.
  void deleteAuthorization(const std::string& platform, const Completion& completion);
  // Platform names whose authorisation was asked to be dropped, in order.
  const std::vector<std::string>& deletedAuthorizations() const { return deleted_; }

  // Back to the first state: default settings, nothing posted or kept.
  void reset();

 private:
  SocialClient() = default;
  std::map<std::string, SocialPlatformSettings> settings_;
  std::vector<Share> shares_;
  std::vector<Completion> completions_;  // one per share; emptied once answered
  std::vector<std::string> deleted_;
};

// The QQ client's test whether the QQ app is installed.
class QQClient {
 public:
  static constexpr const char* kScheme = "mqq";
  static bool isQQInstalled();
  static void setInstalled(bool installed);
};

// The WeChat client's test whether the WeChat app is installed.
class WeChatClient {
 public:
  static constexpr const char* kScheme = "weixin";
  static bool isWXAppInstalled();
  static void setInstalled(bool installed);
};

}  // namespace sdk
