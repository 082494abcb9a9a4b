#pragma once
// The sample store: answers the store's interfaces with sample data kept as JSON files.
//
// Each interface is a handler for a method and a path, added to the store's routes by the
// function of its file of handlers/ (handlers/routes.h names them all).
// Handlers read their sample data with Store::data("folder/file.json"), relative to the data
// folder (beside the binary as sample-store-data/, or --data DIR).

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/value.h"

namespace sample {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;
  std::string path;    // without the query
  std::string target;  // as sent
  Pairs params;        // query and form fields, decoded
  Pairs headers;
  std::string body;
  // The file parts of a multipart form: part name, file name, content type, bytes.
  struct File {
    std::string name, fileName, contentType, content;
  };
  std::vector<File> files;
  std::string remoteAddress;  // the client's address ("127.0.0.1"), "" when not served over a socket
  std::string param(std::string_view key) const;  // first value, "" when missing
};

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json;charset=UTF-8";
  static Reply json(const fnd::Value& v, int status = 200);
  // {"success":0,"message":text}
  static Reply failure(std::string_view message, int status = 200);
  // The store's answer when it is too busy for a request now: 503 "服务器繁忙，请稍后再试".
  static Reply busy();
};

// Thrown by a store that is too busy to serve a request now (too many password checks waiting):
// the request's handler answers Reply::busy(), and what it tried counts as not tried.
struct StoreBusy : std::runtime_error {
  explicit StoreBusy(const std::string& what) : std::runtime_error(what) {}
};

class Store;
using Handler = std::function<Reply(Store&, const Request&)>;

// The interfaces a store answers: a handler for each method and path. Each file of handlers/ adds
// its own through a function of handlers/routes.h; a store adds them all when it is made.
class Routes {
 public:
  // Serves `method` `path` with `handler` (in place of one added before for them). A path ending in
  // "/*" serves every path of that folder that no route names exactly ("/api/app/100/item/*" serves
  // "/api/app/100/item/1001.json"); the handler reads the last segment.
  void add(std::string_view method, std::string_view path, Handler handler);
  // The handler of a request's method and path; nullptr when none serves it.
  const Handler* find(const std::string& method, const std::string& path) const;
  // The routes, "METHOD path".
  std::vector<std::string> list() const;

 private:
  std::map<std::string, Handler, std::less<>> handlers_;  // by "METHOD path"
};

// How long an issued API token stays valid, and how many the store keeps (the oldest goes first).
struct TokenLimits {
  std::chrono::seconds lifetime = std::chrono::hours(24 * 7);
  std::size_t capacity = 10000;
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

// Options for scripts and demonstrations, all off by default: `smsCode` (4 to 8 digits) is every
// SMS code the store sends instead of a random one; `stepSeconds` (> 0) puts every timed step of
// the store (an order shipped and delivered, an after-sales application handled and decided) that
// many seconds apart instead of the realistic times.
struct DevelopmentOptions {
  std::string smsCode;
  int stepSeconds = 0;
};

class CatalogueStore;
class CouponStore;
class MemberStore;
class PaymentStore;
class ReviewStore;

class Store {
 public:
  // The cost of a new password hash (PBKDF2-SHA256 iterations). A stored hash keeps the cost it
  // was made with, so a store started with another cost still checks it.
  static constexpr int kDefaultHashCost = 310000;
  static constexpr int kMaxHashCost = 10000000;

  explicit Store(std::filesystem::path dataDir, TokenLimits limits = {}, int hashCost = kDefaultHashCost);
  ~Store();

  // Answers one request: its route's handler (Reply::busy() when it throws StoreBusy), else 404
  // {"success":0,"message":"未知接口"}.
  Reply handle(const Request& request);

  // A sample data file parsed as JSON (read once, then kept); null when missing or malformed, or
  // when the name leads outside the data folder (symbolic links are followed before the check).
  fnd::Value data(const std::string& name);
  // The same, read and parsed anew and not kept (a large file read once, such as a seed).
  fnd::Value readData(const std::string& name) const;
  // A sample data file that is a JSON object, written out as a reply body once and then kept (a
  // large reply served as it is, such as the region lists); none when it is missing or no object.
  std::shared_ptr<const std::string> preparedJson(const std::string& name);

