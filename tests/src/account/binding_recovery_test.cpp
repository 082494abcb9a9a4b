// The phone binding after a social login, and the password recovery from the login page.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/BindingPhoneViewController.h"
#include "account/LoginViewController.h"
#include "account/RecoveryPages.h"
#include "account_fixture.h"
#include "network/LoginModel.h"
#include "network/TZLoginUser.h"
#include "support/store_server.h"

namespace {

using mall::BindingPhoneViewController;

// The binding page asks for its code here, while the recovery pages further down use
// captchaForFindPaw.json and verifyCaptcha.json, so a reply set for one flow does not answer the
// other.
constexpr const char* kCaptchaPath = "/api/app/100/member/captcha.json";
constexpr const char* kBind = "/api/app/100/member/bindMobile.json";

// Each test starts from a logged-in member with mid 90 and no mobile. Whether that row later holds
// a mobile tells a completed binding from a refused or skipped one.
class BindingTest : public AccountPageTest {
 protected:
  void SetUp() override {
    AccountPageTest::SetUp();
    storeMember("tok-social", "90");  // the social login has stored the member, without a mobile
  }
  // The binding page on the presented login stack, as the social login leaves it.
  std::shared_ptr<BindingPhoneViewController> openBinding() {
    // The login page has to sit in a presented navigation stack, because the tests recognise a
    // finished binding by home_ no longer presenting anything. The binding page is then pushed
    // onto that same stack.
    auto login = presentInNavigation(ui::make<mall::LoginViewController>());
    auto page = ui::make<BindingPhoneViewController>();
    login->navigationController()->pushViewController(page, false);
    ui_.settle();
    return page;
  }
};

TEST_F(BindingTest, TheCodeButtonChecksTheNumberThenCountsDownFromTheTap) {
  auto page = openBinding();
  // An empty number and a malformed one have different messages. The toasts are cleared in each
  // round and compared as a whole list, so a second toast or one left from the round before fails
  // the test.
  for (auto [phone, toast] : {std::pair{"", "请填写绑定的手机号码"}, {"12345", "请输入正确的手机号码"}}) {
    clearToasts();
    ui_.clear(page->inputPhoneTextField);
    ui_.type(page->inputPhoneTextField, phone);
    ui_.tap("获取验证码");
    EXPECT_EQ(posted(), std::vector<std::string>{toast});
  }
  // Both refusals come before any request or countdown: the store has seen nothing and the page
  // has no timer.
  EXPECT_EQ(store.count(), 0u);
  EXPECT_FALSE(page->timer());

  store.reply("GET", kCaptchaPath, R"({"success":1,"message":"验证码已发送"})");
  clearToasts();
  ui_.clear(page->inputPhoneTextField);
  ui_.type(page->inputPhoneTextField, "13912345678");
  ui_.tap("获取验证码");
  // The button is locked by the tap itself, before the reply is in. With no time advanced the
  // title already reads 59, so the countdown runs from the tap and not from the store's answer.
  EXPECT_FALSE(page->codeButton->isEnabled());
  advance(0);
  EXPECT_EQ(page->codeButton->currentTitle(), "59 秒后重发");
  EXPECT_EQ(page->codeButton->backgroundColor(), ui::Color::lightGrayColor());
  waitForReply(*page);
  EXPECT_EQ(posted(), std::vector<std::string>{"已成功发送短信至 13912345678"});
  // The title stood at 59, so 59 more seconds bring the count to its end, which restores the
  // title, the colour and the enabled state together.
  advance(59);
  EXPECT_EQ(page->codeButton->currentTitle(), "重新获取");
  EXPECT_EQ(page->codeButton->backgroundColor(), ui::Color::hex("32beff"));
  EXPECT_TRUE(page->codeButton->isEnabled());

  // A refused request ends the countdown at once; the reply's message is the only text (the
  // page's repeat of it is the same toast).
  StoreReply refused;
  refused.body = R"({"success":0,"message":"验证码已发送，请60秒后再试"})";
  refused.held = true;  // the button is looked at before the reply is in
  store.reply("GET", kCaptchaPath, refused);
  clearToasts();
  ui_.tap("重新获取");
  EXPECT_FALSE(page->codeButton->isEnabled());
  // The request has to be at the store before release() lets its reply go; until then the button
  // must stay disabled.
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  waitForReply(*page);
  EXPECT_EQ(page->codeButton->currentTitle(), "重新获取");
  EXPECT_TRUE(page->codeButton->isEnabled());
  // A countdown still running would put its seconds back into the title within these five seconds.
  advance(5);
  EXPECT_EQ(page->codeButton->currentTitle(), "重新获取");
  EXPECT_EQ(posted(), std::vector<std::string>{"验证码已发送，请60秒后再试"});
}

TEST_F(BindingTest, BindingChecksItsValuesThenStoresTheNumberAndClosesTheLoginStack) {
  auto page = openBinding();
  // Each row spoils one value: no number, no code, then a number of only seven digits. The message
  // for a missing number is worded differently from the one the code button shows.
  struct Case {
    const char* phone;
    const char* code;
    const char* toast;
  } cases[] = {{"", "123456", "请输入手机号码"},
               {"13912345678", "", "请输入验证码"},
               {"1391234", "123456", "请输入正确的手机号码"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    clearToasts();
    ui_.clear(page->inputPhoneTextField);
    ui_.clear(page->codeTextField);
    ui_.type(page->inputPhoneTextField, c.phone);
    ui_.type(page->codeTextField, c.code);
    ui_.tap("绑定");
    EXPECT_EQ(posted(), std::vector<std::string>{c.toast});
    // After a refusal the button works again and no progress display is left over the page, so the
    // shopper can correct the value and tap once more.
    EXPECT_TRUE(page->bindingBtn->isEnabled());
    EXPECT_TRUE(sdk::ProgressHUD::HUDsForView(*page->view()).empty());
  }
  EXPECT_EQ(store.count(), 0u);

  // A refused binding changes nothing.
  store.reply("POST", kBind, R"({"success":0,"message":"验证码错误或已过期"})");
  ui_.clear(page->inputPhoneTextField);
  ui_.clear(page->codeTextField);
  ui_.type(page->inputPhoneTextField, "13912345678");
  ui_.type(page->codeTextField, "112233");
  ui_.tap("绑定");
  waitForReply(*page);
  // The refusal leaves both the stored row and the presented stack alone, which is what lets the
  // next step try again from the same page.
  EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->mobile, "");
  EXPECT_NE(home_->presentedViewController(), nullptr);

  store.reply("POST", kBind, R"({"success":1,"message":"绑定成功"})");
  // The fields still hold the number and code of the refused attempt, so this tap sends them again
  // without retyping; the form values below confirm it.
  ui_.tap("绑定");
  EXPECT_TRUE(waitFor([&] { return home_->presentedViewController() == nullptr; }));
  const auto request = store.last();
  EXPECT_EQ(request.form("mobileNum"), "13912345678");
  EXPECT_EQ(request.form("captcha"), "112233");
  // The request carries the token of the social login, which ties the number to that member.
  EXPECT_NE(request.header("Authorization").find("tok-social"), std::string::npos);
  EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->mobile, "13912345678");
  EXPECT_TRUE(mall::LoginModel::isLogin());
}

