#pragma once
// The application delegate: the launch sequence and the application's life-cycle, the upgrade
// check and the installed social apps, the return URLs of outside apps with the WeChat responses,
// push messages through the notification centre, and the crash log of uncaught exceptions.
// It is also the delegate of the tab root's tab-bar controller and the AppShell the screens below
// the application layer reach. Everything here runs on the main thread, except the crash handler
// (the crashing thread's).
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/lifetime.h"
#include "foundation/notification_center.h"
#include "foundation/reachability.h"
#include "foundation/value.h"
#include "kit/AppShell.h"
#include "services/push.h"
#include "services/social_client.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/tab_bar.h"
#include "ui/responder.h"

namespace mall {

// kDetectionThirdPartyApp (kit/AppShell.h): posted with the delegate (std::shared_ptr<AppDelegate>)
// as object.
// Posted on a WeChat payment response: kGotoSuccessPage and kGotoFaildPage (pay/WeChatPayment.h).
// Posted when WeChat reports a successful share.
inline constexpr const char* kShareCart = "shareCart";

// Which social apps are installed: none, QQ only, WeChat only, both.
enum ThirdPartyType : std::int64_t { ThirdPartyNone = 1, ThirdPartyQQ = 2, ThirdPartyWeChat = 3, ThirdPartyBoth = 4 };

class AppDelegate : public ui::Responder,
                    public ui::ApplicationDelegate,
                    public ui::AlertViewDelegate,
                    public sdk::WXApiDelegate,
                    public sdk::UserNotificationCenterDelegate,
                    public ui::TabBarControllerDelegate,
                    public AppShell {
 public:
  // The application's delegate, when it is an AppDelegate.
  static std::shared_ptr<AppDelegate> current();
  static std::shared_ptr<AppDelegate> sharedDelegate() { return current(); }

  // ---- launch (the life-cycle handlers not listed do nothing) ----
  // The launch sequence, in its fixed order; true.
  bool didFinishLaunchingWithOptions(ui::Application& application, const fnd::AnyMap& launchOptions) override;
  // Tells the social-share client.
  void applicationDidBecomeActive(ui::Application& application) override;
  // Drops the reference to a pending mandatory upgrade dialog (the one on screen stays).
  void applicationDidEnterBackground(ui::Application& application) override;
  // Detects the installed social apps again and announces a change.
  void applicationWillEnterForeground(ui::Application& application) override;
  // Starts the reachability monitor: losing the network sets the offline flag and shows a toast.
  void networkingStatus();
  void reachabilityChanged(const fnd::Notification& note);
  // The document sub-folder with the paths of the region file and the crash log.
  void initLocalFile();
  // The activation report with the advertising identifier.
  void promotion(const std::string& idfa);
  // Opens the database and logs a stored member into the customer-service chat.
  void VTDAOBaseRun();

  std::shared_ptr<ui::Window> window;  // the app's window (made at launch)
  bool isApiToken = false;             // whether this launch's token fetch succeeded

  // ---- tab root (AppDelegateTabRoot.cpp) ----
  // The five tabs "首页", "分类", "圈子", "购物车", "我的": Home, Cart and Mine by class name from the
  // screen registry, Category and Circle as web pages of the community site, each in a navigation
  // controller; they become the window's root, then the badge is recounted.
  void initRootViewCtrlByTabBar();
  // Tab rules, asked only for a user's taps: the Circle tab opens its page on the current tab
  // instead; the selected tab is not re-tapped while nobody is logged in.
  bool shouldSelectViewController(ui::TabBarController& tabs, ui::ViewController& tab) override;
  // After a tap: once a member is logged in, the login page the Cart tab pushed is taken away.
  void didSelectViewController(ui::TabBarController& tabs, ui::ViewController& tab) override;
  // Makes the badge on first use, hides it and recounts it from the local cart rows.
  void showShoppingCartTotal() override;
  // Shows the count; hidden for a count of 0 or less, "" or "<null>".
  void setBadgeValueForShoppingCart(const std::string& value);
  void setFlagLoginVC(std::shared_ptr<ui::ViewController> login) override { flagLoginVC = std::move(login); }
  std::shared_ptr<ui::TabBarController> tabBarViewController() const override { return tabBarViewController_; }
  // The window made at launch, else the key window.
  std::shared_ptr<ui::Window> appWindow() const override;
  // Always 0.
  int getBadgeValueShoppingProductTotal() const { return 0; }

  std::shared_ptr<ui::ViewController> selectedVC;   // the tab the rules last let through
  std::shared_ptr<ui::ViewController> flagLoginVC;  // the login page the Cart tab pushed
  std::shared_ptr<ui::BadgeView> badgeV;            // the cart badge, made once

  // ---- upgrade check and installed social apps ----
  // Asks the server for a newer version; its reply may show an upgrade dialog.
  void updateVersions();
  // The mandatory dialog (tag 1234) for "must_upgrade"; the optional one (tag 2234) for
  // "choose_upgrade", at most once per calendar day of Beijing time.
  void alertUpgrade(const fnd::Value& data);
  void clickedButtonAtIndex(ui::AlertView& alert, int index) override;
  void willDismissWithButtonIndex(ui::AlertView& alert, int index) override;
  // Sets thirdPartyType from the installed QQ and WeChat apps.
  void detectionThirdPartyApp();

  static constexpr long kMustUpgradeTag = 1234;
  static constexpr long kChooseUpgradeTag = 2234;
  bool isMustUpdata = false;
  std::string mustStr;
  std::shared_ptr<ui::AlertView> mustDialog;
  std::string updataUrl;
  std::int64_t thirdPartyType = ThirdPartyNone;     // as last detected
  std::int64_t tagThirdPartyType = ThirdPartyNone;  // as last announced: what the screens read

  // ---- return URLs, WeChat responses and push messages ----
  // Routes a URL another app opened to the one outside client that understands it.
  bool openURL(ui::Application& application, const std::string& url, const fnd::AnyMap& options) override;
  // The older entry: the event analytics client's URLs, else the WeChat client.
  bool handleOpenURL(ui::Application& application, const std::string& url);
  void onResp(const sdk::WXResponse& response) override;
  void didReceiveRemoteNotification(ui::Application& application, const fnd::Value& payload) override;
  void willPresentNotification(sdk::UserNotificationCenter& center, const sdk::UserNotification& notification,
                               std::function<void(int options)> completion) override;
  void didReceiveNotificationResponse(sdk::UserNotificationCenter& center,
                                      const sdk::UserNotificationResponse& response,
                                      std::function<void()> completion) override;

  // ---- crash log ----
  // Makes the crash-log writer the handler of uncaught exceptions; returns the one it replaced.
  static std::terminate_handler installUncaughtExceptionHandler();
  // Adds one crash to "CarshTarvoMall.txt": the reason under a key made of the time (device zone)
  // between asterisks (no key without a reason), and the stack under "STACKINFO".
  static void writeCrashLog(const std::optional<std::string>& reason, const std::vector<std::string>& stack);

 private:
  std::shared_ptr<AppDelegate> self();
  void registerOutsideServices(const fnd::AnyMap& launchOptions);
  // A new mandatory upgrade dialog with that message, kept in mustDialog and shown.
  void showMustDialog(const std::string& message);

  fnd::Subscription reachabilityObserver_;
  // The badge follows the local cart and the orders submitted, whether or not the Cart tab was shown.
  fnd::Subscription cartTableObserver_, orderSubmittedObserver_;
  std::shared_ptr<fnd::Reachability> hostReach_;
  std::shared_ptr<ui::TabBarController> tabBarViewController_;
};

}  // namespace mall
