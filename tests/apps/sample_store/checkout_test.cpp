// The sample store's checkout: the order page's information for the member's goods and the
// order's submission, which places the order and clears its goods from the server cart.
#include <functional>
#include <latch>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "apps/sample_store/store_fixture.h"
#include "coupon_store.h"
#include "foundation/numbers.h"
#include "giftcard_store.h"
#include "invoice_store.h"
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
  // The member's orders, the samples included.
  std::size_t ordersOf(std::int64_t mid) { return sample::OrderStore::of(*store_).orders(mid, false).size(); }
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

// A VAT invoice is made out with the tax details the invoice page stored for the member: the
// order keeps them and its detail answers them; an electronic invoice carries none.
TEST_F(SampleCheckoutTest, AVatInvoiceOrderKeepsTheMembersTaxDetails) {
  const std::string token = memberWithAddress();
  const fnd::HttpPairs details = {{"invoiceTitle", "青岛海滨贸易有限公司"},
                                  {"taxPayerNumber", "91370200MA3C123456"},
                                  {"registerAddress", "青岛市市南区香港中路10号"},
                                  {"registerPhone", "0532-88886666"},
                                  {"bankName", "青岛银行市南支行"},
                                  {"bankCardNumber", "6226001234567890"}};
  fnd::HttpPairs vatForm = details;
  vatForm.emplace_back("invoiceType", "1");
  const fnd::Value stored = call("POST", "/api/app/100/order/submitInvoice.json", token, vatForm);
  ASSERT_EQ(stored["success"], 1) << stored.dump();
  auto place = [&](const char* invoiceType, const char* title) {
    const fnd::Value placed = submit(token, {{"paymentCode", "alipaymobile"},
                                             {"invoiceType", invoiceType},
                                             {"invoiceTitle", title},
                                             {"productIds", "5001"},
                                             {"numbers", "1"}});
    EXPECT_EQ(placed["success"], 1) << placed.dump();
    return placed["data"].value("orderSn", std::string());
  };
  const std::string vat = place("1", "青岛海滨贸易有限公司");
  const fnd::Value invoice = get("/api/app/100/order/orderDetail.json?orderSn=" + vat, token)["data"][0]["invoice"];
  EXPECT_EQ(invoice["invoiceType"], "1");
  for (const auto& [key, value] : details) EXPECT_EQ(invoice[key], value) << key;

  const auto electronic = sample::OrderStore::of(*store_).order(place("0", "个人"));
  ASSERT_TRUE(electronic);
  EXPECT_EQ(electronic->invoice.invoiceType, 2);
  EXPECT_EQ(electronic->invoice.invoiceTitle, "个人");
  EXPECT_EQ(electronic->invoice.taxPayerNumber, "");
}

