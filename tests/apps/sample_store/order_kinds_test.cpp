// The kinds of order the sample store makes besides the ordinary one: a presale order paid online
// in two steps (its deposit, then its balance, which may take one coupon), a flash-sale order with its
// sale price, each due by a deadline that cancels it unpaid; the sample member's orders of every
// kind; coupons limited to a category; a gift card used up by an order.
#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "apps/sample_store/store_fixture.h"
#include "giftcard_store.h"
#include "invoice_store.h"
#include "order_store.h"
#include "payment_store.h"

namespace order_kinds_test {

class OrderKindsTest : public OrderingMemberTest {
 protected:
  fnd::Value submit(const std::string& productId, const fnd::HttpPairs& extra = {}) {
    fnd::HttpPairs form{{"invoiceType", "0"}, {"productIds", productId}, {"numbers", "1"}};
    form.insert(form.end(), extra.begin(), extra.end());
    if (std::none_of(extra.begin(), extra.end(), [](const auto& field) { return field.first == "paymentCode"; }))
      form.emplace_back("paymentCode", "alipaymobile");
    return call("POST", "/api/app/100/order/submitOrder.json", token_, form);
  }
  std::string place(const std::string& productId, const fnd::HttpPairs& extra = {}) {
    const fnd::Value placed = submit(productId, extra);
    EXPECT_EQ(placed["success"], 1) << placed.dump();
    return placed["data"].value("orderSn", "");
  }
  fnd::Value detail(const std::string& orderSn) {
    return get("/api/app/100/order/orderDetail.json?orderSn=" + orderSn, token_)["data"][0];
  }
  fnd::Value tailCoupon(const fnd::Value& order, const std::string& couponSn) {
    return call("POST", "/api/app/100/order/submitTailCoupon.json", token_,
                {{"orderId", order.value("orderId", "")}, {"couponSn", couponSn}});
  }
  // The couponSn of the member's unused coupon of that scope ("限品类", "全场通用").
  std::string unusedCoupon(const std::string& scope) {
    const fnd::Value coupons = get("/api/app/100/memberCoupon/getCouponsList.json", token_);
    for (const auto& c : coupons["data"]["unusedCoupons"])
      if (c.value("category", "") == scope) return c.value("couponSn", "");
    return "";
  }
  std::vector<std::string> couponSns(const fnd::Value& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.value("couponSn", ""));
    return out;
  }

};

// A presale's deposit is paid online: the order page offers no cash on delivery for deposit goods,
// and an order of them is not taken with it; other goods may be paid on delivery.
TEST_F(OrderKindsTest, APresaleOrderIsNotPaidOnDelivery) {
  auto cashOnDelivery = [&](const std::string& productIds, const std::string& numbers) {
    return get("/api/app/100/order/pageInfo.json?productIds=" + productIds + "&numbers=" + numbers, token_)["data"]
        .value("isSupportCOD", "");
  };
  EXPECT_EQ(cashOnDelivery("5130", "1"), "0");
  EXPECT_EQ(cashOnDelivery("5002,5130", "1,1"), "0");
  EXPECT_EQ(cashOnDelivery("5002", "1"), "1");
  const std::int64_t stock = store_->catalogue().stock(5130, "2446").value_or(-1);
  const fnd::Value refused = submit("5130", {{"paymentCode", "cod"}});
  EXPECT_EQ(refused["success"], 0);
  EXPECT_EQ(refused["message"], "预售商品不支持货到付款");
  EXPECT_EQ(store_->catalogue().stock(5130, "2446"), stock) << "nothing taken";
  EXPECT_EQ(submit("5002", {{"paymentCode", "cod"}})["success"], 1);
}

// 5185 (5429, on a flash sale at 4609) put on sale.
class CashOnDeliveryTest : public OrderKindsTest {
 protected:
  void prepareStoreData() override {
    sample::openStoreDatabase(dataDir_ / sample::kStoreDatabaseName, 5000)
        ->exec("update products set doc = json_set(doc, '$.onSale', 1) where productId = 5185");
  }
};

