// The sample store's after-sales: the items open once an order is paid, the application page and
// the application with its checks, and the steps the store takes on its own.
#include <chrono>
#include <utility>
#include <string>
#include <vector>

#include "aftersale_store.h"
#include "member_store.h"
#include "payment_store.h"
#include "store_fixture.h"

namespace sample_aftersale_test {

class SampleAftersaleTest : public StoreCopyTest {
 protected:
  void SetUp() override {
    StoreCopyTest::SetUp();
    auto member = store_->members().authenticate("13800138000", "abc_123");
    ASSERT_TRUE(member);
    mid_ = member->mid;
    token_ = store_->members().issueToken(mid_);
  }
  fnd::Value ask(const std::string& method, const std::string& path, const fnd::HttpPairs& params,
                 const std::string& token) {
    fnd::HttpRequest r(method, "/api/app/100/order/" + path);
    for (const auto& [k, v] : params) method == "GET" ? r.addQuery(k, v) : r.addForm(k, v);
    r.headers.emplace_back("Authorization", "Bearer api " + token);
    return send(r);
  }
  // The member's orders with their items' open quantities, "orderSn:effectiveNumber".
  std::vector<std::string> openItems(const std::string& orderSn = "") {
    std::vector<std::string> out;
    const fnd::Value reply = ask("GET", "orderRepairsList.json", {{"orderSn", orderSn}}, token_);
    EXPECT_EQ(reply["success"], 1) << reply.dump();
    for (const auto& order : reply["data"])
      for (const auto& item : order["cOrderList"])
        out.push_back(item["cOrderSn"].get<std::string>() + ":" + item["effectiveNumber"].get<std::string>());
    return out;
  }
  fnd::Value apply(const std::string& orderSn, const std::string& description, const std::string& count = "1",
                   const std::string& reason = "发错货") {
    return ask("POST", "submitOrderRepairs.json",
               {{"cOrderSn", orderSn + "01"},
                {"count", count},
                {"description", description},
                {"reason", reason},
                {"typeActual", "1"}},
               token_);
  }
  static std::int64_t wallNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  std::int64_t mid_ = 0;
  std::string token_;
};

TEST_F(SampleAftersaleTest, AnItemOpensOnceItsOrderIsPaidAndTakesOneApplication) {
  auto orders = store_->payments().orders(mid_, false);
  ASSERT_GE(orders.size(), 2u);
  const std::string paid = orders[0].orderSn;
  const std::string unpaid = orders[1].orderSn;
  // An order not paid is not listed: nothing of it can be taken back.
  EXPECT_TRUE(openItems(unpaid).empty());
  EXPECT_EQ(apply(unpaid, "压缩机不制冷")["message"], "订单未支付，不能申请售后");

  ASSERT_TRUE(store_->payments().markPaid(paid, "alipay"));
  EXPECT_EQ(openItems(paid), std::vector<std::string>{paid + "01:1"});
  std::size_t lines = 0;
  for (const auto& o : store_->payments().orders(mid_, false))
    if (o.paid) lines += o.lines.size();
  EXPECT_EQ(openItems().size(), lines);  // every goods line of a paid order is an item

  fnd::Value page = ask("GET", "getOrderProductsByCOrderSn.json",
                        {{"orderSn", paid}, {"cOrderSn", paid + "01"}, {"number", "1"}, {"addrId", "0"}}, token_);
  ASSERT_EQ(page["success"], 1) << page.dump();
  EXPECT_EQ(page["data"]["count"], "1");
  EXPECT_GE(page["data"]["reason"].size(), 4u);
  EXPECT_EQ(page["data"]["imgUrl"].get<std::string>().rfind("http://127.0.0.1:", 0), 0u);

  // The checks: a description past 200 units, a reason past 50, a quantity not open, another
  // member's order.
  EXPECT_EQ(apply(paid, std::string(201, 'x'))["success"], 0);
  std::string longReason;
  for (int i = 0; i < 51; ++i) longReason += "因";
  EXPECT_EQ(apply(paid, "压缩机不制冷", "1", longReason)["message"], "请选择退款原因");
  EXPECT_EQ(apply(paid, "压缩机不制冷", "2")["success"], 0);
  // A quantity is whole digits: "1e18" or "1.5" is no quantity (not 1).
  for (const char* count : {"1e18", "1.5", "+1", "1 "})
    EXPECT_EQ(apply(paid, "压缩机不制冷", count)["message"], "该商品没有可申请售后的数量") << count;
  fnd::Value done = apply(paid, "压缩机不制冷");
  ASSERT_EQ(done["success"], 1) << done.dump();
  EXPECT_EQ(done["data"]["state"], "S");
  EXPECT_EQ(openItems(paid), std::vector<std::string>{paid + "01:0"});
  EXPECT_EQ(apply(paid, "压缩机不制冷")["success"], 0);

  const fnd::Value progress = ask("GET", "getRefundInfo.json", {}, token_);
  ASSERT_EQ(progress["data"].size(), 1u);
  EXPECT_EQ(progress["data"][0]["repairsStatus"], "已申请");
  EXPECT_EQ(progress["data"][0]["repairSn"], done["data"]["repairSn"]);
  EXPECT_EQ(progress["data"][0]["repairsInfo"]["reason"], "发错货");

  // Without the member's token nothing is read.
  EXPECT_EQ(ask("GET", "getRefundInfo.json", {}, "")["success"], 0);
}

TEST_F(SampleAftersaleTest, TheStoreHandlesThenFinishesOrRefusesAnApplication) {
  auto orders = store_->payments().orders(mid_, false);
  ASSERT_GE(orders.size(), 2u);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(store_->payments().markPaid(orders[i].orderSn, "alipay"));
  ASSERT_EQ(apply(orders[0].orderSn, "压缩机不制冷，冷藏室温度很高")["success"], 1);
  ASSERT_EQ(apply(orders[1].orderSn, "坏了")["success"], 1);

  // The store's reviewer, on a clock the test moves, over the same database file.
  std::int64_t now = wallNow();
  sample::AftersaleStore reviewer(dataDir_ / sample::kStoreDatabaseName, [&] { return now; });
  auto statuses = [&] {
    std::vector<std::string> out;
    for (const auto& r : reviewer.progress(mid_)) out.push_back(r["repairsStatus"].get<std::string>());
    return out;
  };
  EXPECT_EQ(statuses(), (std::vector<std::string>{"已申请", "已申请"}));
  now += sample::AftersaleStore::kHandleSeconds + 2;
  EXPECT_EQ(statuses(), (std::vector<std::string>{"处理中", "处理中"}));
  now += sample::AftersaleStore::kFinishSeconds;
  const fnd::Value records = reviewer.progress(mid_);
  ASSERT_EQ(records.size(), 2u);
  // Newest first: the short description is refused and its item opens again.
  EXPECT_EQ(records[0]["repairsStatus"], "已拒绝");
  EXPECT_EQ(records[0]["repairsInfo"]["refundAmount"], "0");
  EXPECT_EQ(records[1]["repairsStatus"], "已完成");
  const fnd::Value& finished = records[1]["repairsInfo"];
  // The refund is what the member paid for the goods: the order's T码 is not paid back.
  ASSERT_EQ(orders[0].lines[0].price, "999");
  ASSERT_EQ(orders[0].amounts.couponCodeAmount, "100.00");
  EXPECT_EQ(finished["refundAmount"], "899");
  EXPECT_NE(finished["paymentTime"], "0");
  EXPECT_LT(fnd::longLongValue(finished["handleTime"]), fnd::longLongValue(finished["finishTime"]));
  EXPECT_EQ(openItems(orders[1].orderSn),
            std::vector<std::string>{orders[1].orderSn + "01:" + std::to_string(orders[1].lines[0].number)});
  EXPECT_EQ(openItems(orders[0].orderSn), std::vector<std::string>{orders[0].orderSn + "01:0"});
}

// The applications table as the first store made it.
constexpr const char* kFirstRepairsTable =
    "create table repairs (id integer primary key autoincrement, repairSn text not null unique, "
    "mid integer not null, orderSn text not null, cOrderSn text not null, count integer not null, "
    "reason text not null, description text not null, status text not null, addTime integer not null, "
    "handleTime integer not null default 0, finishTime integer not null default 0, "
    "refundAmount text not null default '0', paymentTime integer not null default 0, "
    "handleRemark text not null default '', productFullName text not null, imgUrl text not null, "
    "price text not null);";

// A data folder whose applications table an older store made (the first one, which kept no refund
// due, and the one before this) opens: the step that is due is taken, and every lookup the store
// makes of the applications (a member's, an item's, the steps due of a member or of everyone,
// run with each stock figure read) goes through an index instead of reading the whole table.
TEST_F(SampleAftersaleTest, AnOlderApplicationsTableOpensAndIsLookedUpThroughIndexes) {
  const std::string first = std::string(kFirstRepairsTable) +
                            "create index repairsByMember on repairs (mid);"
                            "create index repairsByItem on repairs (cOrderSn);";
  const std::string previous = first + "alter table repairs add column refundDue text not null default '';";
  const std::int64_t now = wallNow();
  int n = 0;
  for (const std::string& schema : {first, previous}) {
    const auto file = home() / ("older-" + std::to_string(++n) + ".db");
    sample::openStoreDatabase(file, 1000)
        ->exec(schema +
               "insert into repairs (repairSn, mid, orderSn, cOrderSn, count, reason, description, status, addTime, "
               "finishTime, refundAmount, productFullName, imgUrl, price) values "
               "('RS1000001', 7, 'TM0000000701', 'TM000000070101', 1, '发错货', '收到的型号不对', '已完成', " +
               std::to_string(now - 86400) + ", " + std::to_string(now - 86340) +
               ", '899', '热水器', '', '899'),"
               "('RS1000002', 7, 'TM0000000702', 'TM000000070201', 1, '发错货', '收到的型号不对', '已申请', " +
               std::to_string(now - sample::AftersaleStore::kHandleSeconds) + ", 0, '0', '冰箱', '', '2199')");
    sample::AftersaleStore aftersales(file, [&] { return now; });
    aftersales.advanceAll();
    std::vector<std::string> statuses;
    for (const auto& r : aftersales.progress(7)) statuses.push_back(r["repairsStatus"].get<std::string>());
    EXPECT_EQ(statuses, (std::vector<std::string>{"处理中", "已完成"})) << schema;

    SQLite::Database db(file.string());
    for (const char* lookup : {"select * from repairs where mid = ? order by id desc",
                               "select coalesce(sum(count), 0) from repairs where cOrderSn = ? and status != '已拒绝'",
                               "select id from repairs where status = ? and addTime <= ? and (? < 0 or mid = ?)"}) {
      SQLite::Statement plan(db, std::string("explain query plan ") + lookup);
      std::string steps;
      while (plan.executeStep()) steps += plan.getColumn(3).getString() + "; ";
      EXPECT_NE(steps.find("SEARCH repairs USING"), std::string::npos) << lookup << ": " << steps;
      EXPECT_EQ(steps.find("SCAN repairs"), std::string::npos) << lookup << ": " << steps;
    }
  }
}

// A data folder of a store older than the orders' stock columns, holding a return due to finish:
// the first after-sales step the new store takes (here before anything has read an order) puts the
// goods back through those columns, which the orders' table gets when the order store opens.
class SampleAftersaleOlderOrders : public SampleAftersaleTest {
 protected:
  void prepareStoreData() override {
    const std::int64_t long_ago = wallNow() - 86400;
    makeOlderOrdersDatabase(
        dataDir_ / sample::kStoreDatabaseName,
        "create table orderGoods (id integer primary key autoincrement, orderSn text not null, "
        "cOrderSn text not null unique, mid integer not null, productId integer not null, productName text not null, "
        "productActivityInfo text not null default '', imageUrl text not null default '', price text not null, "
        "number integer not null, orderProductStatus integer not null default 0);"
        "insert into orders (orderSn, mid, amount, paid) values ('TM0000000701', 7, '899', 1);"
        "insert into orderGoods (orderSn, cOrderSn, mid, productId, productName, price, number) values "
        "('TM0000000701', 'TM000000070101', 7, 5185, '热水器', '899', 1);" +
            std::string(kFirstRepairsTable) +
            "insert into repairs (repairSn, mid, orderSn, cOrderSn, count, reason, description, status, addTime, "
            "productFullName, imgUrl, price) values ('RS1000001', 7, 'TM0000000701', 'TM000000070101', 1, '发错货', "
            "'收到的型号不对', '处理中', " +
            std::to_string(long_ago) + ", '热水器', '', '899');");
  }
};

TEST_F(SampleAftersaleOlderOrders, AReturnDueInAnOlderDataFolderFinishes) {
  EXPECT_NO_THROW(sample::AftersaleStore::of(*store_).advanceAll());
  std::vector<std::string> statuses;
  for (const auto& r : sample::AftersaleStore::of(*store_).progress(7))
    statuses.push_back(r["repairsStatus"].get<std::string>());
  EXPECT_EQ(statuses, std::vector<std::string>{"已完成"});
}

// A refund is what the member paid for the goods returned, to the cent: the discounts are not
// paid back, what a gift card paid is; an order's lines share its discounts by their worth, and
// the refunds of all its goods never come to more than it was paid.
TEST(SampleAftersaleRefund, IsWhatWasPaidForTheGoodsReturned) {
  auto order = [](std::vector<std::pair<std::string, int>> lines, sample::OrderAmounts amounts) {
    sample::Order o;
    for (const auto& [price, number] : lines) {
      sample::OrderLine line;
      line.cOrderSn = "TM1" + std::to_string(o.lines.size() + 1);
      line.price = price;
      line.number = number;
      o.lines.push_back(line);
    }
    o.amounts = amounts;
    return o;
  };
  auto amounts = [](const char* goods, const char* discounts, const char* giftCard) {
    sample::OrderAmounts a;
    a.productAmount = goods;
    a.freight = "0.00";
    a.totalAmount = discounts;
    a.giftCardAmount = giftCard;
    return a;
  };
  struct Case {
    const char* what;
    sample::Order order;
    std::size_t line;
    std::int64_t count;
    const char* refund;
  };
  const std::vector<Case> cases = {
      {"a coupon of 50 and a T码 of 200; a card paid 300", order({{"2199", 1}}, amounts("2199.00", "550.00", "300.00")),
       0, 1, "1949"},
      {"a flash sale's 390", order({{"2599", 1}}, amounts("2599.00", "390.00", "0.00")), 0, 1, "2209"},
      {"a presale's deposit bonus of 50", order({{"1599", 1}}, amounts("1599.00", "50.00", "")), 0, 1, "1549"},
      {"one of two of a line, 299 off the order", order({{"1799", 2}}, amounts("3598.00", "299.00", "")), 0, 1,
       "1649.50"},
      {"the dearer of two lines sharing 200 off", order({{"4999", 1}, {"1299", 1}}, amounts("6298.00", "200.00", "")),
       0, 1, "4840.25"},
      {"the cheaper of them", order({{"4999", 1}, {"1299", 1}}, amounts("6298.00", "200.00", "")), 1, 1, "1257.74"},
      {"an order kept without its amounts", order({{"899", 1}}, sample::OrderAmounts{}), 0, 1, "899"},
  };
  for (const Case& c : cases) {
    const auto items = sample::AftersaleStore::itemsOf(c.order);
    ASSERT_LT(c.line, items.size()) << c.what;
    EXPECT_EQ(sample::AftersaleStore::refundFor(c.order, items[c.line], c.count), c.refund) << c.what;
  }
}

}  // namespace sample_aftersale_test
