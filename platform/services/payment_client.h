#pragma once
// Stand-in for the payment client's handling of return URLs: the payment app hands control back
// by opening the app's URL, and the client reads the result out of it. Here the URL's query is
// the percent-encoded JSON of the result dictionary ("resultStatus", "memo", "result"), so the
// result the app is told is exactly what the URL carried; a URL without a readable dictionary
// gives an empty one (never a success). Every URL handed over is recorded. The callback runs
// before the call returns. Main thread only.

#include <functional>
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
};

}  // namespace sdk
