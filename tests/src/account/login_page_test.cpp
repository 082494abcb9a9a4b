// The login page: the facade's input checks as the shopper meets them, the password and social
// logins and where the page goes after each, the social buttons by the installed apps.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/BindingPhoneViewController.h"
#include "account/LoginViewController.h"
#include "account/RecoveryPages.h"
#include "account/RegisterPages.h"
#include "account_fixture.h"
#include "foundation/http_client.h"
#include "network/LoginModel.h"
#include "network/UserManager.h"
#include "services/social_client.h"
#include "services/social_login.h"

namespace {

using mall::LoginViewController;

// The password login is a GET whose values are read with store.query, the social login a POST read
// with store.form. A reply set for the wrong method or path would not serve the login under test.
constexpr const char* kLogin = "/api/app/100/member/login.json";
constexpr const char* kThirdLogin = "/api/app/100/member/thirdLogin.json";

// The mobile is inserted as raw JSON, so the caller brings its own quotes. That allows a bare null
// as well as text: member("null") gives "mobile":null, while a quoted empty string gives
// "mobile":"".
std::string member(const std::string& mobile) {
  return R"({"success":1,"message":"","data":{"mid":"88","token":"tok-88","cartNumber":"2","mobile":)" + mobile + "}}";
}

class LoginPageTest : public AccountPageTest {
 protected:
  std::shared_ptr<LoginViewController> presentLogin() { return presentInNavigation(ui::make<LoginViewController>()); }
  // An empty argument leaves its field untouched and does not clear it, so a test that reuses the
  // page has to empty the fields itself.
  void typeAccount(const std::string& account, const std::string& password) {
    if (!account.empty()) ui_.type(ui_.find("手机/邮箱"), account);
    if (!password.empty()) ui_.type(ui_.find("输入密码"), password);
  }
  // The social button `index` tapped and the social client's authorisation and account answered.
  void socialLogin(LoginViewController& page, std::int64_t index) {
    page.thirdPartyByLogin(index);
    // The social client is answered twice, in this order: first the authorisation, then the
    // account with its id and token. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    ASSERT_TRUE(sdk::SocialLogin::answer({sdk::kSocialResponseSuccess, {{"accessToken", "AT"}}, ""}));
    ASSERT_TRUE(sdk::SocialLogin::answer(
        {sdk::kSocialResponseSuccess, {{"access_token", "AT"}, {"uid", "U9"}, {"screen_name", "微博用户"}}, ""}));
  }
  // A fresh login page whose password or social login the store holds back, sent.
  std::shared_ptr<LoginViewController> loginHeld(bool social) {
    StoreReply held;
    held.body = member(R"("13800138000")");
    held.held = true;
    // The held reply is in place before the page sends anything, so the login cannot be answered
    // early.
    store.reply(social ? "POST" : "GET", social ? kThirdLogin : kLogin, held);
    auto page = presentLogin();
    if (social) {
      socialLogin(*page, 2);
    } else {
      typeAccount("13800138000", "abc_123");
      ui_.tap("登录");
    }
    // Returning only once the store holds the request guarantees that callers act while the login
    // is unanswered. It is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(pollFor([&] { return store.holding() == 1; }));
    return page;
  }
};

TEST_F(LoginPageTest, TheChecksOfTheTypedValuesRefuseBeforeAnyRequest) {
  presentLogin();
  // The rows follow the order of the checks: with both fields empty only the account is asked for,
  // and a bad account is reported before the password is judged. The password lengths 5 and 21 lie
  // just outside the allowed 6 to 20, and abc-12-x passes as an account.
  struct Case {
    const char* account;
    std::string password;
    const char* toast;
  } cases[] = {
      {"", "", "请输入账号"},
      {"13800138000", "", "请输入密码"},
      {"会员账号", "abc_123", "请输入正确的手机/邮箱"},
      {"abc-12-x", "abc12", "请输入6~20个数字、字母、下划线、区分大小写"},
      {"abc-12-x", std::string(21, 'a'), "请输入6~20个数字、字母、下划线、区分大小写"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    clearToasts();
    // The page is shared by all rounds and typing adds to a field, so without this clearing the
    // second round's number would run into the third round's account.
    for (const char* placeholder : {"手机/邮箱", "输入密码"})
      for (const auto& field : ui_.findAll(placeholder)) ui_.clear(field);
    typeAccount(c.account, c.password);
    ui_.tap("登录");
    EXPECT_EQ(posted(), std::vector<std::string>{c.toast});
  }
  EXPECT_EQ(store.count(), 0u);
}

TEST_F(LoginPageTest, APasswordLoginClosesThePresentedStackOrReturnsToTheCart) {
  store.reply("GET", kLogin, member(R"("13800138000")"));
  presentLogin();
  typeAccount("13800138000", "abc_123");
  ui_.tap("登录");
  EXPECT_TRUE(waitFor([&] { return home_->presentedViewController() == nullptr; }));
  EXPECT_EQ(store.query("userName"), "13800138000");
  EXPECT_TRUE(mall::LoginModel::isLogin());

  // On the Cart tab, pushed with its back button hidden: back to the cart.
  mall::TZLoginUser::removeUserInfoFromDataBase();
  // The first login's row was removed just before, so the login state checked at the end can only
  // come from this second login.
  auto page = ui::make<LoginViewController>();
  page->setHiddenBack(true);
  pushOnTab(page);
  EXPECT_TRUE(page->navigationItem().leftBarButtonItems().back()->customView()->isHidden());
  typeAccount("13800138000", "abc_123");
  ui_.tap("登录");
  // The stack held the cart and the login page; a size of 1 means the login page was popped, as
  // nothing is presented here that could be dismissed.
  EXPECT_TRUE(waitFor([&] { return tabStack_->viewControllers().size() == 1; }));
  EXPECT_TRUE(mall::LoginModel::isLogin());
}

TEST_F(LoginPageTest, AFailedLoginLeavesThePageAsItWas) {
  store.reply("GET", kLogin, R"({"success":0,"message":"账号或密码错误"})");
  auto page = presentLogin();
  typeAccount("13800138000", "abc_124");
  ui_.tap("登录");
  waitForReply(*page);
  // The presented stack still has this same page at its root, so the refusal neither closed nor
  // replaced it.
  EXPECT_EQ(home_->presentedViewController()->childViewControllers().front(), page);
  EXPECT_EQ(posted(), std::vector<std::string>{"账号或密码错误"});
  EXPECT_EQ(page->accountStr, "13800138000");
}

TEST_F(LoginPageTest, ASocialLoginWithoutAMobileGoesToTheBindingPageAndOneWithAMobileCloses) {
  // Three forms count as having no mobile: the literal text <null>, an empty string and a JSON
  // null. Only a real number closes the login directly.
  struct Case {
    const char* mobile;
    bool binds;
  } cases[] = {{R"("<null>")", true}, {R"("")", true}, {"null", true}, {R"("13912345678")", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mobile);
    store.reply("POST", kThirdLogin, member(c.mobile));
    auto page = presentLogin();
    socialLogin(*page, 2);
    // The row and the recorded requests are cleared at the end of each round, so this wait cannot
    // be met by the round before.
    ASSERT_TRUE(waitFor([&] { return store.count() > 0 && mall::LoginModel::isLogin(); }));
    if (c.binds) {
      EXPECT_TRUE(waitForTop<mall::BindingPhoneViewController>());
      // The login page stays underneath the binding page, which makes two.
      EXPECT_EQ(page->navigationController()->viewControllers().size(), 2u);
    } else {
      EXPECT_TRUE(waitFor([&] { return home_->presentedViewController() == nullptr; }));
    }
    EXPECT_EQ(store.form("loginType"), "6");
    EXPECT_EQ(store.form("userId"), "U9");
    mall::TZLoginUser::removeUserInfoFromDataBase();
    store.clearRequests();
  }
}

// A login whose page is left while the store answers logs the member in all the same: the store
// made the session. (Leaving the page cancelled the request.)
TEST_F(LoginPageTest, ALoginLeftWhileTheStoreAnswersStillLogsTheMemberIn) {
  for (bool social : {false, true}) {
    SCOPED_TRACE(social ? "social" : "password");
    mall::TZLoginUser::removeUserInfoFromDataBase();
    // Notifications add up over both rounds, so the count before the login is kept and exactly one
    // more is expected afterwards.
    const std::size_t logins = notes().named(mall::BROADCAST_LGOIN_SUCCESS).size();
    auto page = loginHeld(social);
    ui_.tap(page->navigationItem().leftBarButtonItems().back()->customView());
    ASSERT_EQ(home_->presentedViewController(), nullptr);
    // The weak pointer proves that nothing, the pending request included, keeps the page alive.
    // Only then is the answer released, so the login has to be completed without its page.
    std::weak_ptr<LoginViewController> gone = page;
    page.reset();
    ASSERT_TRUE(gone.expired());
    store.release();
    ASSERT_TRUE(waitFor([] { return mall::LoginModel::isLogin(); }));
    EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->token, "tok-88");
    EXPECT_EQ(mall::LoginModel::getCartNumber(), "2");
    EXPECT_EQ(notes().named(mall::BROADCAST_LGOIN_SUCCESS).size(), logins + 1);
  }
}

// A login answered after another member logged in leaves that member logged in, and its page
// stays. (The answer replaced the member logged in since.)
TEST_F(LoginPageTest, ALoginAnsweredAfterAnotherMemberLoggedInLeavesThatMember) {
  for (bool social : {false, true}) {
    SCOPED_TRACE(social ? "social" : "password");
    mall::TZLoginUser::removeUserInfoFromDataBase();
    // The row and the session mirror are separate records of a login, and both are emptied so that
    // the second round starts logged out.
    mall::UserManager::shareManager().userLogout();
    const std::size_t logins = notes().named(mall::BROADCAST_LGOIN_SUCCESS).size();
    auto page = loginHeld(social);
    // The other member is written to the row only, while the login is held. A filled session
    // mirror later on could therefore come only from the late answer.
    storeMember("tok-91", "91");
    store.release();
    // The answer is expected to change nothing, so there is no change to wait for; the end of all
    // requests marks the moment when the checks mean something.
    ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
    ui_.settle();
    EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->token, "tok-91");
    EXPECT_FALSE(mall::UserManager::shareManager().isLogin()) << "no session mirror of the answer";
    // The held answer carries a cart number of 2, which must not reach the member who logged in
    // since.
    EXPECT_NE(mall::LoginModel::getCartNumber(), "2");
    EXPECT_EQ(notes().named(mall::BROADCAST_LGOIN_SUCCESS).size(), logins);
    EXPECT_NE(home_->presentedViewController(), nullptr);
    // The page stays open, but its progress display must go even though the answer was dropped.
    EXPECT_TRUE(sdk::ProgressHUD::HUDsForView(*page->view()).empty());
  }
}

