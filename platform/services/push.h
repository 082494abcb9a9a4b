#pragma once
// Stand-ins for the push-notification service client and the platform's user-notification
// centre. The push client keeps how the app started it and every payload handed to it. The
// centre keeps its delegate and the permission requests; a request stays open until a test or the
// terminal answers it, and notifications reach the delegate only when a test or the terminal
// delivers one. Nothing is granted or delivered on its own. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/value.h"

namespace sdk {

class PushClient {
 public:
  struct State {
    bool started = false;
    std::string appKey;
    fnd::AnyMap launchOptions;
    bool registeredForRemoteNotifications = false;
    bool logEnabled = false;
    // Whether the client shows its own alert for a payload it is handed (on until turned off).
    bool autoAlert = true;
    std::vector<fnd::Value> payloads;  // handed over, oldest first
  };
  static void startWithAppkey(const std::string& appKey, const fnd::AnyMap& launchOptions);
  static void registerForRemoteNotifications();
  static void setLogEnabled(bool enabled);
  static void setAutoAlert(bool enabled);
  static void didReceiveRemoteNotification(const fnd::Value& payload);
  static const State& state();
  static void reset();
};

// The presentation options of a notification and the authorisation options: their sum.
namespace NotificationOption {
inline constexpr int Badge = 1, Sound = 2, Alert = 4;
}

struct UserNotification {
  std::string identifier;
  fnd::Value userInfo = fnd::Value::object();  // the request content's user information
  bool pushTrigger = true;                     // false: a local notification
};

struct UserNotificationResponse {
  UserNotification notification;
  std::string actionIdentifier = "com.apple.UNNotificationDefaultActionIdentifier";
};

class UserNotificationCenter;
class UserNotificationCenterDelegate {
 public:
  virtual ~UserNotificationCenterDelegate() = default;
  // A notification arrives while the app is in front; the completion takes the presentation options.
  virtual void willPresentNotification(UserNotificationCenter&, const UserNotification&,
                                       std::function<void(int options)> completion) {
    completion(0);
  }
  // The user opened a notification.
  virtual void didReceiveNotificationResponse(UserNotificationCenter&, const UserNotificationResponse&,
                                              std::function<void()> completion) {
    completion();
  }
};

class UserNotificationCenter {
 public:
  static UserNotificationCenter& currentNotificationCenter();

  std::weak_ptr<UserNotificationCenterDelegate> delegate;

  // Asks the user for permission; the completion runs when the request is answered.
  void requestAuthorization(int options, std::function<void(bool granted)> completion);
  // The options of every request, oldest first.
  const std::vector<int>& authorizationRequests() const { return requests_; }
  // Answers the oldest open request; false when none is open.
  bool answerAuthorization(bool granted);

  // Delivers a notification as the system does while the app is in front: the presentation
  // options the delegate's completion gave, nothing when there is no delegate or it never called.
  std::optional<int> deliverInForeground(const UserNotification& notification);
  // Delivers the user's opening of a notification: whether the delegate's completion ran.
  bool deliverOpened(const UserNotificationResponse& response);

  void reset();

 private:
  UserNotificationCenter() = default;
  std::vector<int> requests_;
  std::vector<std::function<void(bool)>> open_;
  std::size_t answered_ = 0;
};

}  // namespace sdk
