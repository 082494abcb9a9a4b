#include "sample_store.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <list>
#include <sstream>
#include <thread>

#include <httplib.h>
#include <openssl/rand.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/log.h"
#include "catalogue_store.h"
#include "coupon_store.h"
#include "giftcard_store.h"
#include "member_store.h"
#include "order_store.h"
#include "payment_store.h"
#include "review_store.h"

namespace sample {

namespace {

std::map<std::string, Handler>& registry() {
  static std::map<std::string, Handler> routes;  // "METHOD path"
  return routes;
}

// `bytes` bytes from the system's cryptographic generator as hex digits; nothing when it fails.
std::optional<std::string> secureRandomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) return std::nullopt;
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char b : raw) {
    out += hex[b >> 4];
    out += hex[b & 0xF];
  }
  return out;
}

// Runs each connection on a worker of its own: a worker is started whenever more connections
// wait than workers are idle (up to `max`), so connections kept open without requests never keep
// a new one waiting. Workers stay for later connections until shutdown.
class ConnectionPool : public httplib::TaskQueue {
 public:
  explicit ConnectionPool(std::size_t max) : max_(max) {}
  ~ConnectionPool() override = default;

  void enqueue(std::function<void()> fn) override {
    std::unique_lock lock(mu_);
    jobs_.push_back(std::move(fn));
    if (jobs_.size() > idle_ && workers_.size() < max_) workers_.emplace_back([this] { work(); });
    else cv_.notify_one();
  }

  void shutdown() override {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
    for (auto& w : workers_) w.join();  // no worker is added once stopping_ is set
  }

 private:
  void work() {
    std::unique_lock lock(mu_);
    for (;;) {
      ++idle_;
      cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      if (jobs_.empty()) return;  // stopping, with nothing left to run
      auto fn = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      fn();
      lock.lock();
    }
  }

  const std::size_t max_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::list<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace

std::string Request::param(std::string_view key) const {
  for (const auto& [k, v] : params)
    if (k == key) return v;
  return {};
}

Reply Reply::json(const fnd::Value& v, int status) {
  Reply r;
  r.status = status;
  r.body = fnd::toJson(v);
  return r;
}

Reply Reply::failure(std::string_view message, int status) {
  fnd::Value v = fnd::Value::object();
  v["success"] = 0;
  v["message"] = std::string(message);
  return json(v, status);
}

Route::Route(const char* method, const char* path, Handler handler) {
  registry()[std::string(method) + " " + path] = std::move(handler);
}

Store::Store(std::filesystem::path dataDir, TokenLimits limits, int hashCost)
    : dataDir_(std::move(dataDir)), limits_(std::move(limits)), hashCost_(hashCost) {}

Store::~Store() = default;

MemberStore& Store::members() {
  std::call_once(membersOpened_, [this] {
    members_ = std::make_unique<MemberStore>(
        dataDir_ / kStoreDatabaseName, data("member/members.json"),
        [this] { return fnd::Value(catalogue().listItems()); }, hashCost_);
  });
  return *members_;
}

CatalogueStore& Store::catalogue() {
  std::call_once(catalogueOpened_, [this] {
    catalogue_ = std::make_unique<CatalogueStore>(dataDir_ / kStoreDatabaseName,
                                                  [this] { return readData("catalogue/products.json"); });
  });
  return *catalogue_;
}

PaymentStore& Store::payments() {
  std::call_once(paymentsOpened_, [this] {
    payments_ = std::make_unique<PaymentStore>(dataDir_, data("order/payment.json"), OrderStore::of(*this));
  });
  return *payments_;
}

CouponStore& Store::coupons() {
  std::call_once(couponsOpened_, [this] {
    coupons_ = std::make_unique<CouponStore>(dataDir_ / kStoreDatabaseName, readData("coupon/events.json"));
  });
  return *coupons_;
}

ReviewStore& Store::orderReviews() {
  std::call_once(orderReviewsOpened_,
                 [this] { orderReviews_ = std::make_unique<ReviewStore>(dataDir_ / kStoreDatabaseName); });
  return *orderReviews_;
}

Reply Store::handle(const Request& request) {
  auto it = registry().find(request.method + " " + request.path);
  // A path that ends in an id: the route of its folder ("/api/app/100/item/*").
  if (it == registry().end())
    it = registry().find(request.method + " " + request.path.substr(0, request.path.rfind('/') + 1) + "*");
  if (it == registry().end()) return Reply::failure("未知接口", 404);
  return it->second(*this, request);
}

// The file is read and parsed, and the value copied, outside the lock: the lock is shared with
// the tokens of every request. Two first readers of a file may both parse it; one value is kept.
fnd::Value Store::data(const std::string& name) {
  std::shared_ptr<const fnd::Value> cached;
  {
    std::lock_guard lock(mu_);
    if (auto it = cache_.find(name); it != cache_.end()) cached = it->second;
  }
  if (!cached) {
    auto v = std::make_shared<const fnd::Value>(readData(name));
    std::lock_guard lock(mu_);
    cached = cache_.try_emplace(name, std::move(v)).first->second;
  }
  return *cached;
}

std::shared_ptr<const std::string> Store::preparedJson(const std::string& name) {
  {
    std::lock_guard lock(mu_);
    if (auto it = prepared_.find(name); it != prepared_.end()) return it->second;
  }
  const fnd::Value v = readData(name);
  if (!v.is_object()) return nullptr;
  auto text = std::make_shared<const std::string>(fnd::toJson(v));
  std::lock_guard lock(mu_);
  return prepared_.try_emplace(name, std::move(text)).first->second;
}

void Store::prepare() {
  catalogue().products();  // seeded when new, and read in
  members();
  coupons();
  orderReviews();
  payments();  // with the orders
  GiftCardStore::of(*this);
  for (const char* name : {"region/tree.json", "region/regions.json"}) preparedJson(name);
}

fnd::Value Store::readData(const std::string& name) const {
  fnd::Value v;  // null
  // Only files inside the data folder are read: the check compares the paths with every symbolic
  // link resolved, and the resolved path is the one opened.
  std::error_code ec, fileEc;
  auto root = std::filesystem::canonical(dataDir_, ec);
  auto file = std::filesystem::weakly_canonical(dataDir_ / name, fileEc);
  auto rel = file.lexically_relative(root);
  if (!ec && !fileEc && !rel.empty() && rel != "." && *rel.begin() != "..") {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::stringstream ss;
      ss << in.rdbuf();
      std::string error;
      if (auto parsed = fnd::parseJson(ss.str(), &error)) v = std::move(*parsed);
      else fnd::log("sample-store: " + name + " is not valid JSON: " + error);
    }
  }
  return v;
}

