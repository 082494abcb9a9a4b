#include "sample_store.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include <openssl/rand.h>
#include <sys/stat.h>

#include "foundation/log.h"
#include "aftersale_store.h"
#include "catalogue_store.h"
#include "coupon_store.h"
#include "giftcard_store.h"
#include "handlers/routes.h"
#include "member_store.h"
#include "order_store.h"
#include "payment_store.h"
#include "review_store.h"

namespace sample {

namespace {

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

Reply Reply::busy() { return failure("服务器繁忙，请稍后再试", 503); }

void Routes::add(std::string_view method, std::string_view path, Handler handler) {
  handlers_[std::string(method) + " " + std::string(path)] = std::move(handler);
}

const Handler* Routes::find(const std::string& method, const std::string& path) const {
  auto it = handlers_.find(method + " " + path);
  // A path that ends in an id: the route of its folder ("/api/app/100/item/*").
  if (it == handlers_.end()) it = handlers_.find(method + " " + path.substr(0, path.rfind('/') + 1) + "*");
  return it == handlers_.end() ? nullptr : &it->second;
}

std::vector<std::string> Routes::list() const {
  std::vector<std::string> out;
  for (const auto& [k, _] : handlers_) out.push_back(k);
  return out;
}

Store::Store(std::filesystem::path dataDir, TokenLimits limits, int hashCost)
    : dataDir_(std::move(dataDir)), limits_(std::move(limits)), hashCost_(hashCost) {
  // The folder holds the members' database and the payment service's private key: only its owner
  // reads it, also when it was made before with looser modes (a copy, an older store).
  ::chmod(dataDir_.c_str(), 0700);
  for (const std::string& name :
       {std::string(kStoreDatabaseName), std::string(kStoreDatabaseName) + "-wal",
        std::string(kStoreDatabaseName) + "-shm", std::string(kStoreDatabaseName) + "-journal",
        std::string(PaymentStore::kPrivateKeyFile)})
    ::chmod((dataDir_ / name).c_str(), 0600);
  // Its sample sub-folders too: a copy of the sample data keeps the looser modes of the source.
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dataDir_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_symlink(ec) && it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
  addStoreRoutes(routes_);
}

// The payment side uses the order store, a module: it goes first, then the modules, the last made
// first (one made later may use one made before), then the stores of the members.
Store::~Store() {
  payments_.reset();
  for (auto it = modulesMade_.rbegin(); it != modulesMade_.rend(); ++it) (*it)->object.reset();
}

Store::Module& Store::moduleSlot(std::type_index type, int kind) {
  std::lock_guard lock(modulesMu_);
  auto& slot = modules_[{type, kind}];
  if (!slot) slot = std::make_unique<Module>();
  return *slot;
}

void Store::moduleMade(Module& slot) {
  std::lock_guard lock(modulesMu_);
  modulesMade_.push_back(&slot);
}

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
    // A return the store has decided, and an order left unpaid past its deadline, put their goods
    // back in stock when it is due, whether or not the member has looked at them since: every
    // shopper sees the stock.
    catalogue_->setStockDueBack([this] {
      AftersaleStore::of(*this).advanceAll();
      OrderStore::of(*this).cancelOverdue();
    });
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
  const Handler* handler = routes_.find(request.method, request.path);
  if (!handler) return Reply::failure("未知接口", 404);
  try {
    return (*handler)(*this, request);
  } catch (const StoreBusy&) {
    return Reply::busy();
  }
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

std::optional<std::string> Store::randomHex(std::size_t bytes) { return secureRandomHex(bytes); }

bool Store::isIssuedToken(const std::string& token) const {
  auto now = limits_.now();
  std::lock_guard lock(mu_);
  auto it = tokens_.find(token);
  return it != tokens_.end() && now < it->second;
}

std::filesystem::path Store::defaultDataDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::current_path() : exe.parent_path()) / "sample-store-data";
}

}  // namespace sample
