// The member session: the stored member row, the session mirror, the API token, the logins and
// the logout, against the loopback store server.
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <gtest/gtest.h>
#include <sys/types.h>

#include "client_support/session_fixture.h"
#include "foundation/http_client.h"
#include "foundation/run_loop.h"
#include "foundation/sandbox.h"
#include "foundation/user_defaults.h"
#include "network/CommonModel.h"
#include "network/LoginModel.h"
#include "network/ServerEnvironment.h"
#include "network/UserManager.h"
#include "services/customer_service_chat.h"
#include "support/nesting.h"

namespace {

using mall::LoginModel;
using mall::TZLoginUser;
using mall::UserManager;
namespace Key = mall::UserDefaultsKey;

class MemberSessionTest : public SessionTest {
 protected:
  struct LoginOutcome {
    bool called = false, success = false;
    std::shared_ptr<TZLoginUser> user;
  };
  LoginModel::LoginBlock recordInto(LoginOutcome& out) {
    return [&out](bool ok, std::shared_ptr<TZLoginUser> user) {
      out.called = true;
      out.success = ok;
      out.user = std::move(user);
    };
  }
  LoginOutcome login(const std::string& account, const std::string& password) {
    LoginOutcome out;
    LoginModel::loginTarvoMall(account, password, recordInto(out));
    EXPECT_TRUE(waitFor([&] { return out.called; }));
    return out;
  }
  LoginOutcome socialLogin(const fnd::Value& info) {
    LoginOutcome out;
    LoginModel::thirdPartyLoginTarvoMall(info, recordInto(out));
    EXPECT_TRUE(waitFor([&] { return out.called; }));
    return out;
  }
  static std::optional<fnd::Value> platformDefault(std::string_view key) {
    return fnd::UserDefaults::standardUserDefaults().objectForKey(key);
  }
  static constexpr const char* kMember =
      R"({"success":1,"message":"","data":{"mid":"501","email":"m@x.cn","userName":"13800138000","gender":"1",
          "birthday":"1990-06-18","mobile":"13800138000","rankName":"普通会员","nickName":"塔沃会员",
          "token":"member-tok","avatarImageFileId":"","cartNumber":3,"extra":"ignored"}})";
};

TEST_F(MemberSessionTest, TheStoredRowIsTheLoginState) {
  openDatabase();
  TZLoginUser::getUserInfo([](std::shared_ptr<TZLoginUser> user) { EXPECT_EQ(user, nullptr); });
  EXPECT_FALSE(LoginModel::isLogin());

  storeMember("");
  EXPECT_FALSE(LoginModel::isLogin());  // a row without a token
  storeMember("tok-2");                 // the same member: updated, still one row
  EXPECT_TRUE(LoginModel::isLogin());
  EXPECT_EQ(LoginModel::getLoginUserID(), "tok-2");
  int rows = 0;
  mall::VTDAOBase::shardVTDAOBase().getTotalRowsIn<TZLoginUser>([&](int n) { rows = n; });
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(LoginModel::getLoginUserInfoFromLocal()->nickName, "会员501");
  // Another member logging in without a logout between: the row is theirs alone.
  storeMember("tok-3", "502");
  mall::VTDAOBase::shardVTDAOBase().getTotalRowsIn<TZLoginUser>([&](int n) { rows = n; });
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(LoginModel::getLoginUserID(), "tok-3");
  storeMember("tok-2");
  // Every save logs the member into the chat.
  EXPECT_EQ(sdk::CustomerServiceChat::calls(),
            (std::vector<std::string>{"login 501 会员501 0", "login 501 会员501 0", "login 502 会员502 0",
                                      "login 501 会员501 0"}));

  TZLoginUser::removeUserInfoFromDataBase();
  EXPECT_FALSE(LoginModel::isLogin());
  EXPECT_FALSE(LoginModel::writeLoginUserInfoToLocal(nullptr));
}

