#include "sample_store.h"

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <httplib.h>
#include <unistd.h>

#include "foundation/log.h"

namespace sample {

namespace {

std::map<std::string, Handler>& registry() {
  static std::map<std::string, Handler> routes;  // "METHOD path"
  return routes;
}

std::string randomHex(std::size_t chars) {
  thread_local std::mt19937_64 gen{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string out;
  while (out.size() < chars) {
    std::uint64_t r = gen();
    for (int i = 0; i < 16 && out.size() < chars; ++i) out += hex[(r >> (i * 4)) & 0xF];
  }
  return out;
}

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

Store::Store(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

Reply Store::handle(const Request& request) {
  auto it = registry().find(request.method + " " + request.path);
  if (it == registry().end()) return Reply::failure("未知接口", 404);
  return it->second(*this, request);
}

fnd::Value Store::data(const std::string& name) {
  std::lock_guard lock(mu_);
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  fnd::Value v;  // null
  std::filesystem::path file = dataDir_ / name;
  // Only files inside the data folder are read.
  auto rel = file.lexically_normal().lexically_relative(dataDir_.lexically_normal());
  if (!rel.empty() && *rel.begin() != "..") {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::stringstream ss;
      ss << in.rdbuf();
      std::string error;
      if (auto parsed = fnd::parseJson(ss.str(), &error)) v = std::move(*parsed);
      else fnd::log("sample-store: " + name + " is not valid JSON: " + error);
    }
  }
  cache_[name] = v;
  return v;
}

std::string Store::issueToken() {
  std::string token = randomHex(32);
  std::lock_guard lock(mu_);
  tokens_.push_back(token);
  return token;
}

bool Store::isIssuedToken(const std::string& token) const {
  std::lock_guard lock(mu_);
  for (const auto& t : tokens_)
    if (t == token) return true;
  return false;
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

  explicit Impl(Store& s) : store(s) {}

  void serve(const httplib::Request& req, httplib::Response& res) {
    auto started = std::chrono::steady_clock::now();
    Request r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    r.body = req.body;
    for (const auto& [k, v] : req.params) r.params.emplace_back(k, v);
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
  http.set_tcp_nodelay(true);
  http.set_keep_alive_max_count(100000);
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
  if (port == 0) return impl_->http.bind_to_any_port(host);
  return impl_->http.bind_to_port(host, port) ? port : -1;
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
