// Small GETs on loopback through our client against the same work done by libcurl directly:
// 1,000 sequential requests over one kept-open connection (async with each completion on the
// main loop, and sync, against a bare easy handle), and 100 requests in flight at once (async
// against a bare multi handle). Every wait is bounded: a benchmark whose requests do not all
// finish in time reports an error instead of a figure.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <httplib.h>
#include <sys/socket.h>

#include "bench_main.h"
#include "foundation/http_client.h"
#include "foundation/log.h"
#include "foundation/run_loop.h"

namespace {

constexpr int kRequests = 1000;
constexpr int kInFlight = 100;
constexpr double kTimeLimit = 10;  // seconds any one batch may take

// A loopback server answering a small JSON reply, started once. One thread per kept-open
// connection: the in-flight cases hold a hundred each.
struct LoopbackServer {
  httplib::Server http;
  std::thread thread;
  std::string url;
  LoopbackServer() {
    http.new_task_queue = [] { return new httplib::ThreadPool(4 * kInFlight); };
    http.set_tcp_nodelay(true);
    http.set_keep_alive_max_count(100000000);
    http.set_keep_alive_timeout(120);
    http.Get("/small", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"success":1,"message":"","data":{"stockFlag":"1"}})", "application/json;charset=UTF-8");
    });
    int listening = -1;
    http.set_socket_options([&](int fd) {
      httplib::default_socket_options(fd);
      listening = fd;
    });
    int port = http.bind_to_any_port("127.0.0.1");
    // The library listens with a backlog of 5; a hundred connects at once would overflow it and
    // wait a second for the SYN to be sent again.
    ::listen(listening, SOMAXCONN);
    url = "http://127.0.0.1:" + std::to_string(port) + "/small";
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    http.stop();
    thread.join();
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

// The app's road: send, then the completion on the main loop, then the next request.
void BM_ClientAsync(benchmark::State& state) {
  const std::string url = server().url;
  fnd::HttpClient& client = quietClient();
  fnd::RunLoop& loop = fnd::RunLoop::main();
  for (auto _ : state) {
    bool failed = false;
    for (int i = 0; i < kRequests && !failed; ++i) {
      bool done = false;
      auto h = client.send(fnd::HttpRequest("GET", url), [&](fnd::HttpResponse res) {
        failed = res.status != 200;
        done = true;
      });
      if (!loop.waitUntil([&] { return done; }, kTimeLimit)) {
        client.cancel(h);  // the completion must not run once `done` has gone
        failed = true;
      }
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
void BM_CurlMulti100(benchmark::State& state) {
  std::vector<std::string> bodies(kInFlight);
  std::vector<CURL*> handles;
  for (auto& body : bodies) handles.push_back(bareHandle(server().url, body));
  CURLM* multi = curl_multi_init();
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

// A hundred sends, then the main loop runs until every completion has come in.
void BM_ClientAsync100(benchmark::State& state) {
  const std::string url = server().url;
  fnd::HttpClient& client = quietClient();
  fnd::RunLoop& loop = fnd::RunLoop::main();
  std::vector<fnd::HttpClient::Handle> handles(kInFlight);
  for (auto _ : state) {
    int ended = 0, ok = 0;
    for (auto& h : handles)
      h = client.send(fnd::HttpRequest("GET", url), [&](fnd::HttpResponse res) {
        ++ended;
        ok += res.status == 200;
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
