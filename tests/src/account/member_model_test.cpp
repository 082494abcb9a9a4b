// The member's own requests against the loopback store: the password checks, the profile update
// and its order of effects, the avatar upload.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/MemberModel.h"
#include "client_support/session_fixture.h"
#include "network/LoginModel.h"

namespace {

using mall::MemberModel;

// Sends MemberModel's requests and checks the completion's result, the toasts shown and, where one
// is sent, what the store received. SetUp stores member 501 with token-1, so a test starts logged
// in and has a row to compare with. A test that reaches the store queues its reply first, calls
// the model, then waits until the completion has filled an optional before it reads the outcome.
// Refused passwords are different: their completion runs within the call and needs no reply.
class MemberModelTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    storeMember("token-1", "501");
  }
};

TEST_F(MemberModelTest, PasswordChecksRunInOrder) {
  const std::string ok = "abc_123";
  struct Case {
    std::string oldPsd, latest, confirm, toast;
  };
  // Some rows are wrong in several fields, which pins the order: 21 letters as the old password
  // with both new ones empty reports only the old one's length. 密码密码密码 is 6 characters or 18 UTF-8
  // bytes, within the limits either way, so only the character rule can refuse it. The last row
  // differs in case alone, so the comparison is case-sensitive.
  const std::vector<Case> cases = {
      {"", "", "", "请输入旧密码"},
      {"abcde", ok, ok, "旧密码太短"},
      {std::string(21, 'a'), "", "", "旧密码太长"},
      {"abc 123", ok, ok, "旧密码包含特殊字符，请重新输入"},
      {"密码密码密码", ok, ok, "旧密码包含特殊字符，请重新输入"},
      {ok, "", ok, "请输入新密码"},
      {ok, "abcde", ok, "新密码太短"},
      {ok, std::string(21, 'b'), ok, "新密码太长"},
      {ok, "abc-123", ok, "新密码包含特殊字符，请重新输入"},
      {ok, ok, "", "请确认新密码"},
      {ok, ok, "abcde", "确认新密码太短"},
      {ok, ok, std::string(21, 'c'), "确认新密码太长"},
      {ok, ok, "abc.123", "确认的新密码包含特殊字符，请重新输入"},
      {ok, "Abc_123", "abc_123", "两次输入的新密码不一致"},
  };
  for (const auto& c : cases) {
    // Clears the previous case's toast; the check below expects a list of exactly one.
    mall::WSAlertCenter::defaultCenter().reset();
    std::optional<bool> result;
    MemberModel::modifyPassWord(c.oldPsd, c.latest, c.confirm, [&](bool r) { result = r; });
    // There is no wait here: an unset optional does not equal false, so the completion must
    // already have run.
    EXPECT_EQ(result, false) << c.toast;
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
  }
  // The upper limit is inclusive: 20 characters pass, while 21 were refused above.
  EXPECT_EQ(MemberModel::passwordProblem(ok, std::string(20, 'x'), std::string(20, 'x')), std::nullopt);
  EXPECT_EQ(store.count(), 0u);
}

TEST_F(MemberModelTest, PasswordChangeSendsOldAndNew) {
  store.reply("POST", "/api/app/100/member/updatePassword.json", R"({"success":1})");
  std::optional<bool> result;
  MemberModel::modifyPassWord("old_pass", "new_pass", "new_pass", [&](bool r) { result = r; });
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(result, true);
  EXPECT_EQ(store.form("oldPassword"), "old_pass");
  EXPECT_EQ(store.form("password"), "new_pass");
  // Two pairs only: the confirmation is compared on the client and is not sent.
  EXPECT_TRUE(store.last().formPairs.size() == 2u);
  EXPECT_EQ(toasts(), std::vector<std::string>{"密码修改成功"});
}

