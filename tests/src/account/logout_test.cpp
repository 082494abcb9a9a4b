// The settings page's logout: the session is cleared only when the server agrees.
#include <string>

#include <gtest/gtest.h>

#include "account/LogoutCleanUp.h"
#include "cart/TZProductSelectStatus.h"
#include "cart/TZShoppingCartProduct.h"
#include "client_support/session_fixture.h"
#include "kit/ShellSingletons.h"
#include "network/LoginModel.h"
#include "network/UserManager.h"
#include "region/HomePageModel.h"
#include "services/customer_service_chat.h"

namespace {

using mall::LogoutCleanUp;

// Every test starts fully logged in: a member row, a cart row, a selection row, the session mirror
// and a badge callback. A logout has to clear all of them or none.
class LogoutTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    storeMember("member-9");
    auto cart = std::make_shared<mall::TZShoppingCartProduct>();
    cart->productId = "7";
    cart->number = "2";
    auto selected = std::make_shared<mall::TZProductSelectStatus>();
    selected->productId = "7";
    mall::VTDAOBase::shardVTDAOBase().insertToDB(cart);
    mall::VTDAOBase::shardVTDAOBase().insertToDB(selected);
    mall::UserManager::shareManager().saveUserInfo(std::make_shared<mall::UserInfoModel>());
    mall::ShoppingCartBadge::install([this](const std::string& value) { badge = value; });
  }
  void TearDown() override {
    // The installed callback captures this fixture, so it is taken out before the fixture is
    // destroyed.
    mall::ShoppingCartBadge::install({});
    SessionTest::TearDown();
  }
  std::optional<bool> logOut() {
    // The optional keeps a refusal, which is false, apart from an answer that has not come.
    std::optional<bool> result;
    LogoutCleanUp::clickOutLogin(std::string("settings"), [&](bool ok) { result = ok; });
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    return result;
  }
  template <class T>
  int rows() {
    // The count starts at -1, so a callback that never ran cannot pass for an empty table.
    int n = -1;
    mall::VTDAOBase::shardVTDAOBase().getTotalRowsIn<T>([&](int count) { n = count; });
    return n;
  }
  std::optional<std::string> badge;
};

TEST_F(LogoutTest, ASuccessfulLogoutClearsTheSession) {
  store.reply("GET", "/api/app/100/member/logout.json", R"({"success":1})");
  EXPECT_EQ(logOut(), true);
  EXPECT_FALSE(mall::LoginModel::isLogin());
  EXPECT_EQ(rows<mall::TZLoginUser>(), 0);
  EXPECT_EQ(rows<mall::TZShoppingCartProduct>(), 0);
  EXPECT_EQ(rows<mall::TZProductSelectStatus>(), 0);
  EXPECT_FALSE(mall::UserManager::shareManager().isLogin());
  // An empty text means the badge was cleared; an unset optional would mean it was never touched.
  EXPECT_EQ(badge, "");
  auto posted = notes().named(mall::kLogOutSuccess);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(std::any_cast<std::string>(posted[0].object), "settings");
  // The chosen city belongs to the device's settings and not to the session, so it is still
  // readable after the logout.
  EXPECT_EQ((*mall::VTUserDefaults::getValueWithKey(mall::UserDefaultsKey::userLocationKey))["city"], "青岛");
  EXPECT_EQ(sdk::CustomerServiceChat::calls().back(), "logout");
}

TEST_F(LogoutTest, ARefusedLogoutKeepsEverything) {
  store.reply("GET", "/api/app/100/member/logout.json", R"({"success":0,"message":"请稍后再试"})");
  EXPECT_EQ(logOut(), false);
  EXPECT_TRUE(mall::LoginModel::isLogin());
  EXPECT_EQ(rows<mall::TZShoppingCartProduct>(), 1);
  EXPECT_TRUE(mall::UserManager::shareManager().isLogin());
  // On a refusal the badge callback is not called at all, hence no value.
  EXPECT_FALSE(badge);
  EXPECT_TRUE(notes().named(mall::kLogOutSuccess).empty());
}

}  // namespace
