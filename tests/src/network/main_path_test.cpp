// The main request path: requests as the server sees them, and replies as the caller sees them.
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "foundation/run_loop.h"
#include "network/ConnectItem.h"
#include "network/NetConnectManager.h"
#include "network/RIAWebRequestLib.h"
#include "network/ServerEnvironment.h"
#include "support/nesting.h"

namespace {

using mall::BaseData;
using mall::ConnectItem;
using mall::NetConnectManager;
using mall::RequestModel;
using mall::RIAWebRequestLib;
using mall::ServerEnvironment;

using MainPathTest = SessionTest;

TEST_F(MainPathTest, GetCarriesTheParametersInTheQueryInTheirOrder) {
  store.reply("GET", "/api/app/100/region/list.json", R"({"success":1,"data":[]})");
  fetch(RequestModel(ServerEnvironment::apiUrl("region/list.json"), fnd::Value::object(), mall::RequestMethodGet));
  // An empty parameter object still leaves the question mark at the end of the address.
  EXPECT_EQ(store.last().target(), "/api/app/100/region/list.json?");

  store.reply("GET", "/api/app/100/item/list.json", R"({"success":1})");
  fnd::Value params = fnd::Value::object();
  // The keys go in out of alphabetical order, so a container that sorts them would put page before
  // pageSize and fail the comparison below. One value is a number and one a text, and both must
  // come out as bare digits.
  params["pageSize"] = 10;
  params["page"] = "2";
  params["q"] = "a b&c/曲奇~";
  fetch(RequestModel(ServerEnvironment::apiUrl("item/list.json"), params, mall::RequestMethodGet));
  EXPECT_EQ(store.last().method, "GET");
  // A blank becomes %20 and not a plus sign, "&" and "/" are escaped so that they cannot split the
  // query, "~" stays as it is, and each Chinese character turns into its three UTF-8 bytes, such
  // as %E6%9B%B2 for the first.
  EXPECT_EQ(store.last().rawQuery, "pageSize=10&page=2&q=a%20b%26c%2F%E6%9B%B2%E5%A5%87~");
}

TEST_F(MainPathTest, FormMethodsSendTheAddressAsItIsAndTheParametersAsABody) {
  // The three methods share one set of expectations, so a change to how one of them builds its
  // address, body or headers shows up under that method's name.
  for (auto [code, method] : {std::pair{mall::RequestMethodPost, "POST"},
                              {mall::RequestMethodPut, "PUT"},
                              {mall::RequestMethodDelete, "DELETE"}}) {
    SCOPED_TRACE(method);
    store.reply(method, "/api/app/100/cart/update.json", R"({"success":1})");
    // The address brings a query of its own, commas included, while the parameters are handed over
    // separately. The two must not be merged: the target checked below has no siteId or note in
    // it.
    auto reply = fetch(RequestModel(ServerEnvironment::apiUrl("cart/update.json?productIds=1,2&numbers=3,4"),
                                    {{"siteId", "100"}, {"note", "两件 & 快递"}}, code));
    EXPECT_EQ(reply->responseStatusCode, 0);
    auto sent = store.last();
    EXPECT_EQ(sent.method, method);
    EXPECT_EQ(sent.target(), "/api/app/100/cart/update.json?productIds=1,2&numbers=3,4");
    // An unescaped "&" would end the field early, so reading the whole note back shows that the
    // body was encoded.
    EXPECT_EQ(sent.form("note"), "两件 & 快递");
    // Only the start is compared, which leaves room for a charset after the type.
    EXPECT_TRUE(sent.header("Content-Type").starts_with("application/x-www-form-urlencoded"));
    EXPECT_TRUE(sent.hasHeader("Authorization"));
  }
}

TEST_F(MainPathTest, JsonPostCarriesAPrettyJsonBodyAndNoAuthorization) {
  // With a token at hand, the missing Authorization header below can only come from the JSON form
  // itself.
  setApiToken("api-1");
  store.reply("POST", "/api/app/100/order/submit.json", R"({"success":1})");
  fetch(RequestModel(ServerEnvironment::apiUrl("order/submit.json"), {{"addressId", "9"}, {"count", 2}},
                     mall::RequestMethodPost),
        true);
  auto sent = store.last();
  EXPECT_EQ(sent.header("Content-Type"), "application/json; encoding=utf-8");
  EXPECT_EQ(sent.header("Accept"), "application/json");
  EXPECT_FALSE(sent.hasHeader("Authorization"));
  // The body is indented by two spaces and keeps the types of the values: "9" stays a text and 2 a
  // number. A form body would have turned both into text.
  EXPECT_EQ(sent.body, "{\n  \"addressId\": \"9\",\n  \"count\": 2\n}");

  // PUT and DELETE have no JSON form: nothing is sent and the caller hears a failure.
  store.clearRequests();
  // The status is the ordinary failure code, -2, although no server was asked. The count was
  // cleared just before, so the zero below speaks for this request alone.
  auto reply = fetch(RequestModel(ServerEnvironment::apiUrl("order/submit.json"), {}, mall::RequestMethodPut), true);
  EXPECT_EQ(reply->responseStatusCode, -2);
  EXPECT_EQ(store.count(), 0u);
}

// A blank token leaves its place empty; both tokens are read afresh for every request. (The
// trailing blank of a value is trimmed on the wire, so the built request is read.)
TEST_F(MainPathTest, BearerHeaderCarriesBothTokensReadAfreshForEveryRequest) {
  // Each call builds a new request without sending it, so the header shows the tokens as they
  // stand at that moment.
  auto built = [] { return ConnectItem::buildGetRequest("http://127.0.0.1/x", {}, 0).header("Authorization"); };
  // The two blanks are the separators in front of the API token and the member token, both of
  // which are empty here.
  EXPECT_EQ(built(), "Bearer  ");
  setApiToken("api-1");
  EXPECT_EQ(built(), "Bearer api-1 ");
  openDatabase();
  storeMember("member-9");
  EXPECT_EQ(built(), "Bearer api-1 member-9");
  store.reply("GET", "/api/app/100/ping.json", R"({"success":1})");
  // One model is sent twice with a token change in between. The second header differs from the
  // first, which shows that the tokens are taken when a request is sent and not when its model is
  // made.
  RequestModel ping(ServerEnvironment::apiUrl("ping.json"), {}, mall::RequestMethodGet);
  fetch(ping);
  EXPECT_EQ(store.header("Authorization"), "Bearer api-1 member-9");
  // The text "<null>" counts as a blank token, so the header falls back to two blanks before the
  // member token.
  setApiToken("<null>");
  fetch(ping);
  EXPECT_EQ(store.header("Authorization"), "Bearer  member-9");
}

TEST_F(MainPathTest, PictureUploadIsMultipartAndHandsBackTheMarkedReply) {
  setApiToken("api-1");
  store.reply("POST", "/api/app/100/member/uploadIcon.json", R"({"success":1,"data":"icon-7"})");
  std::optional<fnd::Value> reply;
  // Kept apart from the reply because the completion may bring none. A failed upload then ends the
  // wait at once and is caught by the check on the reply, not by a time-out.
  bool done = false;
  // After the model come the bytes of the picture, its file name and the name of its part. In the
  // bytes, the escape ends after 89 because "P" is not a hexadecimal digit.
  RIAWebRequestLib::riaWebRequestLib().riaPicPostRequest(
      RequestModel(ServerEnvironment::apiUrl("member/uploadIcon.json"), {{"mid", "501"}}, mall::RequestMethodPost),
      "\x89PNG-bytes", "headImage.png", "icon", [&](std::optional<fnd::Value> r, const std::optional<fnd::Error>&) {
        reply = std::move(r);
        done = true;
      });
  ASSERT_TRUE(waitFor([&] { return done; }));
  ASSERT_TRUE(reply);
  // The store sent only success and data; this status is the mark added to the reply on its way
  // back.
  EXPECT_EQ((*reply)["keyResponseStatus"], 0);
  EXPECT_EQ((*reply)["data"], "icon-7");
  auto sent = store.last();
  EXPECT_TRUE(sent.header("Authorization").starts_with("Bearer api-1"));
  // A missing part comes back as a null pointer, so the test has to stop here before the part is
  // read.
  const StorePart* icon = sent.part("icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->fileName, "headImage.png");
  EXPECT_EQ(icon->contentType, "image/png");
  EXPECT_EQ(icon->data, "\x89PNG-bytes");
  // The parameters travel as fields of the same multipart body, next to the picture.
  EXPECT_EQ(sent.form("mid"), "501");
}

TEST_F(MainPathTest, TimeOutsDefaultToThirtySecondsAndTheUploadAlwaysTakesThirty) {
  // Zero and negative values both mean the default of 30, as here and in the PUT case; a positive
  // value such as 12 is kept. The upload takes no time-out argument at all.
  EXPECT_EQ(ConnectItem::buildGetRequest("http://127.0.0.1/x", {}, 0).timeoutSeconds, 30);
  EXPECT_EQ(ConnectItem::buildGetRequest("http://127.0.0.1/x", {}, 12).timeoutSeconds, 12);
  EXPECT_EQ(ConnectItem::buildPutRequest("http://127.0.0.1/x", {}, -1).timeoutSeconds, 30);
  EXPECT_EQ(ConnectItem::buildPostRequestForJson("http://127.0.0.1/x", {}, 12).timeoutSeconds, 12);
  EXPECT_EQ(ConnectItem::buildUploadPicRequest("http://127.0.0.1/x", {}, "p", "a.png", "icon").timeoutSeconds, 30);
}

// Status and toast of every kind of reply, as the caller's model reports them.
TEST_F(MainPathTest, ReplyStatusAndToastTable) {
  struct Case {
    const char* name;
    StoreReply reply;
    // What reachability reports, not whether the store answers: rows with false still get their
    // reply, and the flag only changes how a failure is classed.
    bool network;
    int status;
    std::vector<std::string> toasts;
    std::optional<long> failure = std::nullopt;  // the code of the reply model's transport error
  };
  auto json = [](std::string body, int status = 200) {
    StoreReply r;
    r.body = std::move(body);
    r.status = status;
    return r;
  };
  // The body would count as a success, so the failure expected for this row can come only from the
  // waiting.
  StoreReply slow = json(R"({"success":1})");
  slow.held = true;  // never answered within the request's time
  StoreReply html = json("<html>维护中</html>");
  html.contentType = "text/html";
  // Status 0 is a success, -2 a failure and -1 a failure while the network is reported down. The
  // number 1, true and the text "1" succeed, but the text "true" does not. Text that is not JSON
  // stays at -2 even without a network. A failure's message is shown as a toast, except for the
  // no-orders message, without a network, or when the transport reports an error, as with HTTP
  // 500, whose JSON body is not shown.
  const Case cases[] = {
      {"success 1", json(R"({"success":1,"message":"好"})"), true, 0, {}},
      {"success true", json(R"({"success":true})"), true, 0, {}},
      {"success \"1\"", json(R"({"success":"1"})"), true, 0, {}},
      {"success \"true\"", json(R"({"success":"true","message":"不行"})"), true, -2, {"不行"}},
      {"failure with message", json(R"({"success":0,"message":"库存不足"})"), true, -2, {"库存不足"}},
      {"no orders", json(R"({"success":0,"message":"暂无订单"})"), true, -2, {}},
      {"null message", json(R"({"success":0,"message":null})"), true, -2, {}},
      {"failure without network", json(R"({"success":0,"message":"库存不足"})"), false, -1, {}},
      {"empty object without network", json("{}"), false, -1, {}},
      {"not JSON", html, true, -2, {}},
      {"not JSON without network", html, false, -2, {}},
      {"JSON array", json("[1,2]"), true, -2, {}},
      {"nested to the limit", json(nesting::deepReply(nesting::kLimit)), true, 0, {}},
      {"nested too deeply", json(nesting::deepReply(nesting::kLimit + 1)), true, -2, {}},
      {"nested a million deep", json(nesting::deepReply(nesting::kMillion)), true, -2, {}},
      {"HTTP 500 with a JSON body", json(R"({"success":0,"message":"服务器错误"})", 500), true, -2, {}, -1011},
      {"HTTP 500 without network", json(R"({"success":0,"message":"服务器错误"})", 500), false, -1, {}, -1011},
      {"time-out", slow, true, -2, {}, fnd::URLError::TimedOut},
  };
  // Toasts and the network state outlive a row, so both are set anew each time; otherwise the
  // toast of one row would be counted in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mall::WSAlertCenter::defaultCenter().reset();
    setNetwork(c.network);
    store.reply("GET", "/api/app/100/case.json", c.reply);
    RequestModel request(ServerEnvironment::apiUrl("case.json"), {}, mall::RequestMethodGet);
    // Only the slow reply is to time out: a million-deep body takes longer than that on a busy machine.
    request.timeoutSeconds = c.reply.held ? 0.3 : 30;
    auto reply = fetch(request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->responseStatusCode, c.status);
    EXPECT_EQ(toasts(), c.toasts);
    // A missing error becomes an empty optional, so rows that name no code also check that the
    // transport reported none.
    EXPECT_EQ(reply->transportError ? std::optional(reply->transportError->code) : std::nullopt, c.failure);
  }
  // No server at all.
  mall::WSAlertCenter::defaultCenter().reset();
  setNetwork(true);
  // Nothing listens on a free port, so the connection is refused. The host has to be replaced
  // before the address below is built from it.
  fnd::Bundle::mainBundle().setInfoValue("ServerHosts",
                                         {{"lanServer", "http://127.0.0.1:" + std::to_string(freeLoopbackPort())}});
  auto refused = fetch(RequestModel(ServerEnvironment::apiUrl("case.json"), {}, mall::RequestMethodGet));
  // The network is reported as up, so a refused connection counts as a plain failure, -2, and not
  // as -1.
  EXPECT_EQ(refused->responseStatusCode, -2);
  EXPECT_TRUE(toasts().empty());
  ASSERT_TRUE(refused->transportError);
  EXPECT_EQ(refused->transportError->code, fnd::URLError::CannotConnectToHost);
}

// Whichever way the request ends, the item reports itself to the manager (finished: it came back;
// failed: the transport's error) once the completion has run, and leaves it then.
TEST_F(MainPathTest, TheCompletionRunsBeforeTheItemLeavesTheManager) {
  StoreReply answered;
  answered.body = R"({"success":1,"data":{"n":1}})";
  // Same body as the answered case; only the closed connection makes the difference.
  StoreReply dropped = answered;
  dropped.closeConnection = true;  // a transport error
  const std::pair<const char*, StoreReply> cases[] = {{"finished", answered}, {"failed", dropped}};
  auto& manager = NetConnectManager::sharedInstance();
  for (const auto& [name, storeReply] : cases) {
    SCOPED_TRACE(name);
    store.reply("GET", "/api/app/100/ping.json", storeReply);
    bool keptDuringCompletion = false;
    std::shared_ptr<BaseData> reply;
    // Declared before the call because the completion reads it by reference. The completion runs
    // later on the main loop, when the handle has been assigned; run inside the call, it would
    // look up 0 and find no item.
    RIAWebRequestLib::Handle handle = 0;
    handle = RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
        RequestModel(ServerEnvironment::apiUrl("ping.json"), {}, mall::RequestMethodGet),
        [&](std::shared_ptr<BaseData> r) {
          keptDuringCompletion = manager.connItems().count(handle) == 1;
          reply = std::move(r);
        });
    EXPECT_NE(handle, 0u);
    // The item is registered as soon as the call returns, before the loop has run, so a caller can
    // cancel right away.
    EXPECT_EQ(manager.connItems().count(handle), 1u);
    ASSERT_TRUE(waitFor([&] { return reply != nullptr; }));
    EXPECT_TRUE(keptDuringCompletion);
    EXPECT_TRUE(manager.connItems().empty());
    if (storeReply.closeConnection) {
      EXPECT_TRUE(reply->transportError);
    } else {
      EXPECT_EQ(reply->returnDic()["keyResponseStatus"], 0);
      EXPECT_EQ(reply->data()["n"], 1);
    }
  }
}

