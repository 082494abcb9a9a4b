#pragma once
// The sample store's payment side for development: it plays the payment service as well as the
// store. It holds an RSA key pair made in the data folder on first start (the private key in
// kPrivateKeyFile, mode 0600, which never leaves the folder; the Base64 of the public key's DER
// bytes in kPublicKeyFile, the client's payment-service setting) and the members' orders with their
// payment state, kept by the order store (OrderStore, tables in members.db). Safe to use from the
// server's threads.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/value.h"
#include "order_store.h"

namespace sample {

class PaymentStore {
 public:
  static constexpr const char* kPrivateKeyFile = "payment-service-key.pem";
  static constexpr const char* kPublicKeyFile = "payment-service-key.pub";

  // Reads the key pair from the data folder, making it first when there is none; opens the
  // `settings` is order/payment.json; the orders are those of `orders`. Throws when the key can't be had.
  PaymentStore(const std::filesystem::path& dataDir, fnd::Value settings, OrderStore& orders);
  ~PaymentStore();

  const fnd::Value& settings() const { return settings_; }
  // The Base64 text of the public key's DER bytes (one line).
  const std::string& publicKeyBase64() const { return publicKey_; }
  // The Base64 RSA PKCS#1 v1.5 signature of the bytes over their SHA-1 digest.
  std::string sign(std::string_view content) const;
  bool verify(std::string_view content, std::string_view signatureBase64) const;

  // The member's orders, newest first (only those awaiting online payment when asked); the sample
  // orders on its first look.
  std::vector<Order> orders(std::int64_t mid, bool unpaidOnly);
  std::optional<Order> order(const std::string& orderSn);
  // Keeps the prepay id of a WeChat payment of the order, for the payment `due`; and the order and
  // payment of an id (OrderStore::prepayment).
  void setPrepayId(const std::string& orderSn, const std::string& prepayId, const PaymentDue& due);
  std::optional<OrderStore::Prepayment> prepayment(const std::string& prepayId);
  // Takes a payment of the order (OrderStore::markPaid): false when it was paid already, cancelled
  // or does not exist, or, given `due`, when the order asks for another payment now.
  bool markPaid(const std::string& orderSn, const std::string& by, const std::optional<PaymentDue>& due = std::nullopt);

 private:
  fnd::Value settings_;
  std::string publicKey_;
  struct Key;
  std::unique_ptr<Key> key_;
  OrderStore& orders_;
};

}  // namespace sample
