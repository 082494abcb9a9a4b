#pragma once
// The sample store's payment side for development: it plays the payment service as well as the
// store. It holds an RSA key pair made in the data folder on first start (the private key in
// kPrivateKeyFile, mode 0600, which never leaves the folder; the Base64 of the public key's DER
// bytes in kPublicKeyFile, the client's payment-service setting) and the members' orders with their
// payment state (table "orders" in members.db). A member's first look at its orders gives it the
// sample orders of order/payment.json, unpaid. Safe to use from the server's threads.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/value.h"

namespace SQLite {
class Database;
}

namespace sample {

struct Order {
  std::string orderSn;
  std::int64_t mid = 0;
  std::string amount, subject, paymentCode, paymentName, addTime;
  bool paid = false;
  std::string paidBy;  // "alipay" or "wxpay" once paid
};

class PaymentStore {
 public:
  static constexpr const char* kPrivateKeyFile = "payment-service-key.pem";
  static constexpr const char* kPublicKeyFile = "payment-service-key.pub";

  // Reads the key pair from the data folder, making it first when there is none; opens the
  // database file. `settings` is order/payment.json. Throws when the key or the file can't be had.
  PaymentStore(const std::filesystem::path& dataDir, fnd::Value settings);
  ~PaymentStore();

  const fnd::Value& settings() const { return settings_; }
  // The Base64 text of the public key's DER bytes (one line).
  const std::string& publicKeyBase64() const { return publicKey_; }
  // The Base64 RSA PKCS#1 v1.5 signature of the bytes over their SHA-1 digest.
  std::string sign(std::string_view content) const;
  bool verify(std::string_view content, std::string_view signatureBase64) const;

  // The member's orders, newest first (only the unpaid ones when asked); the sample orders on
  // its first look.
  std::vector<Order> orders(std::int64_t mid, bool unpaidOnly);
  std::optional<Order> order(const std::string& orderSn);
  // Keeps the prepay id of a WeChat payment of the order.
  void setPrepayId(const std::string& orderSn, const std::string& prepayId);
  std::optional<Order> orderOfPrepayId(const std::string& prepayId);
  // Marks the order paid; false when it was paid already or does not exist.
  bool markPaid(const std::string& orderSn, const std::string& by);

 private:
  std::optional<Order> orderWhere(const char* column, const std::string& value);
  fnd::Value settings_;
  std::string publicKey_;
  struct Key;
  std::unique_ptr<Key> key_;
  std::mutex mu_;
  std::unique_ptr<SQLite::Database> db_;
};

}  // namespace sample
