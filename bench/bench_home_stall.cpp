// The Home tab meeting a very large goods page: a page of N goods (about 150 bytes each: 200,000
// goods make a reply of 30 MB) served on loopback, from the screen's first load to its grid
// holding every good, then once more after a pull to refresh, on the real clock. The figure that matters is how long the main loop stops
// meanwhile: a probe thread posts a task to it every 2 ms, and the longest wait of one of them
// before it ran is reported (stall_ms, the longest over a repetition's iterations), split into
// the time the body is received (receiving_ms: the HTTP client reads it on the main loop while
// the loop waits) and the time from the reply's end to the grid (after_reply_ms: the reply is
// parsed, made into records and cached off the main loop); the time is the whole page's.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench_home.h"
#include "bench_main.h"
#include "foundation/bundle.h"
#include "foundation/file_writer.h"
#include "foundation/http_client.h"
#include "foundation/run_loop.h"
#include "home/HomeViewController.h"
#include "network/ServerEnvironment.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string goodsPage(long count) {
  std::string body = R"({"success":1,"message":"","data":[)";
  body.reserve(static_cast<std::size_t>(count) * 160 + 64);
  for (long i = 0; i < count; ++i) {
    const std::string id = std::to_string(100000 + i);
    if (i) body += ',';
    body += R"({"productId":")" + id + R"(","mobileImageUrl":"","title":"澜川 冰箱 BCD-470 对开门 风冷无霜 )" + id +
            R"(","price":"2599.00","sku":"BCD-470WDPG-)" + id + R"("})";
  }
  return body + "]}";
}

// A loopback server: the goods page for the goods request, an empty header for the rest; one
// thread per connection, each closed after its reply.
class PageServer {
 public:
  explicit PageServer(std::string page) : page_(std::move(page)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("benchmark server: cannot listen on loopback");
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    thread_ = std::thread([this] {
      for (;;) {
        int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;  // closed
        std::thread([this, client] { answer(client); }).detach();
      }
    });
  }
  ~PageServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  const std::string& url() const { return url_; }

 private:
  void answer(int client) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::read(client, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, static_cast<std::size_t>(n));
    }
    static const std::string header = R"({"success":1,"data":{}})";
    const std::string& body = request.find("getPreferentialGoodsList") != std::string::npos ? page_ : header;
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json;charset=UTF-8\r\nConnection: close\r\n"
                        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    reply += body;
    for (std::size_t sent = 0; sent < reply.size();) {
      ssize_t n = ::write(client, reply.data() + sent, reply.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(client);
  }

  std::string page_, url_;
  int fd_ = -1;
  std::thread thread_;
};

// Posts a task to the main loop every 2 ms while it lives; keeps the longest wait of one.
class StallProbe {
 public:
  StallProbe() {
    thread_ = std::thread([this] {
      while (!stop_) {
        const auto posted = Clock::now();
        fnd::RunLoop::main().post([this, posted] {
          const double waited = std::chrono::duration<double, std::milli>(Clock::now() - posted).count();
          longest_ = std::max(longest_.load(), waited);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~StallProbe() {
    stop_ = true;
    thread_.join();
    fnd::RunLoop::main().runPending();
  }
  // The longest wait since the last call (or the start).
  double takeLongestMs() { return longest_.exchange(0); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<double> longest_{0};
  std::thread thread_;
};

void BM_HomeGoodsPageStall(benchmark::State& state) {
  makeBenchHome("bench_home_stall");
  const long count = state.range(0);
  PageServer server(goodsPage(count));
  fnd::Bundle::mainBundle().setInfoValue("SeverCodeKey", 3);
  mall::ServerEnvironment::setLanHostOverride(server.url());
  auto window = ui::make<ui::Window>(ui::Rect(0, 0, 375, 667));
  double receiving = 0, afterReply = 0;
  bool received = false;
  for (auto _ : state) {
    auto home = ui::make<mall::HomeViewController>();
    window->setRootViewController(ui::make<ui::NavigationController>(home));
    window->makeKeyAndVisible();
    {
      StallProbe probe;
      // Until the transfers end (the body received), then until every good shows.
      const auto allShown = [&] {
        if (fnd::HttpClient::shared().inFlight() == 0 && !received) {
          receiving = std::max(receiving, probe.takeLongestMs());
          received = true;
        }
        return static_cast<long>(home->listDataArray.size()) == count;
      };
      received = false;
      bool shown = fnd::RunLoop::main().waitUntil(allShown, 120);
      afterReply = std::max(afterReply, probe.takeLongestMs());
      if (shown) {
        // Pulled down: the list starts again and the page replaces the one before, in the grid and
        // in the cache.
        home->refreshData();
        received = false;
        shown = fnd::RunLoop::main().waitUntil(allShown, 120);
        afterReply = std::max(afterReply, probe.takeLongestMs());
      }
      if (!shown) {
        state.SkipWithError("the goods did not all show within 120 s");
        break;
      }
    }
    state.PauseTiming();
    window->setRootViewController(nullptr);
    home.reset();
    while (fnd::dispatch::pendingBackground() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fnd::FileWriter::flushAll();
    fnd::RunLoop::main().runPending();
    state.ResumeTiming();
  }
  state.counters["stall_ms"] = std::max(receiving, afterReply);
  state.counters["receiving_ms"] = receiving;
  state.counters["after_reply_ms"] = afterReply;
  state.counters["reply_MB"] = static_cast<double>(goodsPage(count).size()) / 1e6;
}
BENCHMARK(BM_HomeGoodsPageStall)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  bench::QuietConsoleReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.finish();
}