std::optional<std::string> Store::issueToken() {
  auto token = secureRandomHex(16);
  if (!token) return std::nullopt;
  auto now = limits_.now();
  std::lock_guard lock(mu_);
  // Tokens expire in the order they were issued: drop the expired ones, then the oldest while full.
  while (!tokenOrder_.empty() && (tokens_.at(tokenOrder_.front()) <= now || tokenOrder_.size() >= limits_.capacity)) {
    tokens_.erase(tokenOrder_.front());
    tokenOrder_.pop_front();
  }
  if (limits_.capacity == 0) return token;
  tokens_[*token] = now + limits_.lifetime;
  tokenOrder_.push_back(*token);
  return token;
}

bool Store::isIssuedToken(const std::string& token) const {
  auto now = limits_.now();
  std::lock_guard lock(mu_);
  auto it = tokens_.find(token);
  return it != tokens_.end() && now < it->second;
}

std::vector<std::string> Store::routes() {
  std::vector<std::string> out;
  for (const auto& [k, _] : registry()) out.push_back(k);
  return out;
}

std::filesystem::path Store::defaultDataDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::current_path() : exe.parent_path()) / "sample-store-data";
}

// --- Server ----------------------------------------------------------------------------------

struct Server::Impl {
  Store& store;
  httplib::Server http;
  std::thread thread;
  int listener = -1;  // the socket httplib made last, which bind() then listens on

  explicit Impl(Store& s) : store(s) {}

  // A request httplib must not read the body of: chunked (no length to check, and httplib 0.11
  // would read it whole) -> 411; a stated length over the cap -> 413. 0 when it may be read.
  static int refusal(const httplib::Request& req) {
    if (req.has_header("Transfer-Encoding")) return 411;
    if (!req.has_header("Content-Length")) return 0;
    std::string length = req.get_header_value("Content-Length");
    errno = 0;
    unsigned long long n = std::strtoull(length.c_str(), nullptr, 10);
    return length[0] != '-' && (errno == ERANGE || n > Server::kMaxBodyBytes) ? 413 : 0;
  }

  static void failure(httplib::Response& res, int status) {
    const char* message = status == 411 ? "请求须注明长度" : status == 413 ? "请求过大" : "请求有误";
    Reply reply = Reply::failure(message, status);
    res.status = status;
    res.set_content(reply.body, reply.contentType);
  }

