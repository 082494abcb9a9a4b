// The sample store's orders: the list by tab and page, the detail, cancelling, placing an order
// with its amounts worked out, and the order table of an older database gaining its new columns.
#include <SQLiteCpp/SQLiteCpp.h>

#include "apps/sample_store/store_fixture.h"
#include "member_store.h"
#include "order_store.h"
#include "payment_store.h"

namespace orders_test {

class SampleOrdersTest : public StoreCopyTest {
 protected:
  fnd::Value list(const std::string& token, int type, int page = 0) {
    return get("/api/app/100/order/orderList.json?orderListType=" + std::to_string(type) +
                   "&pageIndex=" + std::to_string(page),
               token);
  }
  // A presale order of one 5014 (1599): a deposit of 100 worth 150 against the balance.
  static sample::NewOrder presaleOrder() {
    sample::NewOrder presale;
    presale.lines.push_back({"", 5014, "澜川 电热水器 60升 速热", "", "/images/photo-4.png", "1599", 1, 0});
    presale.paymentCode = "alipaymobile";
    presale.orderType = 1;
    presale.depositAmount = "100";
    presale.depositBonus = "50";
    return presale;
  }
  static std::vector<std::string> numbers(const fnd::Value& orders) {
    std::vector<std::string> out;
    for (const auto& o : orders) out.push_back(o["orderSn"]);
    return out;
  }
};

TEST_F(SampleOrdersTest, TabsHoldTheOrdersOfTheirStateWithTheirLines) {
  EXPECT_EQ(list("", 0)["message"], "请先登录");
  const std::string token = memberToken();
  const fnd::Value all = list(token, 0)["data"];
  ASSERT_EQ(all.size(), 13u);
  // Newest first: the three unpaid ones of today, then the older ones.
  EXPECT_EQ(numbers(all)[0], "TM0000000103");
  EXPECT_EQ(numbers(all)[12], "TM0000000109");

  struct Case {
    int tab;
    std::vector<std::string> orders;
  };
  // Awaiting payment: the ordinary ones, then the flash sale, the deposit and the balance.
  for (const Case& c : std::vector<Case>{{1,
                                          {"TM0000000103", "TM0000000102", "TM0000000101", "TM0000000113",
                                           "TM0000000110", "TM0000000111"}},
                                         {2, {"TM0000000105", "TM0000000112"}},
                                         {3, {"TM0000000106"}},
                                         {4, {"TM0000000107"}}}) {
    const fnd::Value tab = list(token, c.tab)["data"];
    EXPECT_EQ(numbers(tab), c.orders) << c.tab;
    if (c.tab >= 2) {
      for (const auto& item : tab[0]["productList"]) EXPECT_EQ(item["orderProductStatus"], c.tab) << c.tab;
    }
  }
  // The completed order with a line to review and one to append to shows only the first on tab 4.
  EXPECT_EQ(list(token, 4)["data"][0]["productList"].size(), 1u);

  const fnd::Value first = all[2];  // TM0000000101: 2199 less a 199.50 coupon
  EXPECT_EQ(first["orderAmount"], "1999.50");
  EXPECT_EQ(first["productAmount"], "2199.00");
  EXPECT_EQ(first["couponAmount"], "199.50");
  EXPECT_EQ(first["orderStatus"], "200");
  EXPECT_EQ(first["paymentStatus"], "100");
  EXPECT_EQ(first["isCod"], "0");
  EXPECT_EQ(first["papaymentName"], "支付宝");
  EXPECT_EQ(first["consignee"], "塔沃会员");
  const fnd::Value item = first["productList"][0];
  EXPECT_EQ(item["productId"], "5001");
  EXPECT_EQ(item["cOrderSn"], "TM000000010101");
  EXPECT_EQ(item["imageUrl"], storeUrl_ + "/images/photo-1.png");
  EXPECT_EQ(item["orderProductStatus"], 0);

  const fnd::Value cod = all[5];
  EXPECT_EQ(cod["isCod"], "1");
  EXPECT_EQ(cod["paymentCode"], "cod");
  EXPECT_EQ(all[12]["orderStatus"], "202");
  EXPECT_EQ(list(token, 9)["message"], "参数错误");
}

TEST_F(SampleOrdersTest, ANewcomerStartsWithoutOrdersAndListsTheOnesPlaced) {
  const auto newcomer = store_->members().registerMember("13912345678", "shop_2026");
  ASSERT_TRUE(newcomer);
  auto& orders = sample::OrderStore::of(*store_);
  EXPECT_TRUE(orders.list(newcomer->mid, 0).empty());
  sample::NewOrder order;
  order.lines.push_back({"", 5021, "北辰 饮水机 立式 冷热", "", "/images/photo-1.png", "599", 1, 0});
  order.paymentCode = "alipay";
  const auto placed = orders.place(newcomer->mid, order);
  ASSERT_TRUE(placed);
  const auto listed = orders.list(newcomer->mid, 0);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].orderSn, *placed);
  // The sample member still gets the sample orders on its first look.
  const auto mid = store_->members().memberForToken(memberToken());
  ASSERT_TRUE(mid);
  EXPECT_EQ(orders.list(*mid, 0).size(), 13u);
}

