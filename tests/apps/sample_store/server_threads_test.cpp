// The server's threads: one or two read and write the connections, a bounded pool runs the
// handlers (a request finding every handler busy and the line full is answered 503 at once, and
// threads left idle end), and bodies arriving in bulk hold no other request up.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include "handler_pool.h"
#include "loopback_client.h"
#include "sample_store.h"
#include "store_fixture.h"
#include "support/sanitizers.h"

namespace server_threads_test {

using test_support::kThreadSanitizer;

using sample_test::Clock;
using sample_test::LoopbackClient;
using sample_test::secondsSince;

// The threads of this process.
std::size_t processThreads() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Waits until `done` holds, at most `seconds`; whether it does.
template <class F>
bool eventually(F done, double seconds = 10) {
  for (const auto start = Clock::now(); !done(); std::this_thread::sleep_for(std::chrono::milliseconds(10)))
    if (secondsSince(start) > seconds) return done();
  return true;
}

class ServerThreadsTest : public StoreCopyTest {
 protected:
  void prepareStore() override {
    // Holds its handler until the test opens the gate.
    store_->routes().add("GET", "/test/threads/held", [this](sample::Store&, const sample::Request&) {
      std::unique_lock lock(mu_);
      ++held_;
      gateChanged_.notify_all();
      gateChanged_.wait(lock, [&] { return open_; });
      --held_;
      return sample::Reply::json({{"success", 1}});
    });
  }
  void TearDown() override {
    openGate();
    StoreCopyTest::TearDown();
  }
  void openGate() {
    std::lock_guard lock(mu_);
    open_ = true;
    gateChanged_.notify_all();
  }
  std::size_t held() {
    std::lock_guard lock(mu_);
    return held_;
  }
  // A server of its own on the test's store, with these limits.
  std::unique_ptr<sample::Server> serverWith(const sample::ServerLimits& limits, int& port) {
    auto server = std::make_unique<sample::Server>(*store_, limits);
    port = server->bind("127.0.0.1", 0);
    EXPECT_GT(port, 0);
    server->start();
    return server;
  }
  // Sends `request` from `from` on a new connection, kept in `clients`, and returns once the
  // server's handler line holds `inLine` requests (false when it does not come to pass): each
  // request is sent once the one before it has been counted in, so that none overtakes another
  // on its way to the line.
  static bool sendIntoLine(const sample::Server& server, std::vector<std::unique_ptr<LoopbackClient>>& clients,
                           int port, const char* request, std::size_t inLine, const std::string& from = "127.0.0.1") {
    clients.push_back(std::make_unique<LoopbackClient>(port, from));
    clients.back()->send(request);
    return eventually([&] { return server.requestsWaiting() == inLine; });
  }
  static constexpr const char* kHeld = "GET /test/threads/held HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  static constexpr const char* kToken = "GET /api/app/100/auth/token.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

