// Registration: the number with the rotation check and the agreement, the SMS code with its
// countdown, the password, and the member the reply logs in; against the loopback store.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/LoginViewController.h"
#include "account/RegisterPages.h"
#include "account_fixture.h"
#include "foundation/http_client.h"
#include "network/LoginModel.h"
#include "network/UserManager.h"
#include "services/browser_view.h"

namespace {

using mall::RegisterSetPassword;
using mall::RegisterSMSExamine;
using mall::RegisterView;

constexpr const char* kCaptcha = "/api/app/100/member/captcha.json";
constexpr const char* kVerify = "/api/app/100/member/verifyCaptcha.json";
constexpr const char* kRegister = "/api/app/100/member/register.json";
constexpr const char* kOk = R"({"success":1,"message":""})";
constexpr const char* kNewMember =
    R"({"success":1,"message":"","data":{"mid":"77","mobile":"13912345678","userName":"13912345678",
        "nickName":"塔沃会员5678","token":"tok-77","cartNumber":0}})";

class RegistrationTest : public AccountPageTest {
 protected:
  std::shared_ptr<RegisterView> openStep1() {
    auto page = ui::make<RegisterView>();
    page->setIsMember(true);
    return presentInNavigation(page);
  }
  void typePhone(const std::string& phone) { ui_.type(ui_.find("输入您的手机号"), phone); }
  // Step 1 on screen, passed with an upright draw: step 2 for the number.
  std::shared_ptr<RegisterSMSExamine> reachStep2(const std::string& phone = "13912345678") {
    store.reply("GET", kCaptcha, kOk);
    typePhone(phone);
    ui_.tap("下一步");
    return waitForTop<RegisterSMSExamine>();
  }
  std::shared_ptr<RegisterSetPassword> reachStep3() {
    auto step2 = reachStep2();
    store.reply("GET", kVerify, kOk);
    ui_.type(ui_.find("输入短信验证码"), "246810");
    ui_.tap("下一步");
    return waitForTop<RegisterSetPassword>();
  }
  ui::Button& resendButton(RegisterSMSExamine& page) { return *page.customTextField->but_rightBut; }
  // Step 3 sent, the store holding its answer, and left for the code step.
  void registerThenLeave() {
    openStep1();
    auto page = reachStep3();
    ASSERT_TRUE(page);
    StoreReply held;
    held.body = kNewMember;
    held.held = true;
    store.reply("POST", kRegister, held);
    ui_.type(page->customTextField->textField, "abc_123");
    ui_.tap("注册");
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    ui_.tap("返回");
    EXPECT_TRUE(waitForTop<RegisterSMSExamine>());
  }
};