  // Runs before httplib reads a body. A request without a stated length has no body and is served
  // here (httplib would read a POST without a length until the peer closes). A length over the cap
  // goes on to httplib, which discards that many bytes without keeping them, then answers 413.
  httplib::Server::HandlerResponse screen(const httplib::Request& req, httplib::Response& res) {
    if (req.has_header("Transfer-Encoding")) {
      failure(res, 411);
      fnd::log(req.method + " " + req.target + " -> 411 (chunked body refused)");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_header("Content-Length")) return httplib::Server::HandlerResponse::Unhandled;
    serve(req, res);
    return httplib::Server::HandlerResponse::Handled;
  }

  // A client that asks before sending its body ("Expect: 100-continue", as libcurl does for large
  // bodies) hears of a refusal at once and sends nothing.
  int expectContinue(const httplib::Request& req, httplib::Response& res) {
    int status = refusal(req);
    if (status == 0) return 100;
    failure(res, status);
    fnd::log(req.method + " " + req.target + " -> " + std::to_string(status) + " (body refused before it was sent)");
    return status;
  }

  void serve(const httplib::Request& req, httplib::Response& res) {
    auto started = std::chrono::steady_clock::now();
    Request r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    r.body = req.body;
    for (const auto& [k, v] : req.params) r.params.emplace_back(k, v);
    for (const auto& [k, part] : req.files)  // the text fields of a multipart form
      if (part.filename.empty()) r.params.emplace_back(k, part.content);
      else r.files.push_back({k, part.filename, part.content_type, part.content});
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    Reply reply = store.handle(r);
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType);
    // One line per request; the values of secret names are masked wherever they stand.
    std::vector<std::string> secrets;
    for (const auto& [k, v] : req.params)
      if (fnd::isSecretKey(k)) secrets.push_back(v);
    std::string line = r.method + " " + fnd::maskRequestTarget(r.target, secrets);
    if (!req.body.empty() && req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
      line += " form:";
      for (const auto& [k, v] : req.params) line += " " + k + "=" + fnd::maskedValue(k, v);
    }
    long ms = long(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    fnd::log(line + " -> " + std::to_string(reply.status) + " (" + std::to_string(ms) + " ms)");
  }
};

Server::Server(Store& store) : impl_(std::make_unique<Impl>(store)) {
  auto& http = impl_->http;
  http.new_task_queue = [] { return new ConnectionPool(kMaxWorkers); };
  // SO_REUSEADDR only: a restart may bind while old connections linger, but a port another
  // program listens on stays busy (httplib's default, SO_REUSEPORT, would share it).
  http.set_socket_options([this](int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    impl_->listener = sock;
  });
  http.set_tcp_nodelay(true);
  http.set_keep_alive_max_count(100000);
  http.set_keep_alive_timeout(kKeepAliveSeconds);
  http.set_read_timeout(kReadSeconds);
  http.set_write_timeout(kReadSeconds);
  http.set_payload_max_length(kMaxBodyBytes);
  http.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { return impl_->screen(req, res); });
  http.set_expect_100_continue_handler(
      [this](const httplib::Request& req, httplib::Response& res) { return impl_->expectContinue(req, res); });
  // httplib's own refusals (413 after discarding a body, 400 for a malformed request) get the
  // store's reply shape.
  http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    Impl::failure(res, res.status);
    fnd::log(req.method + " " + req.target + " -> " + std::to_string(res.status));
  });
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->serve(req, res); };
  http.Get(".*", handler);
  http.Post(".*", handler);
  http.Put(".*", handler);
  http.Patch(".*", handler);
  http.Delete(".*", handler);
  http.Options(".*", handler);
}

Server::~Server() { stop(); }

int Server::bind(const std::string& host, int port) {
  int bound = port == 0 ? impl_->http.bind_to_any_port(host) : impl_->http.bind_to_port(host, port) ? port : -1;
  // httplib queues 5 connections before accepting; a burst beyond that waits for the client's
  // connection retry (a second or more). Listening again on Linux only widens the queue.
  if (bound > 0) ::listen(impl_->listener, SOMAXCONN);
  return bound;
}

void Server::run() { impl_->http.listen_after_bind(); }

void Server::start() {
  impl_->thread = std::thread([this] { run(); });
  // stop() before the listener runs would be lost: return once it runs.
  while (!impl_->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Server::stop() {
  impl_->http.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace sample
