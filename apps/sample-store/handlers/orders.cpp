// The member's orders (the member's token is required): the list by tab and page, one order's
// detail, the cancellation of an unconfirmed order, which gives back its coupon and what gift
// cards paid of it, and a coupon applied to the unpaid balance of a balance order (orderType 2)
// before the balance is paid.
#include "catalogue_store.h"
#include "coupon_store.h"
#include "giftcard_store.h"
#include "handlers/envelope.h"
#include "order_store.h"

namespace sample {

namespace {

// "http://host:port" of the request, the prefix of this store's picture paths.
std::string imageBaseOf(const Request& request) {
  std::string base = storeAddress(request, "/");
  base.pop_back();
  return base;
}

// The coupons the member may use for the balance of a balance order: those that its goods reach.
fnd::Value balanceCoupons(Store& store, const Order& order) {
  if (order.orderType != 2 || order.paid || order.orderStatus != 200 || !order.couponSn.empty())
    return fnd::Value::object();
  std::vector<CouponGoods> goods;
  for (const OrderLine& line : order.lines) {
    const fnd::Value* product = store.catalogue().product(line.productId);
    const auto price = fnd::Money::parse(line.price).value_or(fnd::Money());
    goods.push_back({line.productId, product ? product->value("categoryId", "") : "", (price * line.number).cents()});
  }
  return store.coupons().orderCoupons(order.mid, goods, couponClockNow());
}

fnd::Value orderRecord(Store& store, const Request& request, const Order& order) {
  return OrderStore::record(order, imageBaseOf(request), OrderStore::of(store).now(), balanceCoupons(store, order));
}

}  // namespace

// "orderListType" 0 every order (by "pageIndex" 1, 2, ...; 0 all of them), 1 awaiting payment,
// 2 awaiting shipment, 3 awaiting receipt, 4 awaiting review. No order: "暂无订单".
static Reply getOrderOrderList(Store& store, const Request& request) {
  return guarded("order list", [&] {
    const auto mid = tokenMember(store, request);
    if (!mid) return notLoggedIn();
    const std::string type = request.param("orderListType");
    const std::string page = request.param("pageIndex");
    if (type.size() != 1 || type[0] < '0' || type[0] > '4') return refusal("400", "参数错误");
    if (!page.empty() && (!isDigits(page) || page.size() > 6)) return refusal("400", "参数错误");
    fnd::Value list = fnd::Value::array();
    for (const Order& o : OrderStore::of(store).list(*mid, type[0] - '0', page.empty() ? 0 : std::stoi(page)))
      list.push_back(orderRecord(store, request, o));
    if (list.empty()) return refusal("", "暂无订单");
    const auto count = static_cast<std::int64_t>(list.size());
    return envelope(std::move(list), count);
  });
}

static Reply getOrderOrderDetail(Store& store, const Request& request) {
  return guarded("order detail", [&] {
    const auto mid = tokenMember(store, request);
    if (!mid) return notLoggedIn();
    const auto order = OrderStore::of(store).order(request.param("orderSn"));
    if (!order || order->mid != *mid) return refusal("404", "订单不存在");
    fnd::Value data = fnd::Value::array();
    data.push_back(orderRecord(store, request, *order));
    return envelope(std::move(data), 1);
  });
}

static Reply getOrderCancelOrder(Store& store, const Request& request) {
  return guarded("cancel order", [&] {
    const auto mid = tokenMember(store, request);
    if (!mid) return notLoggedIn();
    switch (OrderStore::of(store).cancel(*mid, request.param("orderSn"))) {
      case OrderStore::Cancel::Cancelled:
        return envelope(nullptr);
      case OrderStore::Cancel::NoOrder:
        return refusal("404", "订单不存在");
      case OrderStore::Cancel::NotCancellable:
        break;
    }
    return refusal("409", "该订单不能取消");
  });
}

// The coupon ("couponSn") must be one of the member's that the order's goods reach; it is marked
// used with the order and comes back if the order is cancelled.
static Reply postOrderSubmitTailCoupon(Store& store, const Request& request) {
  return guarded("tail coupon", [&] {
    const auto mid = tokenMember(store, request);
    if (!mid) return notLoggedIn();
    const std::string orderId = request.param("orderId");
    const std::string couponSn = request.param("couponSn");
    if (!isDigits(orderId) || orderId.size() > 18 || couponSn.empty()) return refusal("400", "参数错误");
    auto& orders = OrderStore::of(store);
    std::optional<Order> order;
    for (const Order& o : orders.orders(*mid, true))
      if (std::to_string(o.id) == orderId) order = o;
    if (!order) return refusal("404", "订单不存在");
    // The coupon the balance already took: a client whose answer was lost asks again.
    if (order->orderType == 2 && order->couponSn == couponSn) return envelope(nullptr);
    if (order->orderType != 2 || !order->couponSn.empty()) return refusal("409", "该订单不能使用尾款优惠券");
    std::string value;
    for (const fnd::Value& coupon : balanceCoupons(store, *order).value("available", fnd::Value::array()))
      if (coupon.value("couponSn", "") == couponSn) value = coupon.value("couponValue", "");
    if (value.empty()) return refusal("1203", "优惠券不可用");
    const auto applied = orders.applyTailCoupon(*mid, order->id, couponSn, value, [&](SQLite::Database& db) {
      return CouponStore::markUsed(db, *mid, couponSn);
    });
    switch (applied) {
      case OrderStore::TailCoupon::Applied:
        return envelope(nullptr);
      case OrderStore::TailCoupon::CouponRefused:
        return refusal("1203", "优惠券不可用");
      case OrderStore::TailCoupon::NoOrder:
        return refusal("404", "订单不存在");
      case OrderStore::TailCoupon::NotBalanceOrder:
        break;
    }
    return refusal("409", "该订单不能使用尾款优惠券");
  });
}

void addOrdersRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/order/orderList.json", getOrderOrderList);
  routes.add("GET", "/api/app/100/order/orderDetail.json", getOrderOrderDetail);
  routes.add("GET", "/api/app/100/order/cancelOrder.json", getOrderCancelOrder);
  routes.add("POST", "/api/app/100/order/submitTailCoupon.json", postOrderSubmitTailCoupon);
}

}  // namespace sample