TEST_F(MainPathTest, ACancelledRequestCallsNoCompletion) {
  StoreReply slow;  // held until the request has been cancelled, then answered
  slow.body = R"({"success":1})";
  slow.held = true;
  // The order matters: the request must reach the store, then be cancelled, and only then be
  // answered. Answered earlier, it could complete before the cancel and prove nothing.
  store.reply("GET", "/api/app/100/slow.json", slow);
  bool called = false;
  auto handle = RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
      RequestModel(ServerEnvironment::apiUrl("slow.json"), {}, mall::RequestMethodGet),
      [&](std::shared_ptr<BaseData>) { called = true; });
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));  // the loop is not run meanwhile
  ASSERT_EQ(store.count(), 1u);
  {
    // The subscription cancels when it is destroyed, which the inner braces bring about before the
    // checks that follow.
    fnd::Subscription request = RIAWebRequestLib::cancelling(handle);  // a screen that goes away
  }
  // Cancelling removes the item straight away, while the store is still holding the answer back.
  EXPECT_TRUE(NetConnectManager::sharedInstance().connItems().empty());
  store.release();
  // The condition is never true, so this simply runs the loop for 0.8 seconds, time enough for the
  // late answer to reach the completion if it still could. The result is false by design and is
  // ignored.
  waitFor([] { return false; }, 0.8);
  EXPECT_FALSE(called);
}