// A coupon, a T码 and a gift card are kept with the order: the coupon is used, the card pays what
// the discounts leave up to its balance (its history names the order), and the order, its pay page
// and its Alipay order string ask for the rest. A submission that cannot use them records nothing;
// a cancellation gives them back.
TEST_F(SampleCheckoutTest, ACouponTCodeAndGiftCardAreTakenOffTheOrderAndKept) {
  const std::string token = memberWithAddress();
  const std::int64_t mid = *store_->members().memberForToken(token);
  ASSERT_EQ(store_->coupons().claim(mid, 103, sample::couponClockNow()), sample::CouponStore::Claim::Claimed);
  // The one claimed, newest first, then the seed's store-wide and refrigerator coupons.
  const fnd::Value available = pageInfo(token, "5001", "1")["data"]["couponsMap"]["available"];
  ASSERT_EQ(available.size(), 3u) << available.dump();
  const std::string couponSn = available[0]["couponSn"];
  const fnd::HttpPairs order = {{"paymentCode", "alipaymobile"},
                                {"invoiceType", "0"},
                                {"productIds", "5001"},
                                {"numbers", "1"},
                                {"couponSn", couponSn},
                                {"couponCode", "tm50new"},
                                {"giftCardPassword", "8801000000000014"},
                                {"payPwd", "123456"}};
  auto with = [&](const std::string& key, const std::string& value) {
    fnd::HttpPairs changed = order;
    for (auto& [k, v] : changed)
      if (k == key) v = value;
    return changed;
  };
  for (const auto& [key, value, message] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"payPwd", "654321", "支付密码错误"},
           {"giftCardPassword", "8801000000000099", "卡密码错误"},
           {"giftCardPassword", "8801000000000011", "该礼品卡不可用"},  // expired
           {"couponCode", "TMSUMMER2025", "该T码已过期"},
           {"couponCode", "NOSUCHCODE", "T码不存在"}})
    EXPECT_EQ(submit(token, with(key, value))["message"], message) << key << "=" << value;

  const fnd::Value placed = submit(token, order);
  ASSERT_EQ(placed["success"], 1) << placed.dump();
  const std::string orderSn = placed["data"]["orderSn"];
  EXPECT_EQ(placed["data"]["orderAmount"], "1799.00") << "2199 − 50 coupon − 50 T码 − 300 card";
  const auto stored = sample::OrderStore::of(*store_).order(orderSn);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->amounts.couponAmount, "50.00");
  EXPECT_EQ(stored->amounts.couponCodeAmount, "50.00");
  EXPECT_EQ(stored->amounts.giftCardAmount, "300.00");
  EXPECT_EQ(stored->amount, "1799.00");
  const fnd::Value orderString = get("/api/app/100/alipay/request.json?orderSn=" + orderSn, token);
  EXPECT_NE(orderString["data"].value("orderInfo", "").find("total_fee=\"1799.00\""), std::string::npos)
      << orderString.dump();

  // The coupon is under "已使用"; the card is used up and its history names the order.
  const fnd::Value coupons = store_->coupons().memberCoupons(mid, sample::couponClockNow());
  ASSERT_FALSE(coupons["usedCoupons"].empty());
  EXPECT_EQ(coupons["usedCoupons"][0]["couponSn"], couponSn);
  const auto card = sample::GiftCardStore::of(*store_).details(mid, "8801000000000014");
  ASSERT_TRUE(card);
  EXPECT_EQ((*card)["balance"], "0");
  EXPECT_EQ((*card)["status"], 2);  // "已使用"
  ASSERT_EQ((*card)["giftCardLogs"].size(), 1u);
  EXPECT_EQ((*card)["giftCardLogs"][0]["orderSn"], orderSn);
  EXPECT_EQ((*card)["giftCardLogs"][0]["amount"], "300");

  // None can serve a second order: the T码 serves a member once.
  EXPECT_EQ(submit(token, with("giftCardPassword", ""))["message"], "优惠券不可用");
  fnd::HttpPairs cardOnly = with("couponSn", "");
  for (auto& [k, v] : cardOnly)
    if (k == "couponCode") v.clear();
  EXPECT_EQ(submit(token, cardOnly)["message"], "该礼品卡不可用");
  fnd::HttpPairs codeOnly = with("couponSn", "");
  for (auto& [k, v] : codeOnly)
    if (k == "giftCardPassword") v.clear();
  EXPECT_EQ(submit(token, codeOnly)["message"], "您已使用过该T码");

  // Cancelled, the order gives all back: the coupon is unused again, the T码 may serve the member
  // again, the card has its 300 again and the payment leaves its history.
  ASSERT_EQ(get("/api/app/100/order/cancelOrder.json?orderSn=" + orderSn, token)["success"], 1);
  EXPECT_EQ(call("POST", "/api/app/100/memberCouponCode/verifyCoupons.json", token,
                 {{"couponCode", "TM50NEW"}, {"productIds", "5001"}, {"numbers", "1"}})["success"],
            1);
  EXPECT_EQ(pageInfo(token, "5001", "1")["data"]["couponsMap"]["available"].size(), 3u);
  const auto refunded = sample::GiftCardStore::of(*store_).details(mid, "8801000000000014");
  ASSERT_TRUE(refunded);
  EXPECT_EQ((*refunded)["balance"], "300");
  EXPECT_EQ((*refunded)["status"], 0);
  EXPECT_TRUE((*refunded)["giftCardLogs"].empty());
}

// A T码 serves no more orders than its total: once they are placed, another member is refused it
// at the T码 page and at the submission.
TEST_F(SampleCheckoutTest, ATCodeServesNoMoreOrdersThanItsTotal) {
  const std::string first = memberWithAddress();
  sample::InvoiceStore::of(*store_);  // the codes are seeded before the test changes one
  {
    SQLite::Database raw((dataDir_ / sample::kStoreDatabaseName).string(), SQLite::OPEN_READWRITE);
    raw.exec("update tCodes set total = 1 where code = 'TM50NEW'");
  }
  const fnd::HttpPairs order = {{"paymentCode", "alipaymobile"},
                                {"invoiceType", "0"},
                                {"productIds", "5001"},
                                {"numbers", "1"},
                                {"couponCode", "TM50NEW"}};
  ASSERT_EQ(submit(first, order)["success"], 1);
  auto other = store_->members().registerMember("13912345678", "other_1");
  ASSERT_TRUE(other);
  addDefaultAddress(other->mid);
  const std::string second = store_->members().issueToken(other->mid);
  EXPECT_EQ(call("POST", "/api/app/100/memberCouponCode/verifyCoupons.json", second,
                 {{"couponCode", "TM50NEW"}, {"productIds", "5001"}, {"numbers", "1"}})["message"],
            "该T码已被领完");
  EXPECT_EQ(submit(second, order)["message"], "该T码已被领完");
}

