// The launch sequence and the application's life-cycle handlers.
#include <memory>
#include <utility>

#include "app/AppDelegate.h"

#include "account/LogoutCleanUp.h"
#include "app/OutsideServices.h"
#include "foundation/bundle.h"
#include "foundation/http_client.h"
#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "foundation/sandbox.h"
#include "foundation/url.h"
#include "foundation/user_defaults.h"
#include "kit/ChatSettings.h"
#include "kit/ScreenRegistry.h"
#include "kit/SharePanelView.h"
#include "kit/ShellSingletons.h"
#include "kit/Tools.h"
#include "kit/UMSharePublicClass.h"
#include "kit/WSAlertCenter.h"
#include "home/HomeViewController.h"
#include "network/LoginModel.h"
#include "network/TZLoginUser.h"
#include "network/RIAWebRequestLib.h"
#include "network/ServerEnvironment.h"
#include "region/HomePageModel.h"
#include "services/analytics.h"
#include "services/customer_service_chat.h"
#include "services/web_image.h"
#include "storage/LocalResourceModel.h"
#include "storage/VTDAOBase.h"
#include "storage/VTUserDefaults.h"

namespace mall {

namespace {

// The longest the region tree waits for the first screen's requests.
constexpr double kRegionTreeWaitSeconds = 3;

// The store's region tree (a large reply, read and parsed as it arrives) is asked for once the
// requests of the first screen have been answered, so that it takes nothing from that screen:
// nothing shows it before a region is chosen. After kRegionTreeWaitSeconds it is asked for
// whatever is still under way. Like the activation report it goes out as the launch sends it
// before the member is read: with the API token alone.
void askForRegionTreeOnceAnswered() {
  auto asked = std::make_shared<bool>(false);
  auto ask = [asked] {
    if (std::exchange(*asked, true)) return;
    HomePageModel::getRegionInfo(
        [](bool loaded, const fnd::Value*) {
          if (!loaded) Tools::alertWithMessage("请求区域地址信息失败!");
        },
        false);
  };
  fnd::HttpClient::shared().whenIdle(ask);
  fnd::dispatch::after(kRegionTreeWaitSeconds, ask);
}

// The share service's report policy for the page analytics: send at launch.
constexpr int kReportPolicyAtLaunch = 1;
constexpr const char* kWeChatDescription = "demo 2.0";
constexpr const char* kNetworkLostText = "您的网络开小差了,请检查";
}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::current() {
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate);
}

std::shared_ptr<AppDelegate> AppDelegate::self() {
  return std::static_pointer_cast<AppDelegate>(ui::Responder::shared_from_this());
}

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application& application, const fnd::AnyMap& launchOptions) {
  fnd::log("根目录  " + fnd::Sandbox::home().string());
  isMustUpdata = false;
  application.statusBarStyle = ui::StatusBarStyle::LightContent;
  const std::string idfa = application.advertisingIdentifier;
  registerOutsideServices(launchOptions);

  updateVersions();
  detectionThirdPartyApp();
  tagThirdPartyType = thirdPartyType;
  // The share panel shows the QQ and WeChat boxes by the value last announced.
  SharePanelView::setInstalledAppCodeSource([weak = std::weak_ptr<AppDelegate>(self())] {
    auto delegate = weak.lock();
    return delegate ? delegate->tagThirdPartyType : UMSharePublicClass::installedAppCode();
  });

  window = ui::make<ui::Window>(ui::Screen::main().bounds());
  window->setBackgroundColor(ui::Color::whiteColor());
  networkingStatus();
  initLocalFile();
  installUncaughtExceptionHandler();

  // The token fetch holds the main thread (at most 15 s); its block runs before it returns. The
  // local database opens while the store answers: it needs nothing of the token. The device's
  // reports of this launch (the activation, the region tree) carry the API token alone all the
  // same: they do not tie the device to the stored member.
  isApiToken = true;
  auto token = LoginModel::requestApiToken();
  // A launch that shows the tabs asks for the Home tab's data next: they arrive while the launch
  // runs (the token's answer, the database) instead of after the tab has loaded.
  const bool tabsShown = fnd::UserDefaults::standardUserDefaults().boolForKey(UserDefaultsKey::FirLaunch);
  if (tabsShown) HomeViewController::prefetchFirstRequests();
  VTDAOBaseRun();
  LoginModel::getApiToken(std::move(token), [this](bool success, const fnd::Value&) {
    isApiToken = success;
    if (success) HomePageModel::createDefaultRegions();
  });
  if (isApiToken) promotion(idfa);
  // Also without the API token: a store slow at this start may have come back by the logout's
  // answer.
  // A member row an ended session left behind (the device was full) goes now.
  TZLoginUser::removeDroppedRow();
  LogoutCleanUp::resumeUnansweredLogout();

  auto& defaults = fnd::UserDefaults::standardUserDefaults();
  if (tabsShown) {
    initRootViewCtrlByTabBar();
  } else {
    if (auto intro = ScreenRegistry::make("IntroPageViewController")) window->setRootViewController(intro);
    else fnd::log("launch: no intro pages to show");
    defaults.setBool(UserDefaultsKey::FirLaunch, true);
  }
  window->makeKeyAndVisible();
  if (isApiToken) fnd::dispatch::main(askForRegionTreeOnceAnswered);
  return true;
}

