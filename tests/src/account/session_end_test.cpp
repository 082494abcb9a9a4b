// A member session the store ended on its own (the password changed elsewhere, the token
// expired): the store's refusal of a request carrying the member's token ends the local session
// as a logout does, once, without a logout request; other refusals and refusals of an older token
// change nothing. Against the loopback store.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account_fixture.h"
#include "cart/TZShoppingCartProduct.h"
#include "core/NotificationNames.h"
#include "network/LoginModel.h"
#include "network/NetWorkTools.h"
#include "network/SessionEnd.h"
#include "network/UserManager.h"
#include "network/WebService.h"
#include "services/customer_service_chat.h"

namespace {

using mall::LoginModel;

constexpr const char* kEnded = R"({"success":0,"totalCount":0,"message":"请先登录","errorCode":"401","data":null})";
constexpr const char* kOrders = "/api/app/100/order/list.json";
constexpr const char* kCoupons = "/api/app/100/coupon/list.json";
constexpr const char* kCart = "/api/app/100/cart/list.json";
constexpr const char* kFavourites = "/api/app/100/member/collectionList.json";

class SessionEndTest : public AccountPageTest {
 protected:
  void SetUp() override {
    AccountPageTest::SetUp();
    recordBadge();
    setApiToken("api-1");
  }
  // Member 501 with token `token`, a cart row, the session mirror and the chat.
  void logIn(const std::string& token) {
    storeMember(token);
    auto cart = std::make_shared<mall::TZShoppingCartProduct>();
    cart->productId = "7";
    mall::VTDAOBase::shardVTDAOBase().insertToDB(cart);
    auto mirror = std::make_shared<mall::UserInfoModel>();
    mirror->token = token;
    mall::UserManager::shareManager().saveUserInfo(mirror);
  }

  // A member request on each request path, each to its own address; `answered` counts replies.
  std::vector<std::function<void(int& answered)>> everyPath() {
    return {
        [this](int& answered) {
          fetchLater(mall::RequestModel(store.url(kOrders), {}, mall::RequestMethodGet), answered);
        },
        [this](int& answered) {
          fetchLater(mall::RequestModel(store.url(kCoupons), {}, mall::RequestMethodPost), answered);
        },
        [this](int& answered) {
          auto& tools = mall::NetWorkTools::sharedTools();
          tools.requestSerializer = tools.customHeader();
          tools.request(1, store.url(kCart), {}, [&answered](auto, auto) { ++answered; });
        },
        [this](int& answered) {
          mall::WebService::startRequestWithMethod(
              1, store.url(kFavourites), nullptr,
              [&answered](bool, const auto&, const auto&, const auto&) { ++answered; });
        },
    };
  }
  static void fetchLater(const mall::RequestModel& request, int& answered) {
    mall::RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<mall::BaseData>(
        request, [&answered](std::shared_ptr<mall::BaseData>) { ++answered; });
  }
  // Runs one member request of the main path to `path` until its reply has been handled.
  void fetchMember(const char* path) { fetch(mall::RequestModel(store.url(path), {}, mall::RequestMethodGet)); }