TEST_F(SampleOrdersTest, TheAllTabIsPagedByTenAndAPageBeyondTheEndHasNoOrders) {
  const std::string token = memberToken();
  const auto mid = store_->members().memberForToken(token);
  ASSERT_TRUE(mid);
  auto& orders = sample::OrderStore::of(*store_);
  sample::NewOrder order;
  order.lines.push_back({"", 5021, "北辰 饮水机 立式 冷热", "", "/images/photo-1.png", "599", 1, 0});
  order.paymentCode = "wxpay";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(orders.place(*mid, order));
  const fnd::Value page1 = list(token, 0, 1)["data"];
  const fnd::Value page2 = list(token, 0, 2)["data"];
  ASSERT_EQ(page1.size(), 10u);
  ASSERT_EQ(page2.size(), 6u);
  EXPECT_EQ(page2[5]["orderSn"], "TM0000000109");
  const fnd::Value beyond = list(token, 0, 3);
  EXPECT_EQ(beyond["success"], 0);
  EXPECT_EQ(beyond["message"], "暂无订单");
}

TEST_F(SampleOrdersTest, CancellingAnUnconfirmedOrderOnlyAndNotPayingItAfterwards) {
  const std::string token = memberToken();
  list(token, 0);
  auto cancel = [&](const std::string& orderSn) {
    return get("/api/app/100/order/cancelOrder.json?orderSn=" + orderSn, token);
  };
  // Payments prepared before the cancellation are refused after it, as for a cancelled order.
  const std::string orderString =
      get("/api/app/100/alipay/request.json?orderSn=TM0000000101", token)["data"].value("orderInfo", "");
  const std::string prepayId =
      get("/api/app/100/wxpay/request.json?orderSn=TM0000000101", token)["data"].value("prepayid", "");
  EXPECT_EQ(cancel("TM0000000101")["success"], 1);
  const fnd::Value paidLate = call("POST", "/payment-service/alipay/pay", "", {{"orderString", orderString}})["data"];
  EXPECT_EQ(paidLate["resultStatus"], "4000");
  EXPECT_EQ(paidLate["memo"], "订单已取消");
  EXPECT_EQ(call("POST", "/payment-service/wxpay/pay", "", {{"prepayid", prepayId}})["message"], "订单已取消");
  const fnd::Value detail = get("/api/app/100/order/orderDetail.json?orderSn=TM0000000101", token);
  ASSERT_EQ(detail["data"].size(), 1u);
  EXPECT_EQ(detail["data"][0]["orderStatus"], "202");
  EXPECT_EQ(numbers(list(token, 1)["data"]), (std::vector<std::string>{"TM0000000103", "TM0000000102", "TM0000000113",
                                                                        "TM0000000110", "TM0000000111"}));
  EXPECT_EQ(get("/api/app/100/alipay/request.json?orderSn=TM0000000101", token)["message"], "订单已取消");
  EXPECT_FALSE(store_->payments().markPaid("TM0000000101", "alipay"));

  EXPECT_EQ(cancel("TM0000000101")["message"], "该订单不能取消");  // cancelled already
  EXPECT_EQ(cancel("TM0000000105")["message"], "该订单不能取消");  // paid
  EXPECT_EQ(cancel("TM0000000104")["success"], 1);                // cash on delivery, unconfirmed
  EXPECT_EQ(cancel("TM9")["message"], "订单不存在");
  EXPECT_EQ(get("/api/app/100/order/orderDetail.json?orderSn=TM9", token)["message"], "订单不存在");

  // Paid: confirmed, its lines awaiting shipment.
  ASSERT_TRUE(store_->payments().markPaid("TM0000000102", "wxpay"));
  const fnd::Value paid = get("/api/app/100/order/orderDetail.json?orderSn=TM0000000102", token)["data"][0];
  EXPECT_EQ(paid["orderStatus"], "201");
  EXPECT_EQ(paid["paymentStatus"], "101");
  EXPECT_EQ(paid["productList"][0]["orderProductStatus"], 2);
}

