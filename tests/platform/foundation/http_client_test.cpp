#include <algorithm>
#include <any>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/http_client.h"
#include "support/app_test.h"
#include "ui/view.h"

using fnd::HttpClient;
using fnd::HttpRequest;
using fnd::HttpResponse;

class HttpClientTest : public AppTest {
 protected:
  HttpClient& client() { return HttpClient::shared(); }

  // Sends and waits on the main loop for the completion.
  HttpResponse roundTrip(HttpRequest r) {
    std::optional<HttpResponse> got;
    client().send(std::move(r), [&](HttpResponse res) { got = std::move(res); });
    EXPECT_TRUE(waitFor([&] { return got.has_value(); }));
    return got.value_or(HttpResponse{});
  }
};

TEST_F(HttpClientTest, EachMethodAndBodyKindReachesTheServerAsEncoded) {
  struct Case {
    const char* name;
    HttpRequest request;
    std::string method, target, body, contentType;
  };
  std::vector<Case> cases;
  cases.push_back({"GET query", HttpRequest("GET", store.url("/api/app/100/list.json")), "GET",
                   "/api/app/100/list.json?q=a%20b%26c&name=%E5%A1%94&p=2", "", ""});
  cases.back().request.addQuery("q", "a b&c").addQuery("name", "塔").addQuery("p", "2");
  cases.push_back({"GET query after the URL's own", HttpRequest("GET", store.url("/list.json?a=1")), "GET",
                   "/list.json?a=1&b=%3D", "", ""});
  cases.back().request.addQuery("b", "=");
  cases.push_back({"POST form", HttpRequest("POST", store.url("/api/app/100/form.json")), "POST",
                   "/api/app/100/form.json", "userName=bob&note=x%2By%20z%21",
                   "application/x-www-form-urlencoded; charset=utf-8"});
  cases.back().request.addForm("userName", "bob").addForm("note", "x+y z!");
  cases.push_back(
      {"PUT keeps the URL's own query", HttpRequest("PUT", store.url("/api/app/100/cart.json?productIds=1,2")), "PUT",
       "/api/app/100/cart.json?productIds=1,2", "number=3", "application/x-www-form-urlencoded; charset=utf-8"});
  cases.back().request.addForm("number", "3");
  cases.push_back({"DELETE without body", HttpRequest("DELETE", store.url("/api/app/100/item/7.json")), "DELETE",
                   "/api/app/100/item/7.json", "", ""});
  cases.push_back({"PATCH raw bytes", HttpRequest("PATCH", store.url("/raw")), "PATCH", "/raw",
                   std::string("\x00\x01\xff bytes", 9), "application/octet-stream"});
  cases.back().request.setBody(std::string("\x00\x01\xff bytes", 9), "application/octet-stream");
  fnd::Value json = {{"b", 1}, {"a", "中"}};
  cases.push_back({"JSON compact", HttpRequest("POST", store.url("/json")), "POST", "/json", R"({"b":1,"a":"中"})",
                   "application/json"});
  cases.back().request.setJsonBody(json);
  cases.push_back({"JSON pretty with the caller's type", HttpRequest("POST", store.url("/json")), "POST", "/json",
                   "{\n  \"b\": 1,\n  \"a\": \"中\"\n}", "application/json; encoding=utf-8"});
  cases.back().request.setJsonBody(json, true).addHeader("Content-Type", "application/json; encoding=utf-8");
  cases.push_back({"empty POST", HttpRequest("POST", store.url("/empty")), "POST", "/empty", "", ""});

  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.clearRequests();
    HttpResponse res = roundTrip(c.request);
    ASSERT_TRUE(res.ok()) << res.error->localizedDescription;
    EXPECT_EQ(res.status, 404);  // unscripted
    auto seen = store.last();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.target(), c.target);
    EXPECT_EQ(seen.body, c.body);
    EXPECT_EQ(seen.header("Content-Type"), c.contentType);
    if (c.method == "GET" && c.target.find("q=") != std::string::npos) {
      EXPECT_EQ(seen.query("q"), "a b&c");
      EXPECT_EQ(seen.query("name"), "塔");
    }
    if (c.method != "GET" && c.method != "DELETE") {
      EXPECT_EQ(seen.header("Content-Length"), std::to_string(c.body.size()));
    }
  }
}

TEST_F(HttpClientTest, MultipartSendsTextFieldsThenFilesWithTheBoundary) {
  HttpRequest r("POST", store.url("/api/app/100/upload"));
  r.addForm("userName", "bob").addForm("note", "a \"quoted\" text");
  r.addFile("icon", "headImage.png", "image/png", std::string("\x89PNG\r\n\x1a\n\x00\x01", 10));
  r.addFile("files", "2026121408000001.jpeg", "image/jpeg", "JPEGDATA");
  r.multipartBoundary = "TestBoundary42";
  const std::string expected =
      "--TestBoundary42\r\nContent-Disposition: form-data; name=\"userName\"\r\n\r\nbob\r\n"
      "--TestBoundary42\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\na \"quoted\" text\r\n"
      "--TestBoundary42\r\nContent-Disposition: form-data; name=\"icon\"; filename=\"headImage.png\"\r\n"
      "Content-Type: image/png\r\n\r\n" +
      std::string("\x89PNG\r\n\x1a\n\x00\x01", 10) +
      "\r\n"
      "--TestBoundary42\r\nContent-Disposition: form-data; name=\"files\"; filename=\"2026121408000001.jpeg\"\r\n"
      "Content-Type: image/jpeg\r\n\r\nJPEGDATA\r\n"
      "--TestBoundary42--\r\n";
  EXPECT_EQ(r.encodedBody().first, expected);
  EXPECT_EQ(r.encodedBody().second, "multipart/form-data; boundary=TestBoundary42");

  ASSERT_TRUE(roundTrip(r).ok());
  auto seen = store.last();
  EXPECT_EQ(seen.boundary, "TestBoundary42");
  EXPECT_EQ(seen.header("Content-Length"), std::to_string(expected.size()));
  ASSERT_EQ(seen.parts.size(), 4u);
  EXPECT_EQ(seen.parts[0].name, "userName");
  EXPECT_EQ(seen.parts[1].data, "a \"quoted\" text");
  EXPECT_EQ(seen.parts[2].name, "icon");
  EXPECT_EQ(seen.parts[2].fileName, "headImage.png");
  EXPECT_EQ(seen.parts[2].contentType, "image/png");
  EXPECT_EQ(seen.parts[2].data, std::string("\x89PNG\r\n\x1a\n\x00\x01", 10));
  EXPECT_EQ(seen.parts[3].fileName, "2026121408000001.jpeg");
  EXPECT_EQ(seen.form("userName"), "bob");

  // Without a boundary each request gets a fresh one, which the content type names.
  HttpRequest fresh("POST", store.url("/up"));
  fresh.addFile("icon", "a.png", "image/png", "x");
  ASSERT_TRUE(roundTrip(fresh).ok());
  EXPECT_FALSE(store.last().boundary.empty());
  EXPECT_EQ(store.last().part("icon")->data, "x");
}