  // Opens every store of the data folder, seeding what is new, and makes the replies kept ready,
  // so that no request waits for them. Run before serving; throws when a store can't be opened.
  void prepare();
  const std::filesystem::path& dataDir() const { return dataDir_; }
  int hashCost() const { return hashCost_; }

  // The member database, members.db in the data folder (opened, and seeded when new, on first
  // use; an open that fails is tried again by the next call).
  MemberStore& members();
  // The catalogue with the members' carts, in the same file through a connection of its own
  // (opened, and seeded from catalogue/products.json when new, on first use; likewise tried again).
  CatalogueStore& catalogue();
  // The payment side: the payment service's key pair in the data folder (made on first use) and
  // the members' orders, in the same database file through a connection of its own.
  PaymentStore& payments();
  // The coupon events and the members' coupons, in the same file through a connection of its own
  // (opened, and seeded from coupon/events.json when new, on first use).
  CouponStore& coupons();
  // The members' reviews of their orders' items with their photos, in the same file through a
  // connection of its own (opened on first use).
  ReviewStore& orderReviews();

  // A fresh API token (32 hex digits from the system's cryptographic generator), remembered until
  // it expires or the table is full; nothing when the generator fails.
  std::optional<std::string> issueToken();
  // Whether the token was issued here and has not expired.
  bool isIssuedToken(const std::string& token) const;
  // `bytes` bytes from the system's cryptographic generator as hex digits; nothing when it fails.
  static std::optional<std::string> randomHex(std::size_t bytes);

  // The store's clock (the token limits' clock): token and SMS code lifetimes run on it.
  std::chrono::steady_clock::time_point now() const { return limits_.now(); }

  // Set before the store serves; read by every request.
  void setDevelopmentOptions(DevelopmentOptions options) { development_ = std::move(options); }
  const DevelopmentOptions& development() const { return development_; }
  // The calendar clock (seconds since 1970) the orders and after-sales take their steps on, given
  // to them when they open; empty for the system's clock. Set before the store serves (tests).
  void setCalendarClock(std::function<std::int64_t()> clock) { calendarClock_ = std::move(clock); }
  const std::function<std::int64_t()>& calendarClock() const { return calendarClock_; }

  // The interfaces this store answers: those of handlers/, added when it is made. A test may add
  // its own before the store serves.
  Routes& routes() { return routes_; }
  const Routes& routes() const { return routes_; }

  // The object of type T that lives beside this store's own (a table in memory, a store over the
  // same database), made by `make` (a std::unique_ptr<T>) on its first use; `kind` tells objects of
  // one type apart. A `make` that throws leaves it to the next use. The store owns them: they are
  // destroyed with it, the last made first, before the stores of its own members.
  template <class T, class Make>
  T& module(Make make, int kind = 0) {
    Module& slot = moduleSlot(typeid(T), kind);
    std::call_once(slot.made, [&] {
      std::shared_ptr<T> made = make();
      slot.object = std::move(made);
      moduleMade(slot);
    });
    return *static_cast<T*>(slot.object.get());
  }

  // The data folder beside the running binary.
  static std::filesystem::path defaultDataDir();

 private:
  struct Module {
    std::once_flag made;
    std::shared_ptr<void> object;  // a T, destroyed as one
  };
  // The slot of a type and kind, made empty when new.
  Module& moduleSlot(std::type_index type, int kind);
  // Counts the slot's object among those made, for the store to destroy them in reverse.
  void moduleMade(Module& slot);

