// The sample store's coupon events and member coupons: claims within the event's limits, the
// member's coupons by state and the goods of a product-scoped coupon.
#include <string>
#include <vector>

#include "coupon_store.h"
#include "member_store.h"
#include "store_fixture.h"

namespace sample_coupons_test {

// Logs a member in before each test and exercises coupons both through the memberCoupon endpoints
// and directly on the coupon store. SetUp leaves the login token in token_, which the GET helper
// sends with its requests. The tests claim event coupons first, then check the counters, the lists
// by state and the split into available and unavailable for a given basket. Claims change the
// store's state, so their order within a test matters.
class SampleCouponsTest : public StoreCopyTest {
 protected:
  // The base SetUp has to come first, since the login request already needs the store it prepares.
  void SetUp() override {
    StoreCopyTest::SetUp();
    fnd::HttpRequest r("GET", "/api/app/100/member/login.json");
    r.addQuery("userName", "13800138000").addQuery("password", "abc_123");
    token_ = send(r)["data"]["token"].get<std::string>();
  }
  // With member false the Authorization header is still sent, but with an empty token after the
  // scheme.
  fnd::Value get(const std::string& path, const std::vector<std::pair<std::string, std::string>>& query = {},
                 bool member = true) {
    fnd::HttpRequest r("GET", "/api/app/100/memberCoupon/" + path);
    for (const auto& [k, v] : query) r.addQuery(k, v);
    r.addHeader("Authorization", "Bearer api-token " + (member ? token_ : std::string()));
    return send(r);
  }
  // Ids are compared as text, so the caller need not know the JSON type of the id. An event that
  // is not listed gives a null value, which callers detect with is_object().
  fnd::Value eventById(const std::string& id) {
    const fnd::Value events = get("getCanUseCoupons.json")["data"];
    for (const auto& e : events)
      if (fnd::textForm(e["id"]) == id) return e;
    return nullptr;
  }
  std::string token_;
};

TEST_F(SampleCouponsTest, ClaimsKeepToTheEventsLimits) {
  const fnd::Value before = eventById("101");
  ASSERT_TRUE(before.is_object());
  EXPECT_EQ(before["myReceiveNum"], "0");
  EXPECT_EQ(before["personLimitNum"], 2);
  EXPECT_EQ(before["products"].size(), 3u);
  EXPECT_FALSE(eventById("106").is_object());  // its period of use is over

  struct Case {
    std::string id;
    int success;
    std::string message;
  };
  // The rows run in order against one store: two claims of 101 use up its limit of 2 per person,
  // so the third is refused. An id that is not a number is answered like an unknown one.
  const std::vector<Case> claims = {
      {"101", 1, ""},  {"101", 1, ""}, {"101", 0, "您已达到领取上限"}, {"104", 0, "优惠券已抢光"},
      {"105", 0, "活动尚未开始"}, {"999", 0, "优惠券不存在"}, {"x1", 0, "优惠券不存在"},
  };
  for (const auto& c : claims) {
    SCOPED_TRACE(c.id);
    const fnd::Value reply = get("getCoupons.json", {{"couponsId", c.id}});
    EXPECT_EQ(reply["success"], c.success);
    EXPECT_EQ(reply["message"], c.message);
    if (c.success == 1) {
      EXPECT_EQ(reply["data"], 1);
    }
  }
  const fnd::Value after = eventById("101");
  // Still 2 after three attempts, as the refused claim is not counted.
  EXPECT_EQ(after["myReceiveNum"], "2");
  // A fraction of one despite its name: the sold-out event 104 reads "1".
  EXPECT_EQ(after["percent"], "0.02");
  EXPECT_EQ(eventById("104")["percent"], "1");
  EXPECT_EQ(get("getCanUseCoupons.json", {}, false)["success"], 0);
}

TEST_F(SampleCouponsTest, MemberCouponsComeByStateWithTheirGoods) {
  ASSERT_EQ(get("getCoupons.json", {{"couponsId", "101"}})["success"], 1);
  const fnd::Value data = get("getCouponsList.json")["data"];
  // The one claimed, then the seed's store-wide and refrigerator coupons (the latter names its category).
  ASSERT_EQ(data["unusedCoupons"].size(), 3u);
  EXPECT_EQ(data["unusedCoupons"][0]["category"], "限产品");
  EXPECT_EQ(data["unusedCoupons"][2]["category"], "限品类");
  EXPECT_EQ(data["unusedCoupons"][2]["productCateId"], "1");
  EXPECT_EQ(data["unusedCoupons"][2]["productCateName"], "冰箱");
  EXPECT_EQ(data["expiredCoupons"].size(), 1u);
  EXPECT_EQ(data["usedCoupons"].size(), 1u);

  // The goods are looked up by the id of the member's held coupon, not by the event id 101.
  const std::string logId = data["unusedCoupons"][0]["couponLogId"].get<std::string>();
  const fnd::Value goods = get("couponInfo.json", {{"couponLogId", logId}})["data"]["products"];
  ASSERT_EQ(goods.size(), 3u);
  EXPECT_EQ(goods[0]["productId"], "5001");
  EXPECT_FALSE(goods[0]["actualPrice"].get<std::string>().empty());
  // Another member's coupon, or none, is not found.
  EXPECT_EQ(get("couponInfo.json", {{"couponLogId", "424242"}})["success"], 0);
}

// The member holds, newest first, the claimed store-wide 50, washing-machine 100 and product 200
// coupons, then the seed's store-wide 50 and refrigerator 150 ones. A coupon's minimum counts the
// goods it applies to only.
TEST_F(SampleCouponsTest, OrderCouponMapFollowsEachCouponsRules) {
  // Claimed in this order, they are listed as 103, 102, 101, which fixes the order of the labels
  // expected below.
  for (const char* id : {"101", "102", "103"}) ASSERT_EQ(get("getCoupons.json", {{"couponsId", id}})["success"], 1);
  const auto mid = store_->members().memberForToken(token_);
  ASSERT_TRUE(mid);
  auto labels = [](const fnd::Value& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c["category"].get<std::string>() + c["couponValue"].get<std::string>());
    return out;
  };
  struct Case {
    const char* what;
    std::vector<sample::CouponGoods> goods;
    std::int64_t now;
    std::vector<std::string> available, unavailable;
  };
  // Passing the time in keeps the expected lists independent of the day the test runs.
  const std::int64_t during = 1797000000, before = 1796000000;
  // Each holds product id, category id and amount in hundredths, so 200000 is 2000.00.
  const sample::CouponGoods fridge{5001, "1", 200000}, washer{5007, "2", 100000}, conditioner{5010, "3", 269900};
  // Each case places all five coupons. One hundredth below 2000.00 loses both the product 200 and
  // refrigerator 150 coupons. The washing machine and air conditioner total 3699.00 but still miss
  // those two, because neither item counts towards them.
  const std::vector<Case> cases = {
      {"a listed refrigerator of 2000", {fridge}, during,
       {"全场通用50", "限产品200", "全场通用50", "限品类150"}, {"限品类100"}},
      {"the same at 1999.99", {{5001, "1", 199999}}, during,
       {"全场通用50", "全场通用50"}, {"限品类100", "限产品200", "限品类150"}},
      {"a washing machine and an air conditioner", {washer, conditioner}, during,
       {"全场通用50", "限品类100", "全场通用50"}, {"限产品200", "限品类150"}},
      {"an air conditioner of 2699", {conditioner}, during,
       {"全场通用50", "全场通用50"}, {"限品类100", "限产品200", "限品类150"}},
      {"nothing", {}, during, {}, {"全场通用50", "限品类100", "限产品200", "全场通用50", "限品类150"}},
      {"before the coupons start", {fridge, washer}, before,
       {}, {"全场通用50", "限品类100", "限产品200", "全场通用50", "限品类150"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fnd::Value map = store_->coupons().orderCoupons(*mid, c.goods, c.now);
    EXPECT_EQ(labels(map["available"]), c.available);
    EXPECT_EQ(labels(map["unavailable"]), c.unavailable);
  }
  // The used and expired coupons of the seed are in neither list.
  const fnd::Value map = store_->coupons().orderCoupons(*mid, {fridge}, during);
  // An order submission names its coupon by couponSn, so an available entry must carry one.
  EXPECT_FALSE(map["available"][0]["couponSn"].get<std::string>().empty());
}

}  // namespace sample_coupons_test