TEST_F(HttpClientTest, HeadersGoOutAndTheReplyIsReadWithItsCharset) {
  StoreReply reply;
  reply.body = "\xD6\xD0\xCE\xC4";  // "中文" in GBK
  reply.contentType = "text/plain; Charset=\"GBK\"";
  reply.headers = {{"X-Trace", "t-1"}};
  reply.status = 201;
  store.reply("GET", "/gbk", reply);
  HttpRequest r("GET", store.url("/gbk"));
  r.addHeader("Accept", "application/json").addHeader("X-Client", "tarvomall");
  r.setHeader("x-client", "tarvomall-2");
  r.ignoreLocalCache = true;
  HttpResponse res = roundTrip(r);
  ASSERT_TRUE(res.ok());
  EXPECT_EQ(res.status, 201);
  EXPECT_TRUE(res.isSuccess());
  EXPECT_EQ(res.contentType, "text/plain");
  EXPECT_EQ(res.charset, "gbk");
  EXPECT_EQ(res.text(), "中文");
  EXPECT_EQ(res.header("x-trace"), "t-1");
  auto seen = store.last();
  EXPECT_EQ(seen.header("Accept"), "application/json");
  EXPECT_EQ(seen.header("X-Client"), "tarvomall-2");

  store.reply("GET", "/utf8", R"({"success":1,"message":"成功"})");
  HttpResponse json = roundTrip(HttpRequest("GET", store.url("/utf8")));
  EXPECT_EQ(json.contentType, "application/json");
  EXPECT_EQ(json.text(), R"({"success":1,"message":"成功"})");

  store.reply("GET", "/fail", R"({"success":0})", 500);
  HttpResponse fail = roundTrip(HttpRequest("GET", store.url("/fail")));
  EXPECT_TRUE(fail.ok());  // an HTTP status is not a transport error
  EXPECT_FALSE(fail.isSuccess());
  EXPECT_EQ(fail.body, R"({"success":0})");
}

TEST_F(HttpClientTest, TransportFailuresCarryThePlatformCodes) {
  StoreReply slow;
  slow.delaySeconds = 3;
  store.reply("GET", "/slow", slow);
  StoreReply cut;
  cut.body = "partial";
  cut.closeConnection = true;
  store.reply("GET", "/cut", cut);

  struct Case {
    const char* name;
    std::string url;
    double timeout;
    long code;
  } cases[] = {
      {"time-out", store.url("/slow"), 0.3, fnd::URLError::TimedOut},
      {"refused", "http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/x", 0,
       fnd::URLError::CannotConnectToHost},
      {"connection lost", store.url("/cut"), 0, fnd::URLError::NetworkConnectionLost},
      {"unknown host", "http://no-such-host.invalid/x", 5, fnd::URLError::CannotFindHost},
      {"bad URL", "http://", 0, fnd::URLError::BadURL},
      {"unsupported scheme", "ftp://127.0.0.1/x", 0, fnd::URLError::UnsupportedURL},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest r("GET", c.url);
    r.timeoutSeconds = c.timeout;
    auto started = std::chrono::steady_clock::now();
    HttpResponse res = roundTrip(r);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error->domain, fnd::kURLErrorDomain);
    EXPECT_EQ(res.error->code, c.code) << res.error->localizedDescription;
    EXPECT_EQ(res.status, 0);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 2.5);
  }
  // A header that would split the request is refused before anything is sent.
  store.clearRequests();
  HttpRequest evil("GET", store.url("/x"));
  evil.addHeader("X-Note", "a\r\nX-Injected: 1");
  EXPECT_EQ(roundTrip(evil).error->code, fnd::URLError::BadURL);
  EXPECT_EQ(store.count(), 0u);
}

TEST_F(HttpClientTest, CompletionsRunOnTheMainLoopInTheOrderTransfersEnd) {
  // Apart by more than a busy machine may delay a request's start.
  for (auto [path, delay] : {std::pair{"/a", 1.2}, {"/b", 0.6}, {"/c", 0.0}}) {
    StoreReply r;
    r.body = path;
    r.delaySeconds = delay;
    store.reply("GET", path, r);
  }
  std::vector<std::string> order;
  std::vector<std::thread::id> threads;
  for (const char* p : {"/a", "/b", "/c"})
    client().send(HttpRequest("GET", store.url(p)), [&](HttpResponse res) {
      order.push_back(res.body);
      threads.push_back(std::this_thread::get_id());
    });
  EXPECT_TRUE(order.empty());  // nothing runs before the loop does
  ASSERT_TRUE(waitFor([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"/c", "/b", "/a"}));
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(client().inFlight(), 0u);
}

