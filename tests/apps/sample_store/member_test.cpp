// The sample store's member interfaces and its member database.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "handlers/social_service.h"
#include "member_store.h"
#include "store_fixture.h"
#include "store_program.h"

namespace fs = std::filesystem;

namespace {

class SampleMemberTest : public StoreCopyTest {
 protected:
  fnd::Value login(const std::string& account, const std::string& password) {
    fnd::HttpRequest r("GET", "/api/app/100/member/login.json");
    r.addQuery("userName", account).addQuery("password", password);
    return send(r);
  }
  // The social service's authorisation of the platform's sample account: {"accessToken", "usid"}.
  fnd::Value authorize(const std::string& platform) {
    fnd::HttpRequest r("POST", "/social-service/authorize");
    r.addForm("platform", platform);
    return send(r)["data"];
  }
  fnd::Value socialLogin(const std::string& loginType, const std::string& userId, const std::string& name,
                         const std::string& token) {
    fnd::HttpRequest r("POST", "/api/app/100/member/thirdLogin.json");
    r.addForm("userId", userId)
        .addForm("userName", name)
        .addForm("loginType", loginType)
        .addForm("icon", "http://i/a.png");
    if (!token.empty()) r.addForm("token", token);
    return send(r);
  }
  sample::MemberStore& members() { return store_->members(); }
  // A request of the member with that token.
  static fnd::HttpRequest asMember(fnd::HttpRequest r, const std::string& token) {
    r.addHeader("Authorization", "Bearer api-token " + token);
    return r;
  }
  fnd::Value favourite(const std::string& path, const std::string& productId, const std::string& token) {
    fnd::HttpRequest r("POST", "/community/mobileApp/item/" + path);
    r.addForm("memberId", "1").addForm("productId", productId).addForm("pageIndex", "1").addForm("pageSize", "100");
    return send(asMember(r, token));
  }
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
    EXPECT_EQ(data["cartNumber"], "0") << "nothing in the server cart yet";
    const std::string token = data["token"].get<std::string>();
    EXPECT_EQ(token.size(), 64u);
    EXPECT_NE(token, lastToken);
    EXPECT_EQ(members().memberForToken(token), 1);
    lastToken = token;
  }
  // "cartNumber" counts the lines of the member's server cart.
  ASSERT_EQ(call("PUT", "/api/app/100/cart/update.json?productIds=5001&numbers=3&productIds=5002&numbers=1",
                 lastToken)["success"],
            1);
  EXPECT_EQ(login("13800138000", "abc_123")["data"]["cartNumber"], "2");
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
  std::stringstream bytes;  // the database and its write-ahead log
  for (const fs::path& part : {file, fs::path(file.string() + "-wal")})
    if (std::ifstream in(part, std::ios::binary); in) bytes << in.rdbuf();
  EXPECT_EQ(bytes.str().find("abc_123"), std::string::npos);
  EXPECT_EQ(bytes.str().find(token), std::string::npos);
  SQLite::Database raw(file.string());
  SQLite::Statement q(raw, "select length(salt), length(hash), iterations from members where mid = 1");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getInt(), 16);
  EXPECT_EQ(q.getColumn(1).getInt(), 32);
  EXPECT_EQ(q.getColumn(2).getInt(), kTestHashCost);  // each hash keeps its cost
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

// Logout reads the member token as every other interface does: a header the store takes for a
// member's (blanks doubled, as a client without an application token sends it) ends that session.
TEST_F(SampleMemberTest, LogoutEndsTheSessionOfEveryHeaderTheStoreAccepts) {
  for (const char* form : {"Bearer api-token ", "Bearer x  ", "Bearer  ", "Bearer api-token  "}) {
    SCOPED_TRACE(form);
    const std::string token = login("13800138000", "abc_123")["data"]["token"].get<std::string>();
    fnd::HttpRequest addresses("GET", "/api/app/100/memberAddress/showAddrList.json");
    addresses.addHeader("Authorization", form + token);
    ASSERT_EQ(send(addresses)["success"], 1) << "the store takes this header for the member's";
    fnd::HttpRequest logout("GET", "/api/app/100/member/logout.json");
    logout.addHeader("Authorization", form + token);
    EXPECT_EQ(send(logout)["success"], 1);
    EXPECT_FALSE(members().memberForToken(token));
  }
}

