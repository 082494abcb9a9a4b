// The life of an order the sample store carries on by itself once it is paid: shipped, then
// delivered and so completed, at the store's steps (the realistic times, or --step-seconds apart), as the order
// lists and the logistics stages show it; the after-sales steps on the same step; and the
// after-sales items, one per goods line of an order.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "aftersale_store.h"
#include "apps/sample_store/store_fixture.h"
#include "order_store.h"
#include "payment_store.h"
#include "store_program.h"

namespace order_life_test {

class OrderLifeTest : public StoreCopyTest {
 protected:
  // The store on a calendar clock the test moves (seconds_), with `stepSeconds` (0: the defaults).
  void openStore(int stepSeconds) {
    store_->setCalendarClock([this] { return seconds_; });
    store_->setDevelopmentOptions({"", stepSeconds});
    token_ = memberWithAddress();
    mid_ = *store_->members().memberForToken(token_);
  }
  // Places an order of two lines (5001 × 2, 5002 × 1 unless `numbers` says others) and returns its number.
  std::string placeOrder(const std::string& paymentCode = "alipaymobile", const std::string& numbers = "2,1") {
    const fnd::Value placed =
        call("POST", "/api/app/100/order/submitOrder.json", token_,
             {{"paymentCode", paymentCode}, {"invoiceType", "0"}, {"productIds", "5001,5002"}, {"numbers", numbers}});
    EXPECT_EQ(placed["success"], 1) << placed.dump();
    return placed["data"].value("orderSn", "");
  }
  // The states of the order's lines as the list of a tab shows them ("" when the tab lacks it).
  std::string lineStates(const std::string& orderSn, int tab = 0) {
    const fnd::Value list =
        get("/api/app/100/order/orderList.json?pageIndex=0&orderListType=" + std::to_string(tab), token_)["data"];
    std::string states;
    for (const auto& order : list)
      if (order.is_object() && order.value("orderSn", "") == orderSn)
        for (const auto& line : order["productList"]) states += fnd::textForm(line, "orderProductStatus");
    return states;
  }
  // The order's state as its detail shows it ("200" unconfirmed, "201" confirmed, "203" completed).
  std::string orderStatus(const std::string& orderSn) {
    return get("/api/app/100/order/orderDetail.json?orderSn=" + orderSn, token_)["data"][0].value("orderStatus", "");
  }
  // The order's state and payment state as its detail shows them ("201 101").
  std::string orderAndPayment(const std::string& orderSn) {
    const fnd::Value order = get("/api/app/100/order/orderDetail.json?orderSn=" + orderSn, token_)["data"][0];
    return order.value("orderStatus", "") + " " + order.value("paymentStatus", "");
  }
  // The order's logistics: its items, each with its stages.
  fnd::Value workFlows(const std::string& orderSn) {
    return get("/api/app/100/order/getOrderWorkFlows.json?orderSn=" + orderSn, token_)["data"];
  }
  std::vector<std::string> repairStatuses() {
    std::vector<std::string> out;
    const fnd::Value list = get("/api/app/100/order/getRefundInfo.json", token_)["data"];
    for (const auto& r : list) out.push_back(r["repairsStatus"].get<std::string>());
    return out;
  }
  fnd::Value applyFor(const std::string& cOrderSn, const std::string& count = "1",
                      const std::string& description = "压缩机不制冷，冷藏室温度很高") {
    return call("POST", "/api/app/100/order/submitOrderRepairs.json", token_,
                {{"cOrderSn", cOrderSn},
                 {"count", count},
                 {"description", description},
                 {"reason", "商品质量问题"},
                 {"typeActual", "1"}});
  }
  // The order's after-sales items, "cOrderSn:open quantity".
  std::vector<std::string> openItems(const std::string& orderSn) {
    std::vector<std::string> out;
    const fnd::Value list = get("/api/app/100/order/orderRepairsList.json?orderSn=" + orderSn, token_)["data"];
    for (const auto& order : list)
      for (const auto& item : order["cOrderList"])
        out.push_back(item["cOrderSn"].get<std::string>() + ":" + item["effectiveNumber"].get<std::string>());
    return out;
  }

