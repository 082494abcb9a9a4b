// The sample store's HTTP server on Boost.Asio and Boost.Beast. Connections are read and written
// without blocking by one or two network threads, which run no handler: a request that arrived
// whole goes to the handler pool (handler_pool.h), whose thread makes the request of it, runs the
// store's handler and hands the reply back to be written; one that finds every handler busy and
// the pool's line full is answered 503 at once. A connection's turn on a network thread is one
// read of at most kReadChunk bytes, so bodies that arrive hold no other connection up for long.
// Each connection keeps to a strand of its own, and has a deadline for what it is waiting for (a request to begin, a
// request to arrive whole, a reply to be taken): a client that sends a byte now and then is closed on time and holds no
// thread meanwhile. What clients make the server hold is bounded: connections (when the server is full, the one that
// has waited longest for its request is closed to make room), the bytes of request bodies as they arrive, and the bytes
// of replies their clients have not taken.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffer_traits.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/optional.hpp>
#include <sys/resource.h>

#include "foundation/log.h"
#include "foundation/text.h"
#include "handler_pool.h"
#include "log_limits.h"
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
// How many connections waiting to be accepted are taken in one turn of the accepting chain.
constexpr std::size_t kAcceptsPerTurn = 64;
// How long a refused connection is given to take its refusal before it is closed.
constexpr std::chrono::seconds kLingerTime{1};
// The kernel's send buffer of a connection (Linux doubles it): with the one reply being written,
// what a client that reads nothing makes the server hold for it stays near 1 MB (autotuned, the
// buffer would grow to 4 MB).
constexpr int kSendBuffer = 256 * 1024;
// How often connections refused or closed for room are logged (with their count).
constexpr std::chrono::seconds kNoticeEvery{1};

constexpr const char* kBusy = "服务器繁忙，请稍后再试";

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

// A request body as a string that grows as its bytes arrive: the length a client states reserves
// nothing before the bytes come.
struct ArrivingBody {
  using value_type = std::string;
  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>&, value_type& body) : body_(body) {}
    void init(const boost::optional<std::uint64_t>& length, beast::error_code& ec) {
      stated_ = length.value_or(0);
      ec = {};
    }
    template <class Buffers>
    std::size_t put(const Buffers& buffers, beast::error_code& ec) {
      const std::size_t extra = beast::buffer_bytes(buffers);
      const std::size_t size = body_.size();
      // Doubling as it grows, but never past the stated length.
      if (size + extra > body_.capacity())
        body_.reserve(std::max<std::size_t>(size + extra, std::min<std::uint64_t>(stated_, 2 * body_.capacity())));
      // Appended, not resized and then copied over: the bytes are written once, not zeroed first.
      for (const auto b : beast::buffers_range_ref(buffers)) body_.append(static_cast<const char*>(b.data()), b.size());
      ec = {};
      return extra;
    }
    void finish(beast::error_code& ec) { ec = {}; }

   private:
    value_type& body_;
    std::uint64_t stated_ = 0;
  };
};

class Session;

}  // namespace

struct Server::Impl {
  Store& store;
  ServerLimits limits;
  // Open connections by client address, and in all (sessions count themselves in and out), and
  // the bytes of the bodies they hold likewise.
  std::mutex countsMu;
  std::map<std::string, std::size_t> byAddress;
  std::size_t open = 0;
  std::map<std::string, std::size_t> bodyByAddress;
  std::size_t bodyHeld = 0;
  // Connections waiting on their client for a request (from its start until it arrived whole), and
  // those whose reply their client has not taken, the longest waiting first; the replies' bytes.
  struct Queued {
    Session* session;
    std::weak_ptr<Session> owner;  // expired while the session ends
  };
  using Queue = std::list<Queued>;
  Queue waiting;
  Queue writing;
  std::size_t replyHeld = 0;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptPause{io};  // used by the accepting chain only
  std::thread thread;                  // the thread of start()
  std::atomic<bool> running{false};
  // The network threads besides the one of run().
  std::mutex threadsMu;
  std::vector<std::thread> threads;
  bool stopping = false;
  HandlerPool handlers;
  // Connections refused or closed for room: the first is logged at once, those after it as a count
  // each kNoticeEvery.
  std::mutex noticeMu;
  asio::steady_timer noticeTimer{io};
  bool noticing = false;
  std::size_t refusedSince = 0;
  std::size_t closedSince = 0;
  // Refusals of one address: the first few kinds in a second are logged, the others counted and
  // told each second.
  RefusalSummary refusals;
  std::mutex summaryMu;
  asio::steady_timer summaryTimer{io};
  bool summarising = false;