// Cash on delivery is for an order charged under 5000 (its goods at the prices they sell for now,
// less the full reduction of 200 from 5000): the product page (an order of one), the order page
// and the order's submission say the same; an order charged more and paid on delivery is refused
// and takes nothing.
TEST_F(CashOnDeliveryTest, IsForOrdersChargedUnder5000) {
  struct Case {
    std::string productIds, numbers;
    std::string charged;  // the order's amount; "" when it is not paid on delivery
  };
  for (const Case& c : std::vector<Case>{{"5076", "1", "4999.00"},
                                         {"5012", "1", ""},         // 6999 - 200
                                         {"5249", "1", "4829.50"},  // 5029.50 - 200
                                         {"5142", "1", ""},         // 5279.5 - 200
                                         {"5185", "1", "4609.00"},  // the flash sale's price, not 5429
                                         {"5076", "2", ""},         // 9998 - 200
                                         {"5001,5076", "1,1", ""},  // 2199 + 4999 - 200
                                         {"5001,5002", "1,1", "3498.00"},
                                         {"5002,5012", "1,1", ""}}) {
    const std::string label = c.productIds + " x " + c.numbers;
    const std::string offered = c.charged.empty() ? "0" : "1";
    EXPECT_EQ(
        get("/api/app/100/order/pageInfo.json?productIds=" + c.productIds + "&numbers=" + c.numbers, token_)["data"]
            .value("isSupportCOD", ""),
        offered)
        << label;
    if (c.numbers == "1") {
      EXPECT_EQ(
          get("/api/app/100/item/checkStock/" + c.productIds + ".json?regionId=2446")["data"].value("supportCOD", ""),
          offered)
          << label;
    }
    const std::int64_t first = std::stoll(c.productIds.substr(0, 4));
    const std::int64_t stock = store_->catalogue().stock(first, "2446").value_or(-1);
    const fnd::Value reply =
        call("POST", "/api/app/100/order/submitOrder.json", token_,
             {{"paymentCode", "cod"}, {"invoiceType", "0"}, {"productIds", c.productIds}, {"numbers", c.numbers}});
    EXPECT_EQ(reply["success"], c.charged.empty() ? 0 : 1) << label << " " << reply.dump();
    if (c.charged.empty()) {
      EXPECT_EQ(reply["message"], "请选择支付方式") << label;
      EXPECT_EQ(store_->catalogue().stock(first, "2446"), stock) << label << " nothing taken";
    } else {
      const fnd::Value& placed = reply["data"];
      EXPECT_EQ(placed.is_object() ? placed.value("orderAmount", "") : "", c.charged) << label;
    }
  }
  EXPECT_EQ(submit("5012", {{"paymentCode", "alipaymobile"}})["success"], 1);
}

