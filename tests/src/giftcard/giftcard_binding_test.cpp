// Binding a gift card: the card password's groups, the SMS code's countdown, the checks of the
// fields and the binding's outcome.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "giftcard/GiftCardBindingController.h"
#include "giftcard_fixture.h"
#include "ui/scene.h"

namespace giftcard_binding_test {

using giftcard_fixture::GiftCardTest;
using giftcard_fixture::kBindPath;
using giftcard_fixture::kCaptchaPath;
using mall::GiftCardBindingController;

// Drives the binding page from outside, by keys, pastes and taps, against canned store replies,
// with advance() and loop().hold() moving the time its countdown reads. Each test opens its own
// page with openBinding(); a member's number has to be stored before that.
class GiftCardBindingTest : public GiftCardTest {
 protected:
  std::shared_ptr<GiftCardBindingController> openBinding() {
    auto page = ui::Storyboard::instantiateAs<GiftCardBindingController>(GiftCardBindingController::kStoryboard,
                                                                         GiftCardBindingController::kIdentifier);
    EXPECT_TRUE(page);
    return pushPage(page);
  }
  // The member row gets a mobile number, as after a login with one.
  static void giveMemberMobile(const std::string& mobile) {
    // Call this before openBinding(): the number is expected in the phone field, locked, as soon
    // as the page is open. The member is stored again because the mobile is set only after
    // storeMember() returns.
    auto user = storeMember("member-7", "501");
    user->mobile = mobile;
    mall::TZLoginUser::saveUserDataToVTDaoModelUser(user, [](bool) {});
  }
};

TEST_F(GiftCardBindingTest, TheCardPasswordGroupsByFourWhileTypedAtTheEnd) {
  struct Step {
    // TypeEach sends the text key by key, so each key meets the grouping rule; Type and Paste hand
    // it over in one piece.
    enum Kind { Type, TypeEach, Backspace, Paste } kind;
    std::string text;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string expected;
  };
  // Sixteen characters and three dashes make the limit of nineteen. A dash goes in when a key
  // arrives at the end of a text of 4, 9 or 14 characters. After the eight-character paste, "I"
  // therefore lands without a dash and makes nine, and "J" then gets one: "ABCDEFGHI-J".
  const std::vector<Case> cases = {
      {"sixteen keys", {{Step::TypeEach, "abcd1234EFGH5678"}}, "abcd-1234-EFGH-5678"},
      {"a seventeenth key is refused", {{Step::TypeEach, "abcd1234EFGH5678X"}}, "abcd-1234-EFGH-5678"},
      {"backspace after a group's first character takes its dash too",
       {{Step::TypeEach, "ABCDE"}, {Step::Backspace, ""}},
       "ABCD"},
      {"backspace elsewhere takes one character", {{Step::TypeEach, "ABCDEF"}, {Step::Backspace, ""}}, "ABCD-E"},
      {"a long paste keeps its first nineteen", {{Step::Paste, "ABCDEFGHIJKLMNOPQRSTUV"}}, "ABCDEFGHIJKLMNOPQRS"},
      {"a paste is not regrouped; keys after it group at nine",
       {{Step::Paste, "ABCDEFGH"}, {Step::TypeEach, "IJ"}},
       "ABCDEFGHI-J"},
  };
  auto page = openBinding();
  auto field = page->passwardTextField;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One page serves all cases, so text left by the previous case would shift the lengths that
    // grouping depends on.
    ui_.clear(field);
    for (const Step& s : c.steps) {
      if (s.kind == Step::Backspace) field->deleteBackward();
      else ui_.type(field, s.text, s.kind == Step::TypeEach);
    }
    EXPECT_EQ(field->text(), c.expected);
  }
  // An edit inside the text is left as it is.
  ui_.clear(field);
  ui_.type(field, "ABCD", true);
  // Position 1, length 0: an insertion after "A". The text is four characters long, where a key at
  // the end would have brought a dash.
  field->replaceCharacters({1, 0}, "x");
  EXPECT_EQ(field->text(), "AxBCD");
}

TEST_F(GiftCardBindingTest, TheCodeButtonNeedsElevenCharactersThenCountsDownFrom59) {
  auto page = openBinding();
  // Ten and twelve characters, one on each side of the accepted length.
  for (const char* number : {"1380013800", "138001380001"}) {
    ui_.clear(page->phoneTextField);
    ui_.type(page->phoneTextField, number);
    ui_.tap(page->button);
    // Time passes so that a countdown or a request started by the tap would show in the checks
    // below.
    advance(2);
  }
  EXPECT_EQ(store.count(), 0u);
  EXPECT_FALSE(page->timer());
  EXPECT_EQ(page->button->currentTitle(), "获取验证码");

  store.reply("GET", kCaptchaPath, R"({"success":1})");
  ui_.clear(page->phoneTextField);
  ui_.type(page->phoneTextField, "13912345678");
  ui_.tap(page->button);
  // No time passes here: the count starts at 59 on the tap, before the store's answer is waited
  // for.
  advance(0);
  EXPECT_EQ(page->button->currentTitle(), "59 秒");
  EXPECT_FALSE(page->button->isUserInteractionEnabled());
  waitForRequests(1);
  EXPECT_EQ(store.query("mobileNum"), "13912345678");
  EXPECT_TRUE(waitFor([&] { return !posted().empty(); }));
  EXPECT_EQ(posted(), std::vector<std::string>{"已发送，请注意查收"});
  advance(58);
  EXPECT_EQ(page->button->currentTitle(), "1 秒");
  advance(1);
  EXPECT_EQ(page->button->currentTitle(), "重新发送");
  EXPECT_TRUE(page->button->isUserInteractionEnabled());
  // Past zero the title stays and the count does not run on.
  advance(5);
  EXPECT_EQ(page->button->currentTitle(), "重新发送");

  // A refused request shows the store's message; the countdown starts again on the same timer.
  const auto timer = page->timer();
  // The earlier toast has to go, or the wait below would end on it before the refusal arrives.
  clearToasts();
  store.reply("GET", kCaptchaPath, R"({"success":0,"message":"验证码已发送，请60秒后再试"})");
  ui_.tap(page->button);
  advance(0);
  EXPECT_EQ(page->button->currentTitle(), "59 秒");
  EXPECT_TRUE(waitFor([&] { return !posted().empty(); }));
  EXPECT_EQ(posted(), std::vector<std::string>{"验证码已发送，请60秒后再试"});
  EXPECT_EQ(page->timer(), timer);
  advance(10);
  EXPECT_EQ(page->button->currentTitle(), "49 秒");

  // A held loop drops the ticks it missed; the count reads the clock and opens the button on time.
  loop().hold(20.5);
  advance(0);
  // 10 + 20.5 seconds are gone from 59; the remaining 28.5 is rounded up to 29.
  EXPECT_EQ(page->button->currentTitle(), "29 秒") << "28.5 s left";
  loop().hold(28.5);
  advance(0);
  EXPECT_EQ(page->button->currentTitle(), "重新发送");
  EXPECT_TRUE(page->button->isUserInteractionEnabled());
}

