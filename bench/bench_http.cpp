// Small GETs on loopback through our client against the same work done by libcurl directly:
// 1,000 sequential requests over one kept-open connection (async with each completion on the
// main loop, and sync, against a bare easy handle), and 100 requests in flight at once (async
// against a bare multi handle with the same cap of connections a host). Every wait is bounded: a benchmark whose requests do not all
// finish in time reports an error instead of a figure.
#include <cerrno>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench_main.h"
#include "foundation/http_client.h"
#include "foundation/log.h"
#include "foundation/run_loop.h"

namespace {

constexpr int kRequests = 1000;
constexpr int kInFlight = 100;
constexpr double kTimeLimit = 10;  // seconds any one batch may take

// A loopback server answering every request with a small JSON reply, started once: one thread
// on epoll, so that a reply leaves as soon as its request is read. (A thread-per-connection
// server that naps between polls of an idle kept-open connection would add its naps to the
// figures of whichever side happens to meet them.) Requests are GETs without a body; each ends
// at its blank line, and any pipelined ones in the same read are answered in turn.
struct LoopbackServer {
  std::string url;
  int listening = -1, events = -1, stopFd = -1;
  std::thread thread;

  LoopbackServer() {
    listening = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listening < 0 || ::bind(listening, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listening, SOMAXCONN) != 0 || ::getsockname(listening, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("benchmark server: cannot listen on loopback");
    url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/small";
    events = ::epoll_create1(EPOLL_CLOEXEC);
    stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    watch(listening);
    watch(stopFd);
    thread = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    std::uint64_t one = 1;
    (void)!::write(stopFd, &one, sizeof one);
    thread.join();
    for (auto& [fd, pending] : connections) ::close(fd);
    for (int fd : {listening, events, stopFd}) ::close(fd);
  }

 private:
  std::unordered_map<int, std::string> connections;  // socket -> request bytes not yet answered

  void watch(int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(events, EPOLL_CTL_ADD, fd, &ev);
  }

  void serve() {
    static const std::string body = R"({"success":1,"message":"","data":{"stockFlag":"1"}})";
    static const std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json;charset=UTF-8\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    char buf[16384];
    for (;;) {
      epoll_event ready[64];
      int n = ::epoll_wait(events, ready, 64, -1);
      for (int i = 0; i < n; ++i) {
        int fd = ready[i].data.fd;
        if (fd == stopFd) return;
        if (fd == listening) {
          for (int c; (c = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
            int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            connections[c];
            watch(c);
          }
          continue;
        }
        std::string& pending = connections[fd];
        ssize_t got;
        while ((got = ::read(fd, buf, sizeof buf)) > 0) pending.append(buf, std::size_t(got));
        if (got == 0 || (got < 0 && errno != EAGAIN)) {
          ::close(fd);  // also leaves the epoll set
          connections.erase(fd);
          continue;
        }
        std::string out;
        for (std::size_t end; (end = pending.find("\r\n\r\n")) != std::string::npos;) {
          pending.erase(0, end + 4);
          out += reply;
        }
        // Replies are small: a loopback socket's buffer takes them whole.
        if (!out.empty()) (void)!::write(fd, out.data(), out.size());
      }
    }
  }
};

LoopbackServer& server() {
  static LoopbackServer s;
  return s;
}

std::size_t collect(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// A bare easy handle set up once for the benchmark's URL, its reply into `body`.
CURL* bareHandle(const std::string& url, std::string& body) {
  CURL* e = curl_easy_init();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(kTimeLimit * 1000));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
  return e;
}

// Our client with its log lines built and masked but not printed.
fnd::HttpClient& quietClient() {
  fnd::setLogSink([](std::string_view) {});
  return fnd::HttpClient::shared();
}

void BM_CurlDirect(benchmark::State& state) {
  std::string body;
  CURL* e = bareHandle(server().url, body);
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      body.clear();
      long status = 0;
      if (curl_easy_perform(e) == CURLE_OK) curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
      if (status != 200) {
        state.SkipWithError("transfer failed or timed out");
        break;
      }
    }
  }
  curl_easy_cleanup(e);
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_CurlDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

// The app's road: the main loop runs, and each completion sends the next request (as a launch
// chains its requests from one reply to the next).
void BM_ClientAsync(benchmark::State& state) {
  const std::string url = server().url;
  fnd::HttpClient& client = quietClient();
  fnd::RunLoop& loop = fnd::RunLoop::main();
  for (auto _ : state) {
    int done = 0;
    bool failed = false;
    fnd::HttpClient::Handle current = 0;
    std::function<void()> next = [&] {
      current = client.send(fnd::HttpRequest("GET", url), [&](fnd::HttpResponse res) {
        failed = res.status != 200;
        if (++done < kRequests && !failed) next();
      });
    };
    loop.post(next);
    if (!loop.waitUntil([&] { return done == kRequests || failed; }, kTimeLimit)) {
      client.cancel(current);  // the completion must not run once this iteration has gone
      failed = true;
    }
    if (failed) {
      state.SkipWithError("transfer failed or timed out");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_ClientAsync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClientSync(benchmark::State& state) {
  const std::string url = server().url;
  fnd::HttpClient& client = quietClient();
  for (auto _ : state) {
    bool failed = false;
    for (int i = 0; i < kRequests && !failed; ++i) {
      fnd::HttpRequest r("GET", url);
      r.timeoutSeconds = kTimeLimit;
      failed = client.sendSync(std::move(r)).status != 200;
    }
    if (failed) {
      state.SkipWithError("transfer failed or timed out");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_ClientSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// A hundred easy handles started together on one multi handle, driven until all have ended.
// The handle keeps the client's cap of connections a host, so both sides queue the same way.
void BM_CurlMulti100(benchmark::State& state) {
  std::vector<std::string> bodies(kInFlight);
  std::vector<CURL*> handles;
  for (auto& body : bodies) handles.push_back(bareHandle(server().url, body));
  CURLM* multi = curl_multi_init();
  curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, fnd::HttpClient::kMaxHostConnections);
  for (auto _ : state) {
    for (CURL* e : handles) curl_multi_add_handle(multi, e);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kTimeLimit);
    int ended = 0, ok = 0;
    while (ended < kInFlight && std::chrono::steady_clock::now() < deadline) {
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        long status = 0;
        curl_easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        ++ended;
        ok += m->data.result == CURLE_OK && status == 200;
      }
      if (ended < kInFlight) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (CURL* e : handles) curl_multi_remove_handle(multi, e);
    for (auto& body : bodies) body.clear();
    if (ok != kInFlight) {
      state.SkipWithError("transfers failed or timed out");
      break;
    }
  }
  curl_multi_cleanup(multi);
  for (CURL* e : handles) curl_easy_cleanup(e);
  state.SetItemsProcessed(state.iterations() * kInFlight);
}
BENCHMARK(BM_CurlMulti100)->Unit(benchmark::kMillisecond)->UseRealTime();

// A hundred sends from one task on the main loop (as a screen starts its requests), and the loop
// runs until every completion has come in.
void BM_ClientAsync100(benchmark::State& state) {
  const std::string url = server().url;
  fnd::HttpClient& client = quietClient();
  fnd::RunLoop& loop = fnd::RunLoop::main();
  std::vector<fnd::HttpClient::Handle> handles(kInFlight);
  for (auto _ : state) {
    int ended = 0, ok = 0;
    loop.post([&] {
      for (auto& h : handles)
        h = client.send(fnd::HttpRequest("GET", url), [&](fnd::HttpResponse res) {
          ++ended;
          ok += res.status == 200;
        });
    });
    if (!loop.waitUntil([&] { return ended == kInFlight; }, kTimeLimit))
      for (auto h : handles) client.cancel(h);  // the counters go with this iteration
    if (ok != kInFlight) {
      state.SkipWithError("transfers failed or timed out");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kInFlight);
}
BENCHMARK(BM_ClientAsync100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  return bench::runBenchmarks(argc, argv,
                              {{"BM_ClientAsync", "BM_CurlDirect"},
                               {"BM_ClientSync", "BM_CurlDirect"},
                               {"BM_ClientAsync100", "BM_CurlMulti100"}});
}
