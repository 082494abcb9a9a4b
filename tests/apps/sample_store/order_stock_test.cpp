// The sample store's stock and its orders: an order takes its goods out of the stock of the
// delivery district, is refused beyond it, and a cancellation (by the member or past the payment
// deadline) or a finished return puts them back, when it is due whoever reads the stock; two
// stores on one data folder never sell the last item twice.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "aftersale_store.h"
#include "apps/sample_store/store_fixture.h"
#include "catalogue_store.h"
#include "member_store.h"
#include "order_store.h"

namespace order_stock_test {

class OrderStockTest : public OrderingMemberTest {
 protected:
  fnd::Value submit(const std::string& productId, const std::string& number, const fnd::HttpPairs& extra = {}) {
    fnd::HttpPairs form{{"paymentCode", "alipaymobile"}, {"invoiceType", "0"}, {"productIds", productId},
                        {"numbers", number}};
    form.insert(form.end(), extra.begin(), extra.end());
    return call("POST", "/api/app/100/order/submitOrder.json", token_, form);
  }
  std::string place(const std::string& productId, const std::string& number) {
    const fnd::Value placed = submit(productId, number);
    EXPECT_EQ(placed["success"], 1) << placed.dump();
    return placed["data"].value("orderSn", "");
  }
  fnd::Value cancel(const std::string& orderSn) {
    return get("/api/app/100/order/cancelOrder.json?orderSn=" + orderSn, token_);
  }
  std::int64_t stock(std::int64_t productId, const std::string& region = "2446") {
    return store_->catalogue().stock(productId, region).value_or(-1);
  }
  // What the product page and the order page say about the product in 即墨 (2446).
  std::string hasStock(const std::string& productId) {
    return get("/api/app/100/item/checkStock/" + productId + ".json?regionId=2446")["data"].value("hasStock", "");
  }
  std::string stockStatus(const std::string& productId, const std::string& number) {
    const fnd::Value page = get("/api/app/100/order/pageInfo.json?productIds=" + productId + "&numbers=" + number, token_);
    return page["data"]["productList"][0].value("stockStatus", "");
  }

};

// 5001 has 20 in 即墨 (2446) and 266 in every district without a figure of its own.
TEST_F(OrderStockTest, AnOrderTakesItsDistrictsStockAndACancellationGivesItBack) {
  const std::string first = place("5001", "3");
  EXPECT_EQ(stock(5001), 17);
  const fnd::Value beyond = submit("5001", "18");
  EXPECT_EQ(beyond["success"], 0);
  EXPECT_EQ(beyond["errorCode"], "1202");
  EXPECT_EQ(beyond["message"], "商品库存不足");
  EXPECT_EQ(stock(5001), 17);
  // Two lines of one product take their sum, or nothing.
  EXPECT_EQ(submit("5001,5001", "9,9")["errorCode"], "1202");
  EXPECT_EQ(stock(5001), 17);
  place("5001,5002", "17,1");
  EXPECT_EQ(stock(5001), 0);
  EXPECT_EQ(hasStock("5001"), "0");
  EXPECT_EQ(stockStatus("5001", "1"), "-1");
  EXPECT_EQ(submit("5001", "1")["message"], "商品库存不足");

  ASSERT_EQ(cancel(first)["success"], 1);
  EXPECT_EQ(stock(5001), 3);
  EXPECT_EQ(hasStock("5001"), "1");
  EXPECT_EQ(cancel(first)["message"], "该订单不能取消");
  EXPECT_EQ(stock(5001), 3) << "given back once";
  // The sample orders took no stock: cancelling one gives none back (TM…01 holds one 5001).
  const auto mid = store_->members().memberForToken(token_);
  ASSERT_TRUE(mid);
  char sample[32];
  std::snprintf(sample, sizeof sample, "TM%08lld01", static_cast<long long>(*mid));
  ASSERT_EQ(sample::OrderStore::of(*store_).order(sample)->lines.at(0).productId, 5001);
  ASSERT_EQ(cancel(sample)["success"], 1);
  EXPECT_EQ(stock(5001), 3);

  // A district without a figure of its own starts from the general stock; the others keep it.
  addDefaultAddress(*mid, "370213");
  place("5001", "2");
  EXPECT_EQ(stock(5001, "370213"), 264);
  EXPECT_EQ(stock(5001, "370202"), 266);
  EXPECT_EQ(submit("5001", "265")["errorCode"], "1202");

  // A booking is for goods out of stock (5041 has none anywhere): it takes none and gives none back.
  const fnd::Value booked = submit("5041", "1", {{"isBook", "1"}});
  ASSERT_EQ(booked["success"], 1) << booked.dump();
  ASSERT_EQ(cancel(booked["data"].value("orderSn", ""))["success"], 1);
  EXPECT_EQ(stock(5041, "370213"), 0);
}

// A booking is for goods the district has run out of and that can be booked (5041, none
// anywhere): it takes no stock. Goods the district has are booked out of its stock, as any order
// takes them, and goods that cannot be booked are not sold beyond the stock by a booking. Paid, a
// booking ships on the same step as any paid order.
TEST_F(OrderStockTest, ABookingTakesTheStockTheDistrictHas) {
  struct Case {
    std::string productId;
    std::int64_t before, after;  // the stock in 即墨 (2446)
    std::string errorCode;       // "" when the booking is placed
  };
  sample::openStoreDatabase(dataDir_ / sample::kStoreDatabaseName, 5000)
      ->exec("insert into productStock (productId, regionId, quantity) values (5052, '2446', 3)");
  std::vector<std::string> booked;
  for (const Case& c : std::vector<Case>{{"5041", 0, 0, ""},         // bookable, none in stock
                                         {"5052", 3, 2, ""},         // bookable, in stock here
                                         {"5001", 20, 19, ""},       // in stock
                                         {"5004", 0, 0, "1202"}}) {  // none in stock, not bookable
    const std::int64_t id = std::stoll(c.productId);
    ASSERT_EQ(stock(id), c.before) << c.productId;
    const fnd::Value placed = submit(c.productId, "1", {{"isBook", "1"}});
    EXPECT_EQ(placed.value("errorCode", ""), c.errorCode) << c.productId << " " << placed.dump();
    EXPECT_EQ(stock(id), c.after) << c.productId;
    if (c.errorCode.empty()) booked.push_back(placed["data"].value("orderSn", ""));
  }
  ASSERT_EQ(cancel(booked[1])["success"], 1);
  EXPECT_EQ(stock(5052), 3);

  ASSERT_TRUE(store_->payments().markPaid(booked[0], "alipay"));
  ASSERT_TRUE(store_->payments().markPaid(booked[2], "alipay"));
  seconds_ += sample::OrderTiming::kShipSeconds;
  for (const std::string& orderSn : {booked[0], booked[2]})
    EXPECT_EQ(sample::OrderStore::of(*store_).order(orderSn)->lines.at(0).orderProductStatus, 3) << orderSn;
}

// A booking is shipped like any order once its goods are in: without a default address it is
// refused as any order is, and nothing is placed; with one it carries the address.
TEST_F(OrderStockTest, ABookingWithoutAnAddressIsRefused) {
  const auto mid = store_->members().memberForToken(token_);
  ASSERT_TRUE(mid);
  auto& orders = sample::OrderStore::of(*store_);
  const std::size_t before = orders.orders(*mid, false).size();
  for (const auto& address : store_->members().addresses(*mid))
    ASSERT_TRUE(store_->members().deleteAddress(*mid, address.id));
  for (const char* productId : {"5041", "5001"}) {  // bookable and out of stock; in stock
    const fnd::Value refused = submit(productId, "1", {{"isBook", "1"}});
    EXPECT_EQ(refused["success"], 0) << productId << " " << refused.dump();
    EXPECT_EQ(refused["errorCode"], "400") << productId;
    EXPECT_EQ(refused["message"], "请先设置收货人地址信息!") << productId;
  }
  EXPECT_EQ(orders.orders(*mid, false).size(), before) << "nothing placed";

  addDefaultAddress(*mid);
  const fnd::Value booked = submit("5041", "1", {{"isBook", "1"}});
  ASSERT_EQ(booked["success"], 1) << booked.dump();
  const auto order = orders.order(booked["data"].value("orderSn", ""));
  ASSERT_TRUE(order);
  EXPECT_EQ(order->address.consignee, "塔沃会员");
  EXPECT_EQ(order->address.address, "东直门南大街1号");
}

// A flash-sale order (5005: 29 in 即墨, 15 minutes to pay) and a presale order (5130: 5, a day to
// pay the deposit, three for the balance) draw on the same stock; unpaid past their deadlines,
// they give it back.
TEST_F(OrderStockTest, AnOrderCancelledPastItsDeadlineGivesItsStockBack) {
  const std::string flash = place("5005", "2");
  const std::string presale = place("5130", "1");
  EXPECT_EQ(stock(5005), 27);
  EXPECT_EQ(stock(5130), 4);
  seconds_ += 15 * 60 + 1;
  EXPECT_EQ(sample::OrderStore::of(*store_).order(flash)->orderStatus, 202);
  EXPECT_EQ(stock(5005), 29);
  EXPECT_EQ(stock(5130), 4);
  // The deposit paid, the balance left unpaid: the goods go back, the deposit does not.
  ASSERT_TRUE(store_->payments().markPaid(presale, "alipay"));
  seconds_ += 3 * 86400;
  EXPECT_EQ(sample::OrderStore::of(*store_).order(presale)->orderStatus, 202);
  EXPECT_EQ(stock(5130), 5);
}

// The store's check for what is due back in stock (decided returns, orders past their deadlines),
// counted.
class DueBackTest : public OrderStockTest {
 protected:
  void prepareStore() override {
    store_->catalogue().setStockDueBack([this] {
      ++dueBackRuns_;
      sample::AftersaleStore::of(*store_).advanceAll();
      sample::OrderStore::of(*store_).cancelOverdue();
    });
  }
  // The stock flag of a product in the refrigerators' list in 即墨 (2446).
  std::string listedStock(std::int64_t productId) {
    const fnd::Value list = get("/api/app/100/item/list/2723.json?regionId=2446");
    for (const fnd::Value& item : list["data"])
      if (item.value("productId", std::int64_t(0)) == productId) return item.value("stock", "");
    return "not listed";
  }
  std::atomic<int> dueBackRuns_ = 0;
};

// A request that reads the stock of many goods checks what is due back once, before it reads
// them: a category list, the order page and an order of several lines. The list shows a
// flash-sale order's goods (5005: 29 in 即墨) back once the order is past its deadline.
TEST_F(DueBackTest, ARequestChecksWhatIsDueBackOnce) {
  const std::string held = place("5005", "29");
  dueBackRuns_ = 0;
  EXPECT_EQ(listedStock(5005), "0");
  EXPECT_EQ(dueBackRuns_, 1) << "the category list";
  seconds_ += 15 * 60;
  EXPECT_EQ(listedStock(5005), "1") << "the unpaid order cancelled at its deadline";
  EXPECT_EQ(dueBackRuns_, 2);
  EXPECT_EQ(sample::OrderStore::of(*store_).order(held)->orderStatus, 202);

  dueBackRuns_ = 0;
  EXPECT_EQ(stockStatus("5001,5002,5005", "1,1,1"), "0");
  EXPECT_EQ(dueBackRuns_, 1) << "the order page";
  dueBackRuns_ = 0;
  place("5001,5002,5005", "1,1,1");
  EXPECT_EQ(dueBackRuns_, 1) << "the order";
}

// A return the store finishes puts the quantity returned back in the stock of the order's
// district, once; a refused one puts nothing back.
TEST_F(OrderStockTest, AFinishedReturnGivesTheQuantityReturnedBack) {
  const std::int64_t before5002 = stock(5002);
  const std::string orderSn = place("5001,5002", "3,1");
  EXPECT_EQ(stock(5001), 17);
  ASSERT_TRUE(store_->payments().markPaid(orderSn, "alipay"));
  auto apply = [&](const std::string& count, const std::string& description) {
    return call("POST", "/api/app/100/order/submitOrderRepairs.json", token_,
                {{"cOrderSn", orderSn + "01"},
                 {"count", count},
                 {"description", description},
                 {"reason", "七天无理由退货"},
                 {"typeActual", "1"}});
  };
  auto statuses = [&] {
    std::vector<std::string> out;
    const fnd::Value list = get("/api/app/100/order/getRefundInfo.json", token_)["data"];
    for (const fnd::Value& r : list) out.push_back(r.value("repairsStatus", ""));
    return out;
  };
  ASSERT_EQ(apply("2", "不想要了，包装未拆")["success"], 1);
  seconds_ += sample::AftersaleStore::kHandleSeconds + 1;
  EXPECT_EQ(statuses(), std::vector<std::string>{"处理中"});
  EXPECT_EQ(stock(5001), 17) << "nothing back before the return is finished";
  seconds_ += sample::AftersaleStore::kFinishSeconds;
  EXPECT_EQ(statuses(), std::vector<std::string>{"已完成"});
  EXPECT_EQ(stock(5001), 19);
  EXPECT_EQ(stock(5002), before5002 - 1) << "the other line stays sold";
  EXPECT_EQ(statuses(), std::vector<std::string>{"已完成"});
  EXPECT_EQ(stock(5001), 19) << "given back once";

  ASSERT_EQ(apply("1", "坏了")["success"], 1);
  seconds_ += sample::AftersaleStore::kFinishSeconds + 1;
  EXPECT_EQ(statuses(), (std::vector<std::string>{"已拒绝", "已完成"}));
  EXPECT_EQ(stock(5001), 19);
}

// The goods of a return the store has finished are back in stock for every shopper when it is
// due, whether or not the member has looked at the application since.
TEST_F(OrderStockTest, AFinishedReturnsGoodsAreBackInStockUnlookedAt) {
  const std::string orderSn = place("5001", "20");
  ASSERT_TRUE(store_->payments().markPaid(orderSn, "alipay"));
  ASSERT_EQ(hasStock("5001"), "0");
  const fnd::Value applied = call("POST", "/api/app/100/order/submitOrderRepairs.json", token_,
                                  {{"cOrderSn", orderSn + "01"},
                                   {"count", "1"},
                                   {"description", "不想要了，包装未拆"},
                                   {"reason", "七天无理由退货"},
                                   {"typeActual", "1"}});
  ASSERT_EQ(applied["success"], 1) << applied.dump();
  seconds_ += sample::AftersaleStore::kFinishSeconds - 1;
  EXPECT_EQ(hasStock("5001"), "0");
  seconds_ += 1;
  EXPECT_EQ(hasStock("5001"), "1");
  EXPECT_EQ(stockStatus("5001", "1"), "0");
  place("5001", "1");
  EXPECT_EQ(stock(5001), 0) << "given back once";
  const fnd::Value progress = get("/api/app/100/order/getRefundInfo.json", token_)["data"];
  EXPECT_EQ(progress[0].value("repairsStatus", ""), "已完成");
  EXPECT_EQ(stock(5001), 0);
}

// An order left unpaid past its deadline (a flash sale's, a presale's deposit or its balance)
// gives its goods back for every shopper when it is due, whether or not its member has looked at
// its orders since: another member sees them in stock and orders them.
TEST_F(OrderStockTest, AnOverdueOrdersGoodsAreBackInStockUnlookedAt) {
  const auto other = store_->members().registerMember("13912345678", "other_1");
  ASSERT_TRUE(other);
  addDefaultAddress(other->mid);
  const std::string otherToken = store_->members().issueToken(other->mid);
  struct Case {
    std::string productId;
    std::int64_t all;       // in 即墨 (2446)
    std::int64_t deadline;  // seconds after ordering
    bool depositPaid;
  };
  for (const Case& c : std::vector<Case>{{"5005", 29, 15 * 60, false},     // a flash sale's
                                         {"5130", 5, 86400, false},        // a presale's deposit
                                         {"5130", 5, 3 * 86400, true}}) {  // its balance
    const std::int64_t id = std::stoll(c.productId);
    const std::string all = std::to_string(c.all);
    ASSERT_EQ(stock(id), c.all) << c.productId;
    const std::int64_t ordered = seconds_;
    const std::string orderSn = place(c.productId, all);
    if (c.depositPaid) {
      ASSERT_TRUE(store_->payments().markPaid(orderSn, "alipay"));
    }
    seconds_ = ordered + c.deadline - 1;
    EXPECT_EQ(hasStock(c.productId), "0") << orderSn;
    seconds_ = ordered + c.deadline;
    EXPECT_EQ(hasStock(c.productId), "1") << orderSn;
    const fnd::Value page =
        get("/api/app/100/order/pageInfo.json?productIds=" + c.productId + "&numbers=" + all, otherToken);
    EXPECT_EQ(page["data"]["productList"][0].value("stockStatus", ""), "0") << orderSn;
    const fnd::Value theirs =
        call("POST", "/api/app/100/order/submitOrder.json", otherToken,
             {{"paymentCode", "alipaymobile"}, {"invoiceType", "0"}, {"productIds", c.productId}, {"numbers", all}});
    ASSERT_EQ(theirs["success"], 1) << orderSn << " " << theirs.dump();
    EXPECT_EQ(stock(id), 0) << orderSn;
    EXPECT_EQ(sample::OrderStore::of(*store_).order(orderSn)->orderStatus, 202) << orderSn;
    EXPECT_EQ(stock(id), 0) << orderSn << " given back once";
    const std::string theirSn = theirs["data"].value("orderSn", "");
    ASSERT_EQ(get("/api/app/100/order/cancelOrder.json?orderSn=" + theirSn, otherToken)["success"], 1) << theirSn;
  }
}

// Two stores on the same data folder (as two store programs would be), each asked at once for the
// last item of 5032 in 即墨: one order is placed, the other refused, round after round.
TEST_F(OrderStockTest, OfTwoOrdersAtOnceForTheLastItemOneIsPlaced) {
  const auto linked = home() / "same-store-data";
  std::filesystem::create_directory_symlink(dataDir_, linked);
  sample::Store other(linked, {}, hashCost());
  sample::Server otherServer(other);
  const int otherPort = otherServer.bind("127.0.0.1", 0);
  ASSERT_GT(otherPort, 0);
  otherServer.start();
  const std::string urls[] = {storeUrl_, "http://127.0.0.1:" + std::to_string(otherPort)};
  std::string tokens[2];
  for (int i : {0, 1}) {
    fnd::HttpRequest login("GET", urls[i] + "/api/app/100/member/login.json");
    login.addQuery("userName", "13800138000").addQuery("password", "abc_123");
    tokens[i] = fnd::parseJson(fnd::HttpClient::shared().sendSync(login).text()).value_or(fnd::Value())["data"].value(
        "token", "");
    ASSERT_FALSE(tokens[i].empty());
  }
  const std::int64_t all = stock(5032);
  ASSERT_GT(all, 1);
  place("5032", std::to_string(all - 1));
  constexpr int kOrders = 6;  // at once, half to each store
  for (int round = 0; round < 8; ++round) {
    ASSERT_EQ(stock(5032), 1);
    std::vector<fnd::Value> replies(kOrders);
    std::latch ready(kOrders);
    std::vector<std::thread> orders;
    for (int i = 0; i < kOrders; ++i)
      orders.emplace_back([&, i] {
        fnd::HttpRequest r("POST", urls[i % 2] + "/api/app/100/order/submitOrder.json");
        r.addHeader("Authorization", "Bearer api-token " + tokens[i % 2]);
        r.addForm("paymentCode", "alipaymobile").addForm("invoiceType", "0");
        r.addForm("productIds", "5032").addForm("numbers", "1");
        ready.arrive_and_wait();
        replies[i] = fnd::parseJson(fnd::HttpClient::shared().sendSync(r).text()).value_or(fnd::Value());
      });
    for (auto& t : orders) t.join();
    std::string won;
    for (const fnd::Value& reply : replies) {
      if (reply["success"] == 1) {
        EXPECT_TRUE(won.empty()) << "a second order for the last item: " << reply.dump();
        won = reply["data"].value("orderSn", "");
      } else {
        EXPECT_EQ(reply["message"], "商品库存不足") << reply.dump();
      }
    }
    ASSERT_FALSE(won.empty());
    EXPECT_EQ(stock(5032), 0);
    ASSERT_EQ(cancel(won)["success"], 1);
  }
  otherServer.stop();
}

}  // namespace order_stock_test