// A large reply (a megabyte and more) is parsed on the background pool while the main loop goes on; its
// item is kept until the parsed reply is handed on, so a cancel meanwhile still stops the completion.
TEST_F(MainPathTest, ALargeReplyIsParsedInTheBackgroundAndACancelMeanwhileStopsItsCompletion) {
  fnd::Value regions = fnd::Value::array();
  // An entry with a five-digit id takes about 40 bytes with its comma, so 30000 entries come to
  // roughly 1.18 million bytes, above the 1048576 asserted below.
  for (int i = 0; i < 30000; ++i) regions.push_back({{"id", i}, {"regionName", "区域" + std::to_string(i)}});
  const std::string body = fnd::Value{{"success", 1}, {"data", regions}}.dump();
  // If the entries ever became shorter, the reply could drop below the size that sends it to the
  // pool, and the rest of the test would no longer cover background parsing.
  ASSERT_GT(body.size(), 1024u * 1024);
  store.reply("GET", "/api/app/100/region/list.json", body);
  auto& manager = NetConnectManager::sharedInstance();
  const RequestModel request(ServerEnvironment::apiUrl("region/list.json"), {}, mall::RequestMethodGet);
  bool kept = false;
  // Doubles as the signal that the completion has run: it leaves zero only when the parsed list is
  // not empty.
  std::size_t count = 0;
  RIAWebRequestLib::Handle handle = 0;
  handle = RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(request, [&](std::shared_ptr<BaseData> r) {
    kept = manager.connItems().count(handle) == 1;
    EXPECT_EQ(r->returnDic()["keyResponseStatus"], 0);
    count = r->data().size();
  });
  // A megabyte parsed on a busy machine under ThreadSanitizer can take several seconds.
  ASSERT_TRUE(waitFor([&] { return count > 0; }, 60));
  EXPECT_EQ(count, 30000u);
  EXPECT_TRUE(kept);
  EXPECT_TRUE(manager.connItems().empty());

  // The pool is held busy, so that the parse waits until the request has been cancelled.
  std::promise<void> release;
  // A shared future can be copied into every blocker, and setting the promise once lets all of
  // them go.
  std::shared_future<void> go = release.get_future().share();
  const std::size_t blockers = 16;
  // Queued ahead of the request, so that the blockers take up the workers before the parse
  // arrives.
  for (std::size_t i = 0; i < blockers; ++i) fnd::dispatch::global([go] { go.wait(); });
  bool called = false;
  handle = RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
      request, [&](std::shared_ptr<BaseData>) { called = true; });
  // That is 17: the 16 blockers and the parse behind them. The reply has thus arrived in full and
  // its parse has not run, the very gap in which the cancel has to work.
  ASSERT_TRUE(waitFor([&] { return fnd::dispatch::pendingBackground() == blockers + 1; })) << "the parse is queued";
  EXPECT_EQ(manager.connItems().count(handle), 1u);
  // The cancel comes before the release, so the parse finishes for a request that no longer has an
  // item.
  RIAWebRequestLib::riaWebRequestLib().cancelWithHashValue(handle);
  release.set_value();
  // Zero means that the queued parse is over too, not just the blockers.
  ASSERT_TRUE(waitFor([] { return fnd::dispatch::pendingBackground() == 0; }, 60));
  // Runs whatever the finished parse left for the main loop. Without this step the completion
  // could look silent merely because its turn had not come.
  loop().runPending();
  EXPECT_FALSE(called);
  EXPECT_TRUE(manager.connItems().empty());
}

