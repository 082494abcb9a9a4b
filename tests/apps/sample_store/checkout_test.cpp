// The sample store's checkout: the order page's information for the member's goods and the
// order's submission, which places the order and clears its goods from the server cart.
#include "apps/sample_store/store_fixture.h"
#include "foundation/numbers.h"
#include "member_store.h"
#include "order_store.h"

namespace checkout_test {

class SampleCheckoutTest : public StoreCopyTest {
 protected:
  fnd::Value pageInfo(const std::string& token, const std::string& ids, const std::string& numbers) {
    return get("/api/app/100/order/pageInfo.json?productIds=" + ids + "&numbers=" + numbers, token);
  }
  fnd::Value submit(const std::string& token, fnd::HttpPairs form) {
    return call("POST", "/api/app/100/order/submitOrder.json", token, form);
  }
};

TEST_F(SampleCheckoutTest, PageInfoGathersAddressesGoodsCouponsCardsAndTimes) {
  EXPECT_EQ(pageInfo("", "5001", "1")["message"], "请先登录");
  const std::string token = memberWithAddress();
  for (const auto& [ids, numbers] : std::vector<std::pair<std::string, std::string>>{
           {"5001,abc", "1,1"}, {"5001", "1,2"}, {"5001", "0"}, {"99999999", "1"}, {"", ""}})
    EXPECT_EQ(pageInfo(token, ids, numbers)["success"], 0) << ids << " / " << numbers;

  const fnd::Value data = pageInfo(token, "5001%2C5002", "2%2C1")["data"];
  ASSERT_EQ(data["addressList"].size(), 1u);
  EXPECT_EQ(data["addressList"][0]["isDefault"], "1");
  ASSERT_EQ(data["productList"].size(), 2u);
  EXPECT_EQ(data["productList"][0]["price"], "2199");
  EXPECT_EQ(data["productList"][0]["number"], "2");
  EXPECT_EQ(data["productList"][0]["stockStatus"], "0") << "20 in district 2446";
  EXPECT_EQ(data["paymentList"].size(), 4u);
  EXPECT_EQ(data["shippingDate"].size(), 3u);
  EXPECT_TRUE(data["timeIsShow"].get<bool>());
  EXPECT_TRUE(data["couponsMap"]["available"].is_array());
  EXPECT_EQ(data["giftcardMap"]["totalNum"], "340.00") << "the usable cards' balances";
  EXPECT_EQ(data["orderReductionAmount"], "200.00") << "5697 reaches the full reduction";
  EXPECT_EQ(data["advance"], "0.00");
}

TEST_F(SampleCheckoutTest, SubmissionPlacesTheOrderAndClearsItsGoodsFromTheCart) {
  const std::string token = memberWithAddress();
  for (const char* query : {"?productIds=5001&numbers=2&productIds=5002&numbers=1", "?productIds=5003&numbers=1"})
    ASSERT_EQ(call("PUT", std::string("/api/app/100/cart/update.json") + query, token)["success"], 1) << query;
  const fnd::HttpPairs order = {{"paymentCode", "wxpay"},   {"shippingDate", "12月16日"},
                                {"shippingTime", "09:00-12:00"}, {"invoiceTitle", "个人"},
                                {"invoiceType", "0"},       {"remark", "放门口"},
                                {"productIds", "5001,5002"}, {"numbers", "2,1"}};
  fnd::HttpPairs unknownCoupon = order;
  unknownCoupon.emplace_back("couponSn", "TC999999");
  EXPECT_EQ(submit(token, unknownCoupon)["message"], "优惠券不可用");
  fnd::HttpPairs unknownMethod = order;
  unknownMethod[0].second = "cash";
  EXPECT_EQ(submit(token, unknownMethod)["success"], 0);

  const fnd::Value placed = submit(token, order);
  ASSERT_EQ(placed["success"], 1) << placed.dump();
  const std::string orderSn = placed["data"]["orderSn"];
  EXPECT_EQ(placed["data"]["paymentCode"], "wxpay");
  EXPECT_EQ(placed["data"]["paymentName"], "微信支付");
  EXPECT_EQ(placed["data"]["orderAmount"], "5497.00") << "2199 × 2 + 1299 − 200";

  const fnd::Value cart = get("/api/app/100/cart/list.json", token)["data"];
  ASSERT_EQ(cart.size(), 1u);
  EXPECT_EQ(cart[0]["productId"], "5003");
  const auto stored = sample::OrderStore::of(*store_).order(orderSn);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->lines.size(), 2u);
  EXPECT_EQ(stored->lines[0].number, 2);
  EXPECT_EQ(stored->remark, "放门口");
  EXPECT_EQ(stored->invoice.invoiceType, 2) << "electronic";
  EXPECT_EQ(stored->address.consignee, "塔沃会员");
}

}  // namespace checkout_test