  Impl(Store& s, ServerLimits l) : store(s), limits(l), handlers(l.handlers, l.handlerLine, l.handlerIdle) {
    limits.connections = std::min(limits.connections, openFileRoom());
    limits.networkThreads = std::max<std::size_t>(1, limits.networkThreads);
  }

  // Counts a new connection in; false (counting nothing) when its address is full, or the server is
  // and no connection waits for a request. Else, when the server is full, the connection that has
  // waited longest for its request is counted out and returned in `evicted`, to be closed.
  bool admit(const std::string& address, std::shared_ptr<Session>& evicted);
  // The connection was counted in and has not been counted out (evicted): counts it out.
  void release(const std::string& address) {
    auto it = byAddress.find(address);
    if (it != byAddress.end() && --it->second == 0) byAddress.erase(it);
    --open;
  }

  // A session waits for its client to send a request (listed in `waiting`) or no longer does.
  void startWaiting(const std::shared_ptr<Session>& session);
  void stopWaiting(Session& session);
  // A reply of `bytes` is being written: counted with the replies held, then those that have waited
  // longest are dropped until the replies keep within the bound (the connections returned, to be
  // closed). replyTaken: its client took it.
  std::vector<std::shared_ptr<Session>> holdReply(const std::shared_ptr<Session>& session, std::size_t bytes);
  void replyTaken(Session& session);
  // The bytes of replies held for clients that have not taken them: a quarter of the bodies' bound
  // (64 MB), as a client takes its reply at once.
  std::size_t replyBytes() const { return limits.bodyBytes / 4; }
  // The session ends: counted out of everything it is counted in.
  void forget(Session& session);

  // Logs a connection refused (`closed`: closed for room) with `line` when none was lately, else
  // counts it for the next notice.
  void noteTurnedAway(bool closed, const std::string& line) {
    std::lock_guard lock(noticeMu);
    if (noticing) {
      ++(closed ? closedSince : refusedSince);
      return;
    }
    fnd::log(line);
    noticing = true;
    armNotice();
  }
  void armNotice() {
    noticeTimer.expires_after(kNoticeEvery);
    noticeTimer.async_wait([this](beast::error_code ec) {
      if (ec) return;
      std::lock_guard lock(noticeMu);
      if (refusedSince == 0 && closedSince == 0) {
        noticing = false;
        return;
      }
      fnd::log("sample-store: in the last second " + std::to_string(refusedSince) +
               " more connections refused (too many connections), " + std::to_string(closedSince) +
               " closed to make room");
      refusedSince = closedSince = 0;
      armNotice();
    });
  }

  // Logs the line of a refusal of that kind to that address unless the address had its lines
  // within the second (then it is counted, and the count logged once the second is over).
  void logRefusal(const std::string& address, const std::string& kind, const std::string& line) {
    if (refusals.admit(address, kind, Clock::now())) return fnd::log(line);
    std::lock_guard lock(summaryMu);
    if (!summarising) {
      summarising = true;
      armSummary();
    }
  }
  void armSummary() {
    summaryTimer.expires_after(kNoticeEvery);
    summaryTimer.async_wait([this](beast::error_code ec) {
      if (ec) return;
      for (const std::string& line : refusals.due(Clock::now())) fnd::log(line);
      std::lock_guard lock(summaryMu);
      if (refusals.counting()) armSummary();
      else summarising = false;
    });
  }
  // Logs a request's line; a refusal's (an error status, or a JSON answer of "success" 0) as
  // logRefusal does, its kind being the address, the method and path, the status and message.
  void logRequest(const std::string& address, const std::string& method, const std::string& line, const Reply& reply) {
    std::string message;
    if (reply.status < 400) {
      if (reply.body.size() > 1024 || !reply.body.starts_with("{")) return fnd::log(line);
      const auto answer = fnd::parseJson(reply.body);
      if (!answer || !answer->is_object()) return fnd::log(line);
      const fnd::Value success = answer->value("success", fnd::Value());
      if (success != 0 && success != "0" && success != false) return fnd::log(line);
      message = answer->value("message", fnd::Value()).is_string() ? answer->value("message", std::string()) : "";
    }
    // The method and path as the line shows them (masked and escaped), at most 200 bytes of it.
    const std::size_t pathEnd = std::min<std::size_t>(line.find_first_of("? ", method.size() + 1), 200);
    logRefusal(address,
               "sample-store: " + address + " " + line.substr(0, pathEnd) + " -> " + std::to_string(reply.status) +
                   (message.empty() ? "" : " " + message.substr(0, 200)),
               line);
  }