  static int ended() {
    int n = 0;
    for (const auto& text : posted()) n += text == mall::kSessionEndedText;
    return n;
  }
};

TEST_F(SessionEndTest, ARefusalOnAnyRequestPathEndsTheSession) {
  StoreReply refused;
  refused.body = kEnded;
  store.replyDefault(refused);
  std::size_t n = 0;
  for (const auto& send : everyPath()) {
    SCOPED_TRACE(n);
    logIn("member-" + std::to_string(n));
    clearToasts();
    int answered = 0;
    send(answered);
    ASSERT_TRUE(waitFor([&] { return answered == 1; }));
    EXPECT_FALSE(LoginModel::isLogin());
    EXPECT_EQ(notes().named(mall::kLogOutSuccess).size(), ++n);
    // One toast says why: not also the store's "请先登录", wherever the path shows the store's message.
    EXPECT_EQ(posted(), std::vector<std::string>{mall::kSessionEndedText});
  }
}

TEST_F(SessionEndTest, RefusalsOfTheMembersTokenEndTheLocalSessionOnceWithoutALogout) {
  logIn("member-7");
  // Every path's request is refused, and the replies come together.
  StoreReply refused;
  refused.body = kEnded;
  refused.held = true;
  store.replyDefault(refused);
  int answered = 0;
  for (const auto& send : everyPath()) send(answered);
  ASSERT_TRUE(pollFor([&] { return store.holding() == 4; }));
  for (const auto& request : store.all())
    EXPECT_NE(request.header("Authorization").find("member-7"), std::string::npos);
  store.release();
  ASSERT_TRUE(waitFor([&] { return answered == 4; }));
  ui_.settle();

  EXPECT_FALSE(LoginModel::isLogin());
  EXPECT_FALSE(mall::UserManager::shareManager().isLogin());
  EXPECT_FALSE(sdk::CustomerServiceChat::currentMember().has_value());
  EXPECT_EQ(rows<mall::TZShoppingCartProduct>(), 0);
  EXPECT_EQ(badge, "");
  EXPECT_EQ(notes().named(mall::kLogOutSuccess).size(), 1u);
  // The replies after the first are of the session ended here: they say so too, in the one toast.
  EXPECT_EQ(posted(), std::vector<std::string>{mall::kSessionEndedText});
  EXPECT_EQ(store.count(), 4u);  // no logout went to the store

  // A login afterwards holds, and a refusal of its token ends it in turn.
  StoreReply member;
  member.body = R"({"success":1,"message":"","data":{"mid":"502","nickName":"会员","token":"member-8"}})";
  store.reply("GET", "/api/app/100/member/login.json", member);
  bool loggedIn = false;
  LoginModel::loginTarvoMall("13800138000", "abc_123", [&](bool success, auto) { loggedIn = success; });
  ASSERT_TRUE(waitFor([&] { return loggedIn; }));
  EXPECT_EQ(LoginModel::getLoginUserID(), "member-8");
  store.reply("GET", kOrders, R"({"success":1,"data":[]})");
  fetchMember(kOrders);
  EXPECT_TRUE(LoginModel::isLogin());
  store.reply("GET", kOrders, kEnded);
  fetchMember(kOrders);
  EXPECT_FALSE(LoginModel::isLogin());
  EXPECT_EQ(notes().named(mall::kLogOutSuccess).size(), 2u);
}

TEST_F(SessionEndTest, ARefusalOfAnEarlierMembersTokenLeavesTheNewLoginAlone) {
  logIn("member-7");
  StoreReply refused;
  refused.body = kEnded;
  refused.held = true;
  store.reply("GET", kOrders, refused);
  int answered = 0;
  fetchLater(mall::RequestModel(store.url(kOrders), {}, mall::RequestMethodGet), answered);
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  // Another login is stored while the old token's request is out.
  logIn("member-8");
  store.release();
  ASSERT_TRUE(waitFor([&] { return answered == 1; }));
  EXPECT_EQ(LoginModel::getLoginUserID(), "member-8");
  EXPECT_TRUE(mall::UserManager::shareManager().isLogin());
  EXPECT_TRUE(notes().named(mall::kLogOutSuccess).empty());
  EXPECT_EQ(ended(), 0);
}

// Refusals that do not say the session ended, and a 401 of a request that carried no member token
// (the JSON variant sends no "Authorization"), leave the member logged in.
TEST_F(SessionEndTest, OtherRefusalsLeaveTheMemberLoggedIn) {
  logIn("member-7");
  struct Case {
    const char* name;
    const char* body;
    int status;
    bool json;
  };
  for (const Case& c :
       {Case{"another code", R"({"success":0,"message":"请先登录","errorCode":"500"})", 200, false},
        Case{"no code", R"({"success":0,"message":"请先登录"})", 200, false},
        Case{"a success", R"({"success":1,"errorCode":"401","data":[]})", 200, false},
        Case{"HTTP 401", R"({"error":"401"})", 401, false}, Case{"no member token", kEnded, 200, true}}) {
    SCOPED_TRACE(c.name);
    store.reply("*", kOrders, c.body, c.status);
    fetch(mall::RequestModel(store.url(kOrders), {}, c.json ? mall::RequestMethodPost : mall::RequestMethodGet),
          c.json);
    EXPECT_TRUE(LoginModel::isLogin());
    EXPECT_TRUE(notes().named(mall::kLogOutSuccess).empty());
    EXPECT_EQ(ended(), 0);
  }
}

// The member token of a bearer value, read as the store reads it.
TEST(SessionEndToken, TheMemberTokenIsTheBearersSecondPart) {
  using mall::SessionEnd;
  EXPECT_EQ(SessionEnd::memberToken("Bearer api-1 member-7"), "member-7");
  EXPECT_EQ(SessionEnd::memberToken("Bearer  member-7"), "member-7");  // no API token
  EXPECT_EQ(SessionEnd::memberToken("Bearer api-1 "), "");
  EXPECT_EQ(SessionEnd::memberToken("Bearer api-1"), "");
  EXPECT_EQ(SessionEnd::memberToken("Basic a b"), "");
}

}  // namespace