TEST_F(SampleOrdersTest, APlacedOrderWorksOutItsAmountsAndStartsUnpaid) {
  const auto mid = store_->members().memberForToken(memberToken());
  ASSERT_TRUE(mid);
  auto& orders = sample::OrderStore::of(*store_);
  sample::NewOrder order;
  order.lines.push_back({"", 5001, "澜川 冰箱 BCD-216 三门", "", "/images/photo-1.png", "2199", 2, 0});
  order.lines.push_back({"", 5021, "北辰 饮水机 立式 冷热", "", "/images/photo-1.png", "599.5", 1, 0});
  order.amounts.freight = "10";
  order.amounts.couponAmount = "100";
  order.amounts.giftCardAmount = "0.5";
  order.address = {"李四", "13900000000", "山东 青岛 市南区", "香港中路 1 号"};
  order.paymentCode = "cod";
  order.invoice.invoiceType = 2;
  order.invoice.invoiceTitle = "个人";
  const auto orderSn = orders.place(*mid, order);
  ASSERT_TRUE(orderSn);
  const auto placed = orders.order(*orderSn);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->amounts.productAmount, "4997.50");
  EXPECT_EQ(placed->amounts.totalAmount, "100.50");
  EXPECT_EQ(placed->amount, "4907.00");
  EXPECT_TRUE(placed->isCod);
  EXPECT_EQ(placed->paymentName, "货到付款");
  EXPECT_EQ(placed->subject, "澜川 冰箱 BCD-216 三门 等2件商品");
  ASSERT_EQ(placed->lines.size(), 2u);
  EXPECT_EQ(placed->lines[1].cOrderSn, *orderSn + "02");
  // The member's sample orders came first, so the new order is the newest of fourteen.
  EXPECT_EQ(orders.list(*mid, 0).front().orderSn, *orderSn);
  EXPECT_EQ(orders.list(*mid, 0).size(), 14u);

  // Discounts beyond the goods leave nothing to pay; an order without lines or with a bad price is refused.
  sample::NewOrder free = order;
  free.amounts.couponAmount = "99999";
  EXPECT_EQ(orders.order(*orders.place(*mid, free))->amount, "0.00");
  EXPECT_FALSE(orders.place(*mid, sample::NewOrder{}));
  sample::NewOrder bad = order;
  bad.lines[0].price = "abc";
  EXPECT_FALSE(orders.place(*mid, bad));
}

TEST_F(SampleOrdersTest, ATailCouponIsTakenOnlyForTheMembersUnpaidBalanceOrder) {
  const std::string token = memberToken();
  const auto mid = store_->members().memberForToken(token);
  ASSERT_TRUE(mid);
  auto& orders = sample::OrderStore::of(*store_);
  sample::NewOrder order;
  order.lines.push_back({"", 5001, "澜川 冰箱 BCD-216 三门", "", "/images/photo-1.png", "2199", 1, 0});
  order.paymentCode = "alipaymobile";
  order.orderType = 2;
  const auto balanceId = std::to_string(orders.order(*orders.place(*mid, order))->id);
  order.orderType = 0;
  const auto normalId = std::to_string(orders.order(*orders.place(*mid, order))->id);
  auto submit = [&](const std::string& id, const std::string& couponSn, const std::string& as) {
    return call("POST", "/api/app/100/order/submitTailCoupon.json", as, {{"orderId", id}, {"couponSn", couponSn}});
  };
  // A coupon the member does not hold is refused (the accepted ones: order_kinds_test).
  EXPECT_EQ(submit(balanceId, "C1", token)["message"], "优惠券不可用");
  EXPECT_NE(submit(normalId, "C1", token)["success"], 1);
  EXPECT_NE(submit(balanceId, "", token)["success"], 1);
  EXPECT_NE(submit("1 or 1=1", "C1", token)["success"], 1);
  EXPECT_NE(submit(balanceId, "C1", "")["success"], 1);
}