// A card worth more than what is left pays only that and keeps the rest; the order, with nothing
// left to pay, is paid at once.
TEST_F(SampleCheckoutTest, AGiftCardPaysNoMoreThanIsLeft) {
  const std::string token = memberWithAddress();
  const std::int64_t mid = *store_->members().memberForToken(token);
  sample::GiftCardStore::of(*store_);  // seeded before the test changes its card
  {
    SQLite::Database raw((dataDir_ / sample::kStoreDatabaseName).string(), SQLite::OPEN_READWRITE);
    raw.exec("update giftCards set balance = '2500.5' where cardNumber = '8801000000000014'");
  }
  const fnd::Value placed = submit(token, {{"paymentCode", "alipaymobile"},
                                           {"invoiceType", "0"},
                                           {"productIds", "5001"},
                                           {"numbers", "1"},
                                           {"giftCardPassword", "8801000000000014"},
                                           {"payPwd", "123456"}});
  ASSERT_EQ(placed["success"], 1) << placed.dump();
  EXPECT_EQ(placed["data"]["orderAmount"], "0.00");
  const auto stored = sample::OrderStore::of(*store_).order(placed["data"]["orderSn"]);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->paid) << "nothing is left to pay online";
  EXPECT_EQ(stored->lines[0].orderProductStatus, 2) << "awaiting shipment";
  const auto card = sample::GiftCardStore::of(*store_).details(mid, "8801000000000014");
  ASSERT_TRUE(card);
  EXPECT_EQ((*card)["balance"], "301.50");
  EXPECT_EQ((*card)["status"], 0);
}

// A submission sent again with its token (its answer lost on the way) is answered with the order it
// placed, word for word, and places none; another token places another order, and another
// member's same token is that member's own.
TEST_F(SampleCheckoutTest, ASubmissionSentAgainWithItsTokenIsAnsweredWithTheOrderItPlaced) {
  const std::string token = memberWithAddress();
  const std::int64_t mid = *store_->members().memberForToken(token);
  auto with = [](const std::string& submitToken) {
    return fnd::HttpPairs{{"paymentCode", "wxpay"},
                          {"invoiceType", "0"},
                          {"productIds", "5001"},
                          {"numbers", "1"},
                          {"submitToken", submitToken}};
  };
  const fnd::Value first = submit(token, with("A-1"));
  ASSERT_EQ(first["success"], 1) << first.dump();
  const std::size_t placed = ordersOf(mid);
  const auto stock = store_->catalogue().stock(5001, "2446");
  EXPECT_EQ(submit(token, with("A-1")), first);
  EXPECT_EQ(ordersOf(mid), placed);
  EXPECT_EQ(store_->catalogue().stock(5001, "2446"), stock) << "the goods are taken once";

  const fnd::Value next = submit(token, with("A-2"));
  ASSERT_EQ(next["success"], 1) << next.dump();
  EXPECT_NE(next["data"]["orderSn"], first["data"]["orderSn"]);
  EXPECT_EQ(ordersOf(mid), placed + 1);

  const auto other = store_->members().registerMember("13912345678", "other_1");
  ASSERT_TRUE(other);
  addDefaultAddress(other->mid);
  const fnd::Value theirs = submit(store_->members().issueToken(other->mid), with("A-1"));
  ASSERT_EQ(theirs["success"], 1) << theirs.dump();
  EXPECT_NE(theirs["data"]["orderSn"], first["data"]["orderSn"]);
  EXPECT_EQ(sample::OrderStore::of(*store_).order(theirs["data"]["orderSn"])->mid, other->mid);
  EXPECT_EQ(submit(token, with("A-1")), first) << "the first member's token still names its order";

  EXPECT_EQ(submit(token, with(std::string(65, 'x')))["message"], "参数错误");
}