TEST_F(RegistrationTest, Step1ChecksTheAgreementThenTheNumberThenTheCheckAsItStandsNow) {
  drawEvery(3);
  auto page = openStep1();
  struct Case {
    const char* phone;
    bool agreement;
    const char* toast;
  } cases[] = {
      {"12345", false, "您需要阅读并同意《塔沃商城用户协议》"},
      {"12345", true, "请填入正确的手机号"},
      {"13912345678", true, "请将验证图调整到正确方向"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    clearToasts();
    ui_.clear(page->customTextField->textField);
    typePhone(c.phone);
    if (page->acceptProtocal != c.agreement) ui_.tap(page->userProtocal->but_choose);
    ui_.tap("下一步");
    EXPECT_EQ(posted(), std::vector<std::string>{c.toast});
  }
  // Solved, then a new set: the view is asked again on submit, not the last report.
  solve(*page->rotateView);
  EXPECT_TRUE(page->directionsAllRight);
  ui_.tap("换一组");
  EXPECT_FALSE(page->directionsAllRight);
  ui_.tap("下一步");
  EXPECT_EQ(lastToast(), "请将验证图调整到正确方向");
  EXPECT_EQ(store.count(), 0u);

  solve(*page->rotateView);
  store.reply("GET", kCaptcha, kOk);
  ui_.tap("下一步");
  auto step2 = waitForTop<RegisterSMSExamine>();
  ASSERT_TRUE(step2);
  EXPECT_EQ(store.query("mobileNum"), "13912345678");
}

TEST_F(RegistrationTest, AnUprightDrawPassesWithoutATapAndARefusedCodeKeepsStep1) {
  auto page = openStep1();
  store.reply("GET", kCaptcha, R"({"success":0,"message":"该手机号已注册"})");
  typePhone("13912345678");
  ui_.tap("下一步");
  waitForReply(*page);
  EXPECT_EQ(store.count(), 1u);
  EXPECT_EQ(ui_.top(), page.get());
  EXPECT_EQ(posted(), std::vector<std::string>{"该手机号已注册"});
}

TEST_F(RegistrationTest, Step2MasksTheNumberCountsDownAndResends) {
  openStep1();
  auto page = reachStep2();
  ASSERT_TRUE(page);
  EXPECT_TRUE(ui_.exists("主人，短信验证码已发送至139*****678,请查收~"));
  auto& resend = resendButton(*page);
  EXPECT_EQ(resend.currentTitle(), "");
  EXPECT_FALSE(resend.isEnabled());
  advance(0);
  EXPECT_EQ(resend.currentTitle(), "59 秒");
  advance(58);
  EXPECT_EQ(resend.currentTitle(), "1 秒");
  EXPECT_FALSE(resend.isEnabled());
  advance(1);
  EXPECT_EQ(resend.currentTitle(), "重新发送");
  EXPECT_TRUE(resend.isEnabled());
  EXPECT_EQ(resend.backgroundColor(), ui::Color::hex("32beff"));
  advance(5);
  EXPECT_EQ(resend.currentTitle(), "重新发送");  // paused

  // A resend restarts the count; during it the button still sends.
  store.clearRequests();
  ui_.tap(page->customTextField->but_rightBut);
  waitForReply(*page);
  advance(0);
  EXPECT_EQ(resend.currentTitle(), "59 秒");
  EXPECT_EQ(resend.backgroundColor(), ui::Color::lightGrayColor());
  advance(10);
  ui_.tap(page->customTextField->but_rightBut);
  waitForReply(*page);
  advance(0);
  EXPECT_EQ(resend.currentTitle(), "59 秒");
  EXPECT_EQ(store.count(), 2u);

  // A refused resend: the reply's own text, then the page's.
  store.reply("GET", kCaptcha, R"({"success":0,"message":"验证码已发送，请60秒后再试"})");
  clearToasts();
  ui_.tap(page->customTextField->but_rightBut);
  waitForReply(*page);
  EXPECT_EQ(posted(), (std::vector<std::string>{"验证码已发送，请60秒后再试", "发送验证码失败"}));

  // The code: none typed, then a checked one.
  clearToasts();
  ui_.tap("下一步");
  EXPECT_EQ(posted(), std::vector<std::string>{"请填写验证码"});
  store.reply("GET", kVerify, kOk);
  ui_.type(ui_.find("输入短信验证码"), "246810");
  ui_.tap("下一步");
  auto step3 = waitForTop<RegisterSetPassword>();
  ASSERT_TRUE(step3);
  EXPECT_EQ(store.last().path, kVerify);
  EXPECT_EQ(store.query("captcha"), "246810");
  EXPECT_EQ(step3->phoneNumber, "13912345678");
  EXPECT_EQ(step3->smsCode, "246810");
}

TEST_F(RegistrationTest, Step3AppliesThePasswordRuleAndTogglesItsText) {
  openStep1();
  auto page = reachStep3();
  ASSERT_TRUE(page);
  struct Case {
    std::string password;
    const char* toast;
  } cases[] = {
      {"", "密码不能为空"},
      {"abc12", "密码不能少于6位"},
      {std::string(21, 'a'), "密码不能多于20位"},
      {"abc-12", "密码不能包含特殊字符"},
  };
  const auto before = store.count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    clearToasts();
    ui_.clear(page->customTextField->textField);
    ui_.type(page->customTextField->textField, c.password);
    ui_.tap("注册");
    EXPECT_EQ(posted(), std::vector<std::string>{c.toast});
  }
  EXPECT_EQ(store.count(), before);

  auto field = page->customTextField->textField;
  EXPECT_TRUE(field->isSecureTextEntry());
  ui_.tap("显示密码");
  EXPECT_FALSE(field->isSecureTextEntry());
  ui_.tap("隐藏密码");
  EXPECT_TRUE(field->isSecureTextEntry());
  EXPECT_TRUE(ui_.exists("显示密码"));
}

