#pragma once
// The checkout's payment requests on the main request path.
#include <functional>
#include <memory>
#include <string>

#include "cart/ShoppingOrderData.h"
#include "network/RIAWebRequestLib.h"

namespace mall {

class ShoppingOrderModel {
 public:
  using Handle = RIAWebRequestLib::Handle;
  // (true, the reply) when the store answered with success; (false, none) otherwise.
  using PaymentInfoBlock = std::function<void(bool success, std::shared_ptr<PaymentInfoData> info)>;

  // The signed payment order of an order: GET "…/alipay/hb/request.json" with "orderSn" and
  // "number" (the instalment count) for the code "hb", else GET "…/alipay/request.json" with
  // "orderSn".
  static Handle getPaymentInfo(const std::string& orderSn, const std::string& paymentCode, const std::string& staging,
                               PaymentInfoBlock block);
};

}  // namespace mall
