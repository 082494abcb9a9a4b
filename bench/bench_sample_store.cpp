// The sample store under a burst of password logins, on loopback: the store program of this build
// (Release) is started on a free port (--port 0) over a fresh copy of its data and stopped at the
// end. Measured: a logged-in member's address list alone and while 12 logins run at once (their
// ratio shows whether requests that do not hash wait for those that do), and a fixed number of
// logins, one per core, sent one at a time and all at once (their ratio is the speed-up the
// cores give; logins/s is shown for both). Every request has a time-out and the program a time
// limit: past it, a benchmark reports an error instead of a figure.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <stdlib.h>

#include "bench_main.h"
#include "store_program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Logins at once while the address list is asked for, and at most on every core: within the
// store's password hashes in flight (16), past which it answers a login 503.
constexpr int kBurst = 12;
constexpr long kRequestTimeoutMs = 30000;                 // any one request
constexpr auto kProgramLimit = std::chrono::minutes(10);  // past this every benchmark stops with an error
const Clock::time_point programStart = Clock::now();

bool pastTimeLimit() { return Clock::now() - programStart > kProgramLimit; }

unsigned cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// The logins of an iteration of BM_LoginsOneAtATime and BM_LoginsOnEveryCore: one per core, at
// most kBurst.
int loginsAnIteration() { return std::min(int(cores()), kBurst); }

// The sample store program beside this one, over a copy of its data in a temporary folder.
class StoreProcess {
 public:
  StoreProcess() {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    char folder[] = "/tmp/bench_sample_store.XXXXXX";
    if (!::mkdtemp(folder)) return;
    folder_ = folder;
    std::error_code ec;
    sample::copyStoreData(bin / "sample-store-data", folder_ / "data", ec);
    std::vector<std::string> args{"--data", (folder_ / "data").string()};
    // BENCH_STORE_HASH_COST lowers the password hash's cost (the suite's smoke run sets it).
    if (const char* cost = std::getenv("BENCH_STORE_HASH_COST"); cost && *cost)
      args.insert(args.end(), {"--hash-cost", cost});
    if (!ec) program_ = std::make_unique<sample::StoreProgram>(bin / "sample-store", args);
  }
  ~StoreProcess() {
    program_.reset();
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  StoreProcess(const StoreProcess&) = delete;
  StoreProcess& operator=(const StoreProcess&) = delete;

  // "http://127.0.0.1:PORT", "" when the store did not start.
  std::string url() const { return program_ ? program_->url() : std::string(); }

 private:
  fs::path folder_;
  std::unique_ptr<sample::StoreProgram> program_;
};

std::unique_ptr<StoreProcess>& storeSlot() {
  static std::unique_ptr<StoreProcess> store;
  return store;
}

const std::string& storeUrl() {
  static const std::string url = [] {
    storeSlot() = std::make_unique<StoreProcess>();
    return storeSlot()->url();
  }();
  return url;
}

std::size_t collect(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// One connection kept open to the store (a client of its own per thread).
class StoreClient {
 public:
  StoreClient() : handle_(curl_easy_init()) {
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, kRequestTimeoutMs);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &body_);
  }
  ~StoreClient() {
    curl_easy_cleanup(handle_);
    curl_slist_free_all(headers_);
  }
  StoreClient(const StoreClient&) = delete;
  StoreClient& operator=(const StoreClient&) = delete;

  void setToken(const std::string& token) {
    curl_slist_free_all(headers_);
    headers_ = curl_slist_append(nullptr, ("Authorization: Bearer api " + token).c_str());
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
  }
  // The reply's status (0 without one); its body in body_.
  long perform(const std::string& target, const char* form = nullptr) {
    body_.clear();
    curl_easy_setopt(handle_, CURLOPT_URL, (storeUrl() + target).c_str());
    if (form) curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, form);
    else curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
    long status = 0;
    if (curl_easy_perform(handle_) == CURLE_OK) curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }
  // The reply's body when the store answered 200 with "success":1.
  std::optional<std::string> get(const std::string& target, const char* form = nullptr) {
    if (perform(target, form) != 200 || body_.find("\"success\":1") == std::string::npos) return std::nullopt;
    return body_;
  }
  // A password login answered (200): of a name that is no member's, a new one each time, from a
  // loopback address of its own (127.1.1.1, 127.1.1.2, ...). Its hash costs what a member's does,
  // and the store makes one hash at a time for a member or a name and locks one after five wrong
  // tries, and counts an address's hashes in flight and wrong passwords of the hour: a name and an
  // address of its own keep each login's hash its own.
  bool login() {
    static std::atomic<long> next{0};
    const long n = next++;
    const std::string from = "host!127." + std::to_string(1 + n / 62500 % 250) + "." +
                             std::to_string(1 + n / 250 % 250) + "." + std::to_string(1 + n % 250);
    curl_easy_setopt(handle_, CURLOPT_INTERFACE, from.c_str());
    return perform("/api/app/100/member/login.json?password=abc_123&userName=bench-" + std::to_string(n)) == 200;
  }
  bool addressList() { return get("/api/app/100/memberAddress/showAddrList.json").has_value(); }

  static constexpr const char* kLogin = "/api/app/100/member/login.json?userName=13800138000&password=abc_123";

 private:
  CURL* handle_;
  curl_slist* headers_ = nullptr;
  std::string body_;
};