TEST_F(LoginPageTest, ASocialAuthorisationWithoutAnAccountShowsLoginFailed) {
  auto page = presentLogin();
  page->thirdPartyByLogin(0);
  EXPECT_EQ(sdk::SocialLogin::calls().back().platform, "wxsession");
  sdk::SocialLogin::answer({sdk::kSocialResponseCancel, nullptr, "cancel"});
  EXPECT_EQ(posted(), std::vector<std::string>{"登录失败"});
  EXPECT_EQ(store.count(), 0u);

  // An account without its id or its token is no account to sign in with either.
  for (const fnd::Value& account :
       {fnd::Value{{"access_token", "AT"}, {"screen_name", "微博用户"}},
        fnd::Value{{"uid", "U9"}, {"access_token", ""}}, fnd::Value{{"openid", ""}, {"access_token", "AT"}}}) {
    // The three accounts lack an id, have an empty token, and have an empty openid. An empty value
    // is refused just like a missing one.
    SCOPED_TRACE(account.dump());
    clearToasts();
    page->thirdPartyByLogin(2);
    ASSERT_TRUE(sdk::SocialLogin::answer({sdk::kSocialResponseSuccess, {{"accessToken", "AT"}}, ""}));
    ASSERT_TRUE(sdk::SocialLogin::answer({sdk::kSocialResponseSuccess, account, ""}));
    EXPECT_EQ(posted(), std::vector<std::string>{"登录失败"});
  }
  // Time moves on before the count is taken, so a request sent with a short delay would be noticed
  // too.
  advance(1);
  EXPECT_EQ(store.count(), 0u) << "thirdLogin.json is not sent";
}

