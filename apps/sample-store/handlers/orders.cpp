// The member's orders (the member's token is required): the list by tab and page, one order's
// detail and the cancellation of an unconfirmed order, which gives back its coupon and what gift
// cards paid of it.
#include "coupon_store.h"
#include "giftcard_store.h"
#include "invoice_store.h"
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

}  // namespace

// "orderListType" 0 every order (by "pageIndex" 1, 2, ...; 0 all of them), 1 awaiting payment,
// 2 awaiting shipment, 3 awaiting receipt, 4 awaiting review. No order: "暂无订单".
SAMPLE_ROUTE("GET", "/api/app/100/order/orderList.json", [](Store& store, const Request& request) {
  return guarded("order list", [&] {
    const auto mid = tokenMember(store, request);
    if (!mid) return refusal("401", "请先登录");
    const std::string type = request.param("orderListType");
    const std::string page = request.param("pageIndex");
    if (type.size() != 1 || type[0] < '0' || type[0] > '4') return refusal("400", "参数错误");
    if (!page.empty() && (!isDigits(page) || page.size() > 6)) return refusal("400", "参数错误");
    const std::string base = imageBaseOf(request);
    fnd::Value list = fnd::Value::array();
    for (const Order& o : OrderStore::of(store).list(*mid, type[0] - '0', page.empty() ? 0 : std::stoi(page)))
      list.push_back(OrderStore::record(o, base));
    if (list.empty()) return refusal("", "暂无订单");
    const auto count = static_cast<std::int64_t>(list.size());
    return envelope(std::move(list), count);
  });
});

SAMPLE_ROUTE("GET", "/api/app/100/order/orderDetail.json", [](Store& store, const Request& request) {
  return guarded("order detail", [&] {
    const auto mid = tokenMember(store, request);
    if (!mid) return refusal("401", "请先登录");
    const auto order = OrderStore::of(store).order(request.param("orderSn"));
    if (!order || order->mid != *mid) return refusal("404", "订单不存在");
    fnd::Value data = fnd::Value::array();
    data.push_back(OrderStore::record(*order, imageBaseOf(request)));
    return envelope(std::move(data), 1);
  });
});

SAMPLE_ROUTE("GET", "/api/app/100/order/cancelOrder.json", [](Store& store, const Request& request) {
  return guarded("cancel order", [&] {
    const auto mid = tokenMember(store, request);
    if (!mid) return refusal("401", "请先登录");
    // The order's coupon, T码 and gift-card payments go back with the cancellation (their stores
    // opened first: their tables are made when they open).
    store.coupons();
    GiftCardStore::of(store);
    InvoiceStore::of(store);
    const auto giveBack = [mid = *mid](SQLite::Database& db, const std::string& orderSn, const std::string& couponSn) {
      if (!couponSn.empty()) CouponStore::giveBack(db, mid, couponSn);
      GiftCardStore::refund(db, orderSn);
      InvoiceStore::giveBack(db, orderSn);
    };
    switch (OrderStore::of(store).cancel(*mid, request.param("orderSn"), giveBack)) {
      case OrderStore::Cancel::Cancelled:
        return envelope(nullptr);
      case OrderStore::Cancel::NoOrder:
        return refusal("404", "订单不存在");
      case OrderStore::Cancel::NotCancellable:
        break;
    }
    return refusal("409", "该订单不能取消");
  });
});

}  // namespace sample
