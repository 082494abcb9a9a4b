#pragma once
// The order requests: a page of the member's orders by tab, one order's detail and the
// cancellation of an order, on the main request path (GET, parameters in the query); and the
// online payment methods, a plain request with the bearer header. Each completion runs once on
// the main loop: success when a reply model came back with status 0 (failures were shown by the
// reply model base; "暂无订单" is not).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ordermodel/ShoppingOrderData.h"
#include "foundation/http_client.h"
#include "network/RIAWebRequestLib.h"
#include "order/OrderListData.h"

namespace mall {

class OrderListModel {
 public:
  // (true, the reply, "") on success; (false, the reply model or none, none) otherwise: a reply
  // model whose returnDic holds the store's envelope is a refusal ("暂无订单"), else no answer came.
  using Block = std::function<void(bool success, std::shared_ptr<OrderListData> reply, std::optional<std::string> text)>;
  // "orderListType" (the tab, "0" to "4") and "pageIndex" ("1", "2", ... on tab 0, "0" on the others).
  static RIAWebRequestLib::Handle getOrderListWithType(const fnd::Value& params, Block block);
};

class OrderDetailModel {
 public:
  using Block = OrderListModel::Block;
  // A reply whose order names another order number comes as (false, none, none), as no answer.
  static RIAWebRequestLib::Handle getOrderDetailWithId(const std::string& orderSn, Block block);
};

class CanselOrderModel {
 public:
  using Block = std::function<void(bool success, std::optional<std::string> text)>;
  static RIAWebRequestLib::Handle canselOrderWithId(const std::string& orderSn, Block block);
};

// GET "…/order/onlinePaymentList.json?version=1" with the bearer header: the methods of the reply's
// "data" in server order, or nothing when the request fails or the reply has no "data" array.
fnd::HttpClient::Handle fetchOnlinePaymentList(std::function<void(std::optional<PaymentTypeList>)> block);

// Shown instead of the pay page when the payment methods could not be had.
inline constexpr const char* kNoPaymentMethodsText = "未能取得支付方式，请稍后重试";
// The methods to pay an order with, fetched as above for a pay page. Without any (the request
// failed, the reply had no "data" or an empty list) the pay page would offer nothing to pay with:
// kNoPaymentMethodsText is shown and `block` gets nothing.
fnd::HttpClient::Handle fetchPaymentMethodsToPay(std::function<void(std::optional<PaymentTypeList>)> block);

}  // namespace mall
