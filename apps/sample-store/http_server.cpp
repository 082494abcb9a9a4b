// The sample store's HTTP server on Boost.Asio and Boost.Beast. One network thread owns every
// connection and reads requests without blocking; a whole request goes to a worker thread, which
// runs the store's handler, and its reply comes back to the network thread to be written. Every
// connection has a deadline for what it is waiting for (a request to begin, a request to arrive
// whole, a reply to be taken), so a client that sends a byte now and then is closed on time and
// holds up no one meanwhile.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <sys/resource.h>

#include "foundation/log.h"
#include "foundation/text.h"
#include "http_request.h"
#include "request_log.h"
#include "sample_store.h"

namespace sample {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// How much is read from a socket at a time.
constexpr std::size_t kReadChunk = 64 * 1024;
// How long a refused connection is given to take its refusal before it is closed.
constexpr std::chrono::seconds kLingerTime{1};

// Runs jobs on threads started as they are needed: a thread is started whenever more jobs wait
// than threads are idle (up to `max`); threads stay for later jobs until shutdown.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t max) : max_(std::max<std::size_t>(1, max)) {}
  ~WorkerPool() { shutdown(); }

  void enqueue(std::function<void()> job) {
    std::unique_lock lock(mu_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
    if (jobs_.size() > idle_ && workers_.size() < max_) workers_.emplace_back([this] { work(); });
    else cv_.notify_one();
  }

  // Runs what is queued, then ends every thread.
  void shutdown() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
    for (auto& w : workers_)
      if (w.joinable()) w.join();  // no thread is added once stopping_ is set
  }

 private:
  void work() {
    std::unique_lock lock(mu_);
    for (;;) {
      ++idle_;
      cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      if (jobs_.empty()) return;  // stopping, with nothing left to run
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  const std::size_t max_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

const char* refusalMessage(int status) {
  switch (status) {
    case 411:
      return "请求须注明长度";
    case 413:
      return "请求过大";
    case 414:
      return "请求地址过长";
    case 431:
      return "请求头过大";
    case 503:
      return "连接过多，请稍后再试";
    default:
      return "请求有误";
  }
}

// The open file limit of the process, less a margin for the store's own files.
std::size_t openFileRoom() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return limit.rlim_cur > 128 ? std::size_t(limit.rlim_cur - 128) : 16;
}

}  // namespace

struct Server::Impl {
  Store& store;
  ServerLimits limits;
  // Open connections by client address, and in all (sessions count themselves in and out).
  std::mutex countsMu;
  std::map<std::string, std::size_t> byAddress;
  std::size_t open = 0;
  WorkerPool workers;
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptPause{io};
  std::thread thread;
  std::atomic<bool> running{false};

  Impl(Store& s, ServerLimits l) : store(s), limits(l), workers(l.workers) {
    limits.connections = std::min(limits.connections, openFileRoom());
  }

  // Counts a new connection in; false (counting nothing) when its address or the server is full.
  bool admit(const std::string& address) {
    std::lock_guard lock(countsMu);
    auto& n = byAddress[address];
    if (n >= limits.connectionsPerAddress || open >= limits.connections) {
      if (n == 0) byAddress.erase(address);
      return false;
    }
    ++n;
    ++open;
    return true;
  }
  void release(const std::string& address) {
    std::lock_guard lock(countsMu);
    auto it = byAddress.find(address);
    if (it != byAddress.end() && --it->second == 0) byAddress.erase(it);
    --open;
  }

  void accept();
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Server::Impl& server, tcp::socket socket, std::string address, bool admitted)
      : server_(server), stream_(std::move(socket)), address_(std::move(address)), admitted_(admitted) {}
  ~Session() {
    if (admitted_) server_.release(address_);
  }

  void start() {
    if (!admitted_) return refuse(503, "connection refused: too many connections");
    awaitRequest();
  }

 private:
  using Parser = http::request_parser<http::string_body>;

