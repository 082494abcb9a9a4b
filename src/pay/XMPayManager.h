#pragma once
// The payment manager: starts Alipay payments of server-signed order strings and judges their
// results. A result counts as paid only when its RSA (SHA-1) signature verifies against the payment
// service's public key, its sign type is "RSA" and it says success="true". A paid result of the
// payment handed over (its out_trade_no and total_fee, and its pay_step when the order string names
// one: a presale's deposit and balance share the order number) is taken at once, on both roads: the
// payment client's completion tells the caller, the return URL opens the pay-result page on the
// selected tab. A paid result of another order (one this run did not start, as after a restart,
// or one taken already) could be replayed, so it is neither believed nor called a failure: the
// store's order detail is asked, and the pay-result page opens on the selected tab only when the
// store says that payment is paid, else "提示" says kPaymentUnconfirmedText. A paid result of
// another payment of the order being paid says kPaymentUnconfirmedText.
// Anything else shows the alert "提示" with the payment client's message or "交易失败".
#include <functional>
#include <memory>
#include <optional>
#include <set>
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
  // true; a paid result of another order is confirmed with the store; anything else shows the
  // alert. (The second argument is not used.)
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
  // Whether the record is a verified paid result (see the top), of whichever payment.
  static bool isVerifiedPaidResult(const AlixPayResult& result);
  // Whether a result's signed content names the payment `orderString` asked for (its order,
  // amount and step).
  static bool namesPayment(const std::string& content, const std::string& orderString);
  // "alipay" followed by the partner id.
  static std::string returnScheme();

  // The return-URL road: a paid result for the order being paid pushes a new pay-success page
  // (animated) onto the navigation controller of the selected tab; a paid result of another
  // order does so once the store confirms it; anything else shows the alert.
  static void parseResult(const fnd::Value& dic);

 private:
  XMPayManager() = default;
  // Takes a paid result for the payment being made (true, and forgets it); confirms a paid result
  // of another order with the store (see the top); else shows the alert.
  bool takePaidResult(const fnd::Value& dic);
  // Asks the store whether the payment the verified paid `content` names is paid, and shows the
  // pay-result page on the selected tab or kPaymentUnconfirmedText. The same payment handed over
  // again while the store is being asked is not asked twice.
  void confirmWithStore(const std::string& content);
  std::string payingOrderString_;  // the order string handed over, until its paid result is taken
  std::set<std::string> confirming_;  // payments ("order number/step") the store is being asked about
};

}  // namespace mall