// Social tokens live their two hours whatever is asked meanwhile: more authorizations than the
// table once held, from many addresses, leave a shopper's token live; an address is authorized at
// most kAuthorizationsPerAddress times an hour; tokens go as they expire.
TEST_F(SampleMemberTest, SocialTokensExpireByTimeAndAuthorizationsAreLimitedPerAddress) {
  using Service = sample::SocialService;
  const fnd::Value qq = authorize("qq");
  const std::string token = qq["accessToken"].get<std::string>(), userId = qq["usid"].get<std::string>();
  auto& service = Service::of(*store_);
  for (std::size_t i = 0; i < 10500; ++i) {
    const std::size_t address = i / Service::kAuthorizationsPerAddress;
    ASSERT_TRUE(service
                    .issue({"4", "another"},
                           "10.0." + std::to_string(address / 250) + "." + std::to_string(address % 250), store_->now())
                    .token)
        << i;
  }
  EXPECT_EQ(socialLogin("4", userId, "小明", token)["success"], 1);
  for (std::size_t i = 1; i < Service::kAuthorizationsPerAddress; ++i) EXPECT_TRUE(authorize("qq").is_object()) << i;
  fnd::HttpRequest again("POST", "/social-service/authorize");
  again.addForm("platform", "qq");
  EXPECT_EQ(send(again)["message"], "授权过于频繁，请60分钟后再试");
  elapsed_ += Service::kTokenLifetime;
  EXPECT_EQ(socialLogin("4", userId, "小明", token)["success"], 0);
  EXPECT_TRUE(authorize("qq").is_object());
  EXPECT_EQ(service.tokens(), 1u);
}

