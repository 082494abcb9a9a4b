/*
 * Runs HttpServer against the loopback store and checks what is sent, which callback fires and
 * when. Most tests register a reply, start a call through fetch, which waits for either callback,
 * and then look at the request the store received. The others start requests by hand to control
 * their timing: replies are held or delayed, or the background pool is kept busy. The HTTP client
 * is shared by all the tests, so several of them wait until nothing is in flight before they go
 * on.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/bundle.h"
#include "foundation/lifetime.h"
#include "foundation/http_client.h"
#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "network/HttpServer.h"
#include "network/SessionSerializer.h"
#include "ui/view_controller.h"
#include "client_support/session_fixture.h"
#include "support/nesting.h"

namespace {

using mall::HttpServer;

class HttpServerTest : public SessionTest {
 protected:
  // The callbacks share ownership of the outcome, so one that fires after the wait has given up
  // still writes to a live object. Either callback ends the wait, and the test then checks which
  // of the two was filled.
  Outcome fetch(const std::function<void(HttpServer::Success, HttpServer::Fail)>& call) {
    auto outcome = std::make_shared<Outcome>();
    call([outcome](const fnd::Value& v) { outcome->reply = v; },
         [outcome](const fnd::Error& e) { outcome->error = e; });
    EXPECT_TRUE(waitFor([&] { return outcome->done(); }));
    return *outcome;
  }
};

TEST_F(HttpServerTest, HomeDataIsAPlainGetOfTheCommunitySite) {
  store.reply("GET", "/community/app/getHomeInfo.html", R"({"banner":[1,2]})");
  Outcome o = fetch([](auto ok, auto fail) {
    HttpServer::apiFetchHomePageDataWithPara({{"pageSize", 10}, {"pageIndex", 1}, {"tags", {"a", "b"}}}, ok, fail);
  });
  ASSERT_TRUE(o.reply);
  EXPECT_EQ((*o.reply)["banner"].size(), 2u);
  auto request = store.last();
  EXPECT_EQ(request.method, "GET");
  // Names are sent in alphabetical order, not in the order given above. A list repeats its name
  // with brackets, tags[]=a and tags[]=b, with the brackets percent-encoded.
  EXPECT_EQ(request.rawQuery, "pageIndex=1&pageSize=10&tags%5B%5D=a&tags%5B%5D=b");
  EXPECT_FALSE(request.hasHeader("Authorization"));
}

TEST_F(HttpServerTest, FailuresReachTheFailureCallback) {
  StoreReply html;
  html.body = R"({"list":[]})";
  // JSON labelled as HTML is accepted, whereas the same kind of body labelled as a picture is
  // refused below.
  html.contentType = "text/html;charset=UTF-8";
  store.reply("GET", "/community/app/getPreferentialGoodsList.html", html);
  Outcome ok = fetch([](auto s, auto f) { HttpServer::apiFetchHomePageListDataWithPara({{"pageIndex", 2}}, s, f); });
  EXPECT_TRUE(ok.reply);

  StoreReply picture;
  picture.body = "{}";
  picture.contentType = "image/png";
  store.reply("GET", "/picture", picture);
  store.reply("GET", "/broken", "{\"a\":");
  store.reply("GET", "/error", R"({"success":0})", 500);
  store.reply("GET", "/too-deep", nesting::deepReply(nesting::kLimit + 1));
  store.reply("GET", "/million-deep", nesting::deepReply(nesting::kMillion));
  // Each path fails for its own reason: the content type, JSON cut short, an HTTP error with a
  // readable body, no reply registered, one level beyond the nesting limit, and a depth of a
  // million, which must end in an error and not in a stack overflow.
  for (const char* path : {"/picture", "/broken", "/error", "/missing", "/too-deep", "/million-deep"}) {
    SCOPED_TRACE(path);
    Outcome o = fetch([&](auto s, auto f) { HttpServer::sendRequestWithMethod("get", store.url(path), {}, s, f); });
    EXPECT_FALSE(o.reply);
    EXPECT_TRUE(o.error);
  }
  Outcome refused = fetch([](auto s, auto f) {
    HttpServer::sendRequestWithMethod("get", "http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/x", {}, s, f);
  });
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, fnd::URLError::CannotConnectToHost);
}

TEST_F(HttpServerTest, ARequestEndsWithTheScreenThatStartedIt) {
  StoreReply slow;  // held until the screen has gone, then answered
  slow.body = "{}";
  slow.held = true;
  store.reply("GET", "/community/app/getHomeInfo.html", slow);
  int delivered = 0;
  {
    auto screen = ui::make<ui::ViewController>();
    auto handle = HttpServer::apiFetchHomePageDataWithPara(
        {}, fnd::weakly(screen, [&](const auto&, const fnd::Value&) { ++delivered; }),
        [&](const fnd::Error&) { ++delivered; });
    ASSERT_NE(handle, 0u);
    // Ties the request to the screen: when the screen goes at the end of this block, the handle is
    // cancelled.
    screen->keep(fnd::cancelling(handle));
    EXPECT_EQ(fnd::HttpClient::shared().inFlight(), 1u);
    // Waits until the store has the request in hand, so the screen goes while a reply is still due
    // and not before anything was sent.
    ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  }
  EXPECT_EQ(fnd::HttpClient::shared().inFlight(), 0u);
  store.release();
  advance(1);
  // The condition is never true, so this just runs the loop for half a second and gives a wrong
  // delivery the time to show up.
  waitFor([] { return false; }, 0.5);
  EXPECT_EQ(delivered, 0);

  // A completion that holds its screen weakly does nothing once the screen is gone.
  slow.held = false;
  store.reply("GET", "/community/app/getHomeInfo.html", slow);
  auto screen = ui::make<ui::ViewController>();
  // No handle is kept this time, so the request runs to its end and only the weak hold on the
  // screen stops the callback.
  HttpServer::apiFetchHomePageDataWithPara(
      {}, fnd::weakly(screen, [&](const auto&, const fnd::Value&) { ++delivered; }), nullptr);
  screen.reset();
  waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; });
  waitFor([] { return false; }, 0.2);
  EXPECT_EQ(delivered, 0);
}

// A prefetched request is asked of the store once: the caller that then asks for the same address
// and query gets its reply, whether it was already in or still on its way; another query, a second
// call, or a prefetch cancelled meanwhile, asks the store anew.
TEST_F(HttpServerTest, APrefetchedRequestIsTakenOnceByItsCaller) {
  const std::string path = "/community/app/getPreferentialGoodsList.html";
  StoreReply slow;
  slow.body = R"({"list":[1]})";
  slow.delaySeconds = 0.3;
  for (const bool answeredFirst : {true, false}) {
    SCOPED_TRACE(answeredFirst ? "answered before it was asked for" : "asked for before it was answered");
    slow.delaySeconds = answeredFirst ? 0 : 0.3;
    store.reply("GET", path, slow);
    const std::size_t before = store.count("GET", path);
    HttpServer::prefetch(store.url(path), {{"pageIndex", 1}, {"pageSize", 10}});
    if (answeredFirst) {
      // Nothing in flight means that the prefetched reply is already in when the caller asks.
      ASSERT_TRUE(waitFor([&] { return fnd::HttpClient::shared().inFlight() == 0; }));
    }
    Outcome o = fetch([](auto ok, auto fail) {
      HttpServer::apiFetchHomePageListDataWithPara({{"pageIndex", 1}, {"pageSize", 10}}, ok, fail);
    });
    ASSERT_TRUE(o.reply);
    EXPECT_EQ((*o.reply)["list"].size(), 1u);
    // One request more than before: the prefetch itself. The caller's own call added none.
    EXPECT_EQ(store.count("GET", path), before + 1);
    ASSERT_TRUE(waitFor([&] { return fnd::HttpClient::shared().inFlight() == 0; }));
  }

  store.reply("GET", path, R"({"list":[1]})");
  const std::size_t before = store.count("GET", path);
  HttpServer::prefetch(store.url(path), {{"pageIndex", 1}, {"pageSize", 10}});
  Outcome other = fetch([](auto ok, auto fail) {
    HttpServer::apiFetchHomePageListDataWithPara({{"pageIndex", 2}, {"pageSize", 10}}, ok, fail);
  });
  EXPECT_TRUE(other.reply);
  for (int i = 0; i < 2; ++i) {
    Outcome o = fetch([](auto ok, auto fail) {
      HttpServer::apiFetchHomePageListDataWithPara({{"pageIndex", 1}, {"pageSize", 10}}, ok, fail);
    });
    EXPECT_TRUE(o.reply);
  }
  // The prefetch counts one and page 2 another. The first call of page 1 takes the prefetched
  // reply and adds none, and the second finds it used up and adds the third.
  EXPECT_EQ(store.count("GET", path), before + 3) << "the prefetch, page 2, and the second call of page 1";

  HttpServer::prefetch(store.url(path), {{"pageIndex", 1}, {"pageSize", 10}});
  fnd::HttpClient::shared().cancelAll();
  Outcome anew = fetch([](auto ok, auto fail) {
    HttpServer::apiFetchHomePageListDataWithPara({{"pageIndex", 1}, {"pageSize", 10}}, ok, fail);
  });
  EXPECT_TRUE(anew.reply) << "a cancelled prefetch is not waited for";
}

TEST_F(HttpServerTest, AMissingHostFailsEveryRequestOfItsFamilyAsABadUrl) {
  fnd::LogCapture log;
  // The new table has only a "production" entry, so the host looked up as lanServer is not there.
  fnd::Bundle::mainBundle().setInfoValue("ServerHosts", {{"production", store.baseUrl()}});
  for (int i = 0; i < 2; ++i) {
    Outcome o = fetch([](auto ok, auto fail) { HttpServer::apiFetchHomePageDataWithPara({}, ok, fail); });
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->code, fnd::URLError::BadURL);
  }
  EXPECT_EQ(store.count(), 0u) << "nothing was sent anywhere";
  std::size_t lines = 0;
  // Counts the occurrences by searching again just past each hit. Two failed requests are expected
  // to log the line once.
  for (std::size_t at = log.text().find("ServerHosts/lanServer is missing"); at != std::string::npos;
       at = log.text().find("ServerHosts/lanServer is missing", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u);
}

TEST_F(HttpServerTest, AnUpperCaseSchemeOnLoopbackStillReachesTheServer) {
  std::string base = store.baseUrl();
  // Swaps the first four letters, "http", for capitals and keeps the rest of the address.
  fnd::Bundle::mainBundle().setInfoValue("ServerHosts", {{"lanServer", "HTTP" + base.substr(4)}});
  store.reply("GET", "/community/app/getHomeInfo.html", R"({"banner":[]})");
  Outcome o = fetch([](auto ok, auto fail) { HttpServer::apiFetchHomePageDataWithPara({}, ok, fail); });
  EXPECT_TRUE(o.reply);
}

// A reply of a megabyte and more is parsed off the main loop, yet completes in its turn: after
// the replies that ended before it and before those that ended after it, and never once its
// request is cancelled.
TEST_F(HttpServerTest, ALargeReplyParsedOffTheLoopCompletesInItsTurn) {
  fnd::Value goods = fnd::Value::array();
  for (int i = 0; i < 40000; ++i) goods.push_back({{"id", i}, {"name", "商品" + std::to_string(i)}});
  const std::string large = fnd::Value{{"list", goods}}.dump();
  // Guards the test itself: a body below the limit would not be parsed in the background, and the
  // order checked below would prove nothing.
  ASSERT_GE(large.size(), mall::kLargeReplyBytes);
  store.reply("GET", "/large", large);
  store.reply("GET", "/small", R"({"list":[]})");
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled while parsed" : "parsed");
    std::vector<std::string> order;
    const auto failed = [&](const fnd::Error& e) { order.push_back(e.localizedDescription); };
    LoggedLines smallEnded("/small -> 200");
    BusyPool busy;  // the parse waits for the pool until the small reply has ended
    const auto handle = HttpServer::sendRequestWithMethod(
        "get", store.url("/large"), {},
        [&](const fnd::Value& v) {
          EXPECT_EQ(v["list"].size(), 40000u);
          order.push_back("large");
        },
        failed);
    // More work pending than there are threads means that the parse is queued behind the jobs that
    // occupy the pool.
    ASSERT_TRUE(waitFor([] { return fnd::dispatch::pendingBackground() > fnd::dispatch::backgroundThreadCount(); }))
        << "the parse waits for the pool";
    HttpServer::sendRequestWithMethod(
        "get", store.url("/small"), {}, [&](const fnd::Value&) { order.push_back("small"); }, failed);
    ASSERT_TRUE(waitFor([&] { return smallEnded.count() == 1; }));
    loop().runPending();
    // The small reply has ended, yet it is not delivered, because the large one ended before it
    // and is still to be parsed.
    EXPECT_TRUE(order.empty());
    // A cancelled request gives up its turn, so the small reply no longer waits for it. Its
    // failure callback stays silent too, or its text would appear in order.
    if (cancel) fnd::HttpClient::shared().cancel(handle);
    busy.release();
    // A megabyte parsed on a busy machine under ThreadSanitizer can take several seconds.
    ASSERT_TRUE(waitFor([&] { return !order.empty() && fnd::HttpClient::shared().inFlight() == 0; }, 60));
    // The pool is drained and the loop run once more before the check, so a late completion of the
    // cancelled parse would be seen.
    ASSERT_TRUE(waitFor([] { return fnd::dispatch::pendingBackground() == 0; }, 60));
    loop().runPending();
    const std::vector<std::string> expected =
        cancel ? std::vector<std::string>{"small"} : std::vector<std::string>{"large", "small"};
    EXPECT_EQ(order, expected);
  }
}

}  // namespace
