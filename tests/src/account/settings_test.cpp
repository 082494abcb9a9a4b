// The settings page against the loopback store: the logout and its clean-up, the page leaving
// 1.8 s after the tap whatever the answer, the image-cache row and its clearing, and its rows.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/AboutPages.h"
#include "account/FeedbackCtr.h"
#include "account/LogoutCleanUp.h"
#include "account/SettingUpViewController.h"
#include "account_fixture.h"
#include "cart/TZProductSelectStatus.h"
#include "cart/TZShoppingCartProduct.h"
#include "foundation/notification_center.h"
#include "network/LoginModel.h"
#include "network/TZLoginUser.h"
#include "network/UserManager.h"
#include "services/customer_service_chat.h"
#include "services/web_image.h"
#include "storage/VTUserDefaults.h"

namespace {

using mall::SettingUpViewController;

constexpr const char* kLogoutPath = "/api/app/100/member/logout.json";

class SettingsTest : public AccountPageTest {
 protected:
  void SetUp() override {
    AccountPageTest::SetUp();
    recordBadge();
  }
  // A member with a cart row, its selection state, the chat and the session mirror, delivering
  // to somewhere other than the default region.
  void logIn() {
    storeMember("member-9");
    auto cart = std::make_shared<mall::TZShoppingCartProduct>();
    cart->productId = "7";
    cart->number = "2";
    auto selected = std::make_shared<mall::TZProductSelectStatus>();
    selected->productId = "7";
    mall::VTDAOBase::shardVTDAOBase().insertToDB(cart);
    mall::VTDAOBase::shardVTDAOBase().insertToDB(selected);
    auto mirror = std::make_shared<mall::UserInfoModel>();
    mirror->token = "member-9";
    mall::UserManager::shareManager().saveUserInfo(mirror);
    mall::VTUserDefaults::setValue(
        fnd::Value{{"provinceId", "1"}, {"province", "北京"}, {"cityId", "2"}, {"city", "北京"}},
        mall::UserDefaultsKey::userLocationKey);
  }
  std::shared_ptr<SettingUpViewController> openSettings() {
    auto page = ui::make<SettingUpViewController>();
    page->setTitle("设置");
    return pushOnTab(page);
  }
  static std::string city() {
    auto region = mall::VTUserDefaults::getValueWithKey(mall::UserDefaultsKey::userLocationKey);
    return region ? region->value("city", "") : "";
  }
  // Taps "退出登录", waits for the store's answer, then lets the clock reach `seconds` after the tap.
  void logOutAndWait(ui::ViewController& page, double seconds) {
    ui_.tap("退出登录");
    ASSERT_TRUE(waitFor([&] { return store.count() == 1; }));
    waitForReply(page);
    advance(seconds);
    ui_.settle();
  }
};

TEST_F(SettingsTest, ASuccessfulLogoutTearsTheSessionDownInOrderAndThePageLeavesAtOnePointEight) {
  logIn();
  // The answer is held until the tap is done.
  StoreReply agreed;
  agreed.body = R"({"success":1})";
  agreed.held = true;
  store.reply("GET", kLogoutPath, agreed);
  auto page = openSettings();
  ASSERT_FALSE(page->but_exit->isHidden());
  // What the other screens find when "LogOutSuccess" arrives: the member, the cart and the chat
  // already gone, the badge, the region and the mirror still to follow.
  struct Seen {
    bool called = false, buttonHidden = false, loggedIn = true, chatMember = true, mirror = false;
    int cartRows = -1, selectedRows = -1;
    std::optional<std::string> badge;
    std::string city;
  } seen;
  auto observer = fnd::subscribe(mall::kLogOutSuccess, [&](const fnd::Notification&) {
    seen = {true,
            page->but_exit->isHidden(),
            mall::LoginModel::isLogin(),
            sdk::CustomerServiceChat::currentMember().has_value(),
            mall::UserManager::shareManager().isLogin(),
            rows<mall::TZShoppingCartProduct>(),
            rows<mall::TZProductSelectStatus>(),
            badge,
            city()};
  });
  ui_.tap("退出登录");
  // The chat stays until the server has answered.
  EXPECT_TRUE(sdk::CustomerServiceChat::currentMember().has_value());
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([&] { return seen.called; }));
  EXPECT_EQ(store.last().method + " " + store.last().path, std::string("GET ") + kLogoutPath);
  EXPECT_TRUE(seen.buttonHidden);
  EXPECT_FALSE(seen.loggedIn);
  EXPECT_FALSE(seen.chatMember);
  EXPECT_EQ(seen.cartRows, 0);
  EXPECT_EQ(seen.selectedRows, 0);
  EXPECT_FALSE(seen.badge);
  EXPECT_EQ(seen.city, "北京");
  EXPECT_TRUE(seen.mirror);
  // Then the badge, the default region and the mirror.
  EXPECT_EQ(badge, "");
  EXPECT_EQ(city(), "青岛");
  EXPECT_FALSE(mall::UserManager::shareManager().isLogin());
  EXPECT_EQ(lastToast(), "退出成功");
  auto posted = notes().named(mall::kLogOutSuccess);
  ASSERT_EQ(posted.size(), 1u);
  // The notification carries the settings page.
  auto sender = std::any_cast<std::weak_ptr<ui::ViewController>>(&posted[0].object);
  ASSERT_NE(sender, nullptr);
  EXPECT_EQ(sender->lock().get(), page.get());

