#pragma once
// The requests of checkout and payment: the order page's information and the order's submission,
// the signed payment order and the Huabei instalment terms of an order. Every block runs once, on
// the main loop.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ordermodel/ShoppingOrderData.h"
#include "foundation/http_client.h"
#include "foundation/value.h"
#include "network/RIAWebRequestLib.h"

namespace mall {

class ShoppingOrderModel {
 public:
  using Handle = RIAWebRequestLib::Handle;
  // (true, the reply) when the store answered with success; (false, the reply as filled) when it
  // refused or did not answer (the model then carries its transportError); (false, none) for a
  // payment order of another order.
  using PaymentInfoBlock = std::function<void(bool success, std::shared_ptr<PaymentInfoData> info)>;

  // The signed payment order of an order: GET "…/alipay/hb/request.json" with "orderSn" and
  // "number" (the instalment count) for the code "hb", else GET "…/alipay/request.json" with
  // "orderSn". One whose "out_trade_no" names another order counts as a failure.
  static Handle getPaymentInfo(const std::string& orderSn, const std::string& paymentCode, const std::string& staging,
                               PaymentInfoBlock block);

  // (true, reply, "") for a reply with success; (false, the reply as filled, none) otherwise, after
  // the request path has shown a refusal (a reply model for no answer carries its transportError).
  using OrderDataBlock = std::function<void(bool success, std::shared_ptr<ShoppingOrderData> data,
                                            std::optional<std::string> message)>;
  using SubmitBlock = std::function<void(bool success, std::shared_ptr<BaseData> reply,
                                         std::optional<std::string> message)>;
  using StagingBlock = std::function<void(bool success, std::shared_ptr<HbStagingData> terms)>;

  // GET "…/order/pageInfo.json" with "productIds" (the goods text), "numbers" (the counts text),
  // "deviceId", "version" "1", and "isBook" only when the reservation text reads as 1. The region
  // id is not sent.
  static Handle getShoppingOrderDataWithAllGoods(const std::string& goods, const std::string& counts,
                                                 const std::string& regionId, const std::string& isBook,
                                                 OrderDataBlock block);
  // Tells the shopper of a request that got no answer (a time-out, a dropped connection, no store)
  // with the network error's text. A refusal needs nothing more: the request path showed it.
  static void tellUnanswered(const std::shared_ptr<BaseData>& reply);
  // POST "…/order/submitOrder.json" with the caller's map as the form.
  static Handle submitOrderWithPaymentPar(const fnd::Value& parameters, SubmitBlock block);
  // GET "…/order/hbCost.json" with "orderSn", carrying the member's bearer value. (true, terms)
  // only for a reply with success 1 and a "data" dictionary; (false, none) for everything else,
  // transport failures included. Shows no toast.
  static fnd::HttpClient::Handle getHBStagingNumber(const std::string& orderSn, StagingBlock block);
};

}  // namespace mall
