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
    r.addForm("userId", userId).addForm("userName", name).addForm("loginType", loginType).addForm("icon", "http://i/a.png");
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
  for (auto [account, password] : {std::pair{"13800138000", "abc_124"}, {"13900000000", "abc_123"}, {"13800138000", ""}}) {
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

}  // namespace
