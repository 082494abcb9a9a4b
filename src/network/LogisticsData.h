#pragma once
// The reply of the logistics query: the order (number, time, consignee, phone, address) and its
// items, each with its delivery stages ({"name", "val"} dictionaries in display order).
#include <memory>
#include <string>
#include <vector>

#include "core/FieldTable.h"
#include "foundation/value.h"
#include "network/BaseData.h"

namespace mall {

// One item of the order with its delivery stages. Records with the same id are equal.
class OrderWorkFlows : public Fielded {
 public:
  std::string id, productId, number, productName, price, imageUrl, orderId, shippingMode, stockStatus;
  fnd::Value workFlowsList = fnd::Value::array();
  MALL_FIELDS(OrderWorkFlows, id, productId, number, productName, price, imageUrl, orderId, shippingMode, stockStatus,
              workFlowsList)
  bool operator==(const OrderWorkFlows& other) const { return id == other.id; }
};

class LogisticsData : public BaseData, public Fielded {
 public:
  std::string orderSn, addTime, consignee, phone, regionName, address;
  std::vector<std::shared_ptr<OrderWorkFlows>> orderWorkFlowsViewProductAs;
  std::string orderId, addTimeStr, orderStatus, paymentStatus, isCod, isProduceDaily, tailOrder_paymentStatus,
      tailOrder_payTime;
  MALL_FIELDS(LogisticsData, orderSn, addTime, consignee, phone, regionName, address, orderWorkFlowsViewProductAs,
              orderId, addTimeStr, orderStatus, paymentStatus, isCod, isProduceDaily, tailOrder_paymentStatus,
              tailOrder_payTime)

  // The envelope, then the fields from the reply's "data" object by name.
  void setResponseModelFromDic(const fnd::Value& dic) override;
};

}  // namespace mall