  // Whether `bytes` more of bodies from `address` keep within the bounds now.
  bool bodyFits(const std::string& address, std::uint64_t bytes) {
    std::lock_guard lock(countsMu);
    return bodyFitsLocked(address, bytes);
  }
  bool bodyFitsLocked(const std::string& address, std::uint64_t bytes) const {
    auto it = bodyByAddress.find(address);
    const std::size_t fromAddress = it == bodyByAddress.end() ? 0 : it->second;
    return bytes <= limits.bodyBytesPerAddress - std::min(fromAddress, limits.bodyBytesPerAddress) &&
           bytes <= limits.bodyBytes - std::min(bodyHeld, limits.bodyBytes);
  }
  // Counts `bytes` more of a body that holds `held` bytes in (adding them to `held`). When its
  // address or the server would hold more than its bound, counts the body out instead (`held`
  // becomes 0), at once, so that a body arriving beside it is not refused for the bytes of this
  // one, and returns false.
  bool holdBody(const std::string& address, std::size_t bytes, std::size_t& held) {
    std::lock_guard lock(countsMu);
    if (!bodyFitsLocked(address, bytes)) {
      releaseBodyLocked(address, std::exchange(held, 0));
      return false;
    }
    bodyByAddress[address] += bytes;
    bodyHeld += bytes;
    held += bytes;
    return true;
  }
  void releaseBody(const std::string& address, std::size_t bytes) {
    std::lock_guard lock(countsMu);
    releaseBodyLocked(address, bytes);
  }
  void releaseBodyLocked(const std::string& address, std::size_t bytes) {
    if (bytes == 0) return;
    auto it = bodyByAddress.find(address);
    if (it != bodyByAddress.end() && (it->second -= bytes) == 0) bodyByAddress.erase(it);
    bodyHeld -= bytes;
  }