TEST_F(LoginPageTest, TheSocialButtonsFollowTheInstalledAppsAndTheirChanges) {
  auto page = presentLogin();
  auto& view = *page->loginView;
  // Each row pairs the visible buttons with their places. With neither app installed sinaButton
  // takes the middle place; with one, that app goes to wecatRect and sinaButton to sinaRect,
  // leaving the middle empty; with both, each has its own place.
  struct Case {
    bool qq, wx;
    std::vector<std::pair<std::shared_ptr<ui::Button>, ui::Rect>> shown;
  } cases[] = {
      {false, false, {{view.sinaButton, view.qqRect}}},
      {true, false, {{view.qqButton, view.wecatRect}, {view.sinaButton, view.sinaRect}}},
      {false, true, {{view.wecatButton, view.wecatRect}, {view.sinaButton, view.sinaRect}}},
      {true,
       true,
       {{view.wecatButton, view.wecatRect}, {view.qqButton, view.qqRect}, {view.sinaButton, view.sinaRect}}},
  };
  // The y value is taken from the view itself, so only the x, the width and the height are fixed
  // here: the middle place runs from 125 to 250.
  EXPECT_EQ(view.qqRect, ui::Rect(125, view.qqRect.y(), 125, 70));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.qq) + std::to_string(c.wx));
    sdk::QQClient::setInstalled(c.qq);
    sdk::WeChatClient::setInstalled(c.wx);
    // The view rearranges its buttons when this notification arrives, so both installed flags are
    // set before it is posted.
    fnd::NotificationCenter::defaultCenter().post(mall::kDetectionThirdPartyApp);
    int visible = 0;
    // Counting the visible buttons catches one that should have been hidden, which the loop over
    // the expected ones would miss.
    for (const auto& button : {view.wecatButton, view.qqButton, view.sinaButton}) visible += !button->isHidden();
    EXPECT_EQ(visible, static_cast<int>(c.shown.size()));
    for (const auto& [button, at] : c.shown) {
      EXPECT_FALSE(button->isHidden());
      EXPECT_EQ(button->frame(), at);
    }
  }
  // A value without a layout of its own hides all three buttons.
  view.displayThirdPartyButton(7);
  for (const auto& button : {view.wecatButton, view.qqButton, view.sinaButton}) EXPECT_TRUE(button->isHidden());
}

TEST_F(LoginPageTest, RecoveryAndRegistrationArePushedWithTheTabBarHidden) {
  auto page = presentLogin();
  ui_.tap("忘记密码");
  auto recovery = waitForTop<mall::ForgetPassWordViewController>();
  ASSERT_TRUE(recovery);
  // The recovery page gets a reference to this login page, which it needs to return here after a
  // reset.
  EXPECT_EQ(recovery->loginCtr.lock(), page);
  EXPECT_TRUE(recovery->hidesBottomBarWhenPushed);
  ui_.tap("返回");
  ui_.tap("注册");
  EXPECT_TRUE(waitForTop<mall::RegisterView>());
  // The page's own back button closes the presented stack.
  ui_.tap("返回");
  ui_.tap(page->navigationItem().leftBarButtonItems().back()->customView());
  EXPECT_EQ(home_->presentedViewController(), nullptr);
}

}  // namespace