// The code 7 stands for none of the methods. The caller still gets its completion, so a screen
// waiting for an answer is not left hanging.
TEST_F(MainPathTest, AnUnknownMethodCodeSendsNothingAndFailsAtOnce) {
  bool called = false;
  auto handle = RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
      RequestModel(ServerEnvironment::apiUrl("ping.json"), {}, 7), [&](std::shared_ptr<BaseData> r) {
        EXPECT_EQ(r->responseStatusCode, -2);
        called = true;
      });
  // A handle of 0 means that no item was registered, so there is nothing to cancel.
  EXPECT_EQ(handle, 0u);
  EXPECT_TRUE(NetConnectManager::sharedInstance().connItems().empty());
  // Running what is already pending is enough, because no answer from a server is awaited.
  loop().runPending();
  EXPECT_TRUE(called);
  EXPECT_EQ(store.count(), 0u);
}

TEST_F(MainPathTest, TheActivationReportAlwaysReportsSuccessAndShowsNothing) {
  // Any other request would turn this reply into status -2 and a toast, as the table of replies
  // shows.
  store.reply("POST", "/api/app/promotion/activate.json", R"({"success":0,"message":"重复激活"})");
  auto reply = fetch(RequestModel(ServerEnvironment::activationUrl(), {{"idfa", "X"}}, mall::RequestMethodPost));
  EXPECT_EQ(reply->responseStatusCode, 0);
  // The caller gets the success without the server's reply, so it cannot learn of the refusal from
  // the model.
  EXPECT_TRUE(reply->returnDic().is_null());
  EXPECT_TRUE(toasts().empty());
}

}  // namespace