TEST_F(HttpClientTest, ACancelledRequestNeverCompletes) {
  StoreReply slow;
  slow.delaySeconds = 0.3;
  store.reply("GET", "/slow", slow);
  bool slowDone = false, fastDone = false, otherDone = false;
  auto slowHandle = client().send(HttpRequest("GET", store.url("/slow")), [&](HttpResponse) { slowDone = true; });
  client().cancel(slowHandle);

  // Cancelled after the transfer ended but before the loop ran its completion.
  auto fastHandle = client().send(HttpRequest("GET", store.url("/fast")), [&](HttpResponse) { fastDone = true; });
  for (int i = 0; i < 500 && loop().pendingTaskCount() == 0; ++i)  // the loop is not run meanwhile
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GT(loop().pendingTaskCount(), 0u);
  client().cancel(fastHandle);

  client().send(HttpRequest("GET", store.url("/other")), [&](HttpResponse) { otherDone = true; });
  ASSERT_TRUE(waitFor([&] { return otherDone; }));
  waitFor([] { return false; }, 0.6);
  EXPECT_FALSE(slowDone);
  EXPECT_FALSE(fastDone);
  EXPECT_EQ(client().inFlight(), 0u);
  client().cancel(slowHandle);  // again: ignored
  client().cancel(12345678);    // unknown: ignored
}

TEST_F(HttpClientTest, SequentialRequestsReuseOneConnection) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(roundTrip(HttpRequest("GET", store.url("/k"))).ok());
  auto seen = store.all();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].remotePort, seen[1].remotePort);
  EXPECT_EQ(seen[1].remotePort, seen[2].remotePort);
}

