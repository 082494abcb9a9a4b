// Paying for orders. As the store: the online payment methods, the signed
// Alipay order string of an order and the preparation of a WeChat payment (the member's token is
// required). As the payment service for development: paying an order string (its signature, and
// the step and amount it names checked) answers the signed payment result and marks the order
// paid; paying a WeChat prepay id pays what it was prepared for (the step and amount kept with it).
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <variant>

#include <openssl/rand.h>

#include "foundation/digest.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "handlers/envelope.h"
#include "member_store.h"
#include "payment_store.h"

namespace sample {

namespace {

// "1999.50" for "1999.5", "899.00" for "899".
std::string fee(const std::string& amount) {
  const std::size_t dot = amount.find('.');
  std::string fraction = dot == std::string::npos ? "" : amount.substr(dot + 1, 2);
  fraction.resize(2, '0');
  return amount.substr(0, dot) + "." + fraction;
}

// Order texts are quoted values: a quote or an ampersand in them would end the pair.
std::string quotable(std::string text) {
  for (char& c : text)
    if (c == '"' || c == '&') c = ' ';
  return text;
}

std::string randomHex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("no random bytes");
  std::string hex;
  for (unsigned char c : raw) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return hex;
}

// The member's unpaid order of the request's "orderSn", or the refusal to answer.
std::variant<Order, Reply> unpaidOrder(Store& store, const Request& request) {
  const auto mid = tokenMember(store, request);
  if (!mid) return notLoggedIn();
  // The pay page takes the WeChat order number out of the order string with its quotes.
  std::string orderSn = request.param("orderSn");
  if (orderSn.size() >= 2 && orderSn.front() == '"' && orderSn.back() == '"') orderSn = orderSn.substr(1, orderSn.size() - 2);
  const auto order = store.payments().order(orderSn);
  if (!order || order->mid != *mid) return refusal("404", "订单不存在");
  if (order->paid) return refusal("409", "订单已支付");
  if (order->orderStatus != 200) return refusal("409", "订单已取消");
  return *order;
}

// The server-signed order string of an Alipay payment (with the instalment count for Huabei). It
// names the step of the order it pays ("pay_step": a presale's deposit and balance may cost the same).
Reply alipayOrderString(Store& store, const Request& request, const std::string& instalments) {
  auto found = unpaidOrder(store, request);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  const Order& order = std::get<Order>(found);
  auto& payments = store.payments();
  const fnd::Value& s = payments.settings();
  std::string content = "partner=\"" + s.value("partner", "") + "\"&seller_id=\"" + s.value("seller", "") +
                        "\"&out_trade_no=\"" + order.orderSn + "\"&subject=\"" + quotable(order.subject) +
                        "\"&body=\"" + quotable(order.subject) + "\"&total_fee=\"" + fee(order.amount) +
                        "\"&notify_url=\"" + s.value("notifyUrl", "") +
                        "\"&service=\"mobile.securitypay.pay\"&payment_type=\"1\"&_input_charset=\"utf-8\"&it_b_pay=\"30m\"";
  content += "&pay_step=\"" + std::string(PaymentDue::nameOf(PaymentDue::stepOf(order.orderType))) + "\"";
  if (!instalments.empty()) content += "&hb_fq_num=\"" + instalments + "\"";
  const std::string sign = fnd::percentEncode(payments.sign(content), fnd::kURLUnreservedSet);
  return envelope({{"orderInfo", content + "&sign=\"" + sign + "\"&sign_type=\"RSA\""}});
}

// Why the payment `due` of the order could not be taken: cancelled (by the member or past its
// deadline), paid already (the whole order or that step of it), or another amount is due now.
std::string notPayable(PaymentStore& payments, const std::string& orderSn, const PaymentDue& due) {
  const auto order = payments.order(orderSn);
  if (!order) return "订单信息无效";
  if (order->orderStatus == 202) return "订单已取消";
  if (order->paid || order->orderStatus != 200 || PaymentDue::stepOf(order->orderType) != due.step) return "订单已支付";
  return "订单信息无效";
}

fnd::Value payResult(const std::string& status, const std::string& memo, const std::string& result = "") {
  return {{"resultStatus", status}, {"memo", memo}, {"result", result}};
}

}  // namespace

static Reply getOrderOnlinePaymentList(Store& store, const Request&) {
  return guarded("payment list", [&] {
    fnd::Value online = fnd::Value::array();
    for (const fnd::Value& m : store.payments().settings().value("methods", fnd::Value::array()))
      if (m.value("paymentCode", "") != "cod") online.push_back(m);
    return envelope(std::move(online));
  });
}

static Reply getAlipayRequest(Store& store, const Request& request) {
  return guarded("alipay request", [&] { return alipayOrderString(store, request, ""); });
}

static Reply getAlipayHbRequest(Store& store, const Request& request) {
  return guarded("alipay hb request", [&] {
    const std::string number = request.param("number");
    if (number != "3" && number != "6" && number != "12") return refusal("400", "请选择分期数");
    return alipayOrderString(store, request, number);
  });
}