// A binding answered after its member logged out and another logged in leaves the other's row.
TEST_F(BindingTest, ALateBindingIsNotWrittenIntoTheNextMember) {
  auto page = openBinding();
  StoreReply held;
  held.body = R"({"success":1,"message":"绑定成功"})";
  held.held = true;
  store.reply("POST", kBind, held);
  ui_.type(page->inputPhoneTextField, "13912345678");
  ui_.type(page->codeTextField, "112233");
  ui_.tap("绑定");
  // The request must have left under tok-social before the member is replaced. Swapping the
  // members earlier would send the binding for the new one and test nothing about a late answer.
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  mall::TZLoginUser::removeUserInfoFromDataBase();
  storeMember("tok-next", "91");
  store.release();
  waitForReply(*page);
  const auto member = mall::LoginModel::getLoginUserInfoFromLocal();
  // Mid 91 shows that the row read is the next member's, and its empty mobile shows that
  // 13912345678 from the late answer was not written there.
  EXPECT_EQ(member->mid, "91");
  EXPECT_EQ(member->mobile, "");
}

TEST_F(BindingTest, SkipAndBackLeaveTheMemberLoggedInWithoutANumber) {
  openBinding();
  ui_.tap("跳过");
  EXPECT_EQ(home_->presentedViewController(), nullptr);
  EXPECT_TRUE(mall::LoginModel::isLogin());

  // On the Cart tab nothing is dismissed: the stack goes back to the cart.
  auto login = ui::make<mall::LoginViewController>();
  // This login page is pushed on the tab and not presented, so the binding page above it has no
  // presented stack to close. Back has to drop both pages at once, leaving only the cart, hence
  // the size of 1.
  login->setHiddenBack(true);
  pushOnTab(login);
  auto page = ui::make<BindingPhoneViewController>();
  tabStack_->pushViewController(page, false);
  ui_.settle();
  ui_.tap("返回");
  EXPECT_EQ(tabStack_->viewControllers().size(), 1u);
  EXPECT_EQ(store.count(), 0u);
}