  void accept();
  // A connection accepted: counted in (or refused) and started.
  void take(tcp::socket socket);
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Server::Impl& server, tcp::socket socket, std::string address, bool admitted)
      : counted_(admitted),
        server_(server),
        stream_(std::move(socket)),
        address_(std::move(address)),
        admitted_(admitted) {}
  ~Session() {
    releaseBody();
    server_.forget(*this);
  }

  // Starts on the connection's strand.
  void start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      if (!self->admitted_) {
        self->server_.noteTurnedAway(
            false, "sample-store: " + self->address_ + " -> 503 (connection refused: too many connections)");
        return self->answer(503, nullptr);
      }
      self->awaitRequest();
    });
  }

  // Closes the connection (from any thread), to make room for others.
  void evict() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->close(); });
  }

  const std::string& address() const { return address_; }

  // Kept by the server under its countsMu: whether the connection is counted in, where it is listed
  // (waiting for a request, or for its reply to be taken) and the bytes of its reply.
  bool counted_;
  std::optional<Server::Impl::Queue::iterator> waitingAt_;
  std::optional<Server::Impl::Queue::iterator> writingAt_;
  std::size_t heldReply_ = 0;

 private:
  using Parser = http::request_parser<ArrivingBody>;
  // How a request asks to be answered: whether the connection stays open, whether it is a HEAD
  // request (the header only), its HTTP version.
  struct Answer {
    bool keepAlive;
    bool head;
    unsigned version;
  };

  // A request begins within the idle time (keep-alive); its first bytes start its own deadline.
  void awaitRequest() {
    server_.startWaiting(shared_from_this());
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
    releaseBody();  // the last request's, whichever way it ended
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
    // A client that went away (a request cut short included) is closed without a word.
    if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == http::error::partial_message ||
        ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::operation_aborted)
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
    // Bodies are counted as their bytes arrive (readBody); one that cannot fit now is refused before
    // it is sent.
    if (length && *length > 0 && !server_.bodyFits(address_, *length))
      return refuse(503, "bodies held past the bound", kBusy);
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

  // Reads the body, counting its bytes in with the server's as they arrive.
  void readBody() {
    if (parser_->is_done()) return dispatch();
    parser_->body_limit(Server::kMaxBodyBytes);
    http::async_read_some(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec == http::error::body_limit) return self->refuse(413, "body too large");
      if (ec) return self->close();
      const std::size_t arrived = self->parser_->get().body().size();
      if (arrived > self->heldBody_ &&
          !self->server_.holdBody(self->address_, arrived - self->heldBody_, self->heldBody_))
        return self->refuse(503, "bodies held past the bound", kBusy);
      self->readBody();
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

  // Hands the request that arrived to the handler pool; answers 503 at once when every handler is
  // busy and the line is full (of requests of its address, or of addresses with no more in line
  // than it), and when its place in line is given to another address's. Until its reply is
  // written, nothing more is read.
  void dispatch() {
    server_.stopWaiting(*this);
    auto message = std::make_shared<http::request<ArrivingBody>>(parser_->release());
    parser_.reset();
    const Answer how{message->keep_alive(), message->method() == http::verb::head, message->version()};
    const auto arrived = Clock::now();
    auto bumped = [self = shared_from_this(), how] {
      asio::post(self->stream_.get_executor(), [self, how] { self->busy(how); });
    };
    if (server_.handlers.submit(
            [self = shared_from_this(), message, how, arrived] { self->handle(*message, how, arrived); }, address_,
            std::move(bumped)))
      return;
    busy(how);
  }
  void busy(Answer how) {
    const std::string line = "sample-store: " + address_ + " -> 503 (every handler busy)";
    server_.logRefusal(address_, line, line);
    releaseBody();
    write(Reply::busy(), how);
  }

  // On a thread of the handler pool: runs the store's handler for the request (unless its text
  // fields break the bounds), logs it and hands the reply to the connection's strand.
  void handle(http::request<ArrivingBody>& message, Answer how, Clock::time_point arrived) {
    Pairs form;
    std::optional<std::string> beyondBounds;
    const Request request = requestOf(message, form, beyondBounds);
    Reply reply;
    if (beyondBounds) {
      // Refused before any handler sees it; the log names no field of it.
      const std::string_view target(request.target);
      fnd::log("sample-store: " + request.method + " " + std::string(target.substr(0, target.find('?'))) +
               " -> 400 (" + *beyondBounds + ")");
      reply = Reply::failure(refusalMessage(400), 400);
    } else {
      try {
        reply = server_.store.handle(request);
      } catch (const std::exception& e) {
        // The details go to the log, never to the client.
        fnd::log("sample-store: " + request.method + " " + request.path + " failed: " + e.what());
        reply = Reply::failure(kBusy, 500);
      }
      const long ms = long(std::chrono::duration<double, std::milli>(Clock::now() - arrived).count());
      // The log's write counts as the handler's: a slow disk holds up this thread too.
      server_.logRequest(address_, request.method, requestLogLine(request, form, reply.status, ms), reply);
    }
    // Nothing of the connection's runs meanwhile: its strand waits for this reply.
    releaseBody();
    asio::post(stream_.get_executor(), [self = shared_from_this(), reply = std::move(reply), how]() mutable {
      self->write(std::move(reply), how);
    });
  }

  // The request as the handlers read it (its body moved out of `m`), its form body's fields also
  // in `form`; `beyondBounds` says why when its text fields break the bounds (http_request.h), its
  // fields then cut short.
  Request requestOf(http::request<ArrivingBody>& m, Pairs& form, std::optional<std::string>& beyondBounds) const {
    Request r;
    r.method = std::string(m.method_string());
    if (m.method() == http::verb::head) r.method = "GET";
    r.target = std::string(m.target());
    const std::size_t mark = r.target.find('?');
    r.path = decodeComponent(std::string_view(r.target).substr(0, mark), false);
    if (mark != std::string::npos) appendFormPairs(std::string_view(r.target).substr(mark + 1), r.params);
    r.body = std::move(m.body());
    for (const auto& field : m) r.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    r.remoteAddress = address_;
    const std::string contentType = fnd::lowercase(std::string(m[http::field::content_type]));
    if (contentType.starts_with("application/x-www-form-urlencoded")) {
      const std::size_t inQuery = r.params.size();
      appendFormPairs(r.body, r.params);
      form.assign(r.params.begin() + static_cast<std::ptrdiff_t>(inQuery), r.params.end());
    } else if (contentType.starts_with("multipart/form-data")) {
      const auto type = m[http::field::content_type];
      parseMultipart(std::string_view(type.data(), type.size()), r.body, r.params, r.files);
    }
    beyondBounds = textFieldsBeyondBounds(r.params);
    return r;
  }

  void write(Reply reply, Answer how) {
    const bool keepAlive = how.keepAlive;
    auto res =
        std::make_shared<http::response<http::string_body>>(static_cast<http::status>(reply.status), how.version);
    res->set(http::field::content_type, reply.contentType);
    res->body() = std::move(reply.body);
    res->keep_alive(keepAlive);
    res->prepare_payload();
    for (const auto& evicted : server_.holdReply(shared_from_this(), res->body().size())) {
      server_.noteTurnedAway(true, "sample-store: " + evicted->address() +
                                       " closed (its reply not taken, with the replies held past the bound)");
      evicted->evict();
    }
    stream_.expires_after(server_.limits.write);
    auto done = [self = shared_from_this(), res, keepAlive](beast::error_code ec, std::size_t) {
      self->server_.replyTaken(*self);
      if (ec || !keepAlive) return self->close();
      self->awaitRequest();
    };
    if (how.head) {
      auto serializer = std::make_shared<http::response_serializer<http::string_body>>(*res);
      http::async_write_header(stream_, *serializer,
                               [serializer, done](beast::error_code ec, std::size_t n) { done(ec, n); });
    } else {
      http::async_write(stream_, *res, std::move(done));
    }
  }

  // Answers with the store's refusal (`message`, else the status's) and closes, letting the
  // client read the answer first.
  void refuse(int status, const std::string& why, const char* message = nullptr) {
    const std::string line = "sample-store: " + address_ + " -> " + std::to_string(status) + " (" + why + ")";
    server_.logRefusal(address_, line, line);
    answer(status, message);
  }
  void answer(int status, const char* message) {
    releaseBody();  // dropped with the parser below
    Reply reply = Reply::failure(message ? message : refusalMessage(status), status);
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

  void releaseBody() {
    if (heldBody_ == 0) return;
    server_.releaseBody(address_, heldBody_);
    heldBody_ = 0;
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
  std::size_t heldBody_ = 0;  // counted in with the server (holdBody)
};

}  // namespace

bool Server::Impl::admit(const std::string& address, std::shared_ptr<Session>& evicted) {
  std::lock_guard lock(countsMu);
  auto& n = byAddress[address];
  if (n >= limits.connectionsPerAddress) return false;
  if (open >= limits.connections) {
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
      auto session = it->owner.lock();
      if (!session || !session->counted_) continue;
      session->waitingAt_.reset();
      waiting.erase(it);
      session->counted_ = false;
      release(session->address());
      evicted = std::move(session);
      break;
    }
    if (!evicted) {
      if (byAddress[address] == 0) byAddress.erase(address);
      return false;
    }
  }
  ++byAddress[address];  // `n` may be gone with the evicted connection's address
  ++open;
  return true;
}

