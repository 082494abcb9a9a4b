// The sample store's payments: the member's orders, the order strings it signs, the payment
// service's pay with its signed result, the WeChat preparation and pay; an order paid once is paid.
#include <sys/stat.h>

#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "apps/sample_store/store_fixture.h"
#include "foundation/digest.h"
#include "foundation/sandbox.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "order_store.h"
#include "payment_store.h"

namespace payment_test {

class PaymentTest : public StoreCopyTest {
 protected:
  // The member's orders awaiting payment (type 1) or every order (type 0), by number.
  fnd::Value orders(const std::string& token, int type) {
    return get("/api/app/100/order/orderList.json?pageIndex=0&orderListType=" + std::to_string(type), token);
  }
  // A presale order of the member's for goods of `goods` yuan with a deposit of `deposit` and no bonus.
  std::string placePresale(const std::string& token, const std::string& goods, const std::string& deposit) {
    const auto mid = store_->members().memberForToken(token);
    if (!mid) return "";
    sample::NewOrder presale;
    presale.lines.push_back({"", 5130, "朗月 空调", "", "", goods, 1, 0});
    presale.paymentCode = "alipaymobile";
    presale.orderType = 1;
    presale.depositAmount = deposit;
    return sample::OrderStore::of(*store_).place(*mid, presale).value_or("");
  }
  fnd::Value payOrderString(const std::string& orderString) {
    return call("POST", "/payment-service/alipay/pay", "", {{"orderString", orderString}})["data"];
  }
  // Whether the Base64 signature after `&sign="` of the text verifies over what stands before `mark`.
  bool signedByTheService(const std::string& text, const std::string& mark, bool percentEncoded) {
    const std::size_t at = text.find(mark);
    if (at == std::string::npos) return false;
    std::string signature = fnd::quotedPairValue(text, "sign");
    if (percentEncoded) signature = fnd::percentDecode(signature).value_or("");
    const auto bytes = fnd::base64Decode(signature);
    return bytes && fnd::rsaVerify(text.substr(0, at), *bytes, fnd::publicKeyPem(store_->payments().publicKeyBase64()),
                                   fnd::SignatureDigest::Sha1);
  }
};

TEST_F(PaymentTest, AnOrderPaidThroughThePaymentServiceComesBackSignedAndIsPaid) {
  EXPECT_EQ(orders("", 1)["message"], "请先登录");
  const std::string token = memberToken();
  const fnd::Value unpaid = orders(token, 1)["data"];
  ASSERT_EQ(unpaid.size(), 6u);  // three ordinary ones, a flash sale, a deposit and a balance
  const std::string orderSn = unpaid[0]["orderSn"];
  EXPECT_EQ(unpaid[0]["paymentStatus"], "100");

  const std::string orderString =
      get("/api/app/100/alipay/request.json?orderSn=" + orderSn, token)["data"]["orderInfo"];
  EXPECT_TRUE(signedByTheService(orderString, "&sign=\"", true)) << orderString;
  EXPECT_EQ(fnd::quotedPairValue(orderString, "out_trade_no"), orderSn);
  EXPECT_EQ(fnd::quotedPairValue(orderString, "sign_type"), "RSA");
  EXPECT_EQ(fnd::quotedPairValue(orderString, "partner"), "2088101568358171");

  // A changed amount is refused and pays nothing.
  std::string changed = orderString;
  const std::string fee = fnd::quotedPairValue(orderString, "total_fee");
  changed.replace(changed.find("total_fee=\"" + fee), 12 + fee.size(), "total_fee=\"0.01");
  EXPECT_EQ(call("POST", "/payment-service/alipay/pay", "", {{"orderString", changed}})["data"]["memo"], "订单信息无效");
  EXPECT_EQ(orders(token, 1)["data"].size(), 6u);

  const fnd::Value result = call("POST", "/payment-service/alipay/pay", "", {{"orderString", orderString}})["data"];
  EXPECT_EQ(result["resultStatus"], "9000");
  const std::string text = result["result"];
  EXPECT_TRUE(signedByTheService(text, "&sign_type=\"", false)) << text;
  EXPECT_EQ(fnd::quotedPairValue(text, "success"), "true");
  EXPECT_EQ(fnd::quotedPairValue(text, "out_trade_no"), orderSn);

  // Paid once: no second payment, no new order string; the order list knows.
  EXPECT_EQ(call("POST", "/payment-service/alipay/pay", "", {{"orderString", orderString}})["data"]["memo"], "订单已支付");
  EXPECT_EQ(get("/api/app/100/alipay/request.json?orderSn=" + orderSn, token)["message"], "订单已支付");
  EXPECT_EQ(orders(token, 1)["data"].size(), 5u);
  const fnd::Value all = orders(token, 0)["data"];
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(all[0]["orderSn"], orderSn);
  EXPECT_EQ(all[0]["paymentStatus"], "101");
  EXPECT_EQ(store_->payments().order(orderSn)->paidBy, "alipay");
  EXPECT_EQ(get("/api/app/100/alipay/request.json?orderSn=TM1", token)["message"], "订单不存在");
}

TEST_F(PaymentTest, AWeChatPaymentIsPreparedThenPaidByItsPrepayId) {
  const std::string token = memberToken();
  const std::string orderSn = orders(token, 1)["data"][1]["orderSn"];
  // The pay page sends the number with the quotes of the order string.
  const fnd::Value prepared = get("/api/app/100/wxpay/request.json?orderSn=%22" + orderSn + "%22", token);
  ASSERT_EQ(prepared["success"], 1) << prepared;
  const std::string prepayId = prepared["data"]["prepayid"];
  EXPECT_EQ(prepared["data"]["package"], "Sign=WXPay");
  EXPECT_FALSE(prepared["data"]["timestamp"].get<std::string>().empty());

  EXPECT_EQ(call("POST", "/payment-service/wxpay/pay", "", {{"prepayid", "wx-unknown"}})["message"], "支付单不存在");
  EXPECT_EQ(call("POST", "/payment-service/wxpay/pay", "", {{"prepayid", prepayId}})["success"], 1);
  EXPECT_EQ(call("POST", "/payment-service/wxpay/pay", "", {{"prepayid", prepayId}})["message"], "订单已支付");
  EXPECT_EQ(store_->payments().order(orderSn)->paidBy, "wxpay");
  EXPECT_EQ(get("/api/app/100/wxpay/request.json?orderSn=" + orderSn, token)["message"], "订单已支付");
}

// A presale order is paid in two steps under one order number. An order string pays the step it
// was made for, once: the deposit's string, kept and handed over again, does not pay the balance,
// even where the balance costs as much.
TEST_F(PaymentTest, APresaleOrderStringPaysOnlyTheStepItWasMadeFor) {
  const std::string token = memberToken();
  const std::string orderSn = placePresale(token, "200", "100");
  ASSERT_FALSE(orderSn.empty());
  auto orderString = [&](const std::string& path) { return get(path + orderSn, token)["data"].value("orderInfo", ""); };
  const std::string deposit = orderString("/api/app/100/alipay/request.json?orderSn=");
  const std::string depositInTerms = orderString("/api/app/100/alipay/hb/request.json?number=3&orderSn=");
  EXPECT_EQ(fnd::quotedPairValue(deposit, "total_fee"), "100.00");
  ASSERT_EQ(payOrderString(deposit)["resultStatus"], "9000");
  auto order = store_->payments().order(orderSn);
  ASSERT_EQ(order->orderType, 2);
  ASSERT_EQ(order->amount, "100.00");

  for (const std::string& spent : {deposit, depositInTerms}) {
    const fnd::Value refused = payOrderString(spent);
    EXPECT_EQ(refused["resultStatus"], "4000");
    EXPECT_EQ(refused["memo"], "订单已支付");
  }
  order = store_->payments().order(orderSn);
  EXPECT_FALSE(order->paid);
  EXPECT_EQ(order->orderType, 2);

  const std::string balance = orderString("/api/app/100/alipay/request.json?orderSn=");
  EXPECT_NE(balance, deposit);
  EXPECT_EQ(fnd::quotedPairValue(balance, "out_trade_no"), orderSn);
  EXPECT_EQ(payOrderString(balance)["resultStatus"], "9000");
  EXPECT_TRUE(store_->payments().order(orderSn)->paid);
  EXPECT_EQ(payOrderString(balance)["memo"], "订单已支付");
}

// A prepay id pays the payment it was prepared for: not the balance after the deposit, nor a
// balance a coupon has lowered since it was prepared.
TEST_F(PaymentTest, AWeChatPrepayIdPaysOnlyThePaymentItWasPreparedFor) {
  const std::string token = memberToken();
  auto prepare = [&](const std::string& orderSn) {
    return get("/api/app/100/wxpay/request.json?orderSn=" + orderSn, token)["data"].value("prepayid", "");
  };
  auto pay = [&](const std::string& prepayId) {
    return call("POST", "/payment-service/wxpay/pay", "", {{"prepayid", prepayId}});
  };
  const std::string presale = placePresale(token, "200", "100");
  const std::string deposit = prepare(presale);
  ASSERT_EQ(payOrderString(
                get("/api/app/100/alipay/request.json?orderSn=" + presale, token)["data"]["orderInfo"])["resultStatus"],
            "9000");
  EXPECT_EQ(pay(deposit)["success"], 0);
  EXPECT_FALSE(store_->payments().order(presale)->paid);

  std::string balanceOrder;
  const fnd::Value unpaid = orders(token, 1)["data"];
  for (const auto& order : unpaid)
    if (order["orderType"] == 2 && order["orderSn"] != presale) balanceOrder = order["orderSn"];
  ASSERT_FALSE(balanceOrder.empty());
  const std::string balance = prepare(balanceOrder);
  const fnd::Value detail = get("/api/app/100/order/orderDetail.json?orderSn=" + balanceOrder, token)["data"][0];
  const fnd::Value coupons = detail["groupOrderInfoA"]["couponsMap"]["available"];
  ASSERT_FALSE(coupons.empty()) << detail.dump();
  ASSERT_EQ(call("POST", "/api/app/100/order/submitTailCoupon.json", token,
                 {{"orderId", detail.value("orderId", "")}, {"couponSn", coupons[0].value("couponSn", "")}})["success"],
            1);
  EXPECT_EQ(pay(balance)["success"], 0);
  EXPECT_FALSE(store_->payments().order(balanceOrder)->paid);
  // Prepared again, for what is left to pay, it pays.
  EXPECT_EQ(pay(prepare(balanceOrder))["success"], 1);
  EXPECT_TRUE(store_->payments().order(balanceOrder)->paid);
}

// The order's payment method is the one it was paid with, whichever was chosen at checkout: the
// detail names it after the payment (and after each of a presale order's two payments).
TEST_F(PaymentTest, AnOrderShowsTheMethodItWasPaidWith) {
  const std::string token = memberToken();
  auto method = [&](const std::string& orderSn) {
    const fnd::Value order = get("/api/app/100/order/orderDetail.json?orderSn=" + orderSn, token)["data"][0];
    return order.value("paymentCode", "") + " " + order.value("papaymentName", "");
  };
  auto byAlipay = [&](const std::string& orderSn, const std::string& instalments) {
    const std::string path = instalments.empty() ? "/api/app/100/alipay/request.json?orderSn=" + orderSn
                                                 : "/api/app/100/alipay/hb/request.json?number=" + instalments +
                                                       "&orderSn=" + orderSn;
    const std::string orderString = get(path, token)["data"]["orderInfo"];
    return call("POST", "/payment-service/alipay/pay", "", {{"orderString", orderString}})["data"]["resultStatus"];
  };
  auto byWeChat = [&](const std::string& orderSn) {
    const std::string prepayId = get("/api/app/100/wxpay/request.json?orderSn=" + orderSn, token)["data"]["prepayid"];
    return call("POST", "/payment-service/wxpay/pay", "", {{"prepayid", prepayId}})["success"];
  };
  std::map<std::string, std::string> chosen;  // unpaid orders by the method chosen at checkout
  const fnd::Value awaiting = orders(token, 1)["data"];
  for (const auto& order : awaiting)
    if (order["orderType"] != 3) chosen.emplace(order.value("paymentCode", ""), order.value("orderSn", ""));

  const std::string alipayOrder = chosen["alipaymobile"];
  ASSERT_EQ(method(alipayOrder), "alipaymobile 支付宝");
  ASSERT_EQ(byWeChat(alipayOrder), 1);
  EXPECT_EQ(method(alipayOrder), "wxpay 微信支付");

  const std::string weChatOrder = chosen["wxpay"];
  ASSERT_EQ(byAlipay(weChatOrder, "6"), "9000");
  EXPECT_EQ(method(weChatOrder), "hb 花呗分期");
  EXPECT_EQ(store_->payments().order(weChatOrder)->paidBy, "hb");

  // A presale order: the deposit by WeChat Pay, then the balance by Alipay.
  std::string presale;
  for (const auto& order : awaiting)
    if (order["orderType"] == 1) presale = order["orderSn"];
  ASSERT_FALSE(presale.empty());
  ASSERT_EQ(byWeChat(presale), 1);
  EXPECT_EQ(method(presale), "wxpay 微信支付");
  ASSERT_EQ(byAlipay(presale, ""), "9000");
  EXPECT_EQ(method(presale), "alipaymobile 支付宝");
  EXPECT_TRUE(store_->payments().order(presale)->paid);
}

TEST_F(PaymentTest, TheKeyPairIsMadeOnceInTheDataFolderAndOnlyThePublicHalfIsServed) {
  const std::string key = store_->payments().publicKeyBase64();
  struct stat info {};
  ASSERT_EQ(stat((dataDir_ / sample::PaymentStore::kPrivateKeyFile).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  fnd::HttpRequest r("GET", storeUrl_ + "/payment-service/public-key");
  EXPECT_EQ(fnd::HttpClient::shared().sendSync(std::move(r)).text(), key + "\n");
  // Another start on the same folder keeps the pair.
  sample::Store again(dataDir_, {}, hashCost());
  EXPECT_EQ(again.payments().publicKeyBase64(), key);
  EXPECT_EQ(fnd::Sandbox::readFile(dataDir_ / sample::PaymentStore::kPublicKeyFile), key + "\n");
}

// Stores started at once on a folder without a key pair all sign with the one written first, the
// one its public file gives the client (each wrote its own over the others').
TEST_F(PaymentTest, StoresStartedAtOnceOnANewFolderShareOneKeyPair) {
  const auto fresh = home() / "fresh-store-data";
  std::filesystem::copy(dataDir_, fresh, std::filesystem::copy_options::recursive);
  std::filesystem::remove(fresh / sample::PaymentStore::kPrivateKeyFile);
  std::filesystem::remove(fresh / sample::PaymentStore::kPublicKeyFile);
  constexpr int kStores = 4;
  std::string keys[kStores];
  std::latch ready(kStores);
  std::vector<std::thread> starts;
  for (int i = 0; i < kStores; ++i)
    starts.emplace_back([&, i] {
      ready.arrive_and_wait();
      sample::Store store(fresh, {}, hashCost());
      keys[i] = store.payments().publicKeyBase64();
    });
  for (auto& t : starts) t.join();
  for (const std::string& key : keys) EXPECT_EQ(key, keys[0]);
  EXPECT_EQ(fnd::Sandbox::readFile(fresh / sample::PaymentStore::kPublicKeyFile), keys[0] + "\n");
  for (const auto& entry : std::filesystem::directory_iterator(fresh))
    EXPECT_EQ(entry.path().filename().string().find(".made-"), std::string::npos) << entry.path();
}

}  // namespace payment_test