// The Huabei instalment terms of the member's unpaid order: 3 terms free of interest, 6 and 12
// with a fee of 4.5% and 7.5% of the amount; the amounts per term are rounded to the nearest cent
// (899.00 in three terms is 299.67 a term, not 299.66: cutting showed less than a term costs).
static Reply getOrderHbCost(Store& store, const Request& request) {
  return guarded("hb cost", [&] {
    auto found = unpaidOrder(store, request);
    if (auto* refused = std::get_if<Reply>(&found)) return *refused;
    const Order& order = std::get<Order>(found);
    const auto amount = fnd::Money::parse(order.amount);
    if (!amount) return refusal("500", "订单金额有误");
    const auto yuan = [](std::int64_t cents) { return static_cast<double>(cents) / 100; };
    const auto perTerm = [](std::int64_t cents, std::int64_t terms) { return (cents + terms / 2) / terms; };
    fnd::Value terms = fnd::Value::array();
    for (const auto& [number, feeBasisPoints] : {std::pair<std::int64_t, std::int64_t>{3, 0}, {6, 450}, {12, 750}}) {
      const std::int64_t fee = (amount->cents() * feeBasisPoints + 5000) / 10000;
      terms.push_back({{"number", number},
                       {"prinAndFee", yuan(amount->cents() + fee)},
                       {"eachFee", yuan(perTerm(fee, number))},
                       {"eachPrin", yuan(perTerm(amount->cents(), number))},
                       {"isFree", feeBasisPoints == 0 ? 1 : 0},
                       {"yuan", amount->twoDecimals()}});
    }
    return envelope({{"payList", std::move(terms)},
                     {"orderSn", order.orderSn},
                     {"isFree", "1"},
                     {"freeInfo", "3期"},
                     {"eachPrin", fnd::Money::fromCents(perTerm(amount->cents(), 3)).twoDecimals()}});
  });
}

static Reply getWxpayRequest(Store& store, const Request& request) {
  return guarded("wxpay request", [&] {
    auto found = unpaidOrder(store, request);
    if (auto* refused = std::get_if<Reply>(&found)) return *refused;
    auto& payments = store.payments();
    const std::string prepayId = "wx" + randomHex(14);
    const Order& order = std::get<Order>(found);
    payments.setPrepayId(order.orderSn, prepayId, PaymentDue::of(order));
    const fnd::Value& s = payments.settings();
    fnd::Value data = {{"appid", s.value("weChatAppId", "")},
                       {"partnerid", s.value("weChatPartnerId", "")},
                       {"prepayid", prepayId},
                       {"noncestr", randomHex(16)},
                       {"timestamp", std::to_string(std::time(nullptr))},
                       {"package", "Sign=WXPay"}};
    std::string signed_;
    for (auto it = data.begin(); it != data.end(); ++it)
      signed_ += (signed_.empty() ? "" : "&") + it.key() + "=" + it.value().get<std::string>();
    data["sign"] = fnd::uppercase(fnd::sha256Hex(signed_));
    return envelope(std::move(data));
  });
}

// The payment app's "付款": the order string as the store signed it ("orderString"). The answer's
// "data" is the payment result the payment app hands back.
static Reply postPaymentServiceAlipayPay(Store& store, const Request& request) {
  return guarded("alipay pay", [&] {
    const std::string orderString = request.param("orderString");
    auto& payments = store.payments();
    const std::size_t signAt = orderString.find("&sign=\"");
    const std::string content = orderString.substr(0, signAt);
    const auto signature = fnd::percentDecode(fnd::quotedPairValue(orderString, "sign"));
    if (signAt == std::string::npos || !signature || !payments.verify(content, *signature))
      return envelope(payResult("4000", "订单信息无效"));
    // The string pays the step and amount it was signed for, once: a deposit's string is spent
    // once the deposit is paid, though the balance may cost as much.
    const std::string orderSn = fnd::quotedPairValue(content, "out_trade_no");
    const auto step = PaymentDue::stepNamed(fnd::quotedPairValue(content, "pay_step"));
    if (!step) return envelope(payResult("4000", "订单信息无效"));
    const PaymentDue due{*step, fnd::quotedPairValue(content, "total_fee")};
    const bool instalments = !fnd::quotedPairValue(content, "hb_fq_num").empty();
    if (!payments.markPaid(orderSn, instalments ? "hb" : "alipay", due))
      return envelope(payResult("4000", notPayable(payments, orderSn, due)));
    const std::string paid = content + "&success=\"true\"";
    return envelope(payResult("9000", "", paid + "&sign_type=\"RSA\"&sign=\"" + payments.sign(paid) + "\""));
  });
}

// The WeChat app's "付款": the prepay id of a prepared payment ("prepayid").
static Reply postPaymentServiceWxpayPay(Store& store, const Request& request) {
  return guarded("wxpay pay", [&] {
    auto& payments = store.payments();
    // It pays the payment it was prepared for, once: not the balance after the deposit, nor a
    // balance a coupon has lowered since.
    const auto prepared = payments.prepayment(request.param("prepayid"));
    if (!prepared) return refusal("404", "支付单不存在");
    if (!payments.markPaid(prepared->orderSn, "wxpay", prepared->due))
      return refusal("409", notPayable(payments, prepared->orderSn, prepared->due));
    return envelope(nullptr);
  });
}

// The payment service's public key (Base64 of its DER bytes), the client's payment-service setting.
static Reply getPaymentServicePublicKey(Store& store, const Request&) {
  return guarded("payment key", [&] {
    Reply reply;
    reply.body = store.payments().publicKeyBase64() + "\n";
    reply.contentType = "text/plain;charset=UTF-8";
    return reply;
  });
}

void addPaymentRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/order/onlinePaymentList.json", getOrderOnlinePaymentList);
  routes.add("GET", "/api/app/100/alipay/request.json", getAlipayRequest);
  routes.add("GET", "/api/app/100/alipay/hb/request.json", getAlipayHbRequest);
  routes.add("GET", "/api/app/100/order/hbCost.json", getOrderHbCost);
  routes.add("GET", "/api/app/100/wxpay/request.json", getWxpayRequest);
  routes.add("POST", "/payment-service/alipay/pay", postPaymentServiceAlipayPay);
  routes.add("POST", "/payment-service/wxpay/pay", postPaymentServiceWxpayPay);
  routes.add("GET", "/payment-service/public-key", getPaymentServicePublicKey);
}

}  // namespace sample