// A balance coupon worth the whole balance pays it: the order is paid and confirmed, a presale
// order with both payments made, which cost the deposit.
TEST_F(SampleOrdersTest, ATailCouponThatCoversTheBalancePaysIt) {
  sample::OrderStore orders(home() / "presale.db", fnd::Value::object(), fnd::Value::array());
  const sample::NewOrder presale = presaleOrder();
  const std::string orderSn = orders.place(7, presale).value_or("");
  ASSERT_TRUE(orders.markPaid(orderSn, "alipay"));
  ASSERT_EQ(orders.order(orderSn)->amount, "1449.00");
  const auto use = [](SQLite::Database&) { return true; };
  ASSERT_EQ(orders.applyTailCoupon(7, orders.order(orderSn)->id, "C1", "1500", use),
            sample::OrderStore::TailCoupon::Applied);
  const auto paid = orders.order(orderSn);
  EXPECT_TRUE(paid->paid);
  EXPECT_EQ(paid->paidBy, "discount");
  EXPECT_EQ(paid->orderStatus, 201);
  EXPECT_EQ(paid->orderType, 1);
  EXPECT_EQ(paid->amount, "100.00");
  EXPECT_EQ(paid->amounts.couponAmount, "1500.00");
  EXPECT_FALSE(paid->finalPayTime.empty());
  EXPECT_EQ(paid->lines.at(0).orderProductStatus, 2);
  EXPECT_FALSE(orders.markPaid(orderSn, "alipay"));
}

// An order kept before orders took stock took none: it has none to give back. A new order keeps the
// district it took its stock from and its submission token.
TEST_F(SampleOrdersTest, AnOlderOrderTableGainsTheNewColumnsAndKeepsItsOrders) {
  const auto file = home() / "old.db";
  makeOlderOrdersDatabase(
      file,
      "insert into orders (orderSn, mid, amount, subject, paymentCode, paymentName, addTime) "
      "values ('TM0000000701', 7, '899', '热水器', '', '', '2026-01-01 10:00:00');"
      "create table orderGoods (id integer primary key autoincrement, orderSn text not null, "
      "cOrderSn text not null unique, mid integer not null, productId integer not null, productName text not null, "
      "productActivityInfo text not null default '', imageUrl text not null default '', price text not null, "
      "number integer not null, orderProductStatus integer not null default 0);"
      "insert into orderGoods (orderSn, cOrderSn, mid, productId, productName, price, number) "
      "values ('TM0000000701', 'TM000000070101', 7, 5016, '热水器', '899', 1)");
  sample::OrderStore orders(file, fnd::Value::object(), fnd::Value::array());
  const auto kept = orders.list(7, 1);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].orderStatus, 200);
  EXPECT_EQ(kept[0].amount, "899");
  ASSERT_EQ(kept[0].lines.size(), 1u);
  SQLite::Database db(file.string());
  EXPECT_TRUE(sample::OrderStore::stockTaken(db, "TM0000000701").empty());
  EXPECT_TRUE(orders.markPaid("TM0000000701", "alipay"));
  EXPECT_EQ(orders.order("TM0000000701")->orderStatus, 201);
  // A new order placed on the older table.
  sample::NewOrder order;
  order.lines.push_back({"", 5001, "澜川 冰箱 BCD-216 三门", "", "", "2199", 2, 0});
  order.paymentCode = "alipaymobile";
  order.stockRegionId = "2446";
  order.submitToken = "T-1";
  const std::string placed = orders.place(7, order).value_or("");
  EXPECT_EQ(orders.submitted(7, "T-1"), placed);
  EXPECT_FALSE(orders.place(7, order)) << "its submission token makes one order";
  const auto taken = sample::OrderStore::stockTaken(db, placed);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].productId, 5001);
  EXPECT_EQ(taken[0].number, 2);
  EXPECT_EQ(taken[0].regionId, "2446");
}

// A data folder in which a paid presale order stayed a balance order: opened again, the order is a
// presale order with both payments made, whose amount is the deposit and the balance.
TEST_F(SampleOrdersTest, AnOlderPaidBalanceOrderIsAPresaleOrderWithBothPaymentsWhenOpened) {
  const auto file = home() / "presale.db";
  const sample::NewOrder presale = presaleOrder();
  std::string orderSn;
  {
    sample::OrderStore orders(file, fnd::Value::object(), fnd::Value::array());
    orderSn = *orders.place(7, presale);
    ASSERT_TRUE(orders.markPaid(orderSn, "alipay"));
    ASSERT_TRUE(orders.markPaid(orderSn, "alipay"));
    EXPECT_EQ(orders.order(orderSn)->orderType, 1);
    EXPECT_EQ(orders.order(orderSn)->amount, "1549.00");
  }
  {
    auto db = sample::openStoreDatabase(file, 1000);
    db->exec("update orders set orderType = 2, amount = '1449.00'");
  }
  sample::OrderStore orders(file, fnd::Value::object(), fnd::Value::array());
  const auto reopened = orders.order(orderSn);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->orderType, 1);
  EXPECT_EQ(reopened->amount, "1549.00");
  EXPECT_FALSE(reopened->finalPayTime.empty());
}

}  // namespace orders_test