  std::filesystem::path dataDir_;
  mutable std::mutex mu_;  // the data cache and the tokens; held only for look-ups, never for a file or a copy
  std::map<std::string, std::shared_ptr<const fnd::Value>> cache_;
  std::map<std::string, std::shared_ptr<const std::string>> prepared_;
  TokenLimits limits_;
  int hashCost_;
  DevelopmentOptions development_;
  std::function<std::int64_t()> calendarClock_;
  std::once_flag membersOpened_;
  std::unique_ptr<MemberStore> members_;
  std::once_flag catalogueOpened_;
  std::unique_ptr<CatalogueStore> catalogue_;
  std::once_flag paymentsOpened_;
  std::unique_ptr<PaymentStore> payments_;
  std::once_flag couponsOpened_;
  std::unique_ptr<CouponStore> coupons_;
  std::once_flag orderReviewsOpened_;
  std::unique_ptr<ReviewStore> orderReviews_;
  std::unordered_map<std::string, std::chrono::steady_clock::time_point> tokens_;  // token -> expiry
  std::deque<std::string> tokenOrder_;  // oldest first, which is also the order of expiry
  Routes routes_;
  std::mutex modulesMu_;  // the table of modules, held only to find or add a slot
  std::map<std::pair<std::type_index, int>, std::unique_ptr<Module>> modules_;
  std::vector<Module*> modulesMade_;  // in the order they were made
};

// What one client may take of the server, and how long it has to send a request.
struct ServerLimits {
  // A connection must begin a request within `idle` (keep-alive), and a request that began must
  // have arrived whole (line, headers and body) within `request`; a reply must be taken within
  // `write`. A connection past one of these is closed.
  std::chrono::milliseconds idle{5000};
  std::chrono::milliseconds request{15000};
  std::chrono::milliseconds write{15000};
  // Open connections: from one client address, and in all (also held below the process's limit
  // of open files). One past the address's bound is answered 503 and closed; with the server full,
  // the connection that has waited longest for its request is closed to make room (503 only when
  // none waits).
  std::size_t connectionsPerAddress = 64;
  std::size_t connections = 4096;
  // Request bodies held at once (counted as their bytes arrive, until their handler has run):
  // bytes from one client address, and in all. A request whose body cannot fit when its header
  // comes, or whose bytes pass a bound as they arrive, is answered 503 and closed. The bound per
  // address takes two bodies of the largest size (an upload and a retry of it). Replies their
  // clients have not taken are held up to a quarter of `bodyBytes` in all.
  std::size_t bodyBytesPerAddress = 32 * 1024 * 1024;
  std::size_t bodyBytes = 256 * 1024 * 1024;
  // Threads that read and write the connections (they run no handler).
  std::size_t networkThreads = 2;
  // Threads that run handlers, started as requests come, up to `handlers`; each ends once it has
  // waited `handlerIdle` for a request. Requests that find every one busy wait in a line of at most
  // `handlerLine`; one past it is answered 503 at once, unless another client address stands worse
  // than its own by more than one (its requests in line, or those it sent in the last second when
  // more): then that address's last one in line is answered 503.
  // Requests waiting for password hashes hold at most half of the default's handler threads
  // (HashingThreads::shared() is made to that bound).
  std::size_t handlers = 32;
  std::size_t handlerLine = 128;
  std::chrono::milliseconds handlerIdle{10000};
};

// Serves a Store over HTTP on an address of this machine; each request is logged on one line,
// with its secrets and personal fields masked (the refusals of one address, a few lines a second
// with the count of the others). Connections wait for their bytes without holding a
// thread (Boost.Asio): a request is handled once it arrived whole, on a thread of a bounded pool
// (503 at once when every one is busy and the line of requests waiting for them is full), so
// clients that send slowly or keep connections open hold up no one. The request line is at
// most kMaxTargetBytes (414 beyond); the headers at most kMaxHeaderCount fields and kMaxHeaderBytes
// in all (431 beyond). A body is at most kMaxBodyBytes and must state its length: a larger one is
// answered 413, at once when the client asks first (Expect: 100-continue), else after its bytes
// were discarded (never kept); a chunked one 411. A request whose text fields break the bounds of
// http_request.h is answered 400 before its handler runs.
class Server {
 public:
  static constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;
  static constexpr std::size_t kMaxTargetBytes = 8192;
  static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
  static constexpr std::size_t kMaxHeaderCount = 100;

  explicit Server(Store& store, ServerLimits limits = {});
  ~Server();
  // Binds to host:port (0: any free port); returns the port, or -1 when it cannot bind (a port
  // another program listens on is busy: the port is never shared).
  int bind(const std::string& host, int port);
  // Serves until stop() (blocking).
  void run();
  // Serves on a thread of its own.
  void start();
  // Stops serving (from any thread); handlers that run finish first.
  void stop();
  // The requests waiting in line for a handler now (tests).
  std::size_t requestsWaiting() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sample