// 5130, an air conditioner of 7159 on presale: a deposit of 100 worth 150 against the balance.
TEST_F(OrderKindsTest, APresaleOrderIsPaidInTwoStepsWithACouponOnItsBalance) {
  const std::string orderSn = place("5130");
  fnd::Value order = detail(orderSn);
  EXPECT_EQ(order["orderType"], 1);
  EXPECT_EQ(order["orderAmount"], "100.00");
  EXPECT_EQ(order["productAmount"], "7159.00");
  EXPECT_EQ(order["distancePaymentTime"], "86400");
  EXPECT_EQ(order["groupOrderInfoA"]["distancePaymentTime"], "86400");
  EXPECT_EQ(order["groupOrderInfoA"]["depositAmount"], "100.00");
  EXPECT_EQ(order["groupOrderInfoA"]["detailAmount"], "50.00");
  EXPECT_EQ(order["groupOrderInfoA"]["depositPayTime"], "");
  EXPECT_EQ(order["groupOrderInfoA"]["tailIsCoupon"], "0");
  // The deposit's payment (two hours on) makes it a balance order, due three days after ordering.
  seconds_ += 7200;
  ASSERT_TRUE(store_->payments().markPaid(orderSn, "alipay"));
  order = detail(orderSn);
  EXPECT_EQ(order["orderType"], 2);
  EXPECT_EQ(order["paymentStatus"], "100");
  EXPECT_EQ(order["orderStatus"], "200");
  EXPECT_EQ(order["orderAmount"], "7009.00");  // 7159 - 100 - 50
  EXPECT_EQ(order["groupOrderInfoA"]["distancePaymentTime"], std::to_string(3 * 86400 - 7200));
  EXPECT_EQ(order["groupOrderInfoA"]["depositPayTime"], sample::OrderStore::localTime(seconds_));
  EXPECT_EQ(order["groupOrderInfoA"]["tailIsCoupon"], "1");
  // The balance may take the store-wide coupon, not the refrigerators' one.
  const std::string storeWide = unusedCoupon("全场通用"), fridges = unusedCoupon("限品类");
  const fnd::Value coupons = order["groupOrderInfoA"]["couponsMap"];
  EXPECT_EQ(couponSns(coupons["available"]), std::vector<std::string>{storeWide});
  EXPECT_EQ(couponSns(coupons["unavailable"]), std::vector<std::string>{fridges});
  EXPECT_EQ(tailCoupon(order, fridges)["message"], "优惠券不可用");
  EXPECT_EQ(tailCoupon(order, storeWide)["success"], 1);
  // Asked again (its answer lost on the way), the coupon is taken as applied, once; another is
  // refused: one coupon per balance.
  EXPECT_EQ(tailCoupon(order, storeWide)["success"], 1);
  EXPECT_EQ(tailCoupon(order, fridges)["message"], "该订单不能使用尾款优惠券");
  order = detail(orderSn);
  EXPECT_EQ(order["orderAmount"], "6959.00");
  EXPECT_EQ(order["couponAmount"], "50.00");
  EXPECT_EQ(order["groupOrderInfoA"]["tailIsCoupon"], "0");
  // The Alipay order string asks for the balance; its payment confirms the order, a presale order
  // with both payments made, which cost the deposit and the balance together.
  const fnd::Value pay = get("/api/app/100/alipay/request.json?orderSn=" + orderSn, token_);
  EXPECT_NE(pay["data"].value("orderInfo", "").find("total_fee=\"6959.00\""), std::string::npos) << pay.dump();
  seconds_ += 60;
  ASSERT_TRUE(store_->payments().markPaid(orderSn, "alipay"));
  order = detail(orderSn);
  EXPECT_EQ(order["paymentStatus"], "101");
  EXPECT_EQ(order["orderStatus"], "201");
  EXPECT_EQ(order["orderType"], 1);
  EXPECT_EQ(order["orderAmount"], "7059.00");  // 100 + 6959
  EXPECT_EQ(order["groupOrderInfoA"]["depositPayTime"], sample::OrderStore::localTime(seconds_ - 60));
  EXPECT_EQ(order["groupOrderInfoA"]["finalPayTime"], sample::OrderStore::localTime(seconds_));
  EXPECT_EQ(order["productList"][0]["orderProductStatus"], 2);
  EXPECT_FALSE(store_->payments().markPaid(orderSn, "alipay"));
}