void Server::Impl::startWaiting(const std::shared_ptr<Session>& session) {
  std::lock_guard lock(countsMu);
  if (!session->waitingAt_) session->waitingAt_ = waiting.insert(waiting.end(), Queued{session.get(), session});
}

void Server::Impl::stopWaiting(Session& session) {
  std::lock_guard lock(countsMu);
  if (session.waitingAt_) waiting.erase(*std::exchange(session.waitingAt_, std::nullopt));
}

std::vector<std::shared_ptr<Session>> Server::Impl::holdReply(const std::shared_ptr<Session>& session,
                                                              std::size_t bytes) {
  std::vector<std::shared_ptr<Session>> evicted;
  std::lock_guard lock(countsMu);
  session->writingAt_ = writing.insert(writing.end(), Queued{session.get(), session});
  session->heldReply_ = bytes;
  replyHeld += bytes;
  for (auto it = writing.begin(); replyHeld > replyBytes() && it->session != session.get();) {
    auto older = it->owner.lock();
    if (!older) {
      ++it;
      continue;
    }
    replyHeld -= std::exchange(older->heldReply_, 0);
    older->writingAt_.reset();
    it = writing.erase(it);
    evicted.push_back(std::move(older));
  }
  return evicted;
}

void Server::Impl::replyTaken(Session& session) {
  std::lock_guard lock(countsMu);
  if (!session.writingAt_) return;
  writing.erase(*std::exchange(session.writingAt_, std::nullopt));
  replyHeld -= std::exchange(session.heldReply_, 0);
}