TEST_F(RegistrationTest, ARegistrationStoresTheMemberInOrderAndClosesThePresentedFlow) {
  openStep1();
  auto page = reachStep3();
  ASSERT_TRUE(page);
  store.reply("POST", kRegister, kNewMember);
  // What a listener of the login broadcast finds: the member row and the login type are stored.
  bool storedFirst = false;
  auto seen = fnd::subscribe(mall::BROADCAST_LGOIN_SUCCESS, [&](const fnd::Notification&) {
    storedFirst = mall::LoginModel::isLogin() && defaultsText(mall::UserDefaultsKey::Is_ThirdParty_Login) == "2" &&
                  mall::LoginModel::getCartNumber() == "0";
  });
  const std::string password = "abc_DEF_123_ghi_4567";  // 20 characters
  ui_.type(page->customTextField->textField, password);
  ui_.tap("注册");
  EXPECT_TRUE(waitFor([&] { return home_->presentedViewController() == nullptr; }));

  const auto request = store.last();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.form("mobileNum"), "13912345678");
  EXPECT_EQ(request.form("password"), password);
  EXPECT_EQ(request.form("captcha"), "246810");
  EXPECT_FALSE(console().contains(password));
  EXPECT_FALSE(console().contains("246810"));

  EXPECT_TRUE(storedFirst);
  EXPECT_EQ(notes().named(mall::BROADCAST_LGOIN_SUCCESS).size(), 1u);
  EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->token, "tok-77");
  EXPECT_FALSE(mall::UserManager::shareManager().isLogin());  // no session mirror
}

TEST_F(RegistrationTest, ASuccessWithoutAMemberIdClosesTheFlowWithoutLoggingIn) {
  openStep1();
  auto page = reachStep3();
  ASSERT_TRUE(page);
  store.reply("POST", kRegister, R"({"success":1,"message":"","data":{"mid":"","token":"t"}})");
  ui_.type(page->customTextField->textField, "abc_123");
  ui_.tap("注册");
  EXPECT_TRUE(waitFor([&] { return home_->presentedViewController() == nullptr; }));
  EXPECT_FALSE(mall::LoginModel::isLogin());
  EXPECT_TRUE(notes().named(mall::BROADCAST_LGOIN_SUCCESS).empty());
}

TEST_F(RegistrationTest, AStepLeftWhileTheStoreRegistersStillLogsTheNewMemberIn) {
  // Back to the code step before the answer: the store registers the member all the same, and
  // the client keeps what it answered.
  ASSERT_NO_FATAL_FAILURE(registerThenLeave());
  store.release();
  EXPECT_TRUE(waitFor([&] { return mall::LoginModel::isLogin(); }));
  EXPECT_EQ(store.count("POST", kRegister), 1u);
  EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->token, "tok-77");
  EXPECT_EQ(notes().named(mall::BROADCAST_LGOIN_SUCCESS).size(), 1u);
}

// A registration left early, then a login as another member: the registration's answer leaves
// that member logged in. (The new member replaced them.)
TEST_F(RegistrationTest, ARegistrationAnsweredAfterAnotherMemberLoggedInLeavesThatMember) {
  ASSERT_NO_FATAL_FAILURE(registerThenLeave());
  storeMember("tok-91", "91");
  store.release();
  ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
  ui_.settle();
  EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->mid, "91");
  EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->token, "tok-91");
  EXPECT_TRUE(notes().named(mall::BROADCAST_LGOIN_SUCCESS).empty());
}

