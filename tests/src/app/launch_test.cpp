// The launch sequence in its two shapes, against the store on loopback.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/http_client.h"
#include "foundation/plist.h"
#include "foundation/sandbox.h"
#include "kit/ChatSettings.h"
#include "kit/ShellSingletons.h"
#include "launch_fixture.h"
#include "region/HomePageModel.h"
#include "services/analytics.h"
#include "services/customer_service_chat.h"
#include "storage/VTUserDefaults.h"

namespace {

namespace Key = mall::UserDefaultsKey;
namespace fs = std::filesystem;

const fnd::Value kBeijing = {{"province", "北京"}, {"provinceId", "1"}, {"city", "北京市"},
                             {"cityId", "72"},     {"area", "东城区"},  {"areaId", "2800"}};

// Whether the region tree in use starts with the province `name`.
std::function<bool()> regionTreeHolds(std::string name) {
  return [name] {
    const auto regions = mall::HomePageModel::getRegionsFromLocal();
    return regions && !regions->empty() && (*regions)[0].value("regionName", fnd::Value()) == fnd::Value(name);
  };
}

std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

TEST_F(LaunchTest, AFirstLaunchWithATokenLoadsTheRegionsReportsTheActivationAndShowsTheIntroPages) {
  store.reply("GET", "/api/app/100/auth/token.json", R"({"success":1,"data":"tok-1"})");
  store.reply("GET", "/api/app/systools/upgradeParams", R"({"success":1,"data":{"upgradeType":"none"}})");
  store.reply("GET", "/api/app/100/region/list.json",
              R"({"success":1,"data":[{"id":16,"regionName":"山东","parentId":0,"childs":[]}]})");
  store.reply("POST", "/api/app/promotion/activate.json", R"({"success":1})");
  mall::VTUserDefaults::setValue(kBeijing, Key::userLocationKey);
  launch({{"launchKey", 7}});

  // The token arrived before the launch went on: the default region is current again, the
  // database is open and the intro pages are the root of the key window.
  EXPECT_TRUE(delegate->isApiToken);
  EXPECT_EQ(mall::VTUserDefaults::getValueWithKey(Key::APITOKEN), fnd::Value("tok-1"));
  // The launch did not wait for the token's write, which goes on at once in the background.
  const auto& preferences = fnd::UserDefaults::standardUserDefaults().file();
  EXPECT_TRUE(pollFor([&] { return fnd::UserDefaults(preferences).objectForKey(Key::APITOKEN) == fnd::Value("tok-1"); }));
  EXPECT_EQ((*mall::VTUserDefaults::getValueWithKey(Key::userLocationKey))["areaId"], "2446");
  const fs::path folder = fnd::Sandbox::documents() / "T_Z_1_0_0";
  EXPECT_TRUE(fs::exists(folder / "TarvoMall.db"));
  EXPECT_EQ(rootTitle(), "引导页");
  EXPECT_TRUE(delegate->window->isKeyWindow());
  EXPECT_TRUE(fnd::UserDefaults::standardUserDefaults().boolForKey(Key::FirLaunch));
  EXPECT_EQ(ui::Application::shared().statusBarStyle, ui::StatusBarStyle::LightContent);
  EXPECT_TRUE(console().contains("根目录  " + fnd::Sandbox::home().string()));

  // A quit before the activation report's answer has been taken does not wait for it: every
  // launch sends one again.
  ASSERT_TRUE(pollFor([&] { return store.count("POST", "/api/app/promotion/activate.json") == 1; }));
  EXPECT_GT(fnd::HttpClient::shared().inFlight(), 0u);
  EXPECT_EQ(fnd::HttpClient::shared().awaitedInFlight(), 0u);
  ASSERT_TRUE(waitFor([&] { return store.count() == 4; }));
  // The reply is handled on the main loop, its file written behind by the writer thread.
  ASSERT_TRUE(waitFor(regionTreeHolds("山东")));
  ASSERT_TRUE(pollFor([&] { return fs::exists(folder / "regions.plist"); }));
  const auto lines = requestLines();
  const auto token = indexOf(lines, "GET /api/app/100/auth/token.json");
  ASSERT_LT(token, lines.size());
  EXPECT_LT(token, indexOf(lines, "GET /api/app/100/region/list.json"));
  EXPECT_LT(token, indexOf(lines, "POST /api/app/promotion/activate.json"));
  EXPECT_LT(indexOf(lines, "GET /api/app/systools/upgradeParams"), lines.size());
  for (const auto& r : store.all()) {
    SCOPED_TRACE(r.path);
    if (r.path == "/api/app/100/auth/token.json") {
      EXPECT_FALSE(r.hasHeader("Authorization"));
    } else if (r.path == "/api/app/systools/upgradeParams") {
      // Sent before the token fetch, so without a token.
      EXPECT_EQ(r.header("Authorization"), "Bearer");  // the server drops the trailing blanks
      EXPECT_EQ(r.rawQuery, "platform=ios&curVersion=1");
    } else if (r.path == "/api/app/100/region/list.json") {
      EXPECT_EQ(r.header("Authorization"), "Bearer tok-1");
    } else {
      EXPECT_EQ(r.header("Authorization"), "Bearer tok-1");
      EXPECT_EQ(r.formPairs,
                (StorePairs{
                    {"idfa", ui::Application::shared().advertisingIdentifier}, {"appversion", "1.0.0"}, {"imei", ""}}));
    }
  }
  EXPECT_EQ((*fnd::plist::readFile(folder / "regions.plist"))[0]["regionName"], "山东");

  // The outside services were registered with the Info.plist settings, the WeChat secret aside.
  const auto& share = sdk::SocialClient::shared();
  EXPECT_EQ(share.appKey(), "b19a810cb006451f1f0866e9");
  EXPECT_EQ(share.platforms().at("wechat"),
            (sdk::SocialClient::PlatformKeys{"wxd5012cddef3f95a3", "", "https://www.tarvomall.com/social"}));
  EXPECT_EQ(share.platforms().at("qq"),
            (sdk::SocialClient::PlatformKeys{"1355895880", "pLKGf6CWbIcYxHG1", "https://www.tarvomall.com/social"}));
  EXPECT_EQ(share.singleSignOn().at("sina"), "https://share.tarvomall.com/sina2/callback");
  EXPECT_EQ(sdk::PageAnalytics::settings().reportPolicy, 1);
  EXPECT_EQ(sdk::PageAnalytics::settings().appVersion, "1.0.0");
  EXPECT_EQ(sdk::EventAnalytics::settings().accountId, "381b02ecf663ca78");
  EXPECT_TRUE(sdk::EventAnalytics::settings().logEnabled);
  // The chat component and the chat window use the one chat server.
  EXPECT_EQ(sdk::CustomerServiceChat::setup().serverAddress, "https://kefu.tarvomall.com/t2d/func/getflashserver.php");
  EXPECT_EQ(sdk::CustomerServiceChat::setup().serverAddress, mall::chatFlashServerUrl());
  EXPECT_EQ(sdk::CustomerServiceChat::setup().siteId, "kf_9127");
  EXPECT_FALSE(sdk::CustomerServiceChat::setup().linkCards);
  EXPECT_EQ(sdk::WeChatClient::registeredDescription(), "demo 2.0");
  EXPECT_TRUE(sdk::PushClient::state().registeredForRemoteNotifications);
  EXPECT_EQ(sdk::PushClient::state().launchOptions.get<int>("launchKey"), 7);
  auto& center = sdk::UserNotificationCenter::currentNotificationCenter();
  EXPECT_EQ(center.authorizationRequests(), std::vector<int>{7});
  EXPECT_EQ(center.delegate.lock(), delegate);
  // Nobody is stored: no chat login. Nothing went wrong: no toast.
  EXPECT_TRUE(sdk::CustomerServiceChat::calls().empty());
  EXPECT_TRUE(ui_.toasts().empty());
}

TEST_F(LaunchTest, ALaterLaunchWhoseTokenFetchFailsGoesStraightToTheTabRoot) {
  openDatabase();
  storeMember("member-token", "501");
  mall::VTDAOBase::attemptDealloc();
  setLaunchedBefore();
  mall::VTUserDefaults::setValue(kBeijing, Key::userLocationKey);
  store.reply("GET", "/api/app/100/auth/token.json", R"({"success":0,"message":"系统维护"})");
  store.reply("GET", "/api/app/systools/upgradeParams", R"({"success":1,"data":{"upgradeType":"none"}})");
  launch();

  EXPECT_FALSE(delegate->isApiToken);
  EXPECT_EQ(rootTitle(), "tab root");
  EXPECT_EQ(mall::VTUserDefaults::getValueWithKey(Key::userLocationKey), kBeijing);
  EXPECT_EQ(sdk::CustomerServiceChat::currentMember(), (sdk::ChatMember{"501", "会员501", "0"}));
  // The upgrade check, the token and the Home tab's header and goods.
  ASSERT_TRUE(waitFor([&] { return store.count() == 4; }));
  waitFor([] { return false; }, 0.3);  // anything else sent would have arrived by now
  EXPECT_EQ(requestLines().size(), 4u) << testing::PrintToString(requestLines());
  EXPECT_EQ(indexOf(requestLines(), "GET /api/app/100/region/list.json"), 4u);
  EXPECT_TRUE(ui_.toasts().empty());
}

// With a member stored, the device's reports of the launch (the activation, the region tree) go
// with the API token alone: they do not tie the device to the member. The member's own requests
// carry the member token.
TEST_F(LaunchTest, TheLaunchsReportsCarryTheApiTokenAloneWhenAMemberIsStored) {
  openDatabase();
  storeMember("member-token", "501");
  mall::VTDAOBase::attemptDealloc();
  setLaunchedBefore();
  store.reply("GET", "/api/app/100/auth/token.json", R"({"success":1,"data":"tok-3"})");
  store.reply("GET", "/api/app/100/region/list.json",
              R"({"success":1,"data":[{"id":16,"regionName":"山东","parentId":0,"childs":[]}]})");
  store.reply("POST", "/api/app/promotion/activate.json", R"({"success":1})");
  launch();
  ASSERT_TRUE(delegate->isApiToken);
  ASSERT_TRUE(waitFor([&] {
    return store.count("POST", "/api/app/promotion/activate.json") == 1 &&
           store.count("GET", "/api/app/100/region/list.json") == 1;
  }));
  for (const auto& r : store.all()) {
    if (r.path != "/api/app/promotion/activate.json" && r.path != "/api/app/100/region/list.json") continue;
    SCOPED_TRACE(r.path);
    EXPECT_EQ(r.header("Authorization"), "Bearer tok-3");  // the server drops the trailing blank
  }
  // Later requests of the main path are the member's again.
  bool answered = false;
  mall::HomePageModel::getRegionInfo([&](bool, const fnd::Value*) { answered = true; });
  ASSERT_TRUE(waitFor([&] { return answered; }));
  EXPECT_EQ(store.last().path, "/api/app/100/region/list.json");
  EXPECT_EQ(store.last().header("Authorization"), "Bearer tok-3 member-token");
}

TEST_F(LaunchTest, ALaterLaunchAsksForTheRegionTreeOnceTheHomeTabsRequestsAreAnswered) {
  setLaunchedBefore();
  store.reply("GET", "/api/app/100/auth/token.json", R"({"success":1,"data":"tok-2"})");
  store.reply("GET", "/api/app/100/region/list.json",
              R"({"success":1,"data":[{"id":16,"regionName":"山东","parentId":0,"childs":[]}]})");
  StoreReply slowHeader;
  slowHeader.delaySeconds = 1;
  store.reply("GET", "/community/app/getHomeInfo.html", slowHeader);
  const auto launched = std::chrono::steady_clock::now();
  launch();

  // Home's header request leaves without the main loop turning; the large region reply is asked
  // for only once Home's replies are in, so the store sees it after Home's, and not before the
  // slow header has been answered.
  ASSERT_EQ(rootTitle(), "tab root");
  ASSERT_TRUE(pollFor([&] { return store.count("GET", "/community/app/getHomeInfo.html") == 1; }));
  EXPECT_EQ(store.count("GET", "/api/app/100/region/list.json"), 0u);
  ASSERT_TRUE(waitFor([&] { return store.count("GET", "/api/app/100/region/list.json") == 1; }));
  EXPECT_GE(std::chrono::steady_clock::now() - launched, std::chrono::milliseconds(900));

  // The tree is stored as before.
  const fs::path file = fnd::Sandbox::documents() / "T_Z_1_0_0" / "regions.plist";
  ASSERT_TRUE(waitFor(regionTreeHolds("山东")));
  ASSERT_TRUE(pollFor([&] { return fs::exists(file); }));
  EXPECT_EQ(store.count("GET", "/api/app/100/region/list.json"), 1u);
  EXPECT_EQ((*fnd::plist::readFile(file))[0]["regionName"], "山东");
}

TEST_F(LaunchTest, LosingTheNetworkShowsAToastAndSetsTheOfflineFlag) {
  launch();
  auto& overall = mall::OverallModel::shareInstance();
  fnd::Reachability::setAnyRouteFlags(fnd::ReachabilityFlags::NotReachable);
  EXPECT_TRUE(overall.offline);
  advance(3);  // the toast goes
  fnd::Reachability::setAnyRouteFlags(fnd::ReachabilityFlags::ViaWWAN);
  EXPECT_FALSE(overall.offline);
  fnd::Reachability::setAnyRouteFlags(fnd::ReachabilityFlags::NotReachable);
  EXPECT_TRUE(overall.offline);
  EXPECT_EQ(ui_.toasts(), (std::vector<std::string>{"您的网络开小差了,请检查", "您的网络开小差了,请检查"}));
  loop().runPending();
  EXPECT_TRUE(console().contains("Unreachable"));
}

TEST_F(LaunchTest, AChangeOfTheInstalledSocialAppsIsAnnouncedWhenTheAppComesBack) {
  sdk::QQClient::setInstalled(true);
  launch();
  EXPECT_EQ(delegate->tagThirdPartyType, mall::ThirdPartyQQ);
  auto& app = ui::Application::shared();
  delegate->applicationWillEnterForeground(app);
  EXPECT_TRUE(notes().named(mall::kDetectionThirdPartyApp).empty());

  sdk::WeChatClient::setInstalled(true);
  delegate->applicationWillEnterForeground(app);
  delegate->applicationWillEnterForeground(app);
  EXPECT_EQ(delegate->tagThirdPartyType, mall::ThirdPartyBoth);
  ASSERT_EQ(notes().named(mall::kDetectionThirdPartyApp).size(), 1u);
  EXPECT_EQ(std::any_cast<std::shared_ptr<mall::AppDelegate>>(notes().named(mall::kDetectionThirdPartyApp)[0].object),
            delegate);

  delegate->applicationDidBecomeActive(app);
  EXPECT_EQ(sdk::SocialClient::shared().becameActiveCount(), 1);
}

}  // namespace
