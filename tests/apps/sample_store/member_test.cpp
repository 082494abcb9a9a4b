// The sample store's member interfaces and its member database.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "member_store.h"
#include "store_fixture.h"

namespace fs = std::filesystem;

namespace {

class SampleMemberTest : public StoreCopyTest {
 protected:
  fnd::Value login(const std::string& account, const std::string& password) {
    fnd::HttpRequest r("GET", "/api/app/100/member/login.json");
    r.addQuery("userName", account).addQuery("password", password);
    return send(r);
  }
  fnd::Value socialLogin(const std::string& loginType, const std::string& userId, const std::string& name) {
    fnd::HttpRequest r("POST", "/api/app/100/member/thirdLogin.json");
    r.addForm("userId", userId)
        .addForm("userName", name)
        .addForm("loginType", loginType)
        .addForm("icon", "http://i/a.png");
    return send(r);
  }
  sample::MemberStore& members() { return sample::MemberStore::of(*store_); }
};

TEST_F(SampleMemberTest, TheSampleMemberLogsInWithItsAccountMobileOrMail) {
  std::string lastToken;
  for (const char* account : {"13800138000", "member@tarvomall.example"}) {
    SCOPED_TRACE(account);
    fnd::Value reply = login(account, "abc_123");
    ASSERT_EQ(reply["success"], 1);
    const fnd::Value& data = reply["data"];
    EXPECT_EQ(data["mid"], "1");
    EXPECT_EQ(data["mobile"], "13800138000");
    EXPECT_EQ(data["nickName"], "塔沃会员");
    EXPECT_EQ(data["cartNumber"], "2");
    const std::string token = data["token"].get<std::string>();
    EXPECT_EQ(token.size(), 64u);
    EXPECT_NE(token, lastToken);
    EXPECT_EQ(members().memberForToken(token), 1);
    lastToken = token;
  }
  for (auto [account, password] :
       {std::pair{"13800138000", "abc_124"}, {"13900000000", "abc_123"}, {"13800138000", ""}}) {
    fnd::Value refused = login(account, password);
    EXPECT_EQ(refused["success"], 0);
    EXPECT_FALSE(refused.contains("data"));
  }
  EXPECT_FALSE(console().contains("abc_123"));
}

TEST_F(SampleMemberTest, TheDatabaseKeepsNeitherPasswordsNorTokens) {
  const std::string token = login("13800138000", "abc_123")["data"]["token"].get<std::string>();
  const fs::path file = dataDir_ / "members.db";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str().find("abc_123"), std::string::npos);
  EXPECT_EQ(bytes.str().find(token), std::string::npos);
  SQLite::Database raw(file.string());
  SQLite::Statement q(raw, "select length(salt), length(hash), iterations from members where mid = 1");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getInt(), 16);
  EXPECT_EQ(q.getColumn(1).getInt(), 32);
  EXPECT_GE(q.getColumn(2).getInt(), 100000);
}

TEST_F(SampleMemberTest, TokensEndAtLogoutOrWhenTheyExpire) {
  const std::string token = login("13800138000", "abc_123")["data"]["token"].get<std::string>();
  fnd::HttpRequest logout("GET", "/api/app/100/member/logout.json");
  logout.addHeader("Authorization", "Bearer api-token " + token);
  EXPECT_EQ(send(logout)["success"], 1);
  EXPECT_FALSE(members().memberForToken(token));
  EXPECT_EQ(send(logout)["success"], 1);  // again, or with no token: nothing left to end

  const std::string later = login("13800138000", "abc_123")["data"]["token"].get<std::string>();
  SQLite::Database raw((dataDir_ / "members.db").string(), SQLite::OPEN_READWRITE);
  raw.exec("update memberTokens set expiresAt = 1");
  EXPECT_FALSE(members().memberForToken(later));
}

TEST_F(SampleMemberTest, ASocialAccountBecomesAMemberOnItsFirstLogin) {
  fnd::Value first = socialLogin("4", "qq-123", "小明");
  ASSERT_EQ(first["success"], 1);
  EXPECT_EQ(first["data"]["nickName"], "小明");
  EXPECT_EQ(first["data"]["avatarImageFileId"], "http://i/a.png");
  EXPECT_EQ(first["data"]["mobile"], "");
  fnd::Value again = socialLogin("4", "qq-123", "小明");
  EXPECT_EQ(again["data"]["mid"], first["data"]["mid"]);
  EXPECT_NE(socialLogin("7", "qq-123", "小明")["data"]["mid"], first["data"]["mid"]);
  EXPECT_EQ(socialLogin("", "qq-123", "小明")["success"], 0);
  // A social member has no password to log in with.
  EXPECT_EQ(login(first["data"]["userName"].get<std::string>(), "")["success"], 0);
}

TEST_F(SampleMemberTest, TheUpgradeCheckComparesTheBuildVersion) {
  for (auto [version, type] : {std::pair{"1", "none"}, {"0", "must_upgrade"}}) {
    fnd::HttpRequest r("GET", "/api/app/systools/upgradeParams");
    r.addQuery("platform", "ios").addQuery("curVersion", version);
    fnd::Value reply = send(r);
    EXPECT_EQ(reply["success"], 1);
    EXPECT_EQ(reply["data"]["upgradeType"], type);
    EXPECT_TRUE(reply["data"]["upgradeUrl"].is_string());
  }
}