TEST_F(HttpClientTest, TheSynchronousSendBlocksWithoutRunningTheLoop) {
  store.reply("GET", "/api/app/100/auth/token.json", R"({"success":1,"data":"tok"})");
  bool ran = false;
  loop().post([&] { ran = true; });
  HttpRequest r("GET", store.url("/api/app/100/auth/token.json?client_id=app&client_secret=123456"));
  r.timeoutSeconds = 15;
  HttpResponse res = client().sendSync(r);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(res.isSuccess());
  EXPECT_EQ(res.body, R"({"success":1,"data":"tok"})");
  EXPECT_EQ(store.last().query("client_secret"), "123456");

  StoreReply slow;
  slow.delaySeconds = 2;
  store.reply("GET", "/slow", slow);
  HttpRequest late("GET", store.url("/slow"));
  late.timeoutSeconds = 0.2;
  EXPECT_EQ(client().sendSync(late).error->code, fnd::URLError::TimedOut);
  EXPECT_FALSE(ran);

  // Sent ahead, the request reaches the server while the caller does other work; the wait
  // returns the reply, still without the loop. One dropped unwaited stops, and its handle serves
  // again.
  store.clearRequests();
  HttpClient::Ahead ahead = client().sendAhead(r);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (store.all().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(store.all().size(), 1u) << "the request waited for wait()";
  res = std::move(ahead).wait();
  EXPECT_TRUE(res.isSuccess());
  EXPECT_EQ(res.body, R"({"success":1,"data":"tok"})");
  const auto dropped = std::chrono::steady_clock::now();
  { HttpClient::Ahead unwaited = client().sendAhead(late); }
  EXPECT_LT(std::chrono::steady_clock::now() - dropped, std::chrono::seconds(1));
  EXPECT_TRUE(client().sendSync(r).isSuccess());
  EXPECT_FALSE(ran);
}

// A synchronous send ends at once as interrupted while the interrupt descriptor is readable: one
// already readable when the wait begins, or one made readable while the server keeps silent (a
// person's Ctrl-C during the launch's token fetch). Without it the handle serves again.
TEST_F(HttpClientTest, ASynchronousSendEndsOnceTheInterruptDescriptorIsReadable) {
  StoreReply silent;
  silent.held = true;
  store.reply("GET", "/silent", silent);
  store.reply("GET", "/token", R"({"success":1})");
  HttpRequest r("GET", store.url("/silent"));
  r.timeoutSeconds = 15;
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  client().setSyncInterrupt(pipe[0]);
  for (const bool readableFirst : {true, false}) {
    SCOPED_TRACE(readableFirst ? "readable before the wait" : "readable during the wait");
    store.clearRequests();
    std::thread interrupter;
    if (readableFirst) {
      ASSERT_EQ(::write(pipe[1], "x", 1), 1);
    } else {
      interrupter = std::thread([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (store.all().empty() && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(::write(pipe[1], "x", 1), 1);
      });
    }
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse res = client().sendSync(r);
    if (interrupter.joinable()) interrupter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_TRUE(res.error);
    EXPECT_EQ(res.error->code, fnd::URLError::Cancelled);
    char taken;
    ASSERT_EQ(::read(pipe[0], &taken, 1), 1);
  }
  client().setSyncInterrupt(-1);
  ::close(pipe[0]);
  ::close(pipe[1]);
  store.release();
  EXPECT_TRUE(client().sendSync(HttpRequest("GET", store.url("/token"))).isSuccess());
}

// A synchronous send still waiting for its server when the notice falls due runs it once, on the
// waiting thread, and goes on waiting; an answer that comes first, or a notice set anew as empty,
// runs nothing.
TEST_F(HttpClientTest, ASynchronousSendStillWaitingWhenTheNoticeIsDueRunsItOnce) {
  StoreReply held;
  held.held = true;
  store.reply("GET", "/held", held);
  store.reply("GET", "/token", R"({"success":1})");
  const auto soon = [](int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); };
  std::atomic<int> notices{0};
  std::thread::id noticedOn;
  client().setSyncNotice(soon(50), [&] {
    noticedOn = std::this_thread::get_id();
    ++notices;
  });
  std::thread releaser([&] {
    const auto deadline = soon(30000);
    // The request held too: a release before it reached the store would not be its own.
    while ((notices == 0 || store.holding() == 0) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    store.release();
  });
  EXPECT_TRUE(client().sendSync(HttpRequest("GET", store.url("/held"))).isSuccess());
  releaser.join();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(noticedOn, std::this_thread::get_id());
  // A held reply answered 0.1 s into its wait, which says nothing more: the notice is spent, and
  // then one set anew as empty.
  const auto waitSilently = [&] {
    std::thread later([&] {
      const auto deadline = soon(30000);
      while (store.holding() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      store.release();
    });
    EXPECT_TRUE(client().sendSync(HttpRequest("GET", store.url("/held"))).isSuccess());
    later.join();
    EXPECT_EQ(notices, 1);
  };
  waitSilently();
  client().setSyncNotice(soon(10000), [&] { ++notices; });
  EXPECT_TRUE(client().sendSync(HttpRequest("GET", store.url("/token"))).isSuccess());
  client().setSyncNotice(soon(0), nullptr);
  waitSilently();
}

// whenIdle's block runs once nothing is in flight: at once with nothing sent, after the last
// completion, or once the last request is cancelled.
TEST_F(HttpClientTest, TheIdleBlockRunsOnceNoRequestIsInFlight) {
  int idle = 0;
  client().whenIdle([&] { ++idle; });
  EXPECT_TRUE(waitFor([&] { return idle == 1; }));

  StoreReply slow;
  slow.delaySeconds = 0.5;
  store.reply("GET", "/slow", slow);
  bool done = false;
  client().send(HttpRequest("GET", store.url("/slow")), [&](HttpResponse) { done = true; });
  client().whenIdle([&] {
    EXPECT_TRUE(done);
    ++idle;
  });
  ASSERT_TRUE(waitFor([&] { return idle == 2; }));

  StoreReply held;  // not answered before the cancel, however long the loop takes to get there
  held.held = true;
  store.reply("GET", "/held", held);
  const auto handle = client().send(HttpRequest("GET", store.url("/held")), [](HttpResponse) {});
  client().whenIdle([&] { ++idle; });
  loop().runPending();
  EXPECT_EQ(idle, 2);
  client().cancel(handle);
  EXPECT_TRUE(waitFor([&] { return idle == 3; }));
}

// The requests the end of the process waits for: by default those of every method but GET and
// HEAD, or as the request says; each counts until it completes or is cancelled.
TEST_F(HttpClientTest, RequestsAwaitedAtExitAreCountedUntilTheyEnd) {
  StoreReply slow;
  slow.delaySeconds = 0.3;
  store.reply("*", "/slow", slow);
  struct Case {
    const char* method;
    std::optional<bool> awaited;
    std::size_t counted;
  };
  const Case cases[] = {{"GET", std::nullopt, 0}, {"HEAD", std::nullopt, 0},   {"POST", std::nullopt, 1},
                        {"PUT", std::nullopt, 1}, {"DELETE", std::nullopt, 1}, {"GET", true, 1},
                        {"POST", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.awaited ? (*c.awaited ? " awaited" : " not awaited") : ""));
    HttpRequest r(c.method, store.url("/slow"));
    r.awaitedAtExit = c.awaited;
    bool done = false;
    client().send(std::move(r), [&](HttpResponse) { done = true; });
    EXPECT_EQ(client().awaitedInFlight(), c.counted);
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(client().awaitedInFlight(), 0u);
  }
  const auto cancelled = client().send(HttpRequest("PUT", store.url("/slow")), [](HttpResponse) {});
  const auto failed = client().send(HttpRequest("POST", "no address"), [](HttpResponse) {});
  EXPECT_EQ(client().awaitedInFlight(), 2u);
  client().cancel(cancelled);
  EXPECT_EQ(client().awaitedInFlight(), 1u);
  EXPECT_TRUE(waitFor([&] { return client().awaitedInFlight() == 0; }));
  client().cancel(failed);
}

TEST_F(HttpClientTest, TheLogNeverShowsSecrets) {
  HttpRequest r("POST", store.url("/api/app/100/member/login.json?token=tok-in-url"));
  r.addHeader("Authorization", "Bearer api-secret member-secret");
  r.addQuery("client_secret", "654321").addQuery("page", "2");
  r.addForm("sex", "1").addForm("password", "hunter22").addForm("smsCode", "8888");
  // The member's personal data stays out as well.
  r.addForm("nickName", "bobby").addForm("userName", "alice@example.com");
  r.addForm("mobileNum", "13912345678").addForm("address", "鹤山路1号");
  ASSERT_TRUE(roundTrip(r).ok());
  EXPECT_TRUE(console().contains("POST http://127.0.0.1:"));
  EXPECT_TRUE(console().contains("page=2"));
  EXPECT_TRUE(console().contains("sex=1"));
  EXPECT_TRUE(console().contains("-> 404"));
  for (const char* secret : {"api-secret", "member-secret", "654321", "hunter22", "8888", "tok-in-url", "bobby",
                             "alice@example.com", "13912345678", "鹤山路1号"})
    EXPECT_FALSE(console().contains(secret)) << secret;
  EXPECT_EQ(store.last().header("Authorization"), "Bearer api-secret member-secret");

  // An address marked as carrying a secret is not logged at all, encoded or not.
  console().clear();
  HttpRequest login("GET", store.url("/api/app/100/member/login.json?userName=bob&password=p%40ss%20word"));
  login.logAddress = false;
  ASSERT_TRUE(roundTrip(login).ok());
  EXPECT_TRUE(console().contains("GET (address withheld) -> 404"));
  EXPECT_FALSE(console().contains("login.json"));
  EXPECT_FALSE(console().contains("p%40ss"));
}

// A form's fields stay on the request's one log line: a line break or an escape sequence in a
// value (a review's text) shows escaped.
TEST_F(HttpClientTest, TheLogLineShowsAFormsControlCharactersEscaped) {
  HttpRequest r("POST", store.url("/api/app/100/item/comments/add.json"));
  r.addForm("content", "好\x1B]0;PWNED\x07\x1B[2J\n-> 200 forged").addForm("star\x1B[5m", "5");
  ASSERT_TRUE(roundTrip(r).ok());
  EXPECT_TRUE(
      console().contains("add.json form: content=好\\x1B]0;PWNED\\x07\\x1B[2J\\n-> 200 forged&star\\x1B[5m=5 -> 404"))
      << console().text();
  EXPECT_FALSE(console().contains("\x1B")) << console().text();
  EXPECT_EQ(store.last().form("content"), "好\x1B]0;PWNED\x07\x1B[2J\n-> 200 forged");
}

TEST_F(HttpClientTest, EncodedSecretNamesAndSecretsInThePathAreMasked) {
  HttpRequest r("GET", store.url("/api/app/100/member/tok%2Dpath/info.json?pass%77ord=enc-pass&TOKEN=tok-path"));
  r.addQuery("pay Password", "pay 77").addQuery("page", "3");
  r.addForm("smsCode", "sms-in-path").addForm("n", "1");
  r.url += "&again=sms-in-path";
  ASSERT_TRUE(roundTrip(r).ok());
  EXPECT_TRUE(console().contains("page=3"));
  for (const char* secret : {"enc-pass", "tok-path", "tok%2Dpath", "pay%2077", "pay 77", "sms-in-path"})
    EXPECT_FALSE(console().contains(secret)) << secret;
  EXPECT_TRUE(console().contains("/member/***/info.json?pass%77ord=***&TOKEN=***&again=***"));
}

// Either the loop's thread (while it waits) or the I/O thread (while the loop is busy) serves a
// transfer: large bodies cross the hand-overs intact, and once a wait has ended the I/O thread
// alone carries a transfer through.
TEST_F(HttpClientTest, LargeBodiesSurviveTheLoopAlternatingBetweenWaitingAndBusy) {
  std::string up(2 << 20, '\0'), down(3 << 20, '\0');
  for (std::size_t i = 0; i < up.size(); ++i) up[i] = char('a' + i % 23);
  for (std::size_t i = 0; i < down.size(); ++i) down[i] = char('A' + i % 19);
  StoreReply reply;
  reply.body = down;
  reply.contentType = "application/octet-stream";
  store.reply("POST", "/big", reply);
  HttpRequest r("POST", store.url("/big"));
  r.setBody(up, "application/octet-stream");

  for (bool waitsBetween : {true, false}) {
    SCOPED_TRACE(waitsBetween ? "alternating" : "busy loop only");
    store.clearRequests();
    std::optional<HttpResponse> got;
    client().send(r, [&](HttpResponse res) { got = std::move(res); });
    for (int i = 0; i < 2000 && !got && loop().pendingTaskCount() == 0; ++i) {
      if (waitsBetween && i % 2) waitFor([&] { return got.has_value(); }, 0.002);
      else std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the loop is busy
    }
    if (!waitsBetween) {
      ASSERT_GT(loop().pendingTaskCount(), 0u);  // ended without the loop
    }
    ASSERT_TRUE(waitFor([&] { return got.has_value(); }, 0.1));
    ASSERT_TRUE(got->ok()) << got->error->localizedDescription;
    EXPECT_TRUE(got->body == down);
    EXPECT_TRUE(store.last().body == up);
  }
}

TEST_F(HttpClientTest, AClientDestroyedWithTransfersInFlightNeverCompletesThem) {
  StoreReply slow;
  slow.delaySeconds = 0.3;
  store.reply("GET", "/slow", slow);
  bool done = false;
  {
    HttpClient own(loop());
    own.setLogging(false);
    own.send(HttpRequest("GET", store.url("/slow")), [&](HttpResponse) { done = true; });
    own.send(HttpRequest("GET", store.url("/fast")), [&](HttpResponse) { done = true; });
    for (int i = 0; i < 500 && loop().pendingTaskCount() == 0; ++i)  // the fast one ends; the loop is not run
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(loop().pendingTaskCount(), 0u);
  }
  waitFor([] { return false; }, 0.5);
  EXPECT_FALSE(done);
}

// A screen that closes cancels its requests while their replies are awaited: from a task on the
// loop, while the loop's thread serves the sockets. The cancelled ones never complete and later
// requests get their own replies (nothing left over from a dropped transfer).
TEST_F(HttpClientTest, RequestsCancelledWhileAwaitingTheirRepliesNeverCompleteAndLeaveTheClientWorking) {
  StoreReply slow;
  slow.body = "slow";
  slow.held = true;  // answered once the quick one has cancelled them
  store.reply("GET", "/quick", "quick");
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "cancelAll" : "cancel");
    store.reply("GET", "/slow", slow);
    std::vector<std::string> done;
    auto record = [&](HttpResponse res) { done.push_back(res.error ? "error" : res.body); };
    auto a = client().send(HttpRequest("GET", store.url("/slow")), record);
    auto b = client().send(HttpRequest("GET", store.url("/slow")), record);
    ASSERT_TRUE(pollFor([&] { return store.holding() == 2; }));  // both await their replies
    client().send(HttpRequest("GET", store.url("/quick")), [&](HttpResponse res) {
      record(res);
      if (all) {
        client().cancelAll();
      } else {
        client().cancel(a);
        client().cancel(b);
      }
    });
    ASSERT_TRUE(waitFor([&] { return !done.empty(); }));
    store.release();
    ASSERT_TRUE(pollFor([&] { return store.holding() == 0; }));
    waitFor([] { return false; }, 0.3);  // the slow replies have come and gone
    EXPECT_EQ(done, std::vector<std::string>{"quick"});
    EXPECT_EQ(client().inFlight(), 0u);
    EXPECT_EQ(roundTrip(HttpRequest("GET", store.url("/quick"))).body, "quick");
    store.reply("GET", "/slow", "slow");
    EXPECT_EQ(roundTrip(HttpRequest("GET", store.url("/slow"))).body, "slow");
  }
}