namespace {

// Two items are equal on address, method and time-out when this item's parameters all have equal
// values in the other's; the other's extra parameters are not compared.
TEST(ConnectItemEquality, AddressMethodTimeOutAndThisItemsParameters) {
  const fnd::Value params{{"page", "2"}, {"size", 10}};
  // This item stays on the left of every comparison below. The rule is not symmetric, so swapping
  // the sides would change the results of the rows with extra or missing parameters.
  ConnectItem item(0, "http://127.0.0.1/a.json", params, 30);
  struct Case {
    const char* name;
    std::int32_t method;
    std::string url;
    fnd::Value params;
    double timeout;
    bool equal;
  };
  // Each row after the first changes one thing. Values are compared with their type, so the number
  // 10 differs from the text "10", and an extra q in the other item goes unnoticed.
  const Case cases[] = {
      {"the same", 0, "http://127.0.0.1/a.json", params, 30, true},
      {"the other has more parameters",
       0,
       "http://127.0.0.1/a.json",
       {{"page", "2"}, {"size", 10}, {"q", "x"}},
       30,
       true},
      {"the other lacks one", 0, "http://127.0.0.1/a.json", {{"page", "2"}}, 30, false},
      {"a value differs", 0, "http://127.0.0.1/a.json", {{"page", "3"}, {"size", 10}}, 30, false},
      {"a number against its text", 0, "http://127.0.0.1/a.json", {{"page", "2"}, {"size", "10"}}, 30, false},
      {"another method", 1, "http://127.0.0.1/a.json", params, 30, false},
      {"another address", 0, "http://127.0.0.1/b.json", params, 30, false},
      {"another time-out", 0, "http://127.0.0.1/a.json", params, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectItem other(c.method, c.url, c.params, c.timeout);
    EXPECT_EQ(item.isEqual(other), c.equal);
  }
  // Without parameters of its own, an item equals one that has some.
  EXPECT_TRUE(ConnectItem(0, "u", fnd::Value::object(), 0).isEqual(ConnectItem(0, "u", params, 0)));
  // The same pair the other way round: page and size are now this item's own, and the other lacks
  // both.
  EXPECT_FALSE(ConnectItem(0, "u", params, 0).isEqual(ConnectItem(0, "u", fnd::Value::object(), 0)));
}

// The variant that hands the parameters over as they are sends what the form variant sends.
TEST_F(MainPathTest, TheUncopiedVariantSendsLikeTheFormVariant) {
  store.reply("GET", "/api/app/100/item/list.json", R"({"success":1,"data":"x"})");
  std::optional<fnd::Value> reply;
  // A completion without a reply stores a null value instead, so that the wait ends on a failure
  // as well and the status check reports it.
  const auto handle = NetConnectManager::sharedInstance().commonConURL(
      RequestModel(ServerEnvironment::apiUrl("item/list.json"), {{"page", "2"}, {"q", "冰 箱"}},
                   mall::RequestMethodGet),
      [&](std::optional<fnd::Value> r, std::optional<fnd::Error>) { reply = r ? std::move(r) : fnd::Value(); });
  EXPECT_NE(handle, 0u);
  ASSERT_TRUE(waitFor([&] { return reply.has_value(); }));
  EXPECT_EQ((*reply)["keyResponseStatus"], 0);
  // The blank between the two characters becomes %20, as in the query of an ordinary fetch.
  EXPECT_EQ(store.last().rawQuery, "page=2&q=%E5%86%B0%20%E7%AE%B1");
  EXPECT_TRUE(NetConnectManager::sharedInstance().connItems().empty());
}

// A request model keeps the facade it was made with; dropping the shared facade leaves it working,
// and the next use makes a fresh shared one.
TEST_F(MainPathTest, ADroppedFacadeLeavesItsHoldersWorking) {
  // Adds nothing of its own; it is there for the facade that its base class holds.
  struct PingModel : mall::BaseModelWithRIARequestLib {};
  PingModel model;
  ASSERT_TRUE(model.webRequestLib);
  EXPECT_EQ(model.webRequestLib.get(), &RIAWebRequestLib::riaWebRequestLib());
  // Only the shared reference is given up. The model still owns the old facade, so that object
  // stays alive and the fresh one cannot land on its address, which makes the pointer comparison
  // below meaningful.
  RIAWebRequestLib::attemptDealloc();
  const auto fresh = RIAWebRequestLib::sharedFacade();
  EXPECT_NE(fresh, model.webRequestLib);
  EXPECT_EQ(fresh.get(), &RIAWebRequestLib::riaWebRequestLib());

  store.reply("GET", "/api/app/100/ping.json", R"({"success":1})");
  std::shared_ptr<BaseData> reply;
  // Sent through the old facade, which is no longer the shared one, to show that it still delivers
  // replies.
  model.webRequestLib->fetchDataFromNet<BaseData>(
      RequestModel(ServerEnvironment::apiUrl("ping.json"), {}, mall::RequestMethodGet),
      [&](std::shared_ptr<BaseData> r) { reply = std::move(r); });
  ASSERT_TRUE(waitFor([&] { return reply != nullptr; }));
  EXPECT_EQ(reply->responseStatusCode, 0);
}

}  // namespace