  advance(1.7);
  ui_.settle();
  EXPECT_EQ(ui_.top(), page.get());
  advance(0.2);
  ui_.settle();
  EXPECT_EQ(ui_.top(), home_.get());
}

TEST_F(SettingsTest, AFailedLogoutClearsNothingAndThePageStillLeaves) {
  logIn();
  store.reply("GET", kLogoutPath, R"({"success":0,"message":"请稍后再试"})");
  auto page = openSettings();
  logOutAndWait(*page, 1.7);
  EXPECT_EQ(ui_.top(), page.get());
  EXPECT_EQ(lastToast(), "请稍后再试");
  EXPECT_FALSE(page->but_exit->isHidden());
  EXPECT_TRUE(mall::LoginModel::isLogin());
  EXPECT_TRUE(sdk::CustomerServiceChat::currentMember().has_value());
  EXPECT_EQ(rows<mall::TZShoppingCartProduct>(), 1);
  EXPECT_EQ(rows<mall::TZProductSelectStatus>(), 1);
  EXPECT_TRUE(mall::UserManager::shareManager().isLogin());
  EXPECT_EQ(city(), "北京");
  EXPECT_FALSE(badge);
  EXPECT_TRUE(notes().named(mall::kLogOutSuccess).empty());
  advance(0.2);
  ui_.settle();
  EXPECT_EQ(ui_.top(), home_.get());
}

// The page leaves at 1.8 s while the store is still answering; the answer is acted on all the same.
TEST_F(SettingsTest, ALogoutAnsweredAfterThePageHasGoneIsStillCleanedUp) {
  logIn();
  StoreReply slow;  // held until the page has gone
  slow.body = R"({"success":1})";
  slow.held = true;
  store.reply("GET", kLogoutPath, slow);
  std::weak_ptr<SettingUpViewController> weak = openSettings();
  ui_.tap("退出登录");
  advance(1.8);
  ui_.settle();
  EXPECT_EQ(ui_.top(), home_.get());
  EXPECT_TRUE(mall::LoginModel::isLogin());
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([&] { return !mall::LoginModel::isLogin(); }));
  EXPECT_EQ(rows<mall::TZShoppingCartProduct>(), 0);
  EXPECT_EQ(notes().named(mall::kLogOutSuccess).size(), 1u);
  EXPECT_TRUE(weak.expired());
}

// A logout is noted on disk until its answer comes: a process that ends first (a quit that stopped
// waiting, a crash) leaves the note, and the next launch sends the logout again for that member.
TEST_F(SettingsTest, ALogoutNotAnsweredBeforeTheProcessEndedIsSentAgainAtTheNextLaunch) {
  logIn();
  const auto note = [] { return mall::VTUserDefaults::getValueWithKey(mall::UserDefaultsKey::logoutUnanswered); };
  StoreReply slow;  // held until the note has been looked at
  slow.body = R"({"success":0,"message":"请稍后再试"})";
  slow.held = true;
  store.reply("GET", kLogoutPath, slow);
  auto page = openSettings();
  ui_.tap("退出登录");
  ASSERT_TRUE(note());
  EXPECT_EQ(*note(), fnd::Value("501"));
  // Answered (here refused): the note goes, the member stays.
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([&] { return !note(); }));
  EXPECT_TRUE(mall::LoginModel::isLogin());

  // The note a process left behind, at a launch: the logout goes again and its success logs out.
  store.reply("GET", kLogoutPath, R"({"success":1})");
  mall::VTUserDefaults::setValue(fnd::Value("501"), mall::UserDefaultsKey::logoutUnanswered);
  mall::LogoutCleanUp::resumeUnansweredLogout();
  ASSERT_TRUE(waitFor([&] { return !mall::LoginModel::isLogin(); }));
  EXPECT_EQ(store.count(), 2u);
  EXPECT_FALSE(note());
  EXPECT_EQ(rows<mall::TZShoppingCartProduct>(), 0);
  EXPECT_EQ(notes().named(mall::kLogOutSuccess).size(), 1u);
}