// A T码 accepted for a presale order lowers its balance, never its deposit: the deposit is asked
// for first as without it, the code counts as used, and the balance the deposit's payment leaves
// is less by the code's value; a code worth more than the balance takes the balance whole, and the
// deposit then pays the order.
TEST_F(OrderKindsTest, APresaleOrdersTCodeLowersItsBalanceNotItsDeposit) {
  sample::InvoiceStore::of(*store_);  // the codes are seeded before the test changes one
  {
    SQLite::Database raw((dataDir_ / sample::kStoreDatabaseName).string(), SQLite::OPEN_READWRITE);
    raw.exec("update tCodes set valueCents = 800000 where code = 'TMAC150'");
  }
  struct Case {
    std::string code, codeAmount;
    std::string paymentStatus, amountAfterDeposit;  // 7159 less the deposit of 100, its 50 and the code
  };
  for (const Case& c :
       std::vector<Case>{{"tm50new", "50.00", "100", "6959.00"}, {"TMAC150", "7009.00", "101", "100.00"}}) {
    SCOPED_TRACE(c.code);
    const fnd::HttpPairs check{{"couponCode", c.code}, {"productIds", "5130"}, {"numbers", "1"}};
    EXPECT_EQ(call("POST", "/api/app/100/memberCouponCode/verifyCoupons.json", token_, check)["success"], 1);
    const fnd::Value placed = submit("5130", {{"couponCode", c.code}});
    ASSERT_EQ(placed["success"], 1) << placed.dump();
    EXPECT_EQ(placed["data"]["orderAmount"], "100.00");
    const std::string orderSn = placed["data"].value("orderSn", "");
    fnd::Value order = detail(orderSn);
    EXPECT_EQ(order["orderAmount"], "100.00");
    EXPECT_EQ(order["couponCodeAmount"], c.codeAmount);
    EXPECT_EQ(call("POST", "/api/app/100/memberCouponCode/verifyCoupons.json", token_, check)["message"],
              "您已使用过该T码");
    ASSERT_TRUE(store_->payments().markPaid(orderSn, "alipay"));
    order = detail(orderSn);
    EXPECT_EQ(order["paymentStatus"], c.paymentStatus);
    EXPECT_EQ(order["orderAmount"], c.amountAfterDeposit);
    EXPECT_EQ(order["couponCodeAmount"], c.codeAmount);
  }
}

// 5005, a refrigerator of 2599 in a flash sale at 2209, to be paid within 15 minutes.
TEST_F(OrderKindsTest, AFlashSaleOrderIsPlacedAtTheSalePrice) {
  const fnd::Value product = get("/api/app/100/item/5005.json");
  EXPECT_EQ(product["data"]["price"], "2209");
  EXPECT_EQ(product["data"]["activityType"], "1");
  const std::string orderSn = place("5005");
  const fnd::Value order = detail(orderSn);
  EXPECT_EQ(order["orderType"], 3);
  EXPECT_EQ(order["productAmount"], "2599.00");
  EXPECT_EQ(order["flashSaleAmount"], "390.00");
  EXPECT_EQ(order["orderAmount"], "2209.00");
  EXPECT_EQ(order["flashPaymentTime"], "900");
  EXPECT_EQ(order["productList"][0]["price"], "2599.00");
}

// A new order keeps each line's promotion as its product page showed it: a flash sale's, a
// promotion at the product's own price, and none.
TEST_F(OrderKindsTest, ANewOrderKeepsThePromotionItsProductPageShowed) {
  for (const auto& [productId, promotion] : std::vector<std::pair<std::string, std::string>>{
           {"5005", "限时抢购，每日24:00结束"}, {"5032", "限时特惠"}, {"5001", ""}}) {
    SCOPED_TRACE(productId);
    EXPECT_EQ(get("/api/app/100/item/" + productId + ".json")["data"]["productActivityInfo"], promotion);
    const std::string orderSn = place(productId);
    EXPECT_EQ(detail(orderSn)["productList"][0].value("productActivityInfo", "?"), promotion);
    const fnd::Value list = get("/api/app/100/order/orderList.json?pageIndex=0&orderListType=0", token_)["data"];
    const auto listed =
        std::find_if(list.begin(), list.end(), [&](const fnd::Value& o) { return o.value("orderSn", "") == orderSn; });
    ASSERT_NE(listed, list.end());
    EXPECT_EQ((*listed)["productList"][0].value("productActivityInfo", "?"), promotion);
  }
}

