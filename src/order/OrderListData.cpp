/*
 * Turns the text fields of an order into the answers the screens ask for: state codes, whether it
 * still awaits payment, its goods lines and its nested records. Codes are parsed from the text on
 * each call and not cached, so a change to a field shows in the next answer. A reply becomes typed
 * orders in setResponseModelFromDic.
 */
#include "order/OrderListData.h"

#include "core/NSObject_ABJsonConverter.h"
#include "kit/Tools.h"

namespace mall {

int OrderData::orderStatusCode() const { return fnd::intValue(std::string_view(orderStatus)); }
int OrderData::paymentStatusCode() const { return fnd::intValue(std::string_view(paymentStatus)); }
int OrderData::orderTypeCode() const { return fnd::intValue(std::string_view(orderType)); }
bool OrderData::cashOnDelivery() const { return fnd::intValue(std::string_view(isCod)) != 0; }

// All three conditions must hold: "200" with isCod "0" and paymentStatus "100" gives true, while
// the same order with isCod "1" gives false.
bool OrderData::awaitsPayment() const {
  return orderStatusCode() == OrderUnconfirmed && !cashOnDelivery() && paymentStatusCode() == PaymentUnpaid;
}

bool OrderData::canBuyAgain() const {
  return orderStatusCode() == OrderCancelled || orderStatusCode() == OrderCompleted;
}

// A productList that is no array counts as 0, so goods() then returns null without indexing it.
int OrderData::goodsCount() const { return productList.is_array() ? static_cast<int>(productList.size()) : 0; }

// The pointer leads into productList itself, so don't keep it once that list is replaced or
// resized.
const fnd::Value* OrderData::goods(int index) const {
  if (index < 0 || index >= goodsCount()) return nullptr;
  return &productList[static_cast<std::size_t>(index)];
}

// Builds a new record on each call; edits to it don't reach groupOrderInfoA.
GroupOrderInfoAModel OrderData::groupOrderInfo() const {
  GroupOrderInfoAModel info;
  info.safeSetValuesForKeysWithDictionary(groupOrderInfoA);
  return info;
}

InvoiceModel OrderData::invoiceInfo() const {
  InvoiceModel info;
  info.safeSetValuesForKeysWithDictionary(invoice);
  return info;
}

// The base must run first, since its data() is read next. The qualifier is needed because the
// member `data` hides that accessor.
void OrderListData::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  data = Tools::arrayToClass<OrderData>(BaseData::data());
}

std::string orderStateText(int orderStatus) {
  switch (orderStatus) {
    case OrderUnconfirmed:
      return "未确认";
    case OrderConfirmed:
      return "已确认";
    case OrderCancelled:
      return "已取消";
    case OrderCompleted:
      return "已完成";
    default:
      return {};
  }
}

// Anything but a dictionary gives 0, which is none of the order state codes (200 to 203).
int goodsStateOf(const fnd::Value& goods) {
  return goods.is_object() ? fnd::intValue(std::string_view(fnd::textForm(goods, "orderProductStatus"))) : 0;
}

}  // namespace mall