// A registration left early, and a login as another member sent before its answer came: the
// later login's member is the one logged in, whichever answer comes first. (When the
// registration's came first, the login's answer was dropped and the new member stayed.)
TEST_F(RegistrationTest, ALoginSentWhileTheRegistrationIsOutIsTheOneLoggedIn) {
  constexpr const char* kLogin = "/api/app/100/member/login.json";
  for (bool registrationFirst : {true, false}) {
    SCOPED_TRACE(registrationFirst ? "registration answered first" : "login answered first");
    mall::TZLoginUser::removeUserInfoFromDataBase();
    ASSERT_NO_FATAL_FAILURE(registerThenLeave());
    StoreReply login;
    login.body = R"({"success":1,"message":"","data":{"mid":"91","token":"tok-91","cartNumber":"0"}})";
    login.held = registrationFirst;
    store.reply("GET", kLogin, login);
    std::optional<bool> loggedIn;
    // Registration first: its answer is let go now but taken only when the loop next runs, after the
    // login has been sent; the login's answer is held until then.
    if (registrationFirst) store.release();
    mall::LoginModel::loginTarvoMall("13800001111", "abc_123", [&](bool ok, auto) { loggedIn = ok; });
    if (registrationFirst) {
      ASSERT_TRUE(waitFor([&] { return fnd::HttpClient::shared().inFlight() == 1 && store.holding() == 1; }));
      EXPECT_FALSE(loggedIn.has_value());
      store.release();
      ASSERT_TRUE(waitFor([&] { return loggedIn.has_value(); }));
    } else {
      ASSERT_TRUE(waitFor([&] { return loggedIn.has_value(); }));
      store.release();
      ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
    }
    EXPECT_TRUE(*loggedIn);
    EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->mid, "91");
  }
}

TEST_F(RegistrationTest, ARefusedRegistrationStaysOnStep3) {
  openStep1();
  auto page = reachStep3();
  ASSERT_TRUE(page);
  store.reply("POST", kRegister, R"({"success":0,"message":"验证码错误或已过期"})");
  ui_.type(page->customTextField->textField, "abc_123");
  ui_.tap("注册");
  waitForReply(*page);
  EXPECT_EQ(ui_.top(), page.get());
  EXPECT_EQ(lastToast(), "验证码错误或已过期");
  EXPECT_FALSE(mall::LoginModel::isLogin());
}

TEST_F(RegistrationTest, FromTheLoginPageOnTheCartTabTheFlowReturnsToTheCart) {
  auto login = pushOnTab(ui::make<mall::LoginViewController>());
  ui_.tap("注册");
  ASSERT_TRUE(waitForTop<RegisterView>());
  EXPECT_TRUE(tabStack_->wantsBottomBarHidden());
  auto step3 = reachStep3();
  ASSERT_TRUE(step3);
  store.reply("POST", kRegister, kNewMember);
  ui_.type(step3->customTextField->textField, "abc_123");
  ui_.tap("注册");
  EXPECT_TRUE(waitFor([&] { return tabStack_->viewControllers().size() == 1; }));
  EXPECT_EQ(tabStack_->topViewController(), home_);
  EXPECT_TRUE(mall::LoginModel::isLogin());
}

TEST_F(RegistrationTest, TheAgreementPageShowsTheBundleTextAndTheBackButtonsCloseOrPop) {
  auto page = openStep1();
  ui_.tap("《塔沃商城用户协议》");
  auto agreement = waitForTop<mall::UserProtocalCtr>();
  ASSERT_TRUE(agreement);
  auto web = ui_.byClass<sdk::BrowserView>();
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
  EXPECT_TRUE(web->URL().value_or("").starts_with("file://"));
  EXPECT_TRUE(web->URL().value_or("").ends_with("用户服务协议.html"));
  EXPECT_TRUE(ui_.exists("塔沃商城用户服务协议"));
  EXPECT_TRUE(ui_.exists("二、订单与支付"));
  EXPECT_EQ(web->frame().height(), agreement->viewH);

  ui_.tap("返回");
  EXPECT_EQ(ui_.top(), page.get());
  // The presented step 1's own back button closes the flow.
  ui_.tap(page->navigationItem().leftBarButtonItems().back()->customView());
  EXPECT_EQ(home_->presentedViewController(), nullptr);
}

}  // namespace
