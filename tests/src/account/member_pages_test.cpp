// The password change and feedback pages driven like a member, against the loopback store.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/FeedbackCtr.h"
#include "account/PasswordChangeViewController.h"
#include "client_support/session_fixture.h"
#include "services/keyboard_manager.h"
#include "ui/navigation.h"

namespace {

using mall::FeedbackCtr;

// Types and taps through the password and feedback pages, then checks the toasts, the form sent
// and the page on top. SetUp puts a plain page underneath, so that a successful submit has
// something to pop back to. A refused form shows its toast on the tap itself, while an accepted
// one is waited for, after which advance and settle carry the page through its pop. The feedback
// limits are checked on the static function, without a page.
class MemberPagesTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    storeMember("token-1", "501");
    ui_.push<ui::ViewController>();  // the page that opens the one under test
  }
};

TEST_F(MemberPagesTest, PasswordChangePopsAfterSuccess) {
  store.reply("POST", "/api/app/100/member/updatePassword.json", R"({"success":1})");
  auto page = ui_.push<mall::PasswordChangeViewController>();
  auto fields = ui_.byClass<ui::TextField>();
  ASSERT_TRUE(fields);
  EXPECT_EQ(ui_.byClass<ui::TextField>(nullptr, 0)->placeholder(), "");
  EXPECT_EQ(ui_.byClass<ui::TextField>(nullptr, 1)->placeholder(), mall::PasswordChangeViewController::kPlaceholder);
  ui_.tap("提交");
  EXPECT_EQ(toasts(), std::vector<std::string>{"请输入旧密码"});
  ui_.type(ui_.byClass<ui::TextField>(nullptr, 0), "old_123");
  ui_.type(ui_.byClass<ui::TextField>(nullptr, 1), "new_123");
  ui_.type(ui_.byClass<ui::TextField>(nullptr, 2), "new_123");
  ui_.tap("提交");
  // The earlier refusal is still in the list, so the wait looks at the last toast.
  ASSERT_TRUE(waitFor([&] { return !toasts().empty() && toasts().back() == "密码修改成功"; }));
  advance(0.5);
  ui_.settle();
  EXPECT_NE(ui_.top(), page.get());
  EXPECT_EQ(store.form("oldPassword"), "old_123");
  EXPECT_EQ(store.form("password"), "new_123");
}

TEST_F(MemberPagesTest, FeedbackChecksInOrder) {
  const std::string email30 = std::string(21, 'a') + "@test.com";  // 30 characters
  struct Case {
    std::string content, contact;
    std::optional<std::string> problem;
  };
  // Both limits are inclusive: 500 characters of content pass and 501 do not, and an address of 30
  // passes while the extra "b" makes it 31.
  const std::vector<Case> cases = {
      {"", "13800138000", "请填写问题和意见"},
      {std::string(500, 'x'), "13800138000", std::nullopt},
      {std::string(501, 'x'), "13800138000", "内容最多500字"},
      {"好", "", "请填写邮箱或电话"},
      {"好", "12345", "请输入正确的手机号/邮箱"},
      {"好", "a@b", "请输入正确的手机号/邮箱"},
      {"好", email30, std::nullopt},
      {"好", "b" + email30, "邮箱不能多于30字符"},
  };
  for (const auto& c : cases) EXPECT_EQ(FeedbackCtr::feedbackProblem(c.content, c.contact), c.problem) << c.contact;
}

TEST_F(MemberPagesTest, FeedbackIsCleanedSentAndThePagePopsTwoSecondsLater) {
  store.reply("POST", "/api/app/100/member/feedback.json", R"({"success":1})");
  // Switched on first, so that the page turning it off and restoring it after the pop can both be
  // seen.
  sdk::KeyboardManager::sharedManager().enable = true;
  auto page = ui_.push<FeedbackCtr>();
  EXPECT_FALSE(sdk::KeyboardManager::sharedManager().enable);
  page->customTextView->textView->setText("  \n");
  page->textField->setText(" 13800138000 ");
  ui_.tap("提交");
  EXPECT_EQ(toasts(), std::vector<std::string>{"请填写问题和意见"});
  page->customTextView->textView->setText(" 第一行\r\n第二行 \n");
  ui_.tap("提交");
  // A count of 1 also shows that the blank text refused above sent nothing.
  ASSERT_TRUE(waitFor([&] { return store.count() == 1; }));
  ASSERT_TRUE(waitFor([&] { return !toasts().empty() && toasts().back() == "提交成功！"; }));
  // The outer blanks and the line break inside the text are both removed.
  EXPECT_EQ(store.form("content"), "第一行第二行");
  EXPECT_EQ(store.form("contact"), "13800138000");
  EXPECT_EQ(ui_.top(), page.get());
  // The page is still there at 1.9 s and gone by 2.5 s, which brackets the two-second delay.
  advance(1.9);
  EXPECT_EQ(ui_.top(), page.get());
  advance(0.6);
  ui_.settle();
  EXPECT_NE(ui_.top(), page.get());
  EXPECT_TRUE(sdk::KeyboardManager::sharedManager().enable);
}

}  // namespace
