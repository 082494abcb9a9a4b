#pragma once
// The payment manager's judgement of a payment result that the payment app reports back: the
// result record built from the payment client's result dictionary, the check of its RSA (SHA-1)
// signature against the payment service's public key, and the return-URL road, where a paid
// result opens the pay-result page on the selected tab and anything else shows an alert.
#include <optional>
#include <string>

#include "foundation/value.h"

namespace mall {

// One payment result as the payment client reported it.
struct AlixPayResult {
  int statusCode = 0;        // "resultStatus" when the dictionary holds "memo", else 0
  fnd::Value statusMessage;  // "memo" when the dictionary holds it, else "未知错误。"
  // Only for status 9000 whose "result" holds `&sign_type="`: the text signed, the sign type and
  // the Base64 signature.
  std::optional<std::string> signedContent, signType, signature;
};

class XMPayManager {
 public:
  static constexpr int kPaidStatus = 9000;
  // The Info.plist setting (inside "OutsideServices") holding the payment service's public key:
  // one Base64 text of the DER bytes of an RSA public key.
  static constexpr const char* kPublicKeySetting = "PaymentServicePublicKey";

  // The result record, or nothing for a missing or empty dictionary.
  static std::optional<AlixPayResult> handleOpenDic(const fnd::Value& dic);
  static AlixPayResult resultFromDic(const fnd::Value& dic);
  // Whether the record's signature verifies over its signed content with the payment service's
  // public key (held in memory). False without a signature, signed content or key.
  static bool verifySignature(const AlixPayResult& result);

  // The return-URL road: a paid result (9000) whose signature verifies pushes a new
  // "PaySuccessViewController" (animated) onto the navigation controller of the selected tab;
  // anything else shows the alert "提示" with the status message, or "交易失败" when that is
  // blank, the result is unpaid but unsigned, or there is no result at all.
  static void parseResult(const fnd::Value& dic);
};

}  // namespace mall
