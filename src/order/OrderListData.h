#pragma once
// The member's orders as the order list and the order detail interfaces answer them. Every field
// is filled from the key of the same name by its text form (a number reads as its text, null,
// "" and "<null>" as the empty text); readers convert codes to integers and amounts to decimals
// from that text. The goods stay dictionaries (the list writes their state in place), the presale
// information and the invoice dictionaries read as their own records.
#include <memory>
#include <string>
#include <vector>

#include "core/FieldTable.h"
#include "foundation/value.h"
#include "network/BaseData.h"

namespace mall {

// Order states (`orderStatus`).
enum OrderStatusCode : int { OrderUnconfirmed = 200, OrderConfirmed = 201, OrderCancelled = 202, OrderCompleted = 203 };
// Payment states (`paymentStatus`).
enum PaymentStatusCode : int { PaymentUnpaid = 100, PaymentPaid = 101 };
// Kinds of order (`orderType`).
enum OrderTypeCode : int { OrderNormal = 0, OrderDeposit = 1, OrderBalance = 2, OrderFlashSale = 3 };

// The presale information of a deposit or balance order ("groupOrderInfoA").
class GroupOrderInfoAModel : public Fielded {
 public:
  std::string distancePaymentTime, depositAmount, depositPayTime, finalPayTime, activityFinishTime, tailIsCoupon,
      detailAmount;
  fnd::Value couponsMap;  // "available" and "unavailable" coupon dictionaries
  MALL_FIELDS(GroupOrderInfoAModel, distancePaymentTime, depositAmount, depositPayTime, finalPayTime,
              activityFinishTime, tailIsCoupon, detailAmount, couponsMap)
};

// The order's invoice ("invoice"): type 1 value-added tax, 2 electronic.
class InvoiceModel : public Fielded {
 public:
  std::string invoiceType, invoiceTitle, taxPayerNumber, registerAddress, bankName, bankCardNumber, registerPhone;
  MALL_FIELDS(InvoiceModel, invoiceType, invoiceTitle, taxPayerNumber, registerAddress, bankName, bankCardNumber,
              registerPhone)
};

class OrderData : public Fielded {
 public:
  std::string orderType, productAmount, totalAmount, orderAmount, flashSaleAmount, flashPaymentTime,
      orderPromotionAmount, orderReductionAmount, couponAmount, giftCardAmount, couponCodeAmount, remark,
      slowOrderProductStatu, orderSn, orderId, orderStatus, paymentStatus, codConfirmTime, addTimeStr, shippingDate,
      shippingTime, papaymentName, paymentCode, invoiceTitle, invoiceType, consignee, phone, regionName, address, isCod,
      distancePaymentTime, orderProductStatus;
  // The goods, one dictionary per sub-order: "productId", "productName", "productActivityInfo",
  // "price", "number", "imageUrl", "orderProductStatus", "cOrderSn".
  fnd::Value productList = fnd::Value::array();
  fnd::Value groupOrderInfoA = fnd::Value::object();
  fnd::Value invoice = fnd::Value::object();
  MALL_FIELDS(OrderData, orderType, productAmount, totalAmount, orderAmount, flashSaleAmount, flashPaymentTime,
              orderPromotionAmount, orderReductionAmount, couponAmount, giftCardAmount, couponCodeAmount, remark,
              slowOrderProductStatu, orderSn, orderId, orderStatus, paymentStatus, codConfirmTime, addTimeStr,
              shippingDate, shippingTime, papaymentName, paymentCode, invoiceTitle, invoiceType, consignee, phone,
              regionName, address, isCod, distancePaymentTime, orderProductStatus, productList, groupOrderInfoA,
              invoice)

  int orderStatusCode() const;
  int paymentStatusCode() const;
  int orderTypeCode() const;
  bool cashOnDelivery() const;  // `isCod` not 0
  // Unconfirmed, paid online and not paid yet.
  bool awaitsPayment() const;
  // Cancelled or completed.
  bool canBuyAgain() const;
  int goodsCount() const;
  // The goods dictionary at `index`, or null.
  const fnd::Value* goods(int index) const;
  GroupOrderInfoAModel groupOrderInfo() const;
  InvoiceModel invoiceInfo() const;
};

using OrderList = std::vector<std::shared_ptr<OrderData>>;

// The reply of both order interfaces: the orders of "data" in server order (elements that are no
// dictionaries are left out).
class OrderListData : public BaseData {
 public:
  OrderList data;
  void setResponseModelFromDic(const fnd::Value& dic) override;
};

// The state text of an order state code: "未确认", "已确认", "已取消", "已完成", else "".
std::string orderStateText(int orderStatus);
// A goods line's state ("orderProductStatus", text or number) as an integer.
int goodsStateOf(const fnd::Value& goods);

}  // namespace mall