// The member's own interfaces: the password changes only with the right old one, the profile and
// the avatar are kept and served back, feedback is kept.
TEST_F(SampleMemberTest, TheMemberChangesPasswordProfileAndAvatar) {
  const std::string token = login("13800138000", "abc_123")["data"]["token"].get<std::string>();
  auto asMember = [&](fnd::HttpRequest r) {
    r.addHeader("Authorization", "Bearer api-token " + token);
    return send(std::move(r));
  };
  auto changePassword = [&](const std::string& oldPassword, const std::string& password) {
    fnd::HttpRequest r("POST", "/api/app/100/member/updatePassword.json");
    r.addForm("oldPassword", oldPassword).addForm("password", password);
    return asMember(r);
  };
  EXPECT_EQ(changePassword("wrong_1", "new_pass")["message"], "旧密码错误");
  EXPECT_EQ(changePassword("abc_123", "new-pass")["success"], 0);
  EXPECT_EQ(changePassword("abc_123", "new_pass")["success"], 1);
  EXPECT_EQ(login("13800138000", "abc_123")["success"], 0);
  EXPECT_EQ(login("13800138000", "new_pass")["success"], 1);
  fnd::HttpRequest anonymous("POST", "/api/app/100/member/updatePassword.json");
  anonymous.addForm("oldPassword", "new_pass").addForm("password", "abc_123");
  EXPECT_EQ(send(anonymous)["success"], 0);

  fnd::HttpRequest upload("POST", "/api/app/100/memberFile/uploadIcon.json");
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(24, '\0');
  upload.addFile("icon", "headImage.png", "image/png", png);
  auto uploaded = asMember(upload);
  ASSERT_EQ(uploaded["success"], 1) << uploaded.dump();
  const std::string url = uploaded["data"]["avatarImageFileId"].get<std::string>();
  auto picture = fnd::HttpClient::shared().sendSync(fnd::HttpRequest("GET", url));
  EXPECT_EQ(picture.text(), png);

  fnd::HttpRequest update("POST", "/api/app/100/member/updateMember.json");
  update.addForm("nickName", "小塔")
      .addForm("gender", "2")
      .addForm("birthday", "1990-01-02")
      .addForm("avatarImageFileId", url);
  auto updated = asMember(update);
  ASSERT_EQ(updated["success"], 1) << updated.dump();
  EXPECT_EQ(updated["data"]["nickName"], "小塔");
  EXPECT_EQ(updated["data"]["token"], token);
  auto stored = members().member(std::stoll(updated["data"]["mid"].get<std::string>()));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->avatarImageFileId, url);
  EXPECT_EQ(stored->birthday, "1990-01-02");

  fnd::HttpRequest feedback("POST", "/api/app/100/member/feedback.json");
  feedback.addForm("contact", "13800138000").addForm("content", "希望多些优惠");
  EXPECT_EQ(asMember(feedback)["success"], 1);
  EXPECT_EQ(members().feedbackCount(), 1);
}

// Favourites need the token of the member they name: no token, a stranger's token or another
// member's id are refused; the member's own list changes newest first.
TEST_F(SampleMemberTest, FavouritesNeedTheTokenOfTheMemberTheyName) {
  fnd::Value me = login("13800138000", "abc_123");
  ASSERT_EQ(me["success"], 1);
  const std::string token = me["data"]["token"].get<std::string>();
  const std::string base = "/community/mobileApp/item/";
  auto post = [&](const std::string& path, const std::string& memberId, const std::string& productId,
                  const std::string& bearer) {
    fnd::HttpRequest r("POST", base + path);
    r.addForm("memberId", memberId).addForm("productId", productId).addForm("pageIndex", "1").addForm("pageSize", "10");
    if (!bearer.empty()) r.addHeader("Authorization", "Bearer  " + bearer);
    return send(r);
  };
  EXPECT_EQ(post("productCollection.html", "1", "5001", "")["message"], "请先登录");
  EXPECT_EQ(post("productCollection.html", "1", "5001", "not-a-token")["message"], "请先登录");
  EXPECT_EQ(post("productCollectionList.html", "2", "", token)["message"], "无权访问");
  EXPECT_EQ(post("productCollection.html", "1", "999", token)["message"], "商品不存在");

  EXPECT_EQ(post("cancelProductCollection.html", "1", "5003", token)["success"], 1);
  EXPECT_EQ(post("isCollection.html", "1", "5003", token)["data"], "UNCOLLECTED");
  EXPECT_EQ(post("productCollection.html", "1", "5003", token)["success"], 1);
  EXPECT_EQ(post("isCollection.html", "1", "5003", token)["data"], "COLLECTED");
  fnd::Value list = post("productCollectionList.html", "1", "", token);
  ASSERT_FALSE(list["data"].empty());
  EXPECT_EQ(list["data"][0]["productId"], "5003") << "newest first";
}

}  // namespace
