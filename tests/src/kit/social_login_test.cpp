// The social-account login wrapper over the social login stand-in: the account mapping and the
// login flow with its failures.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/UMLoginPublicClass.h"
#include "services/social_login.h"
#include "support/app_test.h"
#include "ui/view_controller.h"

namespace {

using namespace mall;
using fnd::Value;

// Pairs a counter with the last result, because an empty result alone cannot tell a login that
// ended with nothing from one still waiting. The callback writes to the fixture, so a login must
// end before the fixture goes.
class SocialLoginTest : public AppTest {
 protected:
  // Starts a social login over `screen`; how it ends goes to calls and result.
  void login(const std::string& plat, ui::ViewControllerBase& screen) {
    // Cleared for each login, so a count of 1 means that this login reported exactly once.
    calls = 0;
    result.reset();
    UMLoginPublicClass::loginWithThirdPlat(plat, screen, [this](const std::optional<Value>& info) {
      ++calls;
      result = info;
    });
  }
  int calls = 0;
  std::optional<Value> result;
};

// The texts are parsed and compared as values, so the order of the keys does not matter but their
// types do: the uid 5 stays a number while the gender is the text "1" or "0".
TEST_F(SocialLoginTest, AccountInformationMapsToTheLoginDictionary) {
  // In the first case openid O1 is taken over uid U1 and 男 becomes "1". 男, man and the number 1
  // all give "1"; another gender or none gives "0". Fields that are missing or null are left out,
  // except that gender is always present.
  struct Case {
    const char* name;
    const char* info;
    const char* expected;
  } cases[] = {
      {"openid wins over uid",
       R"({"access_token":"AT","openid":"O1","uid":"U1","gender":"男","profile_image_url":"http://a/p.png","screen_name":"小明"})",
       R"({"plat":"wxsession","token":"AT","userId":"O1","gender":"1","profile_image_url":"http://a/p.png","screen_name":"小明"})"},
      {"uid alone", R"({"access_token":"AT","uid":"U1","gender":"man"})",
       R"({"plat":"wxsession","token":"AT","userId":"U1","gender":"1"})"},
      {"gender as the number 1", R"({"uid":5,"gender":1})", R"({"plat":"wxsession","userId":5,"gender":"1"})"},
      {"another gender", R"({"uid":"U","gender":"女","screen_name":null})",
       R"({"plat":"wxsession","userId":"U","gender":"0"})"},
      {"no gender, null openid", R"({"openid":null,"uid":"U"})", R"({"plat":"wxsession","userId":"U","gender":"0"})"},
      {"no account data", "null", R"({"plat":"wxsession","gender":"0"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UMLoginPublicClass::accountDictionary("wxsession", fnd::parseJson(c.info).value_or(Value())),
              fnd::parseJson(c.expected).value());
  }
  // The platform name is copied as it is, even one that belongs to no platform.
  EXPECT_EQ(UMLoginPublicClass::accountDictionary("any name", Value::object())["plat"], "any name");
}

// A login takes two requests, first the login and then the account information, and the test
// answers each by hand. Whichever one ends the flow, the callback runs once.
TEST_F(SocialLoginTest, TheLoginEndsWithTheAccountOrWithNothing) {
  auto screen = ui::make<ui::ViewController>();
  // The qualified name is needed because this lambda hides the fixture's method of the same name.
  auto login = [&](const std::string& plat) { SocialLoginTest::login(plat, *screen); };

  // Cancelled login: nothing, and no account-information request.
  login("qq");
  ASSERT_EQ(sdk::SocialLogin::calls().back().kind, sdk::SocialLogin::Call::Kind::Login);
  EXPECT_EQ(sdk::SocialLogin::calls().back().presenter.lock(), screen);
  EXPECT_TRUE(sdk::SocialLogin::calls().back().presentInController);
  EXPECT_EQ(calls, 0) << "the login waits for the shopper";
  sdk::SocialLogin::answer({sdk::kSocialResponseCancel, nullptr, "cancel"});
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(result);
  // Had the cancelled login gone on to ask for the account information, that request would be
  // waiting here.
  EXPECT_EQ(sdk::SocialLogin::pendingRequests(), 0u);

  // The login succeeds but the account information does not: nothing either.
  login("qq");
  sdk::SocialLogin::answer({sdk::kSocialResponseSuccess, {{"accessToken", "AT"}}, ""});
  // Checked before the next answer, so that the failure with 500 reaches the second request and
  // not the login.
  ASSERT_EQ(sdk::SocialLogin::pendingKind(), sdk::SocialLogin::Call::Kind::AccountInfo);
  sdk::SocialLogin::answer({500, nullptr, "failed"});
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(result);

  // Both succeed.
  login("sina");
  sdk::SocialLogin::answer({sdk::kSocialResponseSuccess, {{"accessToken", "AT"}}, ""});
  // This answers the account request. It has a uid and no openid, so W1 becomes the userId below.
  sdk::SocialLogin::answer(
      {sdk::kSocialResponseSuccess, {{"access_token", "AT"}, {"uid", "W1"}, {"screen_name", "微博用户"}}, ""});
  ASSERT_TRUE(result);
  EXPECT_EQ((*result)["plat"], "sina");
  EXPECT_EQ((*result)["userId"], "W1");
  EXPECT_EQ(calls, 1);

  // The stored authorisation can be dropped.
  EXPECT_TRUE(sdk::SocialLogin::accounts().contains("sina"));
  UMLoginPublicClass::deleteOauthWithThirdPlat("sina");
  EXPECT_FALSE(sdk::SocialLogin::accounts().contains("sina"));
  // The count is taken after the first deletion, so a request made for wxsession would show as a
  // difference.
  const auto recorded = sdk::SocialLogin::calls().size();
  UMLoginPublicClass::deleteOauthWithThirdPlat("wxsession");
  EXPECT_EQ(sdk::SocialLogin::calls().size(), recorded) << "no stored account, no request";
}

// The social app's own screen: "授权" asks the platform's service, whose account and profile the
// login ends with; "取消" ends it with nothing; without a service "授权" fails.
TEST_F(SocialLoginTest, TheSocialAppsScreenAsksItsServiceOnAuthorise) {
  // Unlike the test above, this one puts the page on show, since the answers come from taps on the
  // screen presented over it.
  auto page = ui::make<ui::ViewController>();
  ui_.show(page);
  std::vector<std::string> asked;
  sdk::SocialLogin::Service service;
  // Both steps of this service answer at once, so a single tap on 授权 runs the whole login before
  // the checks that follow it.
  service.authorize = [&](const std::string& platform, sdk::SocialLogin::Completion done) {
    asked.push_back("authorize " + platform);
    done({sdk::kSocialResponseSuccess, {{"accessToken", "AT-" + platform}, {"usid", "O1"}}, ""});
  };
  // Receives the account that the authorisation returned. Recording its token shows that the
  // second step works with the first step's result.
  service.accountInfo = [&](const std::string& platform, const Value& account, sdk::SocialLogin::Completion done) {
    asked.push_back("profile " + platform + " " + fnd::textForm(account, "accessToken"));
    done({sdk::kSocialResponseSuccess,
          {{"access_token", account["accessToken"]}, {"openid", "O1"}, {"screen_name", "QQ用户"}},
          ""});
  };
  auto login = [&](const std::string& plat) { SocialLoginTest::login(plat, *page); };

  // Relies on no service being left from another test; 授权 then ends the login once, with nothing.
  login("qq");  // no service yet
  ASSERT_TRUE(ui_.exists("授权"));
  EXPECT_TRUE(ui_.exists("QQ"));
  ui_.tap("授权");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(result);
  EXPECT_FALSE(ui_.exists("授权")) << "the screen goes with the answer";

  sdk::SocialLogin::setService(service);
  login("wxsession");
  EXPECT_TRUE(ui_.exists("微信"));
  ui_.tap("取消");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(result);
  // Cancel is handled by the screen alone: the service is set but has not been called.
  EXPECT_TRUE(asked.empty());

  login("qq");
  ui_.tap("授权");
  EXPECT_EQ(asked, (std::vector<std::string>{"authorize qq", "profile qq AT-qq"}));
  ASSERT_TRUE(result);
  // The token has travelled through both steps: authorize makes AT-qq, accountInfo copies it into
  // access_token, and the mapping returns it as token.
  EXPECT_EQ((*result)["token"], "AT-qq");
  EXPECT_EQ((*result)["userId"], "O1");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(ui_.exists("授权"));
  EXPECT_EQ(sdk::SocialLogin::pendingRequests(), 0u);
}

// While the social app authorises, its screen shows only "正在授权…": neither "授权" nor "取消" is
// left on it to tap; the answer then ends the login as before.
TEST_F(SocialLoginTest, TheSocialAppsScreenOffersNoButtonWhileItAuthorises) {
  auto page = ui::make<ui::ViewController>();
  ui_.show(page);
  // Keeps the service's completion instead of calling it, which holds the login in the middle of
  // authorising while the screen is checked.
  sdk::SocialLogin::Completion held;
  sdk::SocialLogin::Service service;
  // No accountInfo is given: the login below is refused, so it ends before the profile would be
  // asked for.
  service.authorize = [&](const std::string&, sdk::SocialLogin::Completion done) { held = std::move(done); };
  sdk::SocialLogin::setService(service);
  login("qq", *page);
  ui_.tap("授权");
  // Calling an empty function would throw, so the test stops here if the tap did not reach the
  // service.
  ASSERT_TRUE(held);
  EXPECT_TRUE(ui_.exists("正在授权…"));
  EXPECT_FALSE(ui_.exists("授权"));
  EXPECT_FALSE(ui_.exists("取消")) << ui_.screen();
  held({sdk::kSocialResponseFailure, nullptr, "denied"});
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(result);
  EXPECT_FALSE(ui_.exists("正在授权…")) << "the screen goes with the answer";
}

}  // namespace
