#pragma once
// The records in which the checkout and payment replies reach the screens: the order page's
// information with its goods lines and payment methods, the server-signed payment order and the
// instalment offer with its options. They carry data only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/FieldTable.h"
#include "core/JsonModel.h"
#include "core/PaymentTypeData.h"
#include "network/BaseData.h"
#include "region/AddressModel.h"

namespace mall {

// One goods line of an order.
class OrderGoodsData : public Fielded {
 public:
  std::string productId, number, productName, price, imageUrl;
  // "0" in stock, "-1" out of stock, any other number n: only n can be bought.
  std::string stockStatus;
  MALL_FIELDS(OrderGoodsData, productId, number, productName, price, imageUrl, stockStatus)
};

// The order page's information, from the reply's "data". Every declared member named by a key of
// "data" is set (null, "<null>" and "" give the empty text); the three lists become records;
// the delivery days and slots, the coupons and the gift cards stay as served.
class ShoppingOrderData : public BaseData, public Fielded {
 public:
  AddressList addressList;
  PaymentTypeList paymentList;
  fnd::Value shippingDate;  // the days offered (texts)
  fnd::Value shippingTime;  // the slots offered for every day
  bool timeIsShow = false;
  std::string invoiceTitle, invoiceContent;
  std::string isSupportCOD;          // read as the boolean value of its text
  std::string orderPromotionAmount;  // the first-order reduction
  std::vector<std::shared_ptr<OrderGoodsData>> productList;
  std::string advance;     // the deposit; a whole value of 1 or more makes a deposit order
  fnd::Value couponsMap;   // "available" (a list, or null) and "unavailable"
  fnd::Value giftcardMap;  // "totalNum" (null counts as "0")
  std::string underOrderAmount, orderReductionAmount;
  MALL_FIELDS(ShoppingOrderData, addressList, paymentList, shippingDate, shippingTime, timeIsShow, invoiceTitle,
              invoiceContent, isSupportCOD, orderPromotionAmount, productList, advance, couponsMap, giftcardMap,
              underOrderAmount, orderReductionAmount)
  void setResponseModelFromDic(const fnd::Value& dic) override;
};

// The payment order of one order, built and signed by the server ("data"."orderInfo").
class PaymentInfoData : public BaseData, public Fielded {
 public:
  std::string orderInfo;
  MALL_FIELDS(PaymentInfoData, orderInfo)
  void setResponseModelFromDic(const fnd::Value& dic) override;
};

// One instalment option.
class HbStagingNumberData : public JSONModel {
 public:
  double prinAndFee = 0;  // total to repay
  std::int64_t number = 0;
  std::string yuan;
  std::int64_t isFree = 0;  // 1: free of interest
  double eachFee = 0, eachPrin = 0;
  bool selecter = false;  // the option the shopper picked
  MALL_FIELDS(HbStagingNumberData, prinAndFee, number, yuan, isFree, eachFee, eachPrin, selecter)
  MALL_OPTIONAL_FIELDS(HbStagingNumberData, prinAndFee, number, yuan, isFree, eachFee, eachPrin, selecter)
};

// The instalment offer of one order.
class HbStagingData : public JSONModel {
 public:
  std::vector<std::shared_ptr<HbStagingNumberData>> payList;
  std::string orderSn, isFree, freeInfo, eachPrin;
  MALL_FIELDS(HbStagingData, payList, orderSn, isFree, freeInfo, eachPrin)
  MALL_OPTIONAL_FIELDS(HbStagingData, payList, orderSn, isFree, freeInfo, eachPrin)
};

}  // namespace mall