// A client logged in as the sample member, whose address book has two addresses.
StoreClient* memberClient() {
  static StoreClient* client = [] {
    auto* c = new StoreClient;
    auto reply = c->get(StoreClient::kLogin);
    const std::string key = "\"token\":\"";
    auto at = reply ? reply->find(key) : std::string::npos;
    if (at == std::string::npos) return static_cast<StoreClient*>(nullptr);
    c->setToken(reply->substr(at + key.size(), 64));
    for (const char* form : {"consignee=张三&mobileNum=13800138000&provinceId=15&cityId=1213&regionId=1214&"
                             "regionName=山东+青岛+即墨&address=青岛市即墨区通济街道+1+号",
                             "consignee=李四&mobileNum=13800138001&provinceId=15&cityId=1213&regionId=1214&"
                             "regionName=山东+青岛+即墨&address=青岛市即墨区环秀街道+2+号"})
      if (!c->get("/api/app/100/memberAddress/addAddr.json", form)) return static_cast<StoreClient*>(nullptr);
    return c;
  }();
  return client;
}

bool ready(benchmark::State& state) {
  if (pastTimeLimit()) state.SkipWithError("the program's time limit has passed");
  else if (storeUrl().empty()) state.SkipWithError("the sample store did not start");
  else if (!memberClient()) state.SkipWithError("the sample member could not log in or add addresses");
  else return true;
  return false;
}

void BM_AddressListAlone(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state)
    if (!memberClient()->addressList()) {
      state.SkipWithError("address list failed or timed out");
      break;
    }
}
BENCHMARK(BM_AddressListAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// `count` logins at a time, each client starting a new one as its last ends, until stop is set
// (the logins in flight then end on their own).
class LoginBurst {
 public:
  explicit LoginBurst(int count) {
    for (int i = 0; i < count; ++i)
      threads_.emplace_back([this] {
        StoreClient client;
        while (!stop_ && !pastTimeLimit()) {
          if (client.login()) ++done_;
          else failed_ = true;
        }
      });
  }
  ~LoginBurst() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  // Waits until the first login has ended, so that every client has sent one.
  bool started() {
    while (done_ == 0 && !failed_ && !pastTimeLimit()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done_ > 0;
  }
  bool failed() const { return failed_; }

 private:
  std::atomic<bool> stop_{false}, failed_{false};
  std::atomic<int> done_{0};
  std::vector<std::thread> threads_;
};

void BM_AddressListDuringLogins(benchmark::State& state) {
  if (!ready(state)) return;
  LoginBurst burst(kBurst);
  if (!burst.started()) {
    state.SkipWithError("logins failed or timed out");
    return;
  }
  for (auto _ : state)
    if (!memberClient()->addressList() || burst.failed()) {
      state.SkipWithError("a request failed or timed out");
      break;
    }
}
BENCHMARK(BM_AddressListDuringLogins)->Unit(benchmark::kMillisecond)->UseRealTime();

// loginsAnIteration() logins in each iteration: one after another, or all at once.
void runLogins(benchmark::State& state, int concurrent) {
  if (!ready(state)) return;
  const int perClient = loginsAnIteration() / concurrent;
  std::vector<std::unique_ptr<StoreClient>> clients;
  for (int i = 0; i < concurrent; ++i) clients.push_back(std::make_unique<StoreClient>());
  const auto started = Clock::now();
  for (auto _ : state) {
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (auto& c : clients)
      threads.emplace_back([&, client = c.get()] {
        for (int i = 0; i < perClient && !failed; ++i)
          if (!client->login()) failed = true;
      });
    for (auto& t : threads) t.join();
    if (failed) {
      state.SkipWithError("a login failed or timed out");
      break;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  if (seconds > 0) state.counters["logins/s"] = double(state.iterations()) * concurrent * perClient / seconds;
}

void BM_LoginsOneAtATime(benchmark::State& state) { runLogins(state, 1); }
BENCHMARK(BM_LoginsOneAtATime)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoginsOnEveryCore(benchmark::State& state) { runLogins(state, loginsAnIteration()); }
BENCHMARK(BM_LoginsOnEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::printf("cores: %u (BM_LoginsOneAtATime and BM_LoginsOnEveryCore each do %d logins an iteration)\n", cores(),
              loginsAnIteration());
  std::fflush(stdout);
  int code = bench::runBenchmarks(
      argc, argv,
      {{"BM_AddressListDuringLogins", "BM_AddressListAlone"}, {"BM_LoginsOneAtATime", "BM_LoginsOnEveryCore"}});
  storeSlot().reset();  // stops the store
  return code;
}