// A reply that came in time is delivered even when the loop's thread, which serves the sockets
// during a wait, was held up by a task past the request's time-out.
TEST_F(HttpClientTest, AReplyThatCameInTimeIsNotTimedOutWhileTheLoopIsHeldUp) {
  store.reply("GET", "/quick", "quick");
  ASSERT_EQ(roundTrip(HttpRequest("GET", store.url("/quick"))).body, "quick");  // the client is set up
  std::optional<HttpResponse> got;
  HttpRequest r("GET", store.url("/quick"));
  r.timeoutSeconds = 1;  // more than a busy machine may take to answer
  client().send(r, [&](HttpResponse res) { got = std::move(res); });
  loop().post([&] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); });  // a long task on the loop
  ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
  ASSERT_TRUE(got->ok()) << got->error->localizedDescription;
  EXPECT_EQ(got->body, "quick");
}

TEST_F(HttpClientTest, RequestsSentFromLoopTasksGoOutOnceTheBatchHasRun) {
  store.reply("GET", "/one", "one");
  store.reply("GET", "/two", "two");
  std::vector<std::string> done;
  loop().post(
      [&] { client().send(HttpRequest("GET", store.url("/one")), [&](HttpResponse r) { done.push_back(r.body); }); });
  loop().post(
      [&] { client().send(HttpRequest("GET", store.url("/two")), [&](HttpResponse r) { done.push_back(r.body); }); });
  loop().runPending();
  // Both were written before runPending returned: the store gets them while the loop stands still.
  for (int i = 0; i < 500 && store.all().size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(store.all().size(), 2u);
  ASSERT_TRUE(waitFor([&] { return done.size() == 2; }));
  std::sort(done.begin(), done.end());
  EXPECT_EQ(done, (std::vector<std::string>{"one", "two"}));

  // One cancelled in the task that sent it never goes out and never completes.
  store.clearRequests();
  done.clear();
  loop().post([&] {
    client().send(HttpRequest("GET", store.url("/one")), [&](HttpResponse r) { done.push_back(r.body); });
    client().cancel(
        client().send(HttpRequest("GET", store.url("/two")), [&](HttpResponse r) { done.push_back(r.body); }));
  });
  ASSERT_TRUE(waitFor([&] { return done.size() == 1; }));
  waitFor([] { return false; }, 0.3);
  EXPECT_EQ(done, (std::vector<std::string>{"one"}));
  ASSERT_EQ(store.all().size(), 1u);
  EXPECT_EQ(store.all()[0].target(), "/one");
  EXPECT_EQ(client().inFlight(), 0u);
}

TEST_F(HttpClientTest, TheHandleOfAnEndedRequestNeverReachesALaterOne) {
  std::optional<HttpResponse> first;
  const auto ended = client().send(HttpRequest("GET", store.url("/a")), [&](HttpResponse r) { first = r; });
  ASSERT_TRUE(waitFor([&] { return first.has_value(); }));
  StoreReply slow;
  slow.delaySeconds = 0.2;
  store.reply("GET", "/b", slow);
  bool later = false;
  const auto next = client().send(HttpRequest("GET", store.url("/b")), [&](HttpResponse) { later = true; });
  EXPECT_NE(next, ended);
  client().cancel(ended);  // a stale handle (a subscription ending late, say)
  EXPECT_TRUE(waitFor([&] { return later; }));
}

// Tests reset the loop between them. A reset that drops a queued completion drops that request's
// reply, and later requests are still answered (the next test's, say).
TEST_F(HttpClientTest, ALoopResetDroppingAQueuedCompletionLeavesLaterRequestsAnswered) {
  store.reply("GET", "/second", "second");
  ASSERT_EQ(roundTrip(HttpRequest("GET", store.url("/second"))).body, "second");  // the client is set up
  ASSERT_EQ(loop().pendingTaskCount(), 0u);
  bool dropped = false;
  client().send(HttpRequest("GET", store.url("/first")), [&](HttpResponse) { dropped = true; });
  for (int i = 0; i < 500 && loop().pendingTaskCount() == 0; ++i)  // it ends; the loop is not run
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GT(loop().pendingTaskCount(), 0u);
  loop().reset();
  EXPECT_EQ(client().inFlight(), 0u);
  EXPECT_EQ(roundTrip(HttpRequest("GET", store.url("/second"))).body, "second");
  EXPECT_FALSE(dropped);
}

TEST_F(HttpClientTest, AReplyPastItsLimitFailsWithoutItsBody) {
  StoreReply big;
  big.body = std::string(64 << 10, 'x');
  big.contentType = "text/plain";
  store.reply("GET", "/big", big);
  struct Case {
    const char* name;
    std::size_t limit;
    bool fits;
  } cases[] = {{"default limit", 0, true}, {"exact fit", 64 << 10, true}, {"one byte short", (64 << 10) - 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest r("GET", store.url("/big"));
    r.maxResponseBytes = c.limit;
    HttpResponse res = roundTrip(r);
    EXPECT_EQ(res.ok(), c.fits);
    if (c.fits) EXPECT_EQ(res.body.size(), std::size_t(64 << 10));
    else {
      EXPECT_EQ(res.error->code, fnd::URLError::DataLengthExceedsMaximum);
      EXPECT_TRUE(res.body.empty());
    }
    HttpResponse sync = client().sendSync(r);
    EXPECT_EQ(sync.ok(), c.fits);
  }
}

namespace {

// A socket listening on a free loopback port, and the port.
std::pair<int, int> listenOnLoopback(int backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("cannot listen on loopback");
  return {fd, ntohs(addr.sin_port)};
}

// A one-connection server on loopback that answers the first request with an endless-looking
// chunked reply (no Content-Length) of up to `total` bytes, and counts what it got out before the
// client closed the connection.
class StreamingSender {
 public:
  explicit StreamingSender(std::uint64_t total) : total_(total) {
    int port;
    std::tie(listening_, port) = listenOnLoopback(1);
    url_ = "http://127.0.0.1:" + std::to_string(port) + "/endless";
    thread_ = std::thread([this] { serve(); });
  }
  ~StreamingSender() {
    ::shutdown(listening_, SHUT_RDWR);  // an accept still waiting returns
    if (thread_.joinable()) thread_.join();
    ::close(listening_);
  }
  const std::string& url() const { return url_; }
  // The reply's bytes sent, once the connection has ended.
  std::uint64_t sent() {
    if (thread_.joinable()) thread_.join();
    return sent_;
  }

 private:
  void serve() {
    const int c = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    std::string request;
    char buf[4096];
    for (ssize_t n; request.find("\r\n\r\n") == std::string::npos && (n = ::read(c, buf, sizeof buf)) > 0;)
      request.append(buf, std::size_t(n));
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'z') + "\r\n";  // 64 KiB of data
    bool ok = ::send(c, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size());
    while (ok && sent_ < total_) {
      ok = ::send(c, chunk.data(), chunk.size(), MSG_NOSIGNAL) == ssize_t(chunk.size());
      if (ok) sent_ += 0x10000;
    }
    if (ok) (void)!::send(c, "0\r\n\r\n", 5, MSG_NOSIGNAL);
    ::close(c);
  }

  std::uint64_t total_, sent_ = 0;
  int listening_ = -1;
  std::string url_;
  std::thread thread_;
};

// The peak of the process's resident memory in bytes since the last reset (0 when unknown).
std::uint64_t peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// Lowers the peak to the memory in use now (Linux: "5" to clear_refs); false when refused.
bool resetPeakResident() {
  std::ofstream refs("/proc/self/clear_refs");
  return static_cast<bool>(refs << "5" << std::flush);
}

}  // namespace

// A reply of 1 GiB without a length stops at the store reply limit while it arrives: the sender
// gets little further than the limit, and the client's memory grows by about the limit, not by
// the reply.
TEST_F(HttpClientTest, AnEndlessReplyStopsAtItsLimitWithTheMemoryOfTheLimit) {
  StreamingSender sender(std::uint64_t(1) << 30);
  const bool reset = resetPeakResident();
  const std::uint64_t before = peakResidentBytes();
  HttpRequest r("GET", sender.url());
  r.timeoutSeconds = 60;
  std::optional<HttpResponse> got;
  client().send(r, [&](HttpResponse res) { got = std::move(res); });
  ASSERT_TRUE(waitFor([&] { return got.has_value(); }, 60));  // tens of megabytes on a busy machine
  const HttpResponse& res = *got;
  const std::uint64_t grown = peakResidentBytes() - before;
  ASSERT_TRUE(res.error.has_value());
  EXPECT_EQ(res.error->code, fnd::URLError::DataLengthExceedsMaximum);
  EXPECT_TRUE(res.body.empty());
  EXPECT_TRUE(console().contains("-> error -1103 (")) << console().text();
  EXPECT_TRUE(console().contains("reply larger than 33554432 bytes")) << console().text();
  const std::uint64_t sent = sender.sent();
  EXPECT_GE(sent, fnd::kDefaultMaxResponseBytes);
  EXPECT_LT(sent, fnd::kDefaultMaxResponseBytes + (32u << 20)) << "the sender was stopped near the limit";
  // Far below the reply. (The figure is the body's storage doubling up to the limit; under the
  // sanitizers the freed steps stay resident and shadow memory comes on top.)
  EXPECT_LT(grown, (std::uint64_t(1) << 30) / 2) << (reset ? "" : "(peak not reset)");
  std::printf("1 GiB streamed reply: stopped after %llu bytes sent; peak resident memory grew by %.1f MB%s\n",
              static_cast<unsigned long long>(sent), double(grown) / (1 << 20), reset ? "" : " (peak not reset)");
}

namespace {

// Records the thread each probe is destroyed on; a completion holds one to show where it goes.
class LetGoRecorder {
 public:
  struct Probe {
    explicit Probe(LetGoRecorder& r) : recorder(r) {}
    ~Probe() { recorder.gone(std::this_thread::get_id()); }
    LetGoRecorder& recorder;
  };
  std::shared_ptr<Probe> probe() {
    std::lock_guard lock(mu_);
    ++made_;
    return std::make_shared<Probe>(*this);
  }
  bool allGone() const {
    std::lock_guard lock(mu_);
    return threads_.size() == made_;
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard lock(mu_);
    return threads_;
  }

 private:
  void gone(std::thread::id id) {
    std::lock_guard lock(mu_);
    threads_.push_back(id);
  }
  mutable std::mutex mu_;
  std::size_t made_ = 0;
  std::vector<std::thread::id> threads_;
};

}  // namespace

// A completion, and what it holds (a page, its views), is let go on the thread that made the
// request, whether it ran, was cancelled before or while its transfer ran, or went with a cancelAll.
TEST_F(HttpClientTest, ACompletionIsLetGoOnTheThreadThatMadeTheRequest) {
  StoreReply held;
  held.held = true;
  store.reply("GET", "/held", held);
  store.reply("GET", "/quick", "quick");
  LetGoRecorder recorder;
  int completed = 0;
  auto send = [&](const char* path) {
    return client().send(HttpRequest("GET", store.url(path)),
                         [&completed, probe = recorder.probe()](HttpResponse) { ++completed; });
  };
  // Completed: many at once, so that some end while the I/O thread still holds their transfers.
  for (int i = 0; i < 24; ++i) send("/quick");
  ASSERT_TRUE(waitFor([&] { return completed == 24; }));
  // Cancelled before its transfer starts, and while its reply is awaited (a page's view held
  // strongly: let go anywhere else, its thread check stops the program).
  client().cancel(send("/quick"));
  const auto awaited = client().send(HttpRequest("GET", store.url("/held")),
                                     [probe = recorder.probe(), view = ui::make<ui::View>()](HttpResponse) {});
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  client().cancel(awaited);
  // Dropped by cancelAll while awaited.
  send("/held");
  ASSERT_TRUE(waitFor([&] { return store.holding() == 2; }));
  client().cancelAll();
  store.release();
  ASSERT_TRUE(waitFor([&] { return recorder.allGone() && client().inFlight() == 0; }));
  EXPECT_EQ(completed, 24);
  for (auto id : recorder.threads()) EXPECT_EQ(id, std::this_thread::get_id());
}

// A decode step keeps its request's place: a large reply decoded on the pool completes before the
// replies that ended after it, and a request cancelled while its reply is decoded never completes.
TEST_F(HttpClientTest, ADecodedReplyKeepsItsPlaceAndACancelMeanwhileStopsIt) {
  StoreReply big;
  big.body = std::string(2u << 20, 'x');
  big.contentType = "text/plain";
  store.reply("GET", "/big", big);
  store.reply("GET", "/small", "small");
  const fnd::HttpDecode decode{[](HttpResponse& r) { r.decoded = r.body.size(); }, 1u << 20};
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled while decoded" : "decoded");
    std::vector<std::string> order;
    LoggedLines ended(" -> 200");
    BusyPool busy;  // the decode waits until the small reply has ended
    const auto bigHandle = client().send(
        HttpRequest("GET", store.url("/big")),
        [&](HttpResponse r) {
          EXPECT_EQ(std::any_cast<std::size_t>(r.decoded), std::size_t(2u << 20));
          order.push_back("big");
        },
        decode);
    ASSERT_TRUE(waitFor([&] { return ended.count() == 1; }));
    client().send(HttpRequest("GET", store.url("/small")), [&](HttpResponse r) {
      EXPECT_FALSE(r.decoded.has_value());  // no decode step
      order.push_back("small");
    });
    ASSERT_TRUE(waitFor([&] { return ended.count() == 2; }));
    loop().runPending();
    EXPECT_TRUE(order.empty());
    if (cancel) client().cancel(bigHandle);
    busy.release();
    ASSERT_TRUE(waitFor([&] { return !order.empty() && client().inFlight() == 0; }, 30));
    ASSERT_TRUE(waitFor([] { return fnd::dispatch::pendingBackground() == 0; }, 30));
    loop().runPending();
    const std::vector<std::string> expected =
        cancel ? std::vector<std::string>{"small"} : std::vector<std::string>{"big", "small"};
    EXPECT_EQ(order, expected);
  }
}