class RecoveryTest : public AccountPageTest {};

TEST_F(RecoveryTest, ARecoveryResetsThePasswordAndReturnsToTheLoginPage) {
  drawEvery(3);
  auto login = presentInNavigation(ui::make<mall::LoginViewController>());
  ui_.type(ui_.find("手机/邮箱"), "13912345678");
  ui_.tap("忘记密码");
  auto step1 = waitForTop<mall::ForgetPassWordViewController>();
  ASSERT_TRUE(step1);

  // The number before the check, the check as it stands on submit.
  ui_.type(ui_.find("输入您的手机号"), "1391234567");
  ui_.tap("下一步");
  EXPECT_EQ(lastToast(), "请填入正确的手机号");
  // Typing adds to what the field holds: 1391234567 has ten digits and the 8 completes
  // 13912345678. The number now passes, so the next refusal comes from the picture check.
  ui_.type(step1->customTextField->textField, "8");
  ui_.tap("下一步");
  EXPECT_EQ(lastToast(), "请将验证图调整到正确方向");
  EXPECT_EQ(store.count(), 0u);

  // The picture has to be turned upright before the tap, since submitting reads its position at
  // that moment.
  solve(*step1->rotateView);
  store.reply("GET", "/api/app/100/member/captchaForFindPaw.json", R"({"success":1})");
  ui_.tap("下一步");
  auto step2 = waitForTop<mall::GetPwdSMSCodeCheck>();
  ASSERT_TRUE(step2);
  EXPECT_EQ(store.query("mobileNum"), "13912345678");
  // The page masks the middle of the number: the first three digits, five stars and the last
  // three, so 13912345678 reads 139*****678.
  EXPECT_TRUE(ui_.exists("主人，短信验证码已发送至139*****678,请查收~"));

  store.reply("GET", "/api/app/100/member/verifyCaptcha.json", R"({"success":1})");
  ui_.type(ui_.find("输入短信验证码"), "135790");
  ui_.tap("下一步");
  auto step3 = waitForTop<mall::ResetPwdCtr>();
  ASSERT_TRUE(step3);
  EXPECT_TRUE(ui_.exists("验证已成功，可以设置新的密码啦"));
  // The last page refers to the very login page the recovery started from, without owning it, and
  // that is where it returns.
  EXPECT_EQ(step3->loginCtr.lock(), login);

  store.reply("POST", "/api/app/100/member/resetPassword.json", R"({"success":1,"message":"密码已重置"})");
  ui_.type(step3->customTextField->textField, "new_pass_9");
  ui_.tap("完成");
  // The return is a page transition, so each try settles the interface first. Comparing pointers
  // makes sure the original login page is on top and not a new one.
  EXPECT_TRUE(waitFor([&] {
    ui_.settle();
    return ui_.top() == login.get();
  }));
  const auto request = store.last();
  EXPECT_EQ(request.form("mobileNum"), "13912345678");
  // The code typed on the second page travels on to the third, because the reset request needs it
  // together with the number and the new password.
  EXPECT_EQ(request.form("captcha"), "135790");
  EXPECT_EQ(request.form("password"), "new_pass_9");
  EXPECT_EQ(lastToast(), "密码重置成功！");
  // A reset only changes the password; the shopper still has to log in with it.
  EXPECT_FALSE(mall::LoginModel::isLogin());
  EXPECT_TRUE(ui_.exists("13912345678"));  // the login page keeps what was typed
}

}  // namespace