  std::int64_t seconds_ =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::string token_;
  std::int64_t mid_ = 0;
};

// The store's steps: the realistic ones (0), or every step 7 s apart.
class OrderStepsTest : public OrderLifeTest, public ::testing::WithParamInterface<int> {
 protected:
  std::int64_t ship() const { return GetParam() ? GetParam() : sample::OrderTiming::kShipSeconds; }
  std::int64_t deliver() const { return GetParam() ? 2 * GetParam() : sample::OrderTiming::kDeliverSeconds; }
};

TEST_P(OrderStepsTest, APaidOrderIsShippedThenDeliveredAndItsLogisticsFollow) {
  openStore(GetParam());
  const std::string orderSn = placeOrder();
  ASSERT_FALSE(orderSn.empty());
  seconds_ += 3600;  // an unpaid order stays as it is
  EXPECT_EQ(lineStates(orderSn), "00");

  const std::int64_t paidAt = seconds_;
  ASSERT_TRUE(store_->payments().markPaid(orderSn, "alipay"));
  EXPECT_EQ(lineStates(orderSn, 2), "22");
  seconds_ = paidAt + ship() - 1;
  EXPECT_EQ(lineStates(orderSn), "22");
  fnd::Value flows = workFlows(orderSn);
  ASSERT_EQ(flows["orderWorkFlowsViewProductAs"].size(), 2u) << "one item per goods line";
  fnd::Value stages = flows["orderWorkFlowsViewProductAs"][0]["workFlowsList"];
  EXPECT_EQ(stages[1]["val"], sample::OrderStore::localTime(paidAt));
  EXPECT_EQ(stages[2]["val"], "0");

  seconds_ = paidAt + ship();
  EXPECT_EQ(lineStates(orderSn, 3), "33") << "awaiting receipt";
  EXPECT_EQ(orderStatus(orderSn), "201");
  stages = workFlows(orderSn)["orderWorkFlowsViewProductAs"][1]["workFlowsList"];
  EXPECT_EQ(stages[2]["name"], "商品已出库，塔沃物流 运单号 TW" + orderSn.substr(2));
  EXPECT_EQ(stages[2]["val"], sample::OrderStore::localTime(paidAt + ship()));
  EXPECT_EQ(stages[3]["val"], "-1") << "in transit";
  EXPECT_TRUE(stages[4]["val"].is_null());

  seconds_ = paidAt + deliver() - 1;
  EXPECT_EQ(orderStatus(orderSn), "201");
  seconds_ = paidAt + deliver();
  EXPECT_EQ(lineStates(orderSn, 4), "44") << "delivered, awaiting review";
  EXPECT_EQ(orderStatus(orderSn), "203") << "completed once its goods are delivered";
  EXPECT_EQ(sample::OrderStore::of(*store_).order(orderSn)->finishTime,
            sample::OrderStore::localTime(paidAt + deliver()));
  stages = workFlows(orderSn)["orderWorkFlowsViewProductAs"][0]["workFlowsList"];
  EXPECT_EQ(stages[4]["name"], "已签收");
  EXPECT_EQ(stages[4]["val"], sample::OrderStore::localTime(paidAt + deliver()));
  // A reviewed line (6) is not moved back.
  ASSERT_TRUE(sample::OrderStore::of(*store_).setLineState(mid_, orderSn + "01", 6));
  seconds_ += 3600;
  EXPECT_EQ(lineStates(orderSn), "64");
  EXPECT_EQ(orderStatus(orderSn), "203");
}

TEST_P(OrderStepsTest, AnAftersalesApplicationIsHandledThenDecidedOnTheSameSteps) {
  openStore(GetParam());
  const std::string orderSn = placeOrder();
  ASSERT_TRUE(store_->payments().markPaid(orderSn, "alipay"));
  const std::int64_t handle = GetParam() ? GetParam() : sample::AftersaleStore::kHandleSeconds;
  const std::int64_t finish = GetParam() ? 2 * GetParam() : sample::AftersaleStore::kFinishSeconds;
  const std::int64_t madeAt = seconds_;
  ASSERT_EQ(applyFor(orderSn + "02")["success"], 1);
  seconds_ = madeAt + handle - 1;
  EXPECT_EQ(repairStatuses(), std::vector<std::string>{"已申请"});
  seconds_ = madeAt + handle;
  EXPECT_EQ(repairStatuses(), std::vector<std::string>{"处理中"});
  seconds_ = madeAt + finish;
  EXPECT_EQ(repairStatuses(), std::vector<std::string>{"已完成"});
}

// A refused application gives its quantity back to the item as soon as it is decided, whether or
// not the member has looked at the progress since: the after-sales list shows it open and a new
// application is taken.
TEST_P(OrderStepsTest, ARefusedApplicationOpensItsItemAgainOnceDecided) {
  openStore(GetParam());
  const std::string orderSn = placeOrder();
  ASSERT_TRUE(store_->payments().markPaid(orderSn, "alipay"));
  const std::int64_t finish = GetParam() ? 2 * GetParam() : sample::AftersaleStore::kFinishSeconds;
  ASSERT_EQ(applyFor(orderSn + "01", "2", "坏了")["success"], 1);
  EXPECT_EQ(openItems(orderSn), (std::vector<std::string>{orderSn + "01:0", orderSn + "02:1"}));
  seconds_ += finish;
  EXPECT_EQ(openItems(orderSn), (std::vector<std::string>{orderSn + "01:2", orderSn + "02:1"}));
  ASSERT_EQ(applyFor(orderSn + "02", "1", "坏了")["success"], 1);
  seconds_ += finish;
  EXPECT_EQ(applyFor(orderSn + "02")["success"], 1);
  EXPECT_EQ(repairStatuses(), (std::vector<std::string>{"已申请", "已拒绝", "已拒绝"}));
}

// A cash-on-delivery order awaits the store's confirmation (and may be cancelled meanwhile); the
// store confirms it a step after it was placed, then it is shipped and delivered on the steps a
// paid order takes from its payment, and paid on delivery.
TEST_P(OrderStepsTest, ACashOnDeliveryOrderIsConfirmedShippedAndPaidOnDelivery) {
  openStore(GetParam());
  const std::int64_t placedAt = seconds_;
  // 2199 + 2 × 1299: under 5000, as cash on delivery asks.
  const std::string orderSn = placeOrder("cod", "1,2");
  const std::string cancelled = placeOrder("cod", "1,2");
  EXPECT_EQ(orderAndPayment(orderSn), "200 100");
  EXPECT_EQ(lineStates(orderSn), "00");
  EXPECT_EQ(lineStates(orderSn, 1), "") << "nothing to pay online";
  ASSERT_EQ(get("/api/app/100/order/cancelOrder.json?orderSn=" + cancelled, token_)["success"], 1);

  const std::int64_t confirmedAt = placedAt + ship();
  seconds_ = confirmedAt - 1;
  EXPECT_EQ(orderAndPayment(orderSn), "200 100");
  seconds_ = confirmedAt;
  EXPECT_EQ(orderAndPayment(orderSn), "201 100");
  EXPECT_EQ(lineStates(orderSn, 2), "22") << "awaiting shipment";
  EXPECT_EQ(get("/api/app/100/order/cancelOrder.json?orderSn=" + orderSn, token_)["message"], "该订单不能取消");
  EXPECT_EQ(orderAndPayment(cancelled), "202 100");
  EXPECT_EQ(lineStates(cancelled), "00");

  seconds_ = confirmedAt + ship();
  EXPECT_EQ(lineStates(orderSn, 3), "33") << "awaiting receipt";
  fnd::Value stages = workFlows(orderSn)["orderWorkFlowsViewProductAs"][0]["workFlowsList"];
  EXPECT_EQ(stages[1]["val"], "0") << "not paid yet";
  EXPECT_EQ(stages[2]["val"], sample::OrderStore::localTime(confirmedAt + ship()));

  seconds_ = confirmedAt + deliver();
  EXPECT_EQ(lineStates(orderSn, 4), "44");
  EXPECT_EQ(orderAndPayment(orderSn), "203 101") << "completed and paid on delivery";
  stages = workFlows(orderSn)["orderWorkFlowsViewProductAs"][0]["workFlowsList"];
  EXPECT_EQ(stages[1]["val"], sample::OrderStore::localTime(confirmedAt + deliver()));
  EXPECT_EQ(stages[4]["val"], sample::OrderStore::localTime(confirmedAt + deliver()));
  EXPECT_EQ(openItems(orderSn), (std::vector<std::string>{orderSn + "01:1", orderSn + "02:2"}));
  EXPECT_EQ(orderAndPayment(cancelled), "202 100");
}

INSTANTIATE_TEST_SUITE_P(Steps, OrderStepsTest, ::testing::Values(0, 7));

// The program with --step-seconds 1: an order paid through the payment service is shipped and
// delivered within seconds (waited for, up to a bound).
TEST_F(OrderLifeTest, TheProgramsStepSecondsDeliverAPaidOrderInSeconds) {
  sample::StoreProgram program(sampleStoreProgram(),
                               {"--data", dataDir_.string(), "--hash-cost", "1000", "--step-seconds", "1"},
                               home() / "steps-store.log");
  ASSERT_FALSE(program.url().empty());
  storeUrl_ = program.url();
  token_ = memberToken();
  addDefaultAddress(1);  // the sample member, in the database the program shares
  const std::string orderSn = placeOrder();
  const fnd::Value orderString = get("/api/app/100/alipay/request.json?orderSn=" + orderSn, token_);
  const fnd::Value paid =
      call("POST", "/payment-service/alipay/pay", "", {{"orderString", orderString["data"].value("orderInfo", "")}});
  ASSERT_EQ(paid["data"]["resultStatus"], "9000") << paid.dump();
  std::string states;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((states = lineStates(orderSn)) != "44" && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(states, "44");
  fnd::HttpClient::shared().cancelAll();
  EXPECT_EQ(program.stop(), 0);
}

// The sample orders keep the states they were seeded with, however long ago they were paid.
TEST_F(OrderLifeTest, TheSampleOrdersKeepTheirStates) {
  openStore(1);
  const auto before = store_->payments().orders(mid_, false);
  seconds_ += 24 * 3600;
  const auto after = store_->payments().orders(mid_, false);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    for (std::size_t j = 0; j < before[i].lines.size(); ++j)
      EXPECT_EQ(after[i].lines[j].orderProductStatus, before[i].lines[j].orderProductStatus) << before[i].orderSn;
}

// Each goods line is an item of its own with its quantity; an order kept without lines (a data
// folder from before lines were kept) is one item.
TEST_F(OrderLifeTest, EveryGoodsLineIsAnAftersalesItem) {
  openStore(0);
  const std::string orderSn = placeOrder();
  EXPECT_TRUE(openItems(orderSn).empty()) << "unpaid";
  ASSERT_TRUE(store_->payments().markPaid(orderSn, "alipay"));
  EXPECT_EQ(openItems(orderSn), (std::vector<std::string>{orderSn + "01:2", orderSn + "02:1"}));

  const fnd::Value page = get("/api/app/100/order/getOrderProductsByCOrderSn.json?orderSn=" + orderSn +
                                  "&cOrderSn=" + orderSn + "02&number=1&addrId=0",
                              token_);
  ASSERT_EQ(page["success"], 1) << page.dump();
  const auto stored = sample::OrderStore::of(*store_).order(orderSn);
  ASSERT_TRUE(stored && stored->lines.size() == 2);
  EXPECT_EQ(page["data"]["productFullName"], stored->lines[1].productName);
  EXPECT_EQ(applyFor(orderSn + "03")["message"], "商品不存在");
  EXPECT_EQ(applyFor(orderSn + "01", "3")["message"], "该商品没有可申请售后的数量");
  ASSERT_EQ(applyFor(orderSn + "01", "2")["success"], 1);
  EXPECT_EQ(openItems(orderSn), (std::vector<std::string>{orderSn + "01:0", orderSn + "02:1"}));
  const fnd::Value progress = get("/api/app/100/order/getRefundInfo.json", token_)["data"];
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0]["productFullName"], stored->lines[0].productName);

  // An order of an older data folder: no goods lines.
  {
    SQLite::Database raw((dataDir_ / sample::kStoreDatabaseName).string(), SQLite::OPEN_READWRITE);
    raw.exec(
        "insert into orders (orderSn, mid, amount, subject, paymentCode, paymentName, addTime, paid, orderStatus) "
        "values ('TMOLD0001', " +
        std::to_string(mid_) + ", '999.00', '北辰 电热水器', 'alipaymobile', '支付宝', '2026-01-02 10:00:00', 1, 201)");
  }
  EXPECT_EQ(openItems("TMOLD0001"), std::vector<std::string>{"TMOLD000101:1"});
  EXPECT_EQ(applyFor("TMOLD000101")["success"], 1);
  EXPECT_EQ(openItems("TMOLD0001"), std::vector<std::string>{"TMOLD000101:0"});
}

}  // namespace order_life_test