  std::mutex mu_;
  std::condition_variable gateChanged_;
  std::size_t held_ = 0;
  bool open_ = false;
};

// Two handlers and a line of two: the fifth request is answered 503 at once, and once the
// handlers are free again every request waiting is served.
TEST_F(ServerThreadsTest, ARequestFindingEveryHandlerBusyAndTheLineFullIsAnswered503AtOnce) {
  sample::ServerLimits limits;
  limits.handlers = 2;
  limits.handlerLine = 2;
  int port = 0;
  auto server = serverWith(limits, port);
  std::vector<std::unique_ptr<LoopbackClient>> waiting;
  for (int i = 0; i < 2; ++i) {
    waiting.push_back(std::make_unique<LoopbackClient>(port));
    waiting.back()->send(kHeld);
  }
  ASSERT_TRUE(eventually([&] { return held() == 2; })) << held();
  // Two more wait in line and the next is refused while the handlers are held.
  for (std::size_t inLine : {1, 2}) ASSERT_TRUE(sendIntoLine(*server, waiting, port, kHeld, inLine)) << inLine;
  LoopbackClient refused(port);
  refused.send(kHeld);
  const std::string reply = refused.receive(10, "}");
  EXPECT_EQ(reply.rfind("HTTP/1.1 503", 0), 0u) << reply;
  EXPECT_NE(reply.find("服务器繁忙，请稍后再试"), std::string::npos) << reply;
  EXPECT_EQ(held(), 2u);
  openGate();
  for (auto& c : waiting) EXPECT_EQ(c->receive(10, "}").rfind("HTTP/1.1 200", 0), 0u);
  server->stop();
}

// With the line full of one address's requests, a request of another address takes the place of
// that address's last one (answered 503), and is served once a handler is free.
TEST_F(ServerThreadsTest, AnAddressFillingTheLineGivesUpItsLastPlaceToAnotherAddress) {
  sample::ServerLimits limits;
  limits.handlers = 1;
  limits.handlerLine = 2;
  int port = 0;
  auto server = serverWith(limits, port);
  std::vector<std::unique_ptr<LoopbackClient>> flood;
  flood.push_back(std::make_unique<LoopbackClient>(port, "127.0.0.2"));
  flood.back()->send(kHeld);
  ASSERT_TRUE(eventually([&] { return held() == 1; }));
  for (std::size_t inLine : {1, 2})
    ASSERT_TRUE(sendIntoLine(*server, flood, port, kHeld, inLine, "127.0.0.2")) << inLine;

  LoopbackClient normal(port);
  normal.send(kToken);
  // One of the flooding address's requests in line is refused in its place.
  std::vector<std::string> answers(flood.size());
  const auto refused = [&] {
    for (std::size_t i = 0; i < flood.size(); ++i) answers[i] += flood[i]->receive(0.01, "}");
    return std::count_if(answers.begin(), answers.end(),
                         [](const std::string& a) { return a.rfind("HTTP/1.1 503", 0) == 0; });
  };
  EXPECT_TRUE(eventually([&] { return refused() == 1; })) << refused();
  openGate();
  EXPECT_EQ(normal.receive(10, "}").rfind("HTTP/1.1 200", 0), 0u);
  server->stop();
}

// With the line full of clients with one job each, a client that has submitted less lately takes
// the place of the last job of the one that has submitted most (its `dropped` called); one that
// has submitted as much is refused.
TEST(HandlerPoolTest, AQuietClientTakesThePlaceOfOneThatSubmittedMoreLately) {
  std::mutex mu;
  std::condition_variable changed;
  bool running = false, open = false;
  std::vector<std::string> ran, dropped;
  // A thread and a line of two; its clients' standings are counted over ten minutes.
  sample::HandlerPool pool(1, 2, std::chrono::seconds(10), std::chrono::minutes(10));
  ASSERT_TRUE(pool.submit([&] {
    std::unique_lock lock(mu);
    running = true;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
  }));
  {
    std::unique_lock lock(mu);
    changed.wait(lock, [&] { return running; });
  }
  const auto job = [&](const std::string& client) {
    const auto run = [&, client] {
      std::lock_guard lock(mu);
      ran.push_back(client);
      changed.notify_all();
    };
    return pool.submit(run, client, [&dropped, client] { dropped.push_back(client); });
  };
  EXPECT_TRUE(job("10.0.0.2"));
  EXPECT_TRUE(job("10.0.0.3"));
  EXPECT_FALSE(job("10.0.0.2")) << "the line full of clients standing no worse";
  EXPECT_TRUE(job("10.0.0.4"));
  EXPECT_EQ(dropped, std::vector<std::string>{"10.0.0.2"});
  EXPECT_FALSE(job("10.0.0.3")) << "no client in line has submitted more than it by more than one";
  std::unique_lock lock(mu);
  open = true;
  changed.notify_all();
  changed.wait(lock, [&] { return ran.size() == 2; });
  EXPECT_EQ(ran, (std::vector<std::string>{"10.0.0.3", "10.0.0.4"}));
}

// While it lives, no thread can be started in this process: the stack a new thread is given by
// default is larger than the address space.
class NoNewThreads {
 public:
  NoNewThreads() {
    ::pthread_getattr_default_np(&previous_);
    pthread_attr_t huge;
    ::pthread_attr_init(&huge);
    ::pthread_attr_setstacksize(&huge, std::size_t(1) << 62);
    ::pthread_setattr_default_np(&huge);
    ::pthread_attr_destroy(&huge);
  }
  ~NoNewThreads() {
    ::pthread_setattr_default_np(&previous_);
    ::pthread_attr_destroy(&previous_);
  }
  NoNewThreads(const NoNewThreads&) = delete;
  NoNewThreads& operator=(const NoNewThreads&) = delete;