TEST_F(MemberSessionTest, BeforeTheDatabaseOpensNothingIsReadAndNothingIsReportedStored) {
  auto user = std::make_shared<TZLoginUser>();
  user->mid = "501";
  user->token = "tok";
  EXPECT_FALSE(LoginModel::writeLoginUserInfoToLocal(user));
  EXPECT_EQ(LoginModel::getLoginUserInfoFromLocal(), nullptr);
  EXPECT_EQ(LoginModel::getLoginUserID(), "");
  setApiToken("api-1");
  EXPECT_EQ(mall::CommonModel::getToken(), "Bearer api-1 ");
}

TEST_F(MemberSessionTest, TheMirrorKeepsTheMemberInMemoryAndTheNameOnly) {
  auto& session = UserManager::shareManager();
  EXPECT_FALSE(session.isLogin());
  EXPECT_EQ(session.API_HttpHeaderAuthorization(), "Bearer ");
  auto info = std::make_shared<mall::UserInfoModel>();
  info->mid = "501";
  session.saveUserInfo(info);
  EXPECT_TRUE(session.isLogin());
  EXPECT_EQ(session.API_HttpHeaderAuthorization(), "Bearer ");  // a member without a token
  info->token = "m-1";
  EXPECT_EQ(session.API_HttpHeaderAuthorization(), "Bearer  m-1");
  fnd::UserDefaults::standardUserDefaults().setString(Key::key_token, "app-9");
  EXPECT_EQ(session.API_HttpHeaderAuthorization(), "Bearer app-9 m-1");
  EXPECT_EQ((*platformDefault(Key::key_login_user_info))["mid"], "501");
  // The copy in the defaults file carries no member token; the file is the member's alone.
  session.saveUserInfo(info);
  EXPECT_FALSE(platformDefault(Key::key_login_user_info)->contains("token"));
  EXPECT_EQ(session.userInfo->token, "m-1");
  for (const auto& file : std::filesystem::directory_iterator(fnd::Sandbox::preferences())) {
    EXPECT_EQ(std::filesystem::status(file.path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << file.path();
    std::ifstream in(file.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("m-1"), std::string::npos);
  }

  session.saveUserName("13800138000");
  session.userLogout();
  EXPECT_FALSE(session.isLogin());
  EXPECT_FALSE(platformDefault(Key::key_login_user_info));
  EXPECT_EQ(platformDefault(Key::key_login_user_name), fnd::Value("13800138000"));
  EXPECT_EQ(session.API_HttpHeaderAuthorization(), "Bearer app-9");
}

TEST_F(MemberSessionTest, TheApiTokenIsFetchedOnceAndKeptOnEveryFailure) {
  fnd::Bundle::mainBundle().setInfoValue("TokenClientSecret", "604718");
  struct Case {
    const char* name;
    int status;
    const char* body;
    bool success;
    fnd::Value value;
    const char* stored;
  };
  const std::string tooDeep = nesting::deepReply(nesting::kLimit + 1),
                    millionDeep = nesting::deepReply(nesting::kMillion);
  const Case cases[] = {
      {"token", 200, R"({"success":1,"data":"api-new"})", true, "api-new", "api-new"},
      {"refused", 200, R"({"success":0,"message":"客户端无效","data":"x"})", false, "客户端无效", "api-old"},
      {"no token in a success", 200, R"({"success":1,"data":null})", false, "", "api-old"},
      {"not JSON", 200, "maintenance", false, "", "api-old"},
      {"nested too deeply", 200, tooDeep.c_str(), false, "", "api-old"},
      {"nested a million deep", 200, millionDeep.c_str(), false, "", "api-old"},
      {"not an object", 200, "[1]", false, "", "api-old"},
      {"not found", 404, R"({"success":1,"data":"api-404"})", false, "", "api-old"},
      {"server error", 500, R"({"success":1,"data":"api-500"})", false, "", "api-old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setApiToken("api-old");
    store.reply("GET", "/api/app/100/auth/token.json", c.body, c.status);
    bool called = false;
    LoginModel::getApiToken([&](bool ok, const fnd::Value& value) {
      called = true;
      EXPECT_EQ(ok, c.success);
      EXPECT_EQ(value, c.value);
    });
    EXPECT_TRUE(called);  // before the call returned
    EXPECT_EQ(defaultsText(Key::APITOKEN), c.stored);
  }
  auto sent = store.last();
  EXPECT_EQ(sent.target(), "/api/app/100/auth/token.json?client_id=app&client_secret=604718");
  EXPECT_FALSE(sent.hasHeader("Authorization"));
  EXPECT_FALSE(console().contains("604718"));
}

// A secret with characters that mean something in a query arrives whole, encoded like any value.
TEST_F(MemberSessionTest, TheClientSecretIsSentEncoded) {
  const std::string secret = "a&client_id=x+y #z/%";
  fnd::Bundle::mainBundle().setInfoValue("TokenClientSecret", secret);
  store.reply("GET", "/api/app/100/auth/token.json", R"({"success":1,"data":"api-1"})");
  LoginModel::getApiToken([](bool, const fnd::Value&) {});
  const auto sent = store.last();
  EXPECT_EQ(sent.query("client_secret"), secret);
  EXPECT_EQ(sent.query("client_id"), "app");
  EXPECT_EQ(sent.target(),
            "/api/app/100/auth/token.json?client_id=app&client_secret=a%26client_id%3Dx%2By%20%23z%2F%25");
  EXPECT_FALSE(console().contains("x+y"));
}

TEST_F(MemberSessionTest, LoginInputChecksShowTheirTextAndSendNothing) {
  struct Case {
    const char* account;
    const char* password;
    const char* toast;
  };
  const Case cases[] = {
      {"", "abc_123", "请输入账号"},
      {"<null>", "abc_123", "请输入账号"},
      {"13800138000", "", "请输入密码"},
      {"13800138000", "<null>", "请输入密码"},
      {"bob@@x", "abc_123", "请输入正确的手机/邮箱"},
      {"张三", "abc_123", "请输入正确的手机/邮箱"},
      {"13800138000", "abc12", "请输入6~20个数字、字母、下划线、区分大小写"},
      {"13800138000", "abcdefghij0123456789x", "请输入6~20个数字、字母、下划线、区分大小写"},
      {"13800138000", "abc 123", "请输入6~20个数字、字母、下划线、区分大小写"},
      {"bob@x.cn", "密码密码密码", "请输入6~20个数字、字母、下划线、区分大小写"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account) + " / " + c.password);
    mall::WSAlertCenter::defaultCenter().reset();
    LoginOutcome out;
    EXPECT_EQ(LoginModel::loginTarvoMall(c.account, c.password, recordInto(out)), 0u);
    EXPECT_TRUE(out.called);  // at once
    EXPECT_FALSE(out.success);
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
  }
  EXPECT_EQ(store.count(), 0u);
}

TEST_F(MemberSessionTest, APasswordLoginStoresTheSession) {
  openDatabase();
  setApiToken("api-1");
  store.reply("GET", "/api/app/100/member/login.json", kMember);
  LoginOutcome out = login("13800138000", "abc_123");
  ASSERT_TRUE(out.success);
  EXPECT_EQ(out.user->nickName, "塔沃会员");

  // The request: both values in the query, the address never in the log.
  auto sent = store.last();
  EXPECT_EQ(sent.query("userName"), "13800138000");
  EXPECT_EQ(sent.query("password"), "abc_123");
  EXPECT_FALSE(console().contains("login.json"));
  EXPECT_FALSE(console().contains("abc_123"));

  // The row, the mirror, the defaults and the notification.
  EXPECT_TRUE(LoginModel::isLogin());
  EXPECT_EQ(LoginModel::getLoginUserID(), "member-tok");
  EXPECT_EQ(LoginModel::getLoginUserInfoFromLocal()->mobile, "13800138000");
  ASSERT_TRUE(UserManager::shareManager().userInfo);
  EXPECT_EQ(UserManager::shareManager().userInfo->token, "member-tok");
  EXPECT_EQ(LoginModel::getCartNumber(), "3");
  EXPECT_EQ(defaultsText(Key::Is_ThirdParty_Login), "2");
  EXPECT_EQ(platformDefault(Key::key_login_user_name), fnd::Value("13800138000"));
  EXPECT_FALSE(platformDefault("key_login_user_password"));
  auto posted = notes().named(mall::BROADCAST_LGOIN_SUCCESS);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(std::any_cast<std::type_index>(posted[0].object), std::type_index(typeid(LoginModel)));
  EXPECT_EQ(sdk::CustomerServiceChat::currentMember()->userName, "塔沃会员");
  // The files holding the tokens are the owner's only.
  namespace fs = std::filesystem;
  for (const fs::path& file :
       {fnd::UserDefaults::standardUserDefaults().file(), fnd::Sandbox::documents() / "T_Z_1_0_0" / "TarvoMall.db"})
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << file;

  // The next request carries the member token.
  store.reply("GET", "/api/app/100/cart/list.json", R"({"success":1})");
  fetch(mall::RequestModel(mall::ServerEnvironment::apiUrl("cart/list.json"), {}, mall::RequestMethodGet));
  EXPECT_EQ(store.header("Authorization"), "Bearer api-1 member-tok");
}

TEST_F(MemberSessionTest, ARefusedLoginStoresNothing) {
  openDatabase();
  const char* replies[] = {R"({"success":0,"message":"账号或密码错误"})",
                           R"({"success":1,"data":{"mid":"","token":"t"}})",  // no member id: no login
                           R"({"success":1,"data":null})"};
  const std::vector<std::string> expected[] = {{"账号或密码错误"}, {"登录失败"}, {"登录失败"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(replies[i]);
    mall::WSAlertCenter::defaultCenter().reset();
    store.reply("GET", "/api/app/100/member/login.json", replies[i]);
    LoginOutcome out = login("13800138000", "wrong_1");
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.user, nullptr);
    EXPECT_EQ(toasts(), expected[i]);
  }
  EXPECT_FALSE(LoginModel::isLogin());
  EXPECT_FALSE(UserManager::shareManager().isLogin());
  EXPECT_EQ(defaultsText(Key::Is_ThirdParty_Login), "<none>");
  EXPECT_FALSE(platformDefault(Key::key_login_user_name));
  EXPECT_TRUE(notes().named(mall::BROADCAST_LGOIN_SUCCESS).empty());
}

// The device refuses the member table's writes (a full disk, in effect): a trigger through a
// connection of the test's own.
void refuseMemberWrites(const char* what) {
  SQLite::Database db((fnd::Sandbox::documents() / "T_Z_1_0_0" / "TarvoMall.db").string(), SQLite::OPEN_READWRITE);
  db.exec(std::string("CREATE TRIGGER refused_") + what + " BEFORE " + what +
          " ON TZLoginUser BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
}
void allowMemberWrites(const char* what) {
  SQLite::Database db((fnd::Sandbox::documents() / "T_Z_1_0_0" / "TarvoMall.db").string(), SQLite::OPEN_READWRITE);
  db.exec(std::string("DROP TRIGGER refused_") + what);
}

TEST_F(MemberSessionTest, ALoginWhoseMemberCannotBeKeptFailsWithNothingSet) {
  openDatabase();
  refuseMemberWrites("INSERT");
  store.reply("GET", "/api/app/100/member/login.json", kMember);
  LoginOutcome out = login("13800138000", "abc_123");
  EXPECT_FALSE(out.success);
  EXPECT_EQ(toasts(), std::vector<std::string>{mall::kMemberNotKeptText});
  store.reply("POST", "/api/app/100/member/thirdLogin.json", kMember);
  EXPECT_FALSE(socialLogin(fnd::Value{{"plat", "qq"}, {"userId", "u1"}, {"screen_name", "Q"}}).success);
  // Nothing half-set: no mirror, no account name, no login type, no chat member, no notification.
  EXPECT_FALSE(LoginModel::isLogin());
  EXPECT_FALSE(UserManager::shareManager().isLogin());
  EXPECT_FALSE(platformDefault(Key::key_login_user_info));
  EXPECT_FALSE(platformDefault(Key::key_login_user_name));
  EXPECT_EQ(defaultsText(Key::Is_ThirdParty_Login), "<none>");
  EXPECT_FALSE(sdk::CustomerServiceChat::currentMember());
  EXPECT_TRUE(notes().named(mall::BROADCAST_LGOIN_SUCCESS).empty());
}

// A full device under the database, while it lives: SQLite's own system calls for writing answer
// ENOSPC, which it reports as "database or disk is full".
class FullDevice {
 public:
  FullDevice() {
    for (const char* call : kWrites) vfs_->xSetSystemCall(vfs_, call, refused(call));
  }
  ~FullDevice() {
    for (const char* call : kWrites) vfs_->xSetSystemCall(vfs_, call, nullptr);  // back to the system's
  }
  FullDevice(const FullDevice&) = delete;
  FullDevice& operator=(const FullDevice&) = delete;

 private:
  static constexpr const char* kWrites[] = {"write", "pwrite", "pwrite64"};
  static sqlite3_syscall_ptr refused(std::string_view call) {
    if (call == "write")
      return reinterpret_cast<sqlite3_syscall_ptr>(+[](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
      });
    return reinterpret_cast<sqlite3_syscall_ptr>(+[](int, const void*, std::size_t, off_t) -> ssize_t {
      errno = ENOSPC;
      return -1;
    });
  }
  sqlite3_vfs* vfs_ = sqlite3_vfs_find(nullptr);
};

// A device that refuses the member row: the login's own message tells the person, and the run's
// general notice of refused writes does not follow it; a later refusal is told by that notice.
TEST_F(MemberSessionTest, ALoginThatSaysTheDeviceRefusedItsMemberIsNotFollowedByTheGeneralNotice) {
  openDatabase();
  FullDevice full;
  store.reply("GET", "/api/app/100/member/login.json", kMember);
  EXPECT_FALSE(login("13800138000", "abc_123").success);
  EXPECT_EQ(toasts(), std::vector<std::string>{mall::kMemberNotKeptText});
  // Whatever the refusal queued on the main loop has run by the time a task queued now runs.
  auto settled = [this] {
    bool ran = false;
    fnd::dispatch::main([&ran] { ran = true; });
    return waitFor([&] { return ran; });
  };
  ASSERT_TRUE(settled());
  EXPECT_TRUE(notes().named(fnd::kDeviceRefusedWrites).empty());

  // A write of the member row outside a login (a profile's change, say) says nothing of its own.
  auto member = std::make_shared<TZLoginUser>();
  member->mid = "501";
  member->token = "member-tok";
  EXPECT_FALSE(LoginModel::writeLoginUserInfoToLocal(member));
  ASSERT_TRUE(settled());
  EXPECT_EQ(notes().named(fnd::kDeviceRefusedWrites).size(), 1u);

  // A refused write in a run of rows is undone by SQLite itself: the run does not try to undo it
  // again (which failed, logging "cannot rollback - no transaction is active").
  fnd::LogCapture log;
  bool stored = true;
  mall::VTDAOBase::shardVTDAOBase().insertToDBFromArray({member}, false, [&](bool ok) { stored = ok; });
  EXPECT_FALSE(stored);
  EXPECT_TRUE(log.contains("full")) << log.text();
  EXPECT_FALSE(log.contains("no transaction is active")) << log.text();
}

TEST_F(MemberSessionTest, AMemberRowThatCannotBeDeletedIsReadAsNoneAndGoesAtTheNextLaunch) {
  openDatabase();
  storeMember("tok-1", "501");
  refuseMemberWrites("DELETE");
  EXPECT_FALSE(TZLoginUser::removeUserInfoFromDataBase());
  // Logged out all the same, and no request carries the ended session's token.
  EXPECT_FALSE(LoginModel::isLogin());
  EXPECT_EQ(LoginModel::memberId(), "");
  EXPECT_EQ(defaultsText(Key::memberRowDropped), "501");
  // A launch whose deletion fails again keeps the row unread; one that succeeds drops the note.
  TZLoginUser::removeDroppedRow();
  EXPECT_FALSE(LoginModel::isLogin());
  allowMemberWrites("DELETE");
  TZLoginUser::removeDroppedRow();
  EXPECT_EQ(defaultsText(Key::memberRowDropped), "<none>");
  int rows = -1;
  mall::VTDAOBase::shardVTDAOBase().getTotalRowsIn<TZLoginUser>([&](int n) { rows = n; });
  EXPECT_EQ(rows, 0);

  // The same member logging in again rewrites the row, which is read again.
  storeMember("tok-2", "501");
  refuseMemberWrites("DELETE");
  EXPECT_FALSE(TZLoginUser::removeUserInfoFromDataBase());
  storeMember("tok-3", "501");
  EXPECT_EQ(LoginModel::getLoginUserID(), "tok-3");
  EXPECT_EQ(defaultsText(Key::memberRowDropped), "<none>");
}

TEST_F(MemberSessionTest, SocialLoginMapsThePlatformAndFillsABlankNicknameAndAvatar) {
  openDatabase();
  store.reply(
      "POST", "/api/app/100/member/thirdLogin.json",
      R"({"success":1,"data":{"mid":"777","token":"social-tok","nickName":"","avatarImageFileId":"","mobile":""}})");
  struct Case {
    const char* plat;
    const char* loginType;
  };
  for (const Case& c : {Case{"qq", "4"}, Case{"sina", "6"}, Case{"wxsession", "7"}, Case{"qzone", ""}}) {
    SCOPED_TRACE(c.plat);
    LoginOutcome out = socialLogin({{"plat", c.plat},
                                    {"userId", 12345},
                                    {"screen_name", "小明"},
                                    {"token", "platform-tok"},
                                    {"profile_image_url", "http://img.example/a.png"}});
    ASSERT_TRUE(out.success);
    auto sent = store.last();
    EXPECT_EQ(sent.formPairs, (StorePairs{{"userId", "12345"},
                                          {"userName", "小明"},
                                          {"loginType", c.loginType},
                                          {"token", "platform-tok"},
                                          {"icon", "http://img.example/a.png"}}));
    EXPECT_EQ(out.user->nickName, "小明");
    EXPECT_EQ(out.user->avatarImageFileId, "http://img.example/a.png");
    EXPECT_EQ(out.user->mobile, "");  // the login screen asks for a phone binding
  }
  EXPECT_EQ(LoginModel::getLoginUserInfoFromLocal()->nickName, "小明");
  EXPECT_EQ(defaultsText(Key::Is_ThirdParty_Login), "1");
  EXPECT_EQ(UserManager::shareManager().userInfo->nickName, "");  // the mirror keeps the reply as it came

  // A nickname in the reply stays; a missing key is left out of the request.
  store.reply("POST", "/api/app/100/member/thirdLogin.json",
              R"({"success":1,"data":{"mid":"777","token":"t2","nickName":"老会员"}})");
  LoginOutcome kept = socialLogin({{"plat", "qq"}, {"userId", "12345"}, {"screen_name", "小明"}});
  EXPECT_EQ(kept.user->nickName, "老会员");
  EXPECT_EQ(store.last().formPairs, (StorePairs{{"userId", "12345"}, {"userName", "小明"}, {"loginType", "4"}}));
}

TEST_F(MemberSessionTest, LogoutTellsTheServerAndClearsNothingItself) {
  openDatabase();
  setApiToken("api-1");
  storeMember("member-9");
  store.reply("GET", "/api/app/100/member/logout.json", R"({"success":1})");
  std::optional<bool> result;
  LoginModel::logoutAccount([&](bool ok) { result = ok; });
  EXPECT_EQ(fnd::HttpClient::shared().awaitedInFlight(), 1u);  // a change a quit waits for
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_TRUE(*result);
  EXPECT_EQ(toasts(), std::vector<std::string>{"退出成功"});
  EXPECT_EQ(store.last().target(), "/api/app/100/member/logout.json?");
  EXPECT_EQ(store.header("Authorization"), "Bearer api-1 member-9");
  EXPECT_TRUE(LoginModel::isLogin());

  mall::WSAlertCenter::defaultCenter().reset();
  store.reply("GET", "/api/app/100/member/logout.json", R"({"success":0,"message":"请稍后再试"})");
  result.reset();
  LoginModel::logoutAccount([&](bool ok) { result = ok; });
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_FALSE(*result);
  EXPECT_EQ(toasts(), std::vector<std::string>{"请稍后再试"});
}

}  // namespace