void Server::Impl::forget(Session& session) {
  std::lock_guard lock(countsMu);
  if (session.waitingAt_) waiting.erase(*session.waitingAt_);
  if (session.writingAt_) writing.erase(*session.writingAt_);
  replyHeld -= session.heldReply_;
  if (session.counted_) release(session.address());
}

void Server::Impl::accept() {
  acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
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
    take(std::move(socket));
    // The connections that came meanwhile are taken in the same turn (the acceptor does not
    // block): taking one a turn, a connection would wait behind a turn of every busy connection
    // for each one that came before it.
    for (std::size_t i = 1; i < kAcceptsPerTurn; ++i) {
      tcp::socket next(asio::make_strand(io));
      acceptor.accept(next, ec);
      if (ec) break;  // none waiting (or a failure the next async_accept meets)
      take(std::move(next));
    }
    accept();
  });
}

void Server::Impl::take(tcp::socket socket) {
  beast::error_code addressError;
  const auto endpoint = socket.remote_endpoint(addressError);
  std::string address = addressError ? std::string() : endpoint.address().to_string();
  socket.set_option(tcp::no_delay(true), addressError);
  socket.set_option(asio::socket_base::send_buffer_size(kSendBuffer), addressError);
  std::shared_ptr<Session> evicted;
  const bool admitted = admit(address, evicted);
  if (evicted) {
    noteTurnedAway(true, "sample-store: " + evicted->address() +
                             " closed (waited longest for a request, with the connections at the bound)");
    evicted->evict();
  }
  std::make_shared<Session>(*this, std::move(socket), std::move(address), admitted)->start();
}

Server::Server(Store& store, ServerLimits limits) : impl_(std::make_unique<Impl>(store, limits)) {}

Server::~Server() { stop(); }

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
  // accept() takes the connections waiting without blocking, beside its async_accept.
  if (!ec) acceptor.non_blocking(true, ec);
  if (ec) {
    beast::error_code ignored;
    acceptor.close(ignored);
    return -1;
  }
  return acceptor.local_endpoint().port();
}

void Server::run() {
  if (!impl_->acceptor.is_open()) return;
  // The accept waiting comes first: a loop run with nothing to wait for would end at once.
  impl_->accept();
  {
    std::lock_guard lock(impl_->threadsMu);
    if (impl_->stopping) return;
    while (impl_->threads.size() + 1 < impl_->limits.networkThreads)
      impl_->threads.emplace_back([impl = impl_.get()] { impl->io.run(); });
  }
  impl_->running = true;
  impl_->io.run();
}

void Server::start() {
  impl_->thread = std::thread([this] { run(); });
  // Return once it serves, as a caller expects of a started server.
  while (!impl_->running && impl_->acceptor.is_open() && !impl_->io.stopped())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::size_t Server::requestsWaiting() const { return impl_->handlers.inLine(); }

// The handlers still running finish; their replies are dropped with their connections, as are the
// requests waiting for a handler.
void Server::stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(impl_->threadsMu);
    impl_->stopping = true;
    threads.swap(impl_->threads);
  }
  impl_->handlers.stop();
  impl_->io.stop();
  for (auto& t : threads)
    if (t.get_id() != std::this_thread::get_id()) t.join();
    else t.detach();
  if (impl_->thread.joinable() && impl_->thread.get_id() != std::this_thread::get_id()) impl_->thread.join();
}

}  // namespace sample