 private:
  pthread_attr_t previous_;
};

// A request whose handler thread cannot be started is answered 503 and the server goes on: the
// failure is logged once however many requests meet it, and once threads start again the next
// request is served.
TEST_F(ServerThreadsTest, ARequestWhoseHandlerThreadCannotStartIsAnswered503) {
  int port = 0;
  auto server = serverWith({}, port);  // no handler thread yet
  console().clear();
  {
    NoNewThreads noThreads;
    for (int i = 0; i < 3; ++i) {
      LoopbackClient client(port);
      client.send(kToken);
      const std::string reply = client.receive(10, "}");
      EXPECT_EQ(reply.rfind("HTTP/1.1 503", 0), 0u) << i << ": " << reply;
      EXPECT_NE(reply.find("服务器繁忙，请稍后再试"), std::string::npos) << reply;
    }
  }
  const std::string log = console().text();
  const std::string said = "a handler thread cannot be started";
  ASSERT_NE(log.find(said), std::string::npos) << log;
  EXPECT_EQ(log.find(said, log.find(said) + 1), std::string::npos) << "said more than once: " << log;
  LoopbackClient client(port);
  client.send(kToken);
  EXPECT_EQ(client.receive(10, "}").rfind("HTTP/1.1 200", 0), 0u);
  server->stop();
}

// The handler threads grow with the requests that wait for them and end once idle; the network
// threads stay two.
TEST_F(ServerThreadsTest, HandlerThreadsGrowWithTheRequestsAndEndOnceIdle) {
  sample::ServerLimits limits;
  limits.handlers = 8;
  limits.handlerIdle = std::chrono::milliseconds(200);
  int port = 0;
  auto server = serverWith(limits, port);
  const std::size_t before = processThreads();
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  for (int i = 0; i < 12; ++i) {
    clients.push_back(std::make_unique<LoopbackClient>(port));
    clients.back()->send(kHeld);
  }
  ASSERT_TRUE(eventually([&] { return held() == 8; }));
  EXPECT_GE(processThreads(), before + 8);
  EXPECT_LE(processThreads(), before + 8 + 2);
  openGate();
  for (auto& c : clients) EXPECT_EQ(c->receive(10, "}").rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_TRUE(eventually([&] { return processThreads() <= before; }))
      << processThreads() << " threads, " << before << " before the requests";
  server->stop();
}

// Connections that send 16 MB bodies as fast as they can, from six addresses, leave a normal
// request answered within a second.
TEST_F(ServerThreadsTest, BodiesArrivingInBulkHoldNoOtherRequestUp) {
  if (kThreadSanitizer) GTEST_SKIP() << "a time under load: ThreadSanitizer's own cost would be measured";
  std::string field = "k=" + std::string(60 * 1024, 'v') + "&";
  std::string body;
  while (body.size() + field.size() <= sample::Server::kMaxBodyBytes) body += field;
  const std::string head =
      "POST /api/app/100/member/feedback.json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n";
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0};
  std::vector<std::thread> flood;
  for (int i = 0; i < 12; ++i)
    flood.emplace_back([&, i] {
      for (const auto start = Clock::now(); !stop && secondsSince(start) < 20;) {
        LoopbackClient c(port_, "127.0.0." + std::to_string(2 + i % 6));
        if (c.send(head) && c.send(body) && !c.receive(5, "\r\n").empty()) ++answered;
      }
    });
  std::vector<double> times;
  eventually([&] { return answered >= 2; }, 20);
  for (int i = 0; i < 10; ++i) {
    LoopbackClient normal(port_);
    const auto sent = Clock::now();
    normal.send(kToken);
    EXPECT_EQ(normal.receive(10, "}").rfind("HTTP/1.1 200", 0), 0u) << i;
    times.push_back(secondsSince(sent));
  }
  stop = true;
  for (auto& t : flood) t.join();
  std::sort(times.begin(), times.end());
  EXPECT_GE(answered, 2);
  EXPECT_LT(times.back(), 1.0) << "median " << times[times.size() / 2] << " s";
}

}  // namespace server_threads_test