void AppDelegate::registerOutsideServices(const fnd::AnyMap& launchOptions) {
  const OutsideServices keys = OutsideServices::fromInfoPlist();
  const std::string version = fnd::Bundle::mainBundle().shortVersionString();

  auto& share = sdk::SocialClient::shared();
  share.setAppKey(keys.shareAppKey);
  // The WeChat application secret stays with the store's server: the client is given none.
  share.setPlatform("wechat", keys.weChatAppID, "", keys.shareHomePageURL);
  share.openSingleSignOn("sina", keys.weiboRedirectURL);
  share.setPlatform("qq", keys.qqAppID, keys.qqAppKey, keys.shareHomePageURL);

  sdk::PageAnalytics::startWithAppkey(keys.shareAppKey, kReportPolicyAtLaunch, "");
  sdk::PageAnalytics::setAppVersion(version);
  sdk::EventAnalytics::startWithAccountId(keys.eventAnalyticsAccountID);
  sdk::EventAnalytics::setLogEnabled(true);

  sdk::CustomerServiceChat::setServerAddress(chatFlashServerUrl());
  sdk::CustomerServiceChat::initSDK(keys.chatSiteID, keys.chatSDKKey);
  sdk::CustomerServiceChat::setLinkCardsEnabled(false);

  sdk::WeChatClient::registerApp(keys.weChatAppID, kWeChatDescription);

  sdk::PushClient::startWithAppkey(keys.shareAppKey, launchOptions);
  sdk::PushClient::registerForRemoteNotifications();
  auto& center = sdk::UserNotificationCenter::currentNotificationCenter();
  center.delegate = self();
  using namespace sdk::NotificationOption;
  center.requestAuthorization(Badge | Sound | Alert, [](bool) {});
  sdk::PushClient::setLogEnabled(true);
}

void AppDelegate::applicationDidBecomeActive(ui::Application&) {
  sdk::SocialClient::shared().applicationDidBecomeActive();
}

void AppDelegate::applicationDidEnterBackground(ui::Application&) {
  if (isMustUpdata) mustDialog.reset();
}

void AppDelegate::applicationWillEnterForeground(ui::Application&) {
  detectionThirdPartyApp();
  if (tagThirdPartyType == thirdPartyType) return;
  tagThirdPartyType = thirdPartyType;
  fnd::NotificationCenter::defaultCenter().postFrom(kDetectionThirdPartyApp, self());
}

void AppDelegate::networkingStatus() {
  // A store on loopback (LAN development) is reachable without any other network.
  if (const auto api = fnd::URL::parse(ServerEnvironment::ApiBaseUrl()))
    fnd::Reachability::setInterfaceHost(api->host());
  reachabilityObserver_ =
      fnd::subscribe(fnd::kReachabilityChangedNotification,
                     fnd::weakly(self(), [](const std::shared_ptr<AppDelegate>& delegate,
                                            const fnd::Notification& note) { delegate->reachabilityChanged(note); }));
  hostReach_ = fnd::Reachability::reachabilityWithHostname(OutsideServices::fromInfoPlist().reachabilityHost);
  hostReach_->reachableBlock = [](fnd::Reachability&) { fnd::dispatch::main([] { fnd::log("Reachable"); }); };
  hostReach_->unreachableBlock = [](fnd::Reachability&) { fnd::dispatch::main([] { fnd::log("Unreachable"); }); };
  hostReach_->startNotifier();
}

void AppDelegate::reachabilityChanged(const fnd::Notification& note) {
  const auto* monitor = std::any_cast<std::shared_ptr<fnd::Reachability>>(&note.object);
  if (!monitor || !*monitor) return;
  auto& overall = OverallModel::shareInstance();
  if ((*monitor)->isReachable()) {
    overall.offline = false;
    return;
  }
  overall.offline = true;
  WSAlertCenter::defaultCenter().postAlertWithMessage(kNetworkLostText);
}

void AppDelegate::initLocalFile() {
  LocalResourceModel::sharedLocalResourceModel().initWithCommonFile();
  sdk::WebImageManager::sharedManager().setDiskCacheFolder(fnd::Sandbox::caches() / "WebImageCache");
}

void AppDelegate::promotion(const std::string& idfa) {
  const fnd::Value params = {
      {"idfa", idfa}, {"appversion", fnd::Bundle::mainBundle().shortVersionString()}, {"imei", ""}};
  // The main path hands this address's reply over unfilled: nothing is shown, whatever it was.
  // Every launch reports again, so a quit does not wait for it.
  RequestModel request(ServerEnvironment::activationUrl(), params, RequestMethodPost);
  request.awaitedAtExit = false;
  request.withMemberToken = false;
  RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(request, nullptr);
}

void AppDelegate::VTDAOBaseRun() {
  LocalResourceModel::sharedLocalResourceModel().initWithUserID(fnd::Value(""));
  VTDAOBase::shardVTDAOBase();
  if (auto member = LoginModel::getLoginUserInfoFromLocal())
    sdk::CustomerServiceChat::loginMember(member->mid, member->nickName, "0");
}

}  // namespace mall