// The social account is proved by a live token its service gave: the account's id alone, a
// made-up token, or a token of another account or platform get nothing.
TEST_F(SampleMemberTest, ASocialAccountProvedByItsServiceBecomesAMemberOnItsFirstLogin) {
  const fnd::Value qq = authorize("qq");
  const std::string token = qq["accessToken"].get<std::string>(), userId = qq["usid"].get<std::string>();
  ASSERT_FALSE(token.empty());
  fnd::Value first = socialLogin("4", userId, "小明", token);
  ASSERT_EQ(first["success"], 1) << first.dump();
  EXPECT_EQ(first["data"]["nickName"], "小明");
  EXPECT_EQ(first["data"]["avatarImageFileId"], "http://i/a.png");
  EXPECT_EQ(first["data"]["mobile"], "");
  EXPECT_EQ(socialLogin("4", userId, "小明", authorize("qq")["accessToken"])["data"]["mid"], first["data"]["mid"]);
  const fnd::Value wechat = authorize("wxsession");
  fnd::Value other = socialLogin("7", wechat["usid"], "小红", wechat["accessToken"]);
  ASSERT_EQ(other["success"], 1) << other.dump();
  EXPECT_NE(other["data"]["mid"], first["data"]["mid"]);

  struct Case {
    const char* what;
    std::string loginType, userId, token;
  };
  for (const Case& c : {Case{"the account id alone", "4", userId, ""}, Case{"a made-up token", "4", userId, "0123abcd"},
                        Case{"another account's id", "4", "8E1F6C2A90B34D7F", token},
                        Case{"another platform's token", "7", userId, token}, Case{"no platform", "", userId, token}}) {
    SCOPED_TRACE(c.what);
    fnd::Value refused = socialLogin(c.loginType, c.userId, "冒充", c.token);
    EXPECT_EQ(refused["success"], 0);
    EXPECT_FALSE(refused.contains("data"));
  }
  // The profile the social app reads with its token; refused with another platform's.
  fnd::HttpRequest profile("POST", "/social-service/userinfo");
  profile.addForm("platform", "wxsession").addForm("access_token", wechat["accessToken"]);
  const fnd::Value info = send(profile)["data"];
  EXPECT_EQ(info["openid"], wechat["usid"]);
  EXPECT_EQ(info["screen_name"], "微信用户小沃");
  profile.form = {{"platform", "qq"}, {"access_token", wechat["accessToken"]}};
  EXPECT_EQ(send(profile)["success"], 0);
  // A token lives two hours.
  elapsed_ = std::chrono::hours(2);
  EXPECT_EQ(socialLogin("4", userId, "小明", token)["success"], 0);
  // A social member has no password to log in with.
  EXPECT_EQ(login(first["data"]["userName"].get<std::string>(), "")["success"], 0);
  EXPECT_FALSE(console().contains(token)) << "the log masks the social token";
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
  // The address's version is random: the member's id alone, or with another version, finds
  // nothing.
  const std::string byId = url.substr(0, url.find("&v="));
  for (const std::string& guess : {byId, byId + "&v=1", byId + "&v=2"})
    EXPECT_EQ(fnd::HttpClient::shared().sendSync(fnd::HttpRequest("GET", guess)).status, 404) << guess;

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

// A store whose password hash takes a good part of a second or more, so that a login is plainly
// under way while other requests come in.
// Writes that check something first (a mobile number not yet taken, whether an address is the
// member's first, a coupon event's limits) are not refused as busy while the store's other
// connections commit changes of their own.
TEST_F(SampleMemberTest, WritesThatCheckFirstTakeTheirTurnWithTheStoresOtherConnections) {
  const auto sampleMember = members().authenticate("13800138000", "abc_123");
  ASSERT_TRUE(sampleMember);
  int done = 0;
  whileAnotherConnectionWrites([&] {
    for (int i = 0; i < 50; ++i) {
      try {
        sample::Address home;
        home.consignee = "塔沃会员";
        home.mobile = "13800138000";
        home.provinceId = "2";
        home.cityId = "2445";
        home.regionId = "2446";
        home.regionName = "北京 北京 东城区";
        home.address = "东直门南大街1号";
        members().addAddress(sampleMember->mid, home);
        const auto newcomer = members().registerMember("1391234" + std::to_string(1000 + i), "abc_123");
        ASSERT_TRUE(newcomer);
        EXPECT_TRUE(members().bindMobile(newcomer->mid, "1371234" + std::to_string(1000 + i)));
        store_->coupons().claim(newcomer->mid, 101, sample::couponClockNow());
        ++done;
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        break;
      }
    }
  });
  EXPECT_EQ(done, 50);
}

class SampleSlowHashTest : public SampleMemberTest {
 protected:
  int hashCost() const override { return 500000; }
};

// Logins hash without holding the member database: while two members' logins hash, the member's
// address list is answered again and again before either login ends.
TEST_F(SampleSlowHashTest, TheMemberDatabaseAnswersWhileLoginsHash) {
  const std::string token = members().issueToken(1);
  ASSERT_TRUE(members().registerMember("13912345678", "abc_456"));
  fnd::HttpRequest addresses("GET", "/api/app/100/memberAddress/showAddrList.json");
  ASSERT_EQ(send(asMember(addresses, token))["success"], 1);
  constexpr int kAnswers = 20;
  const std::pair<const char*, const char*> accounts[] = {{"13800138000", "abc_123"}, {"13912345678", "abc_456"}};
  std::latch sending(std::size(accounts));
  std::atomic<int> loginsEnded{0};
  std::vector<std::thread> logins;
  for (const auto& account : accounts)
    logins.emplace_back([&, account] {
      sending.count_down();
      EXPECT_EQ(login(account.first, account.second)["success"], 1);
      ++loginsEnded;
    });
  sending.wait();
  int answeredDuringLogins = 0;
  while (loginsEnded == 0 && answeredDuringLogins < kAnswers) {
    ASSERT_EQ(send(asMember(addresses, token))["success"], 1);
    if (loginsEnded == 0) ++answeredDuringLogins;
  }
  for (auto& t : logins) t.join();
  EXPECT_EQ(answeredDuringLogins, kAnswers);
}

// A hash slow enough that two requests sent together both read the stored hash before either
// has checked it.
class SampleRacingHashTest : public SampleMemberTest {
 protected:
  int hashCost() const override { return 100000; }
};

// Two changes from the same old password at once: the hashes run side by side, and only the one
// that finds the hash it checked still stored wins; the other is refused as a wrong old password.
TEST_F(SampleRacingHashTest, OfTwoPasswordChangesAtOnceOneWins) {
  const std::string token = members().issueToken(1);
  const std::string passwords[] = {"first_pass", "second_pass"};
  bool changed[2] = {false, false};
  std::vector<std::thread> changes;
  for (int i : {0, 1})
    changes.emplace_back([&, i] {
      fnd::HttpRequest r("POST", "/api/app/100/member/updatePassword.json");
      r.addForm("oldPassword", "abc_123").addForm("password", passwords[i]);
      changed[i] = send(asMember(r, token))["success"] == 1;
    });
  for (auto& t : changes) t.join();
  ASSERT_NE(changed[0], changed[1]);
  const int winner = changed[0] ? 0 : 1;
  EXPECT_TRUE(members().authenticate("13800138000", passwords[winner]));
  EXPECT_FALSE(members().authenticate("13800138000", passwords[1 - winner]));
}

// The store program itself on the test's data folder, stopped and started again between steps.
class SampleProgramTest : public SampleMemberTest {
 protected:
  void TearDown() override {
    stopProgram();
    SampleMemberTest::TearDown();
  }
  // Stops the program (once the connections kept open to it are closed: the store lets an idle
  // connection linger for its keep-alive time before it ends) and returns its exit code.
  int stopProgram() {
    if (!program_) return -1;
    fnd::HttpClient::shared().cancelAll();
    const int code = program_->stop();
    program_.reset();
    return code;
  }
  // (Re)starts the program; the requests of send() go to it.
  void startProgram(int hashCost) {
    stopProgram();
    program_ = std::make_unique<sample::StoreProgram>(
        sampleStoreProgram(),
        std::vector<std::string>{"--data", dataDir_.string(), "--hash-cost", std::to_string(hashCost)},
        home() / "store.log");
    EXPECT_FALSE(program_->url().empty()) << "the store did not start";
    storeUrl_ = program_->url();
  }
  std::string loginToken(const std::string& password) {
    fnd::Value reply = login("13800138000", password);
    EXPECT_EQ(reply["success"], 1) << reply.dump();
    return reply["success"] == 1 ? reply["data"]["token"].get<std::string>() : std::string();
  }
  int storedHashCost() {
    SQLite::Database raw((dataDir_ / "members.db").string());
    SQLite::Statement q(raw, "select iterations from members where mid = 1");
    return q.executeStep() ? q.getColumn(0).getInt() : 0;
  }
  std::unique_ptr<sample::StoreProgram> program_;
};

// A hash keeps the cost it was made with: after a restart with another cost the old password
// still logs in, and a new password is hashed at the new cost.
TEST_F(SampleProgramTest, AStoredHashStillVerifiesAfterARestartWithAnotherCost) {
  startProgram(1000);
  loginToken("abc_123");
  EXPECT_EQ(storedHashCost(), 1000);
  EXPECT_EQ(stopProgram(), 0);

  startProgram(3000);
  const std::string token = loginToken("abc_123");
  fnd::HttpRequest change("POST", "/api/app/100/member/updatePassword.json");
  change.addForm("oldPassword", "abc_123").addForm("password", "new_pass_9");
  EXPECT_EQ(send(asMember(change, token))["success"], 1);
  EXPECT_EQ(storedHashCost(), 3000);

  startProgram(1000);
  loginToken("new_pass_9");
}

// The favourites are kept in the member database: a favourite removed stays removed, and the
// sample member's other favourites stay, after the store restarts on the same data folder.
TEST_F(SampleProgramTest, FavouritesOutliveARestart) {
  startProgram(1000);
  std::string token = loginToken("abc_123");
  const std::int64_t seeded = favourite("productCollectionList.html", "", token)["totalCount"].get<std::int64_t>();
  ASSERT_GT(seeded, 2);
  EXPECT_EQ(favourite("isCollection.html", "5003", token)["data"], "COLLECTED");
  EXPECT_EQ(favourite("cancelProductCollection.html", "5003", token)["success"], 1);
  EXPECT_EQ(favourite("cancelProductCollection.html", "5001", token)["success"], 1);
  EXPECT_EQ(favourite("productCollection.html", "5001", token)["success"], 1);  // now the newest

  startProgram(1000);
  token = loginToken("abc_123");
  EXPECT_EQ(favourite("isCollection.html", "5003", token)["data"], "UNCOLLECTED");
  fnd::Value list = favourite("productCollectionList.html", "", token);
  EXPECT_EQ(list["totalCount"], seeded - 1);
  ASSERT_FALSE(list["data"].empty()) << list.dump();
  EXPECT_EQ(list["data"][0]["productId"], "5001");
}

}  // namespace