// A client on a loop of its own may go, and its loop after it, while a reply of its is decoded on
// the pool: the decode's end reaches neither.
TEST_F(HttpClientTest, AClientAndItsLoopMayGoWhileAReplyIsDecoded) {
  StoreReply big;
  big.body = std::string(2u << 20, 'x');
  big.contentType = "text/plain";
  store.reply("GET", "/big", big);
  std::atomic<bool> decoding{false};
  std::latch finish(1);
  auto own = std::make_unique<fnd::RunLoop>();
  auto ownClient = std::make_unique<HttpClient>(*own);
  ownClient->send(HttpRequest("GET", store.url("/big")), [](HttpResponse) { ADD_FAILURE() << "completed"; },
                  {[&](HttpResponse&) {
                     decoding = true;
                     decoding.notify_all();
                     finish.wait();
                   },
                   1u << 20});
  // The drain on the client's loop hands the reply to the pool, which then starts on it.
  ASSERT_TRUE(own->waitUntil([] { return fnd::dispatch::pendingBackground() > 0; }, 30));
  decoding.wait(false);
  ownClient.reset();
  own.reset();
  finish.count_down();
  ASSERT_TRUE(waitFor([] { return fnd::dispatch::pendingBackground() == 0; }, 30));
}

namespace {

// A server on loopback that counts the connections made to it and answers the requests waiting
// ("ok", keeping the connection) once `batch` of them wait, or all `total` have come: a client
// that would open more connections than `batch` has opened them by then.
class ConnectionCounter {
 public:
  ConnectionCounter(int total, int batch) : total_(total), batch_(batch) {
    int port;
    std::tie(listening_, port) = listenOnLoopback(64);
    url_ = "http://127.0.0.1:" + std::to_string(port) + "/n";
    thread_ = std::thread([this] { serve(); });
  }
  ~ConnectionCounter() {
    stop_ = true;
    thread_.join();
    for (const auto& c : connections_) ::close(c.fd);
    ::close(listening_);
  }
  const std::string& url() const { return url_; }
  int connections() const { return accepted_.load(); }

