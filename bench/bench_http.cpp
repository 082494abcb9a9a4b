// 1,000 sequential small GETs over one kept-open loopback connection: through our client (async
// with the completion on the main loop, and sync) against the same through libcurl directly.
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include "foundation/http_client.h"
#include "foundation/log.h"
#include "foundation/run_loop.h"

namespace {

constexpr int kRequests = 1000;

// A loopback server answering a small JSON reply, started once.
struct LoopbackServer {
  httplib::Server http;
  std::thread thread;
  std::string url;
  LoopbackServer() {
    http.set_tcp_nodelay(true);
    http.set_keep_alive_max_count(100000000);
    http.Get("/small", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"success":1,"message":"","data":{"stockFlag":"1"}})", "application/json;charset=UTF-8");
    });
    int port = http.bind_to_any_port("127.0.0.1");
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

std::size_t discard(char*, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(size * n, '\0');
  return size * n;
}

void BM_CurlDirect(benchmark::State& state) {
  const std::string url = server().url;
  CURL* e = curl_easy_init();
  std::string body;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      body.clear();
      if (curl_easy_perform(e) != CURLE_OK) state.SkipWithError("transfer failed");
    }
  }
  curl_easy_cleanup(e);
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_CurlDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

// The app's road: send, then the completion on the main loop, then the next request.
void BM_ClientAsync(benchmark::State& state) {
  const std::string url = server().url;
  fnd::setLogSink([](std::string_view) {});  // lines are built and masked, not printed
  fnd::HttpClient& client = fnd::HttpClient::shared();
  fnd::RunLoop& loop = fnd::RunLoop::main();
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      bool done = false;
      client.send(fnd::HttpRequest("GET", url), [&](fnd::HttpResponse res) {
        if (res.status != 200) state.SkipWithError("transfer failed");
        done = true;
      });
      loop.waitUntil([&] { return done; }, 10);
    }
  }
  fnd::setLogSink({});
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_ClientAsync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClientSync(benchmark::State& state) {
  const std::string url = server().url;
  fnd::setLogSink([](std::string_view) {});
  fnd::HttpClient& client = fnd::HttpClient::shared();
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i)
      if (client.sendSync(fnd::HttpRequest("GET", url)).status != 200) state.SkipWithError("transfer failed");
  }
  fnd::setLogSink({});
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_ClientSync)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