// Paid on delivery, a flash-sale order has no payment window: no countdown, nothing cancelled at
// the sale's deadline (nor for an order an older store placed with one).
TEST_F(OrderKindsTest, AFlashSaleOrderPaidOnDeliveryHasNoPaymentCountdown) {
  const std::string orderSn = place("5005", {{"paymentCode", "cod"}});
  fnd::Value order = detail(orderSn);
  EXPECT_EQ(order["orderType"], 3);
  EXPECT_EQ(order["flashSaleAmount"], "390.00");
  EXPECT_EQ(order["flashPaymentTime"], "0");
  EXPECT_EQ(order["distancePaymentTime"], "0");
  sample::openStoreDatabase(dataDir_ / sample::kStoreDatabaseName, 5000)
      ->exec("update orders set payDeadline = " + std::to_string(seconds_ + 10) + " where orderSn = '" + orderSn + "'");
  order = detail(orderSn);
  EXPECT_EQ(order["flashPaymentTime"], "0");
  EXPECT_EQ(order["distancePaymentTime"], "0");
  seconds_ += 10;
  EXPECT_EQ(detail(orderSn)["orderStatus"], "200");
  seconds_ += sample::OrderTiming::kShipSeconds;
  EXPECT_EQ(detail(orderSn)["orderStatus"], "201");
}

// Cash on delivery takes at most two of a product, however the lines are split; paid online, more
// may be ordered.
TEST_F(OrderKindsTest, CashOnDeliveryTakesAtMostTwoOfAProduct) {
  // The name the order page gives the product.
  const std::string name =
      get("/api/app/100/order/pageInfo.json?productIds=5002&numbers=1", token_)["data"]["productList"][0].value(
          "productName", "");
  ASSERT_FALSE(name.empty());
  struct Case {
    std::string productIds, numbers, paymentCode;
    bool placed;
  };
  for (const Case& c : std::vector<Case>{{"5002", "3", "cod", false},
                                         {"5001,5002,5002", "1,2,1", "cod", false},
                                         {"5002", "2", "cod", true},
                                         {"5002", "3", "alipaymobile", true}}) {
    const std::int64_t stock = store_->catalogue().stock(5002, "2446").value_or(-1);
    const fnd::Value reply = call(
        "POST", "/api/app/100/order/submitOrder.json", token_,
        {{"paymentCode", c.paymentCode}, {"invoiceType", "0"}, {"productIds", c.productIds}, {"numbers", c.numbers}});
    EXPECT_EQ(reply["success"], c.placed ? 1 : 0) << c.productIds << " " << c.numbers << " " << reply.dump();
    if (!c.placed) {
      EXPECT_EQ(reply["message"], "您选择了货到付款方式，" + name + "商品不能多于2件");
      EXPECT_EQ(store_->catalogue().stock(5002, "2446"), stock) << "nothing taken";
    }
  }
}

// Each kind's deadline passing: the unpaid order is cancelled and what it used comes back.
TEST_F(OrderKindsTest, AnOrderUnpaidAtItsDeadlineIsCancelledAndGivesBackWhatItUsed) {
  const std::string fridges = unusedCoupon("限品类"), storeWide = unusedCoupon("全场通用");
  const std::string deposit = place("5014");
  const std::string flash = place("5005", {{"couponSn", fridges}});
  const std::string balance = place("5130");
  ASSERT_TRUE(store_->payments().markPaid(balance, "alipay"));
  ASSERT_EQ(tailCoupon(detail(balance), storeWide)["success"], 1);
  ASSERT_EQ(unusedCoupon("限品类"), "");

  struct Case {
    std::string orderSn;
    std::int64_t deadline;  // seconds after ordering
  };
  const std::int64_t ordered = seconds_;
  for (const Case& c : std::vector<Case>{{flash, 900}, {deposit, 86400}, {balance, 3 * 86400}}) {
    seconds_ = ordered + c.deadline - 1;
    EXPECT_EQ(detail(c.orderSn)["orderStatus"], "200") << c.orderSn;
    seconds_ = ordered + c.deadline;
    const fnd::Value order = detail(c.orderSn);
    EXPECT_EQ(order["orderStatus"], "202") << c.orderSn;
    EXPECT_EQ(order["productList"][0]["orderProductStatus"], 0) << c.orderSn;
    EXPECT_EQ(order["distancePaymentTime"], "0") << c.orderSn;
    EXPECT_FALSE(store_->payments().markPaid(c.orderSn, "alipay")) << c.orderSn;
  }
  EXPECT_EQ(unusedCoupon("限品类"), fridges);
  EXPECT_EQ(unusedCoupon("全场通用"), storeWide);
}

