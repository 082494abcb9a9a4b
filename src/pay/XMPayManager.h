#pragma once
// The payment manager: starts Alipay payments of server-signed order strings and judges their
// results. A result counts as paid only when its RSA (SHA-1) signature verifies against the payment
// service's public key, its sign type is "RSA", it says success="true" and it names the payment
// handed over (its out_trade_no and total_fee, and its pay_step when the order string names one:
// a presale's deposit and balance share the order number); this holds on both roads, the payment
// client's completion and the return URL (where a paid result opens the pay-result page on the
// selected tab). Anything else shows the alert "提示" with the payment client's message or
// "交易失败".
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/value.h"

namespace mall {

class PaymentInfoData;

// One payment result as the payment client reported it.
struct AlixPayResult {
  int statusCode = 0;        // the integer value of "resultStatus"
  fnd::Value statusMessage;  // "memo" when the dictionary holds it, else "未知错误。"
  // Only for status 9000 whose "result" holds `&sign_type="`: the text signed, the sign type and
  // the Base64 signature.
  std::optional<std::string> signedContent, signType, signature;
};

class XMPayManager {
 public:
  static constexpr int kPaidStatus = 9000;
  // The Info.plist settings (inside "OutsideServices"): the payment service's public key, one
  // Base64 text of the DER bytes of an RSA public key, and the store's Alipay partner id, whose
  // return scheme is "alipay" followed by it.
  static constexpr const char* kPublicKeySetting = "PaymentServicePublicKey";
  static constexpr const char* kPartnerSetting = "AlipayPartnerID";

  // The one shared manager.
  static XMPayManager& sharedInstance();

  // The instalment count of the payment being started ("0" for a plain Alipay payment); the
  // manager itself never reads it.
  std::string stagingNum;

  // Hands the order string of `info` to the payment client under the return scheme; `block` is
  // called once with true after a paid result for this order, never otherwise.
  void aliPayOrder(const std::shared_ptr<PaymentInfoData>& info, std::function<void(bool paid)> block);
  // The check of the completion road: a paid result for the order being paid calls `block` with
  // true; anything else shows the alert. (The second argument is not used.)
  void parseResult(const fnd::Value& dic, const void* application, const std::function<void(bool paid)>& block);
  // The order number of the order string handed over last ("" before any, and after its paid
  // result was taken).
  std::string payingOrderSn() const;

  // The result record, or nothing for a missing or empty dictionary.
  static std::optional<AlixPayResult> handleOpenDic(const fnd::Value& dic);
  static AlixPayResult resultFromDic(const fnd::Value& dic);
  // Whether the record's signature verifies over its signed content with the payment service's
  // public key (held in memory). False without a signature, signed content or key.
  static bool verifySignature(const AlixPayResult& result);
  // Whether the record is a verified paid result of the payment `orderString` asked for (see the top).
  static bool isPaidResultFor(const AlixPayResult& result, const std::string& orderString);
  // "alipay" followed by the partner id.
  static std::string returnScheme();

  // The return-URL road: a paid result for the order being paid pushes a new
  // pay-success page (animated) onto the navigation controller of the selected tab;
  // anything else shows the alert.
  static void parseResult(const fnd::Value& dic);

 private:
  XMPayManager() = default;
  // Takes a paid result for the order being paid (true, and forgets the order); else shows the alert.
  bool takePaidResult(const fnd::Value& dic);
  std::string payingOrderString_;  // the order string handed over, until its paid result is taken
};

}  // namespace mall
