// A coupon applied to the unpaid balance of the member's balance order (orderType 2) before the
// balance is paid. The store accepts it for such an order and refuses it for any other.
#include "handlers/envelope.h"
#include "order_store.h"

namespace sample {

SAMPLE_ROUTE("POST", "/api/app/100/order/submitTailCoupon.json", [](Store& store, const Request& request) {
  return guarded("tail coupon", [&] {
    const auto mid = tokenMember(store, request);
    if (!mid) return refusal("401", "请先登录");
    const std::string orderId = request.param("orderId");
    if (!isDigits(orderId) || orderId.size() > 18 || request.param("couponSn").empty())
      return refusal("400", "参数错误");
    for (const Order& o : OrderStore::of(store).orders(*mid, true))
      if (std::to_string(o.id) == orderId)
        return o.orderType == 2 && o.orderStatus == 200 ? envelope(nullptr) : refusal("409", "该订单不能使用尾款优惠券");
    return refusal("404", "订单不存在");
  });
});

}  // namespace sample