  // A request begins within the idle time (keep-alive); its first bytes start its own deadline.
  void awaitRequest() {
    if (buffer_.size() > 0) return readHeader();
    stream_.expires_after(server_.limits.idle);
    stream_.async_read_some(buffer_.prepare(kReadChunk),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->close();
                              self->buffer_.commit(n);
                              self->readHeader();
                            });
  }

  void readHeader() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(Server::kMaxHeaderBytes));
    // No limit while the header is read: the length is checked here once the header is in, to
    // answer as the store does (Boost 1.74 reads an empty optional as a limit below every length).
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    stream_.expires_after(server_.limits.request);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
  }

  void onHeader(beast::error_code ec) {
    if (ec == http::error::header_limit) {
      // The request line never ended (no target was read): the target is too long; else the
      // fields are too many.
      return refuse(parser_->get().target().empty() ? 414 : 431, "header too large");
    }
    if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::error::operation_aborted)
      return close();
    if (ec) return refuse(400, "malformed request (" + ec.message() + ")");
    const auto& head = parser_->get();
    const std::size_t fields = static_cast<std::size_t>(std::distance(head.begin(), head.end()));
    if (fields > Server::kMaxHeaderCount) return refuse(431, std::to_string(fields) + " header fields");
    if (head.target().size() > Server::kMaxTargetBytes) return refuse(414, "target too long");
    if (head.find(http::field::transfer_encoding) != head.end()) return refuse(411, "chunked body refused");
    const auto length = parser_->content_length();
    const bool asksFirst = beast::iequals(head[http::field::expect], "100-continue");
    if (length && *length > Server::kMaxBodyBytes) {
      if (asksFirst) return refuse(413, "body refused before it was sent");
      return discardBody(*length);
    }
    if (asksFirst && length && *length > 0) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      return asio::async_write(stream_, asio::buffer(kContinue),
                               [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                 if (ec) return self->close();
                                 self->readBody();
                               });
    }
    readBody();
  }

  void readBody() {
    parser_->body_limit(Server::kMaxBodyBytes);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec == http::error::body_limit) return self->refuse(413, "body too large");
      if (ec) return self->close();
      self->dispatch();
    });
  }

  // A body over the cap sent without asking first: its bytes are read and dropped (within the
  // request's deadline), then the request is refused.
  void discardBody(std::uint64_t left) {
    const std::size_t buffered = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), left));
    buffer_.consume(buffered);
    left -= buffered;
    if (left == 0) return refuse(413, "body discarded");
    stream_.async_read_some(buffer_.prepare(static_cast<std::size_t>(std::min<std::uint64_t>(left, kReadChunk))),
                            [self = shared_from_this(), left](beast::error_code ec, std::size_t n) {
                              if (ec) return self->close();
                              self->buffer_.commit(n);
                              self->discardBody(left);
                            });
  }

  // The request goes to a worker; its reply comes back here.
  void dispatch() {
    auto message = std::make_shared<http::request<http::string_body>>(parser_->release());
    parser_.reset();
    const auto started = Clock::now();
    server_.workers.enqueue([self = shared_from_this(), message, started] {
      Pairs form;
      Request request = self->requestOf(*message, form);
      Reply reply;
      try {
        reply = self->server_.store.handle(request);
      } catch (const std::exception& e) {
        // The details go to the log, never to the client.
        fnd::log("sample-store: " + request.method + " " + request.path + " failed: " + e.what());
        reply = Reply::failure("服务器繁忙，请稍后再试", 500);
      }
      const long ms = long(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
      fnd::log(requestLogLine(request, form, reply.status, ms));
      const bool head = message->method() == http::verb::head;
      const bool keepAlive = message->keep_alive();
      const unsigned version = message->version();
      asio::post(self->stream_.get_executor(), [self, reply = std::move(reply), keepAlive, head, version]() mutable {
        self->write(std::move(reply), keepAlive, head, version);
      });
    });
  }

  Request requestOf(const http::request<http::string_body>& m, Pairs& form) const {
    Request r;
    r.method = std::string(m.method_string());
    if (m.method() == http::verb::head) r.method = "GET";
    r.target = std::string(m.target());
    const std::size_t mark = r.target.find('?');
    r.path = decodeComponent(std::string_view(r.target).substr(0, mark), false);
    if (mark != std::string::npos) appendFormPairs(std::string_view(r.target).substr(mark + 1), r.params);
    r.body = m.body();
    for (const auto& field : m) r.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    r.remoteAddress = address_;
    const std::string contentType = fnd::lowercase(std::string(m[http::field::content_type]));
    if (contentType.starts_with("application/x-www-form-urlencoded")) {
      appendFormPairs(r.body, form);
      r.params.insert(r.params.end(), form.begin(), form.end());
    } else if (contentType.starts_with("multipart/form-data")) {
      const auto type = m[http::field::content_type];
      parseMultipart(std::string_view(type.data(), type.size()), r.body, r.params, r.files);
    }
    return r;
  }

  void write(Reply reply, bool keepAlive, bool head, unsigned version) {
    auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(reply.status), version);
    res->set(http::field::content_type, reply.contentType);
    res->body() = std::move(reply.body);
    res->keep_alive(keepAlive);
    res->prepare_payload();
    stream_.expires_after(server_.limits.write);
    auto done = [self = shared_from_this(), res, keepAlive](beast::error_code ec, std::size_t) {
      if (ec || !keepAlive) return self->close();
      self->awaitRequest();
    };
    if (head) {
      auto serializer = std::make_shared<http::response_serializer<http::string_body>>(*res);
      http::async_write_header(stream_, *serializer,
                               [serializer, done](beast::error_code ec, std::size_t n) { done(ec, n); });
    } else {
      http::async_write(stream_, *res, std::move(done));
    }
  }

  // Answers with the store's refusal and closes, letting the client read the answer first.
  void refuse(int status, const std::string& why) {
    fnd::log("sample-store: " + address_ + " -> " + std::to_string(status) + " (" + why + ")");
    Reply reply = Reply::failure(refusalMessage(status), status);
    auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
    res->set(http::field::content_type, reply.contentType);
    res->body() = std::move(reply.body);
    res->keep_alive(false);
    res->prepare_payload();
    parser_.reset();
    stream_.expires_after(server_.limits.write);
    http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
      if (ec) return self->close();
      self->linger();
    });
  }

  // Shuts the sending side and drops what still arrives for a moment: closing a socket with unread
  // bytes would reset the connection, and the client might lose the answer.
  void linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kLingerTime);
    drain();
  }
  void drain() {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(kReadChunk),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->close();
                              self->drain();
                            });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  Server::Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  const std::string address_;
  const bool admitted_;
};

}  // namespace

