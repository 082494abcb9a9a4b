// The social-account login wrapper over the social login stand-in: the account mapping and the
// login flow with its failures.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "kit/UMLoginPublicClass.h"
#include "services/social_login.h"
#include "support/app_test.h"
#include "ui/view_controller.h"

namespace {

using namespace mall;
using fnd::Value;

class SocialLoginTest : public AppTest {};

TEST_F(SocialLoginTest, AccountInformationMapsToTheLoginDictionary) {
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
  EXPECT_EQ(UMLoginPublicClass::accountDictionary("any name", Value::object())["plat"], "any name");
}

TEST_F(SocialLoginTest, TheLoginEndsWithTheAccountOrWithNothing) {
  auto screen = ui::make<ui::ViewController>();
  int calls = 0;
  std::optional<Value> result;
  auto login = [&](const std::string& plat) {
    calls = 0;
    result.reset();
    UMLoginPublicClass::loginWithThirdPlat(plat, *screen, [&](const std::optional<Value>& info) {
      ++calls;
      result = info;
    });
  };

  // Cancelled login: nothing, and no account-information request.
  login("qq");
  ASSERT_EQ(sdk::SocialLogin::calls().back().kind, sdk::SocialLogin::Call::Kind::Login);
  EXPECT_EQ(sdk::SocialLogin::calls().back().presenter.lock(), screen);
  EXPECT_TRUE(sdk::SocialLogin::calls().back().presentInController);
  EXPECT_EQ(calls, 0) << "the login waits for the shopper";
  sdk::SocialLogin::answer({sdk::kSocialResponseCancel, nullptr, "cancel"});
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(result);
  EXPECT_EQ(sdk::SocialLogin::pendingRequests(), 0u);

  // The login succeeds but the account information does not: nothing either.
  login("qq");
  sdk::SocialLogin::answer({sdk::kSocialResponseSuccess, {{"accessToken", "AT"}}, ""});
  ASSERT_EQ(sdk::SocialLogin::pendingKind(), sdk::SocialLogin::Call::Kind::AccountInfo);
  sdk::SocialLogin::answer({500, nullptr, "failed"});
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(result);

  // Both succeed.
  login("sina");
  sdk::SocialLogin::answer({sdk::kSocialResponseSuccess, {{"accessToken", "AT"}}, ""});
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
  const auto recorded = sdk::SocialLogin::calls().size();
  UMLoginPublicClass::deleteOauthWithThirdPlat("wxsession");
  EXPECT_EQ(sdk::SocialLogin::calls().size(), recorded) << "no stored account, no request";
}

}  // namespace