// The sample member's orders hold one of each kind, their deadlines still ahead.
TEST_F(OrderKindsTest, TheSampleMemberHasAnOrderOfEveryKind) {
  const fnd::Value list = get("/api/app/100/order/orderList.json?pageIndex=0&orderListType=0", token_)["data"];
  int deposit = 0, balance = 0, flash = 0, cod = 0, presalePaid = 0;
  for (const auto& o : list) {
    const bool unpaid = o["paymentStatus"] == "100" && o["orderStatus"] == "200";
    const std::int64_t left = fnd::longLongValue(o["distancePaymentTime"]);
    if (o["orderType"] == 1 && unpaid && left > 0) ++deposit;
    if (o["orderType"] == 2 && unpaid && left > 0 && o["groupOrderInfoA"]["tailIsCoupon"] == "1") ++balance;
    if (o["orderType"] == 1 && o["paymentStatus"] == "101" && o["groupOrderInfoA"]["finalPayTime"] != "") ++presalePaid;
    if (o["orderType"] == 3 && unpaid && fnd::longLongValue(o["flashPaymentTime"]) > 0) ++flash;
    if (o["isCod"] == "1" && o["orderStatus"] == "200") ++cod;
  }
  EXPECT_EQ((std::vector<int>{deposit, balance, presalePaid, flash, cod}), (std::vector<int>{1, 1, 1, 1, 1}));
}

// A category-limited coupon names its category; checkout and submission take it for goods of that
// category only.
TEST_F(OrderKindsTest, ACategoryCouponIsForItsCategoryOnly) {
  const std::string fridges = unusedCoupon("限品类");
  const fnd::Value coupons = get("/api/app/100/memberCoupon/getCouponsList.json", token_);
  for (const auto& c : coupons["data"]["unusedCoupons"])
    if (c.value("couponSn", "") == fridges) {
      EXPECT_EQ(c["productCateId"], "1");
      EXPECT_EQ(c["productCateName"], "冰箱");
    }
  struct Case {
    std::string productId;
    bool fits;
  };
  for (const Case& c : std::vector<Case>{{"5001", true}, {"5010", false}}) {  // a refrigerator, an air conditioner
    const fnd::Value page = get("/api/app/100/order/pageInfo.json?productIds=" + c.productId + "&numbers=1", token_);
    const fnd::Value map = page["data"]["couponsMap"];
    const auto available = couponSns(map["available"]);
    EXPECT_EQ(std::find(available.begin(), available.end(), fridges) != available.end(), c.fits) << c.productId;
    const fnd::Value placed = submit(c.productId, {{"couponSn", fridges}});
    EXPECT_EQ(placed["success"], c.fits ? 1 : 0) << placed.dump();
    if (!c.fits) {
      EXPECT_EQ(placed["message"], "优惠券不可用");
    }
  }
}

// A gift card that pays an order to its last cent is used ("已使用", 2); the order's cancellation
// gives it back.
TEST_F(OrderKindsTest, AGiftCardUsedUpByAnOrderIsUsedUntilTheOrderIsCancelled) {
  const auto mid = *store_->members().memberForToken(token_);
  auto& cards = sample::GiftCardStore::of(*store_);
  const auto cardState = [&](const std::string& number) {
    for (const auto& card : cards.cards(mid))
      if (card.value("cardNumber", "") == number) return fnd::textForm(card["status"]) + "/" + fnd::textForm(card["balance"]);
    return std::string("none");
  };
  const std::string card = "8801000000000012";  // 40 left
  ASSERT_EQ(cardState(card), "0/40");
  const std::string orderSn = place("5001", {{"giftCardPassword", card}, {"payPwd", "123456"}});
  EXPECT_EQ(detail(orderSn)["giftCardAmount"], "40.00");
  EXPECT_EQ(cardState(card), "2/0");
  EXPECT_EQ(get("/api/app/100/order/cancelOrder.json?orderSn=" + orderSn, token_)["success"], 1);
  EXPECT_EQ(cardState(card), "0/40");
}

}  // namespace order_kinds_test
