// The times of an order, whatever the zone of the store's host: the texts the client shows as
// they come are Beijing time, and the seconds it shows in the device's zone (Beijing time for the
// store's shoppers) are the same instants; a data folder written in the host's zone is rewritten
// once.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "apps/sample_store/store_fixture.h"
#include "member_store.h"
#include "order_store.h"
#include "payment_store.h"

namespace order_times_test {

// The host's zone (TZ) for the guard's life.
class HostZone {
 public:
  explicit HostZone(const char* zone) {
    if (const char* was = std::getenv("TZ")) was_ = was;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~HostZone() {
    if (was_) ::setenv("TZ", was_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  HostZone(const HostZone&) = delete;
  HostZone& operator=(const HostZone&) = delete;

 private:
  std::optional<std::string> was_;
};

class OrderTimesTest : public OrderingMemberTest {
 protected:
  // 2026-12-15 20:30:00 in Beijing, 12:30:00 UTC.
  OrderTimesTest() { seconds_ = 1797337800; }
};

TEST_F(OrderTimesTest, AnOrdersTimesAreTheSameInstantsInEveryHostZone) {
  for (const char* zone : {"UTC", "America/New_York"}) {
    SCOPED_TRACE(zone);
    HostZone host(zone);
    const fnd::Value placed = call("POST", "/api/app/100/order/submitOrder.json", token_,
                                   {{"paymentCode", "alipaymobile"}, {"invoiceType", "0"}, {"productIds", "5001"},
                                    {"numbers", "1"}});
    const std::string orderSn = placed["data"].value("orderSn", "");
    ASSERT_FALSE(orderSn.empty()) << placed.dump();
    seconds_ += 600;
    ASSERT_TRUE(store_->payments().markPaid(orderSn, "alipay"));
    const fnd::Value detail = get("/api/app/100/order/orderDetail.json?orderSn=" + orderSn, token_)["data"][0];
    EXPECT_EQ(detail["addTimeStr"], "2026-12-15 20:30:00");
    const fnd::Value flows = get("/api/app/100/order/getOrderWorkFlows.json?orderSn=" + orderSn, token_)["data"];
    EXPECT_EQ(flows["addTime"], "2026-12-15 20:30:00");
    const fnd::Value stages = flows["orderWorkFlowsViewProductAs"][0]["workFlowsList"];
    EXPECT_EQ(stages[0]["val"], "2026-12-15 20:30:00");
    EXPECT_EQ(stages[1]["val"], "2026-12-15 20:40:00");
    // After-sales sends the order's time as seconds: the same instant.
    const fnd::Value repairs = get("/api/app/100/order/orderRepairsList.json?orderSn=" + orderSn, token_)["data"];
    EXPECT_EQ(repairs[0]["addTimeNum"], "1797337800");
    seconds_ -= 600;
  }
}

// A data folder whose order times were written in the host's zone (New York here): opened, they
// are Beijing time, once.
TEST_F(OrderTimesTest, TimesWrittenInTheHostsZoneAreRewrittenOnceInBeijingTime) {
  HostZone host("America/New_York");
  const auto file = home() / "old.db";
  makeOlderOrdersDatabase(file,
                          "alter table orders add column payTime text not null default '';"
                          "insert into orders (orderSn, mid, amount, subject, paymentCode, paymentName, addTime, paid, "
                          "payTime) values ('TM0000000701', 7, '899', '热水器', '', '', '2026-01-01 10:00:00', 1, "
                          "'2026-01-01 11:00:00')");
  for (int open = 0; open < 2; ++open) {
    sample::OrderStore orders(file, fnd::Value::object(), fnd::Value::array());
    const auto order = orders.order("TM0000000701");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->addTime, "2026-01-01 23:00:00");
    EXPECT_EQ(order->payTime, "2026-01-02 00:00:00");
    EXPECT_EQ(order->cancelTime, "");
  }
}

}  // namespace order_times_test