// Toast, row, notification, then the completion; with the reply's member or the record sent.
TEST_F(MemberModelTest, ProfileUpdateRewritesTheRowThenNotifies) {
  for (bool withData : {true, false}) {
    mall::WSAlertCenter::defaultCenter().reset();
    store.reply(
        "POST", "/api/app/100/member/updateMember.json",
        withData ? R"({"success":1,"data":{"mid":"501","nickName":"服务器名","gender":"2"}})" : R"({"success":1})");
    auto sent = std::make_shared<mall::TZLoginUser>();
    sent->mid = "501";
    sent->nickName = "";
    sent->gender = "1";
    std::vector<std::string> order;
    // The handler reads the row and the toast at the moment of the notification, so its string
    // shows that both were in place before it was posted.
    auto note = fnd::subscribe(mall::kModifyUserInfoSuccess, [&](const fnd::Notification&) {
      order.push_back("note:" + mall::LoginModel::getLoginUserInfoFromLocal()->nickName + "/" + toasts().front());
    });
    std::optional<bool> result;
    MemberModel::updateMember(sent, [&](bool ok, std::shared_ptr<mall::TZLoginUser> member) {
      result = ok;
      order.push_back("done:" + (member ? member->gender : "-"));
    });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(store.form("nickName"), "");
    EXPECT_EQ(store.form("gender"), "1");
    const std::string nick = withData ? "服务器名" : "";
    const std::string gender = withData ? "2" : "1";
    // With data the entries are "note:服务器名/修改成功" and "done:2"; without it "note:/修改成功" and
    // "done:1". The empty nickname that was sent replaces the stored one rather than counting as
    // unchanged.
    EXPECT_EQ(order, (std::vector<std::string>{"note:" + nick + "/修改成功", "done:" + gender}));
    auto row = mall::LoginModel::getLoginUserInfoFromLocal();
    EXPECT_EQ(row->token, "token-1");  // a reply without a token keeps the member logged in
    EXPECT_TRUE(mall::LoginModel::isLogin());
  }
}

TEST_F(MemberModelTest, FailedProfileUpdateLeavesTheRow) {
  store.reply("POST", "/api/app/100/member/updateMember.json", R"({"success":0,"message":"昵称已被使用"})");
  auto sent = std::make_shared<mall::TZLoginUser>();
  sent->nickName = "新名字";
  std::optional<bool> result;
  MemberModel::updateMember(sent, [&](bool ok, auto) { result = ok; });
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(result, false);
  // The row still has the nickname from SetUp, not the one sent.
  EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->nickName, "会员501");
  EXPECT_TRUE(notes().named(mall::kModifyUserInfoSuccess).empty());
}

TEST_F(MemberModelTest, AvatarUploadSendsPngAndReadsTheMember) {
  store.reply("POST", "/api/app/100/memberFile/uploadIcon.json",
              R"({"success":1,"data":{"avatarImageFileId":"http://127.0.0.1/a.png"}})");
  std::optional<bool> result;
  std::shared_ptr<mall::TZLoginUser> member;
  MemberModel::uploadIcon(ui::Image::withColor(ui::Color::redColor(), {4, 4}), [&](bool ok, auto m) {
    result = ok;
    member = m;
  });
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(result, true);
  ASSERT_TRUE(member);
  EXPECT_EQ(member->avatarImageFileId, "http://127.0.0.1/a.png");
  const auto upload = store.last();
  const auto* part = upload.part("icon");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->fileName, "headImage.png");
  EXPECT_EQ(part->contentType, "image/png");
  // A PNG file starts with a non-text byte followed by the letters PNG, hence the offset of 1.
  EXPECT_EQ(part->data.substr(1, 3), "PNG");

  // A refusal without "success" shows the server's message.
  store.reply("POST", "/api/app/100/memberFile/uploadIcon.json", R"({"message":"图片太大"})");
  // Still true from the first upload; without the reset the wait would end at once on the old
  // result.
  result.reset();
  MemberModel::uploadIcon(ui::Image::withColor(ui::Color::redColor(), {4, 4}), [&](bool ok, auto) { result = ok; });
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(result, false);
  EXPECT_EQ(toasts().back(), "图片太大");
}

TEST_F(MemberModelTest, LogisticsFailureSaysTrackingFailed) {
  // The empty message leaves the toast to the model's own fallback text.
  store.reply("GET", "/api/app/100/order/getOrderWorkFlows.json", R"({"success":0,"message":""})");
  std::optional<bool> result;
  MemberModel::orderWorkFlows({{"orderSn", "A1"}, {"cOrderSn", "B1"}}, [&](bool ok, auto) { result = ok; });
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(result, false);
  EXPECT_EQ(store.query("orderSn"), "A1");
  EXPECT_EQ(toasts().back(), "追踪失败");
}

}  // namespace