// A note of a member who is not the one logged in (another logged in since, or nobody) is
// dropped without a request; a session ended here otherwise (the store refused its token) takes
// its note with it, so a login since is not logged out at the next launch.
TEST_F(SettingsTest, ALeftLogoutNoteOfAnotherMemberSendsNothingAndGoesWithTheSession) {
  for (const bool member : {true, false}) {
    SCOPED_TRACE(member ? "another member logged in" : "nobody logged in");
    if (member) logIn();
    mall::VTUserDefaults::setValue(fnd::Value("777"), mall::UserDefaultsKey::logoutUnanswered);
    mall::LogoutCleanUp::resumeUnansweredLogout();
    EXPECT_FALSE(mall::VTUserDefaults::getValueWithKey(mall::UserDefaultsKey::logoutUnanswered));
    EXPECT_EQ(mall::LoginModel::isLogin(), member);
    mall::TZLoginUser::removeUserInfoFromDataBase();
  }
  logIn();
  mall::VTUserDefaults::setValue(fnd::Value("501"), mall::UserDefaultsKey::logoutUnanswered);
  mall::LogoutCleanUp::endLocalSession(std::any());
  EXPECT_FALSE(mall::VTUserDefaults::getValueWithKey(mall::UserDefaultsKey::logoutUnanswered));
  advance(1);
  EXPECT_EQ(store.count(), 0u);
}

TEST_F(SettingsTest, TheLogoutButtonShowsOnlyForAMemberAndComesWithALogin) {
  auto page = openSettings();
  EXPECT_TRUE(page->but_exit->isHidden());
  EXPECT_EQ(page->but_exit->frame(), ui::Rect(8, 289, 359, 44));
  storeMember("member-9");
  fnd::NotificationCenter::defaultCenter().post(mall::BROADCAST_LGOIN_SUCCESS);
  EXPECT_FALSE(page->but_exit->isHidden());
}

TEST_F(SettingsTest, TheCacheRowShowsTheSizeAndClearsItAfterConfirmation) {
  const auto folder = home() / "Library" / "Caches" / "WebImageCache";
  std::filesystem::create_directories(folder);
  sdk::WebImageManager::sharedManager().setDiskCacheFolder(folder);
  std::ofstream(folder / "picture") << std::string(1572864, 'x');
  EXPECT_EQ(SettingUpViewController::clearingMessage(1.5f), "缓存数据大小为 1.50 M,确定清除缓存？");

  auto page = openSettings();
  // Counted on the cache's file thread: the row shows the size once counted.
  ASSERT_TRUE(waitFor([&] { return ui_.exists("1.50M"); }));
  ui_.tap("清理缓存");
  ASSERT_TRUE(ui_.visibleAlert());
  EXPECT_EQ(ui_.visibleAlert()->alertTitle(), "提示");
  EXPECT_EQ(ui_.visibleAlert()->alertMessage(), "缓存数据大小为 1.50 M,确定清除缓存？");
  ui_.pressAlert("取消");
  EXPECT_TRUE(std::filesystem::exists(folder / "picture"));
  EXPECT_TRUE(ui_.exists("1.50M"));

  ui_.tap("清理缓存");
  ui_.pressAlert("确定");
  // Removed on the cache's file thread; the toast comes once the files are gone.
  ASSERT_TRUE(waitFor([&] { return lastToast() == "缓存数据已清空"; }));
  EXPECT_FALSE(std::filesystem::exists(folder / "picture"));
  EXPECT_FALSE(ui_.exists("1.50M"));
  EXPECT_FALSE(ui_.exists("0.00M"));
  // An empty cache asks nothing.
  const auto alertsBefore = ui_.alerts().size();
  ui_.tap("清理缓存");
  EXPECT_EQ(ui_.alerts().size(), alertsBefore);
  EXPECT_FALSE(ui_.visibleAlert());
}

TEST_F(SettingsTest, TheRowsOpenFeedbackTheStorePageAndTheAboutPage) {
  fnd::Bundle::mainBundle().setInfoValue("AppStorePageURL", "https://apps.example.com/tarvomall");
  auto page = openSettings();
  ui_.tap("意见反馈");
  auto feedback = waitForTop<mall::FeedbackCtr>();
  ASSERT_TRUE(feedback);
  EXPECT_TRUE(feedback->hidesBottomBarWhenPushed);
  EXPECT_EQ(page->aTableView->superview(), nullptr);
  ui_.tap("返回");
  ASSERT_TRUE(waitForTop<SettingUpViewController>());
  EXPECT_EQ(page->aTableView->superview(), page->view().get());

  ui_.tap("赏个好评");
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), "https://apps.example.com/tarvomall");

  ui_.tap("推荐给好友");
  EXPECT_TRUE(waitForTop<mall::AboutViewController>());
}

}  // namespace
