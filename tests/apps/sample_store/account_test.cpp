// The sample store's SMS codes, registration, phone binding and password reset.
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "member_store.h"
#include "store_fixture.h"

namespace {

class SampleAccountTest : public StoreCopyTest {
 protected:
  fnd::Value get(const std::string& path, std::initializer_list<std::pair<const char*, std::string>> query) {
    fnd::HttpRequest r("GET", "/api/app/100/member/" + path);
    for (const auto& [k, v] : query) r.addQuery(k, v);
    return send(r);
  }
  fnd::Value post(const std::string& path, std::initializer_list<std::pair<const char*, std::string>> form,
                  const std::string& memberToken = "") {
    fnd::HttpRequest r("POST", "/api/app/100/member/" + path);
    for (const auto& [k, v] : form) r.addForm(k, v);
    if (!memberToken.empty()) r.headers.emplace_back("Authorization", "Bearer api " + memberToken);
    return send(r);
  }
  // Asks for a code (as the member of `memberToken`, when given) and reads it from the store's
  // log, as a person would.
  std::string code(const std::string& mobile, const char* path = "captcha.json", const std::string& memberToken = "") {
    console().clear();
    fnd::HttpRequest r("GET", std::string("/api/app/100/member/") + path);
    r.addQuery("mobileNum", mobile);
    if (!memberToken.empty()) r.headers.emplace_back("Authorization", "Bearer api " + memberToken);
    fnd::Value reply = send(r);
    EXPECT_EQ(reply["success"], 1) << reply.dump();
    return loggedSmsCode(mobile);
  }
  static std::string message(const fnd::Value& reply) { return reply.value("message", std::string()); }
};

TEST_F(SampleAccountTest, ANewcomerRegistersWithTheLoggedCodeAndLogsInWithThePassword) {
  EXPECT_EQ(message(get("captcha.json", {{"mobileNum", "13800138000"}})), "该手机号已注册");
  EXPECT_EQ(message(get("captcha.json", {{"mobileNum", "1391234"}})), "请输入正确的手机号");

  const std::string sms = code("13912345678");
  // The request lines of the log never show a code.
  fnd::Value checked = get("verifyCaptcha.json", {{"mobileNum", "13912345678"}, {"captcha", sms}});
  EXPECT_EQ(checked["success"], 1);
  EXPECT_EQ(message(get("verifyCaptcha.json", {{"mobileNum", "13912345678"}, {"captcha", "000000"}})),
            "验证码错误或已过期");
  EXPECT_NE(console().text().find("captcha=***"), std::string::npos);

  EXPECT_EQ(message(post("register.json", {{"mobileNum", "13912345678"}, {"password", "abc-12"}, {"captcha", sms}})),
            "密码须为6-20位字母、数字或下划线");
  fnd::Value registered =
      post("register.json", {{"mobileNum", "13912345678"}, {"password", "new_member_1"}, {"captcha", sms}});
  ASSERT_EQ(registered["success"], 1) << registered.dump();
  EXPECT_EQ(registered["data"]["mobile"], "13912345678");
  EXPECT_EQ(registered["data"]["nickName"], "塔沃会员5678");
  EXPECT_EQ(registered["data"]["cartNumber"], "0");
  EXPECT_EQ(registered["data"]["token"].get<std::string>().size(), 64u);
  EXPECT_FALSE(console().contains("new_member_1"));

  // The code did its one action (and without a live code nothing is said of the number).
  EXPECT_EQ(message(post("register.json", {{"mobileNum", "13912345678"}, {"password", "other_2"}, {"captcha", sms}})),
            "验证码错误或已过期");
  // Its code used, the number may be sent a code for its next flow at once.
  EXPECT_EQ(get("captchaForFindPaw.json", {{"mobileNum", "13912345678"}})["success"], 1);
  fnd::HttpRequest login("GET", "/api/app/100/member/login.json");
  login.addQuery("userName", "13912345678").addQuery("password", "new_member_1");
  EXPECT_EQ(send(login)["data"]["mobile"], "13912345678");
}

// A number waits 55 s for a new code: less than the 59 s after which the client offers a resend,
// which it counts from the reply (or the tap), later than the store counts.
TEST_F(SampleAccountTest, ANumberWaitsLessThanTheClientsCountdownForANewCodeAndACodeLivesFiveMinutesAndOneUse) {
  const std::string first = code("13912345678");
  elapsed_ = std::chrono::seconds(20);
  EXPECT_EQ(message(get("captcha.json", {{"mobileNum", "13912345678"}})), "验证码已发送，请35秒后再试");
  elapsed_ = std::chrono::seconds(301);
  EXPECT_EQ(message(get("verifyCaptcha.json", {{"mobileNum", "13912345678"}, {"captcha", first}})),
            "验证码错误或已过期");

  const std::string second = code("13912345678");
  EXPECT_NE(get("verifyCaptcha.json", {{"mobileNum", "13912345678"}, {"captcha", first}})["success"], 1);
  // A registration code does not reset a password.
  EXPECT_EQ(
      message(post("resetPassword.json", {{"mobileNum", "13912345678"}, {"password", "abc_123"}, {"captcha", second}})),
      "验证码错误或已过期");
  elapsed_ = std::chrono::seconds(301 + 54);
  EXPECT_EQ(message(get("captcha.json", {{"mobileNum", "13912345678"}})), "验证码已发送，请1秒后再试");
  elapsed_ = std::chrono::seconds(301 + 55);
  EXPECT_EQ(get("captcha.json", {{"mobileNum", "13912345678"}})["success"], 1);
}

TEST_F(SampleAccountTest, APasswordIsResetWithARecoveryCodeOnce) {
  EXPECT_EQ(message(get("captchaForFindPaw.json", {{"mobileNum", "13912345678"}})), "该手机号未注册");
  const std::string sms = code("13800138000", "captchaForFindPaw.json");
  fnd::Value reset =
      post("resetPassword.json", {{"mobileNum", "13800138000"}, {"password", "fresh_pass_2"}, {"captcha", sms}});
  EXPECT_EQ(reset["success"], 1) << reset.dump();
  EXPECT_FALSE(reset.contains("data"));
  EXPECT_EQ(
      message(post("resetPassword.json", {{"mobileNum", "13800138000"}, {"password", "again_3"}, {"captcha", sms}})),
      "验证码错误或已过期");
  auto& members = store_->members();
  EXPECT_FALSE(members.authenticate("13800138000", "abc_123"));
  EXPECT_TRUE(members.authenticate("13800138000", "fresh_pass_2"));
}

// --sms-code: every code sent is the given one, still logged and still bound by the rules.
TEST_F(SampleAccountTest, AFixedSmsCodeIsEveryCodeSentAndKeepsTheRules) {
  store_->setDevelopmentOptions({"2468", 0});
  EXPECT_EQ(code("13912345678"), "2468");
  EXPECT_EQ(code("13800138000", "captchaForFindPaw.json"), "2468");
  EXPECT_EQ(message(get("captcha.json", {{"mobileNum", "13912345678"}})), "验证码已发送，请55秒后再试");
  EXPECT_EQ(
      message(post("register.json", {{"mobileNum", "13912345678"}, {"password", "abc_123"}, {"captcha", "1357"}})),
      "验证码错误或已过期");
  fnd::Value registered =
      post("register.json", {{"mobileNum", "13912345678"}, {"password", "abc_123"}, {"captcha", "2468"}});
  EXPECT_EQ(registered["success"], 1) << registered.dump();
  // One use: the same code does not reset a password of that number afterwards.
  EXPECT_EQ(
      message(post("resetPassword.json", {{"mobileNum", "13912345678"}, {"password", "abc_456"}, {"captcha", "2468"}})),
      "验证码错误或已过期");
  // Five minutes: the recovery code sent above has expired by then.
  elapsed_ = std::chrono::seconds(300);
  EXPECT_EQ(
      message(post("resetPassword.json", {{"mobileNum", "13800138000"}, {"password", "abc_456"}, {"captcha", "2468"}})),
      "验证码错误或已过期");
}

// The program takes the option (4 to 8 digits, else refused at start) and its log shows the code.
TEST_F(SampleAccountTest, TheProgramSendsTheFixedCodeOfItsOption) {
  const auto log = home() / "fixed-code-store.log";
  sample::StoreProgram program(sampleStoreProgram(),
                               {"--data", dataDir_.string(), "--hash-cost", "1000", "--sms-code", "13579"}, log);
  ASSERT_FALSE(program.url().empty());
  storeUrl_ = program.url();
  EXPECT_EQ(get("captcha.json", {{"mobileNum", "13912345678"}})["success"], 1);
  fnd::Value registered =
      post("register.json", {{"mobileNum", "13912345678"}, {"password", "abc_123"}, {"captcha", "13579"}});
  EXPECT_EQ(registered["success"], 1) << registered.dump();
  fnd::HttpClient::shared().cancelAll();
  EXPECT_EQ(program.stop(), 0);
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("短信发往 139****5678，您的塔沃商城验证码是 13579，"), std::string::npos) << text;
  EXPECT_EQ(text.find("13912345678"), std::string::npos) << "the number stays masked in every line";
}

TEST_F(SampleAccountTest, ASocialMemberBindsANumberWithItsToken) {
  auto& members = store_->members();
  const sample::Member social = members.socialMember("6", "W1", "微博用户", "");
  const std::string token = members.issueToken(social.mid);
  // A registration code of the number does not bind it.
  const std::string registration = code("13912345678");
  EXPECT_EQ(message(post("bindMobile.json", {{"mobileNum", "13912345678"}, {"captcha", registration}}, token)),
            "验证码错误或已过期");
  elapsed_ = std::chrono::seconds(61);
  const std::string sms = code("13912345678", "captcha.json", token);
  EXPECT_EQ(message(post("bindMobile.json", {{"mobileNum", "13912345678"}, {"captcha", sms}})), "请先登录");
  fnd::Value bound = post("bindMobile.json", {{"mobileNum", "13912345678"}, {"captcha", sms}}, token);
  EXPECT_EQ(bound["success"], 1) << bound.dump();
  EXPECT_TRUE(members.isMobileTaken("13912345678"));
  // The number is this member's now: a registration code is refused for it.
  EXPECT_EQ(message(get("captcha.json", {{"mobileNum", "13912345678"}})), "该手机号已注册");
}

}  // namespace