void Server::Impl::accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (ec) {
      // Out of file descriptors (or another passing failure): try again shortly.
      fnd::log("sample-store: accept: " + ec.message());
      acceptPause.expires_after(std::chrono::milliseconds(100));
      acceptPause.async_wait([this](beast::error_code e) {
        if (!e) accept();
      });
      return;
    }
    beast::error_code addressError;
    const auto endpoint = socket.remote_endpoint(addressError);
    std::string address = addressError ? std::string() : endpoint.address().to_string();
    socket.set_option(tcp::no_delay(true), addressError);
    const bool admitted = admit(address);
    std::make_shared<Session>(*this, std::move(socket), std::move(address), admitted)->start();
    accept();
  });
}

Server::Server(Store& store, ServerLimits limits) : impl_(std::make_unique<Impl>(store, limits)) {}

Server::~Server() {
  stop();
  impl_->workers.shutdown();  // the handlers still running finish; their replies are dropped with the connections
}

int Server::bind(const std::string& host, int port) {
  beast::error_code ec;
  tcp::resolver resolver(impl_->io);
  const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, ec);
  if (ec || found.empty()) return -1;
  const tcp::endpoint endpoint = found.begin()->endpoint();
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  // SO_REUSEADDR only: a restart may bind while old connections linger, but a port another
  // program listens on stays busy.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    beast::error_code ignored;
    acceptor.close(ignored);
    return -1;
  }
  return acceptor.local_endpoint().port();
}

void Server::run() {
  if (!impl_->acceptor.is_open()) return;
  impl_->accept();
  impl_->running = true;
  impl_->io.run();
}

void Server::start() {
  impl_->thread = std::thread([this] { run(); });
  // Return once it serves, as a caller expects of a started server.
  while (!impl_->running && impl_->acceptor.is_open() && !impl_->io.stopped())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Server::stop() {
  impl_->io.stop();
  if (impl_->thread.joinable() && impl_->thread.get_id() != std::this_thread::get_id()) impl_->thread.join();
}

}  // namespace sample
