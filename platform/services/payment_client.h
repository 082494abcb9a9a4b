#pragma once
// Stand-in for the payment client: payments and the handling of return URLs.
//
// A payment (payOrder) is recorded and shows the payment app's own screen (the amount and the
// subject read from the order string, "付款" and "取消") until it is answered: by a tap there or
// by answerPayment. "付款" asks the payment service (setPaymentService: the store's payment
// service signs the result of a paid order) and answers with what it gives; without a payment
// service it answers a failure. "取消" answers "6001". Nothing succeeds on its own.
// The result travels on one of two roads: when the payment app is installed (the application's
// installed schemes hold kAppScheme) it comes back as a return URL that the app delegate is
// handed (scheme://safepay/?...), else the completion given to payOrder gets it.
//
// Return URLs: the payment app hands control back by opening the app's URL, and the client reads
// the result out of it. Here the URL's query is the percent-encoded JSON of the result dictionary
// ("resultStatus", "memo", "result"), so the result the app is told is exactly what the URL
// carried; a URL without a readable dictionary gives an empty one (never a success). Every URL
// handed over is recorded. The callback runs before the call returns. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/value.h"

namespace sdk {

class PaymentClient {
 public:
  using ResultBlock = std::function<void(const fnd::Value& resultDic)>;

  struct Call {
    enum class Kind { OrderResult, AuthResult };
    Kind kind;
    std::string url;
  };

  // A payment's result (host "safepay"), handed to the block.
  static void processOrderWithPaymentResult(const std::string& url, const ResultBlock& block);
  // An authorisation's result (host "platformapi"), handed to the block.
  static void processAuthResult(const std::string& url, const ResultBlock& block);

  // The result dictionary a return URL carries; empty when it carries none.
  static fnd::Value resultOfURL(std::string_view url);
  // The return URL the payment app opens with `result` ("scheme://host/?<encoded JSON>").
  static std::string returnURL(std::string_view scheme, std::string_view host, const fnd::Value& result);

  // The URLs handed over, oldest first.
  static const std::vector<Call>& calls();
  static void reset();

  // ---- Payments ----
  static constexpr const char* kAppScheme = "alipay";
  struct Payment {
    std::string orderString, scheme;
    bool throughReturnURL = false;     // the payment app was installed when the payment started
    std::optional<fnd::Value> result;  // the result it was answered with
  };
  // Starts a payment of the order string; its result returns to `scheme` (return URL road) or
  // to `completion`.
  static void payOrder(const std::string& orderString, const std::string& scheme, ResultBlock completion);
  // Every payment started, oldest first.
  static const std::vector<Payment>& payments();
  // Answers the oldest open payment with `result` on its road; false when none is open.
  static bool answerPayment(const fnd::Value& result);
  // What paying asks: the signed result of the order string, handed to `done` (on the main loop).
  using PaymentService = std::function<void(const std::string& orderString, ResultBlock done)>;
  static void setPaymentService(PaymentService service);
};

}  // namespace sdk
