#include "support/store_server.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "foundation/http_client.h"
#include "ui/image.h"

namespace {

// The first of duplicate keys wins: a=1&a=2 gives 1 for a. A missing key and an empty value both
// give an empty string.
std::string firstOf(const StorePairs& pairs, std::string_view key) {
  for (const auto& [k, v] : pairs)
    if (k == key) return v;
  return {};
}

// "a=1&b=%20x" -> {{"a","1"},{"b"," x"}}, in order.
StorePairs decodePairs(const std::string& text) {
  StorePairs out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t amp = text.find('&', i);
    if (amp == std::string::npos) amp = text.size();
    std::string item = text.substr(i, amp - i);
    if (!item.empty()) {
      std::size_t eq = item.find('=');
      // Only the first '=' splits: a=b=c gives a and b=c, while a bare flag becomes a key with an
      // empty value.
      std::string k = item.substr(0, eq), v = eq == std::string::npos ? "" : item.substr(eq + 1);
      // Decoding comes after splitting, so an escaped %26 or %3D stays inside its key or value.
      // The true turns '+' into a space.
      out.emplace_back(httplib::detail::decode_url(k, true), httplib::detail::decode_url(v, true));
    }
    i = amp + 1;
  }
  return out;
}

std::string boundaryOf(const std::string& contentType) {
  auto pos = contentType.find("boundary=");
  if (pos == std::string::npos) return {};
  // 9 is the length of "boundary=". From boundary="ab"; x the cut at ';' leaves "ab" in quotes,
  // and the next step strips them.
  std::string b = contentType.substr(pos + 9);
  if (auto semi = b.find(';'); semi != std::string::npos) b.resize(semi);
  if (b.size() >= 2 && b.front() == '"' && b.back() == '"') b = b.substr(1, b.size() - 2);
  return b;
}

}  // namespace

int freeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port is still zero here, which lets the system choose a free one; getsockname reads it
  // back. Nothing reserves it once the socket is closed.
  bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
  ::close(fd);
  return ok ? ntohs(a.sin_port) : 0;
}

std::string StoreRequest::query(std::string_view key) const { return firstOf(queryPairs, key); }
std::string StoreRequest::form(std::string_view key) const {
  // Parts with a file name are uploads and are passed over here; part() finds those too.
  if (!parts.empty())
    for (const auto& p : parts)
      if (p.name == key && p.fileName.empty()) return p.data;
  return firstOf(formPairs, key);
}
std::string StoreRequest::header(std::string_view key) const { return fnd::headerValue(headers, key).value_or(""); }
bool StoreRequest::hasHeader(std::string_view key) const { return fnd::headerValue(headers, key).has_value(); }
// The pointer leads into this request's own parts, so keep the StoreRequest alive while using it:
// last() returns one by value.
const StorePart* StoreRequest::part(std::string_view name) const {
  for (const auto& p : parts)
    if (p.name == name) return &p;
  return nullptr;
}
// The flag keeps "/a?" distinct from "/a", as both have an empty query.
std::string StoreRequest::target() const { return hasQueryMark ? path + "?" + rawQuery : path; }

struct StoreServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mu;
  std::condition_variable stopCv;
  // Never set back to false: a restart makes a new Impl.
  bool stopping = false;
  std::size_t releases = 0;                   // release() calls so far: a held request waits for the next one
  std::size_t holding = 0;                    // held requests waiting
  std::map<std::string, StoreReply> replies;  // "METHOD path"
  StoreReply fallback = [] {
    StoreReply r;
    r.status = 404;
    r.body = "{}";
    return r;
  }();
  std::vector<StoreRequest> log;

  // Called with mu held.
  std::optional<StoreReply> find(const std::string& method, const std::string& path) {
    // An exact method beats "*", and the fallback comes last. The path has no query, so GET /a?x=1
    // tries "GET /a", then "* /a".
    if (auto it = replies.find(method + " " + path); it != replies.end()) return it->second;
    if (auto it = replies.find("* " + path); it != replies.end()) return it->second;
    return fallback;
  }

  void handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
    StoreRequest r;
    r.method = req.method;
    auto q = req.target.find('?');
    r.path = req.target.substr(0, q);
    r.hasQueryMark = q != std::string::npos;
    if (r.hasQueryMark) r.rawQuery = req.target.substr(q + 1);
    r.queryPairs = decodePairs(r.rawQuery);
    // The library adds these four entries itself; without them the log holds what the client sent.
    for (const auto& [k, v] : req.headers)
      if (k != "REMOTE_ADDR" && k != "REMOTE_PORT" && k != "LOCAL_ADDR" && k != "LOCAL_PORT")
        r.headers.emplace_back(k, v);
    r.remotePort = req.remote_port;
    std::string contentType = req.get_header_value("Content-Type");
    if (reader) {
      if (req.is_multipart_form_data()) {
        r.boundary = boundaryOf(contentType);
        (*reader)(
            [&](const httplib::MultipartFormData& file) {
              // The library announces a part before delivering its data in chunks, so each chunk
              // belongs to the last part added.
              r.parts.push_back({file.name, file.filename, file.content_type, {}});
              return true;
            },
            [&](const char* data, std::size_t n) {
              r.parts.back().data.append(data, n);
              return true;
            });
      } else {
        (*reader)([&](const char* data, std::size_t n) {
          r.body.append(data, n);
          return true;
        });
      }
    } else {
      r.body = req.body;
    }
    // Tests the prefix only, so a type followed by "; charset=utf-8" still counts as a form.
    if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0) r.formPairs = decodePairs(r.body);
    // The reply is the one set when the request was logged: a test that saw the request arrive
    // may set the next reply without changing this one's.
    StoreReply reply;
    {
      std::lock_guard lock(mu);
      log.push_back(r);
      reply = *find(r.method, r.path);
    }
    if (reply.delaySeconds > 0) {
      std::unique_lock lock(mu);
      // A timed wait rather than a sleep lets stop() cut the delay short. release() notifies the
      // same condition variable, but the predicate ignores it.
      stopCv.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds), [&] { return stopping; });
    }
    if (reply.held) {
      std::unique_lock lock(mu);
      // Waits for a change from the count seen now: with 2 releases so far, the third lets it go,
      // along with the others then waiting. A release() made after the request was logged but
      // before this point does not free it, so a test should first see holding() rise.
      const std::size_t arrived = releases;
      ++holding;
      stopCv.wait(lock, [&] { return stopping || releases != arrived; });
      --holding;
    }
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    if (reply.closeConnection) {
      // Promises 16 bytes more than the body and then delivers none, so the client sees the
      // transfer break off after the headers, even with an empty body.
      res.set_content_provider(reply.body.size() + 16, reply.contentType,
                               [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    } else {
      res.set_content(reply.body, reply.contentType);
    }
  }

  void start() {
    // A high limit keeps a connection open across many requests; the timeout closes one left idle
    // for a second.
    server.set_keep_alive_max_count(1000000);
    server.set_keep_alive_timeout(1);
    server.set_tcp_nodelay(true);
    auto plain = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res, nullptr); };
    auto withBody = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
      handle(req, res, &reader);
    };
    server.Get(".*", plain);
    server.Options(".*", plain);
    server.Post(".*", withBody);
    server.Put(".*", withBody);
    server.Patch(".*", withBody);
    server.Delete(".*", withBody);
    // Binding before the thread starts means the port is fixed by the time start() returns, so
    // reading it needs no lock.
    port = server.bind_to_any_port("127.0.0.1");
    // A listener that could not bind never runs: the wait below would not end.
    if (port <= 0) throw std::runtime_error("test store: no port to listen on");
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() before the listener runs would be lost: return once it runs.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void stop() {
    {
      // Set under the lock so that a handler about to wait cannot miss the notification. Delayed
      // and held handlers must wake before the join, as the listener ends only when its workers
      // have.
      std::lock_guard lock(mu);
      stopping = true;
    }
    stopCv.notify_all();
    server.stop();
    if (thread.joinable()) thread.join();
  }
};