 private:
  struct Connection {
    int fd;
    std::string input;
  };
  void serve() {
    int received = 0;
    std::vector<int> waiting;
    while (!stop_) {
      std::vector<pollfd> fds{{listening_, POLLIN, 0}};
      for (const auto& c : connections_) fds.push_back({c.fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;  // 20 ms: a look at stop_
      if (fds[0].revents & POLLIN) {
        connections_.push_back({::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC), {}});
        ++accepted_;
      }
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        Connection& c = connections_[i - 1];
        char buffer[4096];
        const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
        if (n <= 0) continue;  // closed: left to the end
        c.input.append(buffer, std::size_t(n));
        for (std::size_t end; (end = c.input.find("\r\n\r\n")) != std::string::npos;) {
          c.input.erase(0, end + 4);
          waiting.push_back(c.fd);
          ++received;
        }
      }
      if (waiting.empty() || (int(waiting.size()) < batch_ && received < total_)) continue;
      static constexpr std::string_view kReply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
      for (int fd : waiting) (void)!::write(fd, kReply.data(), kReply.size());
      waiting.clear();
    }
  }
  const int total_, batch_;
  int listening_ = -1;
  std::string url_;
  std::vector<Connection> connections_;  // the serving thread's until it ends
  std::atomic<int> accepted_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

// The client opens at most eight connections to one host; the requests beyond wait for one.
TEST_F(HttpClientTest, AtMostEightConnectionsGoToOneHost) {
  constexpr int kRequests = 20;
  ConnectionCounter server(kRequests, int(HttpClient::kMaxHostConnections));
  int done = 0;
  for (int i = 0; i < kRequests; ++i)
    client().send(HttpRequest("GET", server.url()), [&](HttpResponse r) {
      EXPECT_EQ(r.body, "ok");
      ++done;
    });
  ASSERT_TRUE(waitFor([&] { return done == kRequests; }, 30));
  EXPECT_EQ(server.connections(), int(HttpClient::kMaxHostConnections));
  client().cancelAll();  // the kept connections close before the server goes
}
