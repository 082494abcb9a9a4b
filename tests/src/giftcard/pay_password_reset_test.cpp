// The pay-password reset: the member's number, the SMS code's countdown on the virtual clock, the
// checks of the four fields and the reset sent with the passwords upper-cased.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "giftcard/ForgetPasswordController.h"
#include "giftcard/MyGiftCardController.h"
#include "giftcard_fixture.h"
#include "ui/scene.h"

namespace pay_password_reset_test {

using giftcard_fixture::GiftCardTest;
using mall::ForgetPasswordController;

constexpr const char* kResetCaptchaPath = "/api/app/100/memberMoney/captchaForFindPaypaw.json";
constexpr const char* kResetPath = "/api/app/100/memberMoney/updateMoneypwdByMobile.json";

class PayPasswordResetTest : public GiftCardTest {
 protected:
  std::shared_ptr<ForgetPasswordController> openReset() {
    mall::registerForgetPasswordScene();
    auto page =
        ui::Storyboard::instantiateAs<ForgetPasswordController>(mall::kGiftCardAndHStoryboard, mall::kForgetPasswordScene);
    EXPECT_TRUE(page);
    return pushPage(page);
  }
};

TEST_F(PayPasswordResetTest, TheCodeButtonCountsDownOnTheSameTimerAfterAnElevenCharacterNumber) {
  auto page = openReset();
  EXPECT_TRUE(page->phoneTextField->isEnabled());  // a member without a bound number types one
  ui_.type(page->phoneTextField, "1391234567");
  ui_.tap(page->captchaButton);
  advance(2);
  EXPECT_EQ(store.count(), 0u);
  EXPECT_FALSE(page->timer());
  EXPECT_EQ(page->captchaButton->currentTitle(), "获取验证码");

  store.reply("GET", kResetCaptchaPath, R"({"success":1})");
  ui_.type(page->phoneTextField, "8");
  ui_.tap(page->captchaButton);
  advance(0);
  EXPECT_EQ(page->captchaButton->currentTitle(), "59 秒");
  EXPECT_FALSE(page->captchaButton->isUserInteractionEnabled());
  waitForRequests(1);
  EXPECT_EQ(store.query("mobileNum"), "13912345678");
  EXPECT_TRUE(waitFor([&] { return !posted().empty(); }));
  EXPECT_EQ(posted(), std::vector<std::string>{"已发送，请注意查收"});
  advance(58);
  EXPECT_EQ(page->captchaButton->currentTitle(), "1 秒");
  advance(1);
  EXPECT_EQ(page->captchaButton->currentTitle(), "重新发送");
  EXPECT_TRUE(page->captchaButton->isUserInteractionEnabled());

  // A refusal: the store's message, and the countdown runs again on the same timer.
  const auto timer = page->timer();
  clearToasts();
  store.reply("GET", kResetCaptchaPath, R"({"success":0,"message":"请使用您绑定的手机号"})");
  ui_.tap(page->captchaButton);
  advance(0);
  EXPECT_EQ(page->captchaButton->currentTitle(), "59 秒");
  EXPECT_TRUE(waitFor([&] { return !posted().empty(); }));
  EXPECT_EQ(posted(), std::vector<std::string>{"请使用您绑定的手机号"});
  EXPECT_EQ(page->timer(), timer);
  advance(9);
  EXPECT_EQ(page->captchaButton->currentTitle(), "50 秒");
}

// The page closed and opened again while the code's countdown runs goes on counting where it is
// (the store refuses another code until then), for the number the code went to only.
TEST_F(PayPasswordResetTest, TheCountdownGoesOnWhenThePageIsOpenedAgain) {
  auto user = storeMember("member-7", "501");
  user->mobile = "13800138000";
  mall::TZLoginUser::saveUserDataToVTDaoModelUser(user, [](bool) {});
  store.reply("GET", kResetCaptchaPath, R"({"success":1})");
  auto page = openReset();
  ui_.tap(page->captchaButton);
  waitForRequests(1);
  advance(20);
  EXPECT_EQ(page->captchaButton->currentTitle(), "39 秒");
  nav_->popViewControllerAnimated(false);
  page.reset();

  page = openReset();
  advance(0);
  EXPECT_EQ(page->captchaButton->currentTitle(), "39 秒");
  EXPECT_FALSE(page->captchaButton->isUserInteractionEnabled());
  advance(38);
  EXPECT_EQ(page->captchaButton->currentTitle(), "1 秒");
  advance(1);
  EXPECT_EQ(page->captchaButton->currentTitle(), "重新发送");
  EXPECT_TRUE(page->captchaButton->isUserInteractionEnabled());
  EXPECT_EQ(store.count(), 1u) << "no code is asked for on opening";

  // Another number: its button is ready at once.
  ui_.tap(page->captchaButton);
  advance(5);
  user->mobile = "13900139000";
  mall::TZLoginUser::saveUserDataToVTDaoModelUser(user, [](bool) {});
  page = openReset();
  advance(0);
  EXPECT_EQ(page->captchaButton->currentTitle(), "获取验证码");
  EXPECT_TRUE(page->captchaButton->isUserInteractionEnabled());
}

TEST_F(PayPasswordResetTest, TheFieldsAreCheckedInOrderAndThePasswordsGoUpperCased) {
  auto user = storeMember("member-7", "501");
  user->mobile = "13800138000";
  mall::TZLoginUser::saveUserDataToVTDaoModelUser(user, [](bool) {});
  auto page = openReset();
  EXPECT_EQ(page->phoneTextField->text(), "13800138000");
  EXPECT_FALSE(page->phoneTextField->isEnabled());

  struct Case {
    std::string phone, captcha, password, again, toast;
  };
  for (const Case& c : std::vector<Case>{{"", "", "", "", "请填写您的手机号"},
                                         {"1", "", "", "", "请填写验证码"},
                                         {"1", "123456", "", "", "请填写新密码"},
                                         {"1", "123456", "ab12cd", "", "请填确认密码"}}) {
    SCOPED_TRACE(c.toast);
    clearToasts();
    for (auto [field, text] : {std::pair{page->phoneTextField, c.phone}, {page->captchaTextField, c.captcha},
                               {page->passwordNew, c.password}, {page->againPassword, c.again}}) {
      field->setText(text);
    }
    ui_.tap(page->button);
    EXPECT_EQ(posted(), std::vector<std::string>{c.toast});
  }
  EXPECT_EQ(store.count(), 0u);

  // Different passwords go as typed, upper-cased: only the store refuses them; the page stays.
  page->phoneTextField->setText("13800138000");
  page->againPassword->setText("ab12ce");
  store.reply("POST", kResetPath, R"({"success":0,"message":"两次输入的密码不一致"})");
  clearToasts();
  ui_.tap(page->button);
  waitForSpinner(*page);
  EXPECT_EQ(store.form("mobileNum"), "13800138000");
  EXPECT_EQ(store.form("captcha"), "123456");
  EXPECT_EQ(store.form("newPwd"), "AB12CD");
  EXPECT_EQ(store.form("confirmPwd"), "AB12CE");
  EXPECT_EQ(posted(), std::vector<std::string>{"两次输入的密码不一致"});
  EXPECT_EQ(nav_->topViewController(), page);

  // No reply at all: the spinner goes and the page stays for another try.
  store.reply("POST", kResetPath, "", 503);
  ui_.tap(page->button);
  waitForSpinner(*page);
  EXPECT_EQ(nav_->topViewController(), page);

  store.reply("POST", kResetPath, R"({"success":1,"data":{"message":"修改成功"}})");
  clearToasts();
  ui_.tap(page->button);
  EXPECT_TRUE(waitFor([&] {
    ui_.settle();
    return nav_->viewControllers().size() == 1;
  }));
  EXPECT_EQ(posted(), std::vector<std::string>{"修改支付密码成功!"});
}

}  // namespace pay_password_reset_test
