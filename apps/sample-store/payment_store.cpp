#include "payment_store.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

#include <SQLiteCpp/SQLiteCpp.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "foundation/digest.h"
#include "foundation/log.h"
#include "foundation/sandbox.h"
#include "member_store.h"

namespace sample {

namespace {

constexpr int kKeyBits = 2048;

struct BioDeleter {
  void operator()(BIO* b) const { BIO_free(b); }
};
using BioPtr = std::unique_ptr<BIO, BioDeleter>;
struct KeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// The key pair of the data folder: read, or made and written (the private key 0600) when absent.
KeyPtr loadOrMakeKey(const std::filesystem::path& dataDir) {
  const auto privatePath = dataDir / PaymentStore::kPrivateKeyFile;
  if (auto pem = fnd::Sandbox::readFile(privatePath)) {
    BioPtr bio(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())));
    KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) throw std::runtime_error("the payment service's key in " + privatePath.string() + " does not read");
    return key;
  }
  KeyPtr key(EVP_RSA_gen(kKeyBits));
  if (!key) throw std::runtime_error("cannot make the payment service's key");
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    throw std::runtime_error("cannot write the payment service's key");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  if (!fnd::Sandbox::writeFileAtomically(privatePath, std::string_view(data, static_cast<std::size_t>(size))))
    throw std::runtime_error("cannot write " + privatePath.string());
  fnd::log("sample-store: made the payment service's key pair in " + dataDir.string());
  return key;
}

std::string publicKeyBase64Of(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int size = i2d_PUBKEY(key, &der);
  if (size <= 0) throw std::runtime_error("cannot encode the payment service's public key");
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(size));
  OPENSSL_free(der);
  return fnd::base64Encode(bytes);
}

std::string nowText() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

constexpr const char* kOrderColumns = "orderSn, mid, amount, subject, paymentCode, paymentName, addTime, paid, paidBy";

Order orderOfRow(SQLite::Statement& q) {
  Order o;
  o.orderSn = q.getColumn(0).getString();
  o.mid = q.getColumn(1).getInt64();
  o.amount = q.getColumn(2).getString();
  o.subject = q.getColumn(3).getString();
  o.paymentCode = q.getColumn(4).getString();
  o.paymentName = q.getColumn(5).getString();
  o.addTime = q.getColumn(6).getString();
  o.paid = q.getColumn(7).getInt() != 0;
  o.paidBy = q.getColumn(8).getString();
  return o;
}

}  // namespace

struct PaymentStore::Key {
  KeyPtr key;
};

PaymentStore::PaymentStore(const std::filesystem::path& dataDir, fnd::Value settings)
    : settings_(std::move(settings)), key_(std::make_unique<Key>()) {
  key_->key = loadOrMakeKey(dataDir);
  publicKey_ = publicKeyBase64Of(key_->key.get());
  // The public key beside it, for the client's setting (scripts/run reads it).
  const auto publicPath = dataDir / kPublicKeyFile;
  if (fnd::Sandbox::readFile(publicPath) != publicKey_ + "\n") fnd::Sandbox::writeFileAtomically(publicPath, publicKey_ + "\n");
  db_ = openStoreDatabase(dataDir / kStoreDatabaseName, kStoreBusyMs);
  db_->exec(
      "create table if not exists orders (orderSn text primary key, mid integer not null, amount text not null, "
      "subject text, paymentCode text, paymentName text, addTime text, paid integer not null default 0, "
      "paidBy text not null default '', prepayId text);"
      "create index if not exists ordersByMember on orders (mid);");
}

PaymentStore::~PaymentStore() = default;

std::string PaymentStore::sign(std::string_view content) const {
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
  std::size_t size = 0;
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key_->key.get()) != 1 ||
      EVP_DigestSignUpdate(ctx.get(), content.data(), content.size()) != 1 ||
      EVP_DigestSignFinal(ctx.get(), nullptr, &size) != 1)
    throw std::runtime_error("cannot sign");
  std::string signature(size, '\0');
  if (EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size) != 1)
    throw std::runtime_error("cannot sign");
  signature.resize(size);
  return fnd::base64Encode(signature);
}

bool PaymentStore::verify(std::string_view content, std::string_view signatureBase64) const {
  const auto signature = fnd::base64Decode(signatureBase64);
  if (!signature || signature->empty()) return false;
  return fnd::rsaVerify(content, *signature, fnd::publicKeyPem(publicKey_), fnd::SignatureDigest::Sha1);
}

std::vector<Order> PaymentStore::orders(std::int64_t mid, bool unpaidOnly) {
  std::lock_guard lock(mu_);
  SQLite::Statement count(*db_, "select count(*) from orders where mid = ?");
  count.bind(1, mid);
  if (count.executeStep() && count.getColumn(0).getInt64() == 0) {
    // The member's sample orders: numbers made of the member id and the order's place.
    SQLite::Transaction transaction(*db_);
    const fnd::Value methods = settings_.value("methods", fnd::Value::array());
    int index = 0;
    for (const fnd::Value& sample : settings_.value("sampleOrders", fnd::Value::array())) {
      char number[40];
      std::snprintf(number, sizeof number, "TM%08lld%02d", static_cast<long long>(mid), ++index);
      const std::string code = sample.value("paymentCode", "");
      std::string name;
      for (const fnd::Value& m : methods)
        if (m.value("paymentCode", "") == code) name = m.value("paymentName", "");
      SQLite::Statement insert(*db_,
                               "insert into orders (orderSn, mid, amount, subject, paymentCode, paymentName, addTime) "
                               "values (?, ?, ?, ?, ?, ?, ?)");
      insert.bind(1, std::string(number));
      insert.bind(2, mid);
      insert.bind(3, sample.value("amount", "0"));
      insert.bind(4, sample.value("subject", ""));
      insert.bind(5, code);
      insert.bind(6, name);
      insert.bind(7, nowText());
      insert.exec();
    }
    transaction.commit();
  }
  SQLite::Statement q(*db_, std::string("select ") + kOrderColumns + " from orders where mid = ?" +
                                (unpaidOnly ? " and paid = 0" : "") + " order by orderSn desc");
  q.bind(1, mid);
  std::vector<Order> out;
  while (q.executeStep()) out.push_back(orderOfRow(q));
  return out;
}

std::optional<Order> PaymentStore::orderWhere(const char* column, const std::string& value) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, std::string("select ") + kOrderColumns + " from orders where " + column + " = ?");
  q.bind(1, value);
  if (!q.executeStep()) return std::nullopt;
  return orderOfRow(q);
}

std::optional<Order> PaymentStore::order(const std::string& orderSn) { return orderWhere("orderSn", orderSn); }

std::optional<Order> PaymentStore::orderOfPrepayId(const std::string& prepayId) {
  return orderWhere("prepayId", prepayId);
}

void PaymentStore::setPrepayId(const std::string& orderSn, const std::string& prepayId) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "update orders set prepayId = ? where orderSn = ?");
  q.bind(1, prepayId);
  q.bind(2, orderSn);
  q.exec();
}

bool PaymentStore::markPaid(const std::string& orderSn, const std::string& by) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "update orders set paid = 1, paidBy = ? where orderSn = ? and paid = 0");
  q.bind(1, by);
  q.bind(2, orderSn);
  return q.exec() == 1;
}

}  // namespace sample
