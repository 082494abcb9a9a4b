// The member's after-sales: the orders with the items open for after-sales, one item's
// application page, the application and the progress. Every request needs the member's token in
// its "Authorization" header; a member reaches only its own orders and applications.
#include <optional>
#include <string>

#include "aftersale_store.h"
#include "handlers/envelope.h"
#include "member_store.h"
#include "payment_store.h"

namespace sample {

namespace {

Reply aftersaleData(fnd::Value data) { return Reply::json({{"success", 1}, {"message", ""}, {"data", std::move(data)}}); }

// The member's order of that number; none for another member's or an unknown one.
std::optional<Order> memberOrder(Store& store, std::int64_t mid, const std::string& orderSn) {
  auto order = store.payments().order(orderSn);
  if (!order || order->mid != mid) return std::nullopt;
  return order;
}

// The order of a sub-order number ("<orderSn>NN").
std::optional<Order> itemOrder(Store& store, std::int64_t mid, const std::string& cOrderSn) {
  if (cOrderSn.size() <= 2) return std::nullopt;
  auto order = memberOrder(store, mid, cOrderSn.substr(0, cOrderSn.size() - 2));
  if (!order || !AftersaleStore::itemOf(*order, cOrderSn)) return std::nullopt;
  return order;
}

// Pictures are this store's paths; the client gets them as addresses it can reach.
void addressPictures(const Request& request, fnd::Value& records, const char* nested) {
  for (auto& record : records) {
    if (record.contains("imgUrl")) record["imgUrl"] = storeAddress(request, record["imgUrl"].get<std::string>());
    if (nested && record.contains(nested)) addressPictures(request, record[nested], nullptr);
  }
}

}  // namespace

static Reply getOrderOrderRepairsList(Store& store, const Request& r) {
  return guarded("after-sales list", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    const std::string orderSn = r.param("orderSn");
    std::vector<Order> orders;
    if (orderSn.empty() || orderSn == "(null)") {
      orders = store.payments().orders(*mid, false);
    } else if (auto order = memberOrder(store, *mid, orderSn)) {
      orders.push_back(*order);
    }
    fnd::Value list = AftersaleStore::of(store).orderList(*mid, orders);
    addressPictures(r, list, "cOrderList");
    return aftersaleData(std::move(list));
  });
}

static Reply getOrderGetOrderProductsByCOrderSn(Store& store, const Request& r) {
  return guarded("after-sales page", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    auto order = memberOrder(store, *mid, r.param("orderSn"));
    const auto item = order ? AftersaleStore::itemOf(*order, r.param("cOrderSn")) : std::nullopt;
    if (!item) return Reply::failure("商品不存在");
    const std::string number = r.param("number");
    if (!isDigits(number) || number == "0") return Reply::failure("申请数量有误");
    fnd::Value page = AftersaleStore::of(store).applicationPage(*order, *item, number);
    page["imgUrl"] = storeAddress(r, page["imgUrl"].get<std::string>());
    // The sample orders keep no address: the order's is the member's default one, else the
    // store's own pick-up point in the member's name.
    page["addrId"] = r.param("addrId");
    auto member = store.members().member(*mid);
    Address shown{0, member ? member->nickName : "", member ? member->mobile : "", "", "", "", "山东省青岛市即墨区",
                  "塔沃工业园自提点", true};
    for (const Address& a : store.members().addresses(*mid))
      if (a.isDefault) shown = a;
    page["consignee"] = shown.consignee;
    page["mobile"] = shown.mobile;
    page["regionName"] = shown.regionName;
    page["address"] = shown.address;
    return aftersaleData(std::move(page));
  });
}

static Reply postOrderSubmitOrderRepairs(Store& store, const Request& r) {
  return guarded("after-sales application", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    if (r.param("typeActual") != "1") return Reply::failure("不支持的服务类型");
    auto order = itemOrder(store, *mid, r.param("cOrderSn"));
    if (!order) return Reply::failure("商品不存在");
    auto outcome = AftersaleStore::of(store).apply(
        *mid, *order, {r.param("cOrderSn"), r.param("count"), r.param("reason"), r.param("description")});
    if (!outcome.repairSn) return Reply::failure(outcome.message);
    return aftersaleData({{"state", "S"}, {"repairSn", *outcome.repairSn}});
  });
}

static Reply getOrderGetRefundInfo(Store& store, const Request& r) {
  return guarded("after-sales progress", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    fnd::Value list = AftersaleStore::of(store).progress(*mid);
    addressPictures(r, list, nullptr);
    return aftersaleData(std::move(list));
  });
}

void addAftersalesRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/order/orderRepairsList.json", getOrderOrderRepairsList);
  routes.add("GET", "/api/app/100/order/getOrderProductsByCOrderSn.json", getOrderGetOrderProductsByCOrderSn);
  routes.add("POST", "/api/app/100/order/submitOrderRepairs.json", postOrderSubmitOrderRepairs);
  routes.add("GET", "/api/app/100/order/getRefundInfo.json", getOrderGetRefundInfo);
}

}  // namespace sample