// Submissions with one token at once (a retry overtaking its first try) place one order, and each
// is answered with it: also those refused because the order placed took the coupon they carry.
TEST_F(SampleCheckoutTest, SubmissionsWithOneTokenAtOncePlaceOneOrder) {
  const std::string token = memberWithAddress();
  const std::int64_t mid = *store_->members().memberForToken(token);
  const fnd::Value coupons = pageInfo(token, "5001", "1")["data"]["couponsMap"]["available"];
  ASSERT_FALSE(coupons.empty());
  constexpr int kAtOnce = 6;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const std::size_t before = ordersOf(mid);
    std::vector<fnd::Value> replies(kAtOnce);
    std::latch ready(kAtOnce);
    std::vector<std::thread> submissions;
    for (int i = 0; i < kAtOnce; ++i)
      submissions.emplace_back([&, i] {
        fnd::HttpRequest r("POST", storeUrl_ + "/api/app/100/order/submitOrder.json");
        r.addHeader("Authorization", "Bearer api-token " + token);
        r.addForm("paymentCode", "alipaymobile").addForm("invoiceType", "0");
        r.addForm("productIds", "5001").addForm("numbers", "1");
        r.addForm("submitToken", "R-" + std::to_string(round));
        if (round == 0) r.addForm("couponSn", coupons[0].value("couponSn", ""));
        ready.arrive_and_wait();
        replies[i] = fnd::parseJson(fnd::HttpClient::shared().sendSync(r).text()).value_or(fnd::Value());
      });
    for (auto& t : submissions) t.join();
    ASSERT_EQ(replies[0]["success"], 1) << replies[0].dump();
    for (const fnd::Value& reply : replies) EXPECT_EQ(reply, replies[0]);
    EXPECT_EQ(ordersOf(mid), before + 1);
  }
}

// The order page sends the address it shows ("addressId"): a submission whose address is no
// longer the member's default (another made the default, or it was deleted, on another device) is
// refused with a code of its own, and places nothing and takes no stock; one without the field (an
// older client) goes to the default of the moment, as before.
TEST_F(SampleCheckoutTest, ASubmissionForAnAddressNoLongerTheDefaultIsRefused) {
  const std::string token = memberToken();
  const std::int64_t mid = *store_->members().memberForToken(token);
  auto& members = store_->members();
  // 张一 in 即墨 (2446), the default, and 李二 in a district without a stock figure of its own.
  auto twoAddresses = [&] {
    for (const auto& address : members.addresses(mid)) ASSERT_TRUE(members.deleteAddress(mid, address.id));
    addDefaultAddress(mid, "2446");
    addDefaultAddress(mid, "2447");
    auto list = members.addresses(mid);
    ASSERT_EQ(list.size(), 2u);
    list[0].consignee = "张一";
    list[1].consignee = "李二";
    for (const auto& address : list) ASSERT_TRUE(members.updateAddress(mid, address));
    ASSERT_TRUE(members.setDefaultAddress(mid, list[0].id));
  };
  struct Case {
    const char* name;
    std::function<void(std::int64_t zhang, std::int64_t li)> change;
    std::optional<std::string> shown;  // the id sent, "zhang" for 张一's; none: no field
    const char* shipsTo;               // the consignee, nullptr when refused
  };
  const std::vector<Case> cases = {
      {"the default it showed", [](auto, auto) {}, "zhang", "张一"},
      {"another made the default", [&](auto, auto li) { members.setDefaultAddress(mid, li); }, "zhang", nullptr},
      {"the address deleted", [&](auto zhang, auto) { members.deleteAddress(mid, zhang); }, "zhang", nullptr},
      {"no address shown, one added since", [](auto, auto) {}, "", nullptr},
      {"an older client", [&](auto, auto li) { members.setDefaultAddress(mid, li); }, std::nullopt, "李二"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twoAddresses();
    const auto list = members.addresses(mid);
    const std::int64_t zhang = list[0].id, li = list[1].id;
    c.change(zhang, li);
    fnd::HttpPairs form = {{"paymentCode", "wxpay"}, {"invoiceType", "0"}, {"productIds", "5001"}, {"numbers", "1"}};
    if (c.shown) form.emplace_back("addressId", *c.shown == "zhang" ? std::to_string(zhang) : *c.shown);
    const std::size_t before = ordersOf(mid);
    const auto stocks = std::pair(store_->catalogue().stock(5001, "2446"), store_->catalogue().stock(5001, "2447"));
    const fnd::Value reply = submit(token, form);
    if (!c.shipsTo) {
      EXPECT_EQ(reply["success"], 0);
      EXPECT_EQ(reply["errorCode"], "1206");
      EXPECT_EQ(reply["message"], "收货地址已变更，请重新确认订单");
      EXPECT_EQ(ordersOf(mid), before);
      EXPECT_EQ(std::pair(store_->catalogue().stock(5001, "2446"), store_->catalogue().stock(5001, "2447")), stocks);
      continue;
    }
    ASSERT_EQ(reply["success"], 1) << reply.dump();
    EXPECT_EQ(sample::OrderStore::of(*store_).order(reply["data"]["orderSn"])->address.consignee, c.shipsTo);
  }
}

}  // namespace checkout_test