StoreServer::StoreServer() = default;
StoreServer::~StoreServer() { stop(); }

// The reference is good until stop(), which destroys the Impl.
StoreServer::Impl& StoreServer::started() {
  if (!impl_) {
    impl_ = std::make_unique<Impl>();
    impl_->start();
  }
  return *impl_;
}

void StoreServer::stop() {
  // A second call does nothing, so the destructor may follow a stop() in TearDown.
  if (!impl_) return;
  impl_->stop();
  impl_.reset();
}

void StoreServer::reply(std::string method, std::string path, std::string body, int status) {
  StoreReply r;
  r.body = std::move(body);
  r.status = status;
  reply(std::move(method), std::move(path), std::move(r));
}

void StoreServer::reply(std::string method, std::string path, StoreReply reply) {
  Impl& s = started();
  std::lock_guard lock(s.mu);
  // Replaces an earlier reply for the same key; requests already logged keep the copy they took.
  s.replies[method + " " + path] = std::move(reply);
}

void StoreServer::replyPicture(std::string path, ui::Size size) {
  auto png = ui::Image::withColor(ui::Color::grayColor(), size)->pngData();
  StoreReply picture;
  picture.body.assign(png.begin(), png.end());
  picture.contentType = "image/png";
  reply("GET", std::move(path), std::move(picture));
}

void StoreServer::replyDefault(StoreReply reply) {
  Impl& s = started();
  std::lock_guard lock(s.mu);
  s.fallback = std::move(reply);
}

std::size_t StoreServer::holding() const {
  if (!impl_) return 0;
  std::lock_guard lock(impl_->mu);
  return impl_->holding;
}

void StoreServer::release() {
  if (!impl_) return;
  {
    std::lock_guard lock(impl_->mu);
    ++impl_->releases;
  }
  impl_->stopCv.notify_all();
}

int StoreServer::port() { return started().port; }
std::string StoreServer::baseUrl() { return "http://127.0.0.1:" + std::to_string(port()); }
std::string StoreServer::url(std::string_view path) { return baseUrl() + std::string(path); }

std::vector<StoreRequest> StoreServer::all() const {
  if (!impl_) return {};
  // Copies the log under the lock, so the caller can walk it while the server goes on adding
  // requests.
  std::lock_guard lock(impl_->mu);
  return impl_->log;
}

std::size_t StoreServer::count() const {
  if (!impl_) return 0;
  std::lock_guard lock(impl_->mu);
  return impl_->log.size();
}

std::size_t StoreServer::count(std::string_view method, std::string_view path) const {
  if (!impl_) return 0;
  std::lock_guard lock(impl_->mu);
  std::size_t n = 0;
  // Each match adds 1. Paths are compared without the query, so "/a" counts /a?x=1 as well.
  for (const auto& r : impl_->log) n += r.method == method && r.path == path;
  return n;
}

StoreRequest StoreServer::last() const {
  auto requests = all();
  if (requests.empty()) {
    // Marks the test failed without stopping it: the checks that follow see an empty request.
    ADD_FAILURE() << "the store server has received no request";
    return {};
  }
  return requests.back();
}

void StoreServer::clearRequests() {
  if (!impl_) return;
  std::lock_guard lock(impl_->mu);
  // Empties the log only; the replies set so far stay in force.
  impl_->log.clear();
}