TEST_F(GiftCardBindingTest, TheFieldsAreCheckedInOrderAndTheBindingSendsThePasswordUpperCased) {
  auto page = openBinding();
  struct Case {
    std::string password, phone, captcha, toast;
  };
  // Each row fills one more field, so the toast names the first one still empty. "ab" and "1" get
  // past their checks: binding does not ask for the eleven characters the code button needs.
  for (const Case& c : std::vector<Case>{{"", "", "", "请填写卡密码"},
                                         {"ab", "", "", "请填写您的手机号"},
                                         {"ab", "1", "", "请填写验证码"}}) {
    SCOPED_TRACE(c.toast);
    clearToasts();
    for (auto [field, text] : {std::pair{page->passwardTextField, c.password}, {page->phoneTextField, c.phone},
                               {page->captchaTextField, c.captcha}}) {
      ui_.clear(field);
      ui_.type(field, text);
    }
    ui_.tap(page->bindinBut);
    EXPECT_EQ(posted(), std::vector<std::string>{c.toast});
  }
  EXPECT_EQ(store.count(), 0u);

  // A refusal keeps the page and the fields as typed.
  ui_.clear(page->passwardTextField);
  ui_.type(page->passwardTextField, "abcd1234efgh", true);
  // The phone field is not touched and still holds "1" from the last row, which is the number the
  // form sends below.
  ui_.type(page->captchaTextField, "23456");
  store.reply("POST", kBindPath, R"({"success":0,"message":"验证码错误或已过期"})");
  clearToasts();
  ui_.tap(page->bindinBut);
  waitForSpinner(*page);
  // Only the sent copy is upper-cased, dashes included; the field itself keeps its lower case, as
  // checked below.
  EXPECT_EQ(store.form("cardPassword"), "ABCD-1234-EFGH");
  EXPECT_EQ(store.form("mobileNum"), "1");
  EXPECT_EQ(store.form("captcha"), "23456");
  EXPECT_EQ(posted(), std::vector<std::string>{"验证码错误或已过期"});
  EXPECT_EQ(nav_->topViewController(), page);
  EXPECT_EQ(page->passwardTextField->text(), "abcd-1234-efgh");

  // Accepted: the page says so and goes back.
  store.reply("POST", kBindPath, R"({"success":1,"data":{"message":"绑定成功"}})");
  clearToasts();
  ui_.tap(page->bindinBut);
  // Settling inside the poll lets the pop finish once the answer is in; one controller left means
  // only the page beneath remains.
  EXPECT_TRUE(waitFor([&] {
    ui_.settle();
    return nav_->viewControllers().size() == 1;
  }));
  // The toast is the page's own wording, not the message in the store's reply.
  EXPECT_EQ(posted(), std::vector<std::string>{"绑定礼品卡成功"});
}

// The page closed and opened again while the code's countdown runs goes on counting where it is
// (the store refuses another code until then) and asks for none.
TEST_F(GiftCardBindingTest, AMemberWithAMobileNumberBindsWithThatNumberOnlyAndItsCountdownOutlivesThePage) {
  giveMemberMobile("13800138000");
  auto page = openBinding();
  EXPECT_EQ(page->phoneTextField->text(), "13800138000");
  EXPECT_FALSE(page->phoneTextField->isEnabled());
  store.reply("GET", kCaptchaPath, R"({"success":1})");
  ui_.tap(page->button);
  waitForRequests(1);
  EXPECT_EQ(store.query("mobileNum"), "13800138000");
  advance(20);
  EXPECT_EQ(page->button->currentTitle(), "39 秒");
  nav_->popViewControllerAnimated(false);
  // Drops the test's own reference too, so the count read after reopening does not come from a
  // page kept alive here.
  page.reset();

  page = openBinding();
  // No time has passed since the page closed, so the new one must show the same 39 (59 - 20) and
  // keep its button locked.
  advance(0);
  EXPECT_EQ(page->button->currentTitle(), "39 秒");
  EXPECT_FALSE(page->button->isUserInteractionEnabled());
  advance(39);
  EXPECT_EQ(page->button->currentTitle(), "重新发送");
  EXPECT_TRUE(page->button->isUserInteractionEnabled());
  // The single request is the one from the tap on the first page.
  EXPECT_EQ(store.count(), 1u) << "no code is asked for on opening";
}

}  // namespace giftcard_binding_test
