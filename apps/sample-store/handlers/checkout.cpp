// Checkout: the order page's information for the member's goods ("order/pageInfo.json": the
// member's addresses, prices and stock at the default address, the member's coupons and gift-card
// balance, the payment methods, the delivery days and slots) and the order's submission
// ("order/submitOrder.json": the order is placed in the order store with its coupon, T码 and
// gift-card amounts taken off what is left to pay, its goods taken out of the stock of the
// delivery district, the coupon marked used and the card charged in the same transaction, and its
// goods leave the member's server cart; a submission with the "submitToken" of one already placed
// is answered with that order; one whose "addressId" is not the member's default is refused).
// Goods travel as "productIds" and "numbers", each a comma-joined text.
#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "attempt_guard.h"
#include "catalogue_store.h"
#include "coupon_store.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "giftcard_store.h"
#include "handlers/envelope.h"
#include "invoice_store.h"
#include "member_store.h"
#include "order_store.h"
#include "payment_store.h"

namespace sample {

namespace {

constexpr std::size_t kMaxOrderLines = 50;
constexpr std::size_t kMaxRemarkBytes = 300;
constexpr std::size_t kMaxInvoiceTitleBytes = 200;
constexpr std::size_t kMaxSubmitTokenBytes = 64;
constexpr const char* kOutOfStock = "商品库存不足";
constexpr const char* kAddressChangedCode = "1206";
constexpr std::int64_t kMaxCashOnDeliveryNumber = 2;

struct CheckoutLine {
  const fnd::Value* product = nullptr;
  std::int64_t productId = 0;
  std::int64_t number = 0;
  fnd::Money price;      // what one costs now (a flash sale's price)
  fnd::Money listPrice;  // the product's own price
};

fnd::Money checkoutMoney(const fnd::Value& value) { return fnd::Money::fromValue(value).value_or(fnd::Money()); }

// The goods of "productIds" and "numbers"; none when they do not pair up, an id is not digits, a
// quantity is not 1 to 999 or a product is unknown or off sale.
std::optional<std::vector<CheckoutLine>> checkoutLines(Store& store, const Request& request) {
  const auto ids = fnd::componentsSeparatedBy(request.param("productIds"), ",");
  const auto numbers = fnd::componentsSeparatedBy(request.param("numbers"), ",");
  if (ids.size() != numbers.size() || ids.size() > kMaxOrderLines) return std::nullopt;
  std::vector<CheckoutLine> lines;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (!isDigits(ids[i]) || ids[i].size() > 12 || !isDigits(numbers[i]) || numbers[i].size() > 3) return std::nullopt;
    CheckoutLine line;
    line.productId = std::stoll(ids[i]);
    line.number = std::stoll(numbers[i]);
    line.product = store.catalogue().product(line.productId);
    if (!line.product || line.number < 1 || line.number > CatalogueStore::kMaxCartNumber) return std::nullopt;
    if (line.product->value("onSale", 1) != 1) return std::nullopt;
    line.listPrice = checkoutMoney(line.product->value("price", fnd::Value()));
    line.price = checkoutMoney(fnd::Value(salePrice(*line.product)));
    lines.push_back(line);
  }
  return lines;
}

std::optional<Address> defaultAddressOf(Store& store, std::int64_t mid) {
  for (const Address& address : store.members().addresses(mid))
    if (address.isDefault) return address;
  return std::nullopt;
}

// The id of the address the order page showed ("addressId", empty when it showed none); none
// from a client that does not send it.
std::optional<std::string> shownAddressId(const Request& request) {
  auto values = paramValues(request, "addressId");
  if (values.empty()) return std::nullopt;
  return std::move(values.front());
}

// Of each line, in its order: "0" in stock, "-1" none, else how many can be had.
std::vector<std::string> stockStatuses(Store& store, const std::vector<CheckoutLine>& lines,
                                       const std::string& regionId) {
  std::vector<std::int64_t> ids;
  for (const auto& line : lines) ids.push_back(line.productId);
  const auto stocks = store.catalogue().stocks(ids, regionId);
  std::vector<std::string> statuses;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::int64_t stock = stocks[i].value_or(0);
    statuses.push_back(stock >= lines[i].number ? "0" : stock <= 0 ? "-1" : std::to_string(stock));
  }
  return statuses;
}

fnd::Money goodsAmount(const std::vector<CheckoutLine>& lines) {
  fnd::Money total;
  for (const auto& line : lines) total += line.price * line.number;
  return total;
}

// The deposit of an order of deposit products: their deposits times their quantities.
fnd::Money depositOf(const std::vector<CheckoutLine>& lines) {
  fnd::Money deposit;
  for (const auto& line : lines) deposit += checkoutMoney(line.product->value("advance", fnd::Value())) * line.number;
  return deposit;
}

// The name of the first product of which more than two would be paid on delivery; none when
// every product keeps within two.
std::optional<std::string> overCashOnDeliveryLimit(const std::vector<CheckoutLine>& lines) {
  for (const auto& line : lines) {
    std::int64_t number = 0;
    for (const auto& same : lines)
      if (same.productId == line.productId) number += same.number;
    if (number > kMaxCashOnDeliveryNumber) return line.product->value("productName", "");
  }
  return std::nullopt;
}

// Whether the goods may be paid on delivery: none is a presale's (its deposit is paid online) and
// the order is charged little enough for them, at the prices they sell for now.
bool payableOnDelivery(const std::vector<CheckoutLine>& lines) {
  return depositOf(lines) == fnd::Money() && cashOnDeliveryOffered(goodsAmount(lines));
}

// The member's coupons for these goods, split by whether the goods they apply to reach their minimum.
fnd::Value couponsFor(Store& store, std::int64_t mid, const std::vector<CheckoutLine>& lines) {
  std::vector<CouponGoods> goods;
  for (const auto& line : lines)
    goods.push_back({line.productId, line.product->value("categoryId", ""), (line.price * line.number).cents()});
  return store.coupons().orderCoupons(mid, goods, couponClockNow());
}

// The smallest of a whole-number term ("depositSeconds") of the lines' products that have `terms`.
std::int64_t shortestTerm(const std::vector<CheckoutLine>& lines, const char* terms, const char* term) {
  std::int64_t shortest = 0;
  for (const auto& line : lines) {
    const fnd::Value t = line.product->value(terms, fnd::Value());
    const std::int64_t seconds = t.is_object() ? t.value(term, std::int64_t(0)) : 0;
    if (seconds > 0 && (shortest == 0 || seconds < shortest)) shortest = seconds;
  }
  return shortest;
}

// The balance of the member's usable gift cards.
std::string giftCardBalance(Store& store, std::int64_t mid) {
  fnd::Money total;
  for (const auto& card : GiftCardStore::of(store).cards(mid))
    if (fnd::intValue(card.value("status", fnd::Value())) == 0) total += checkoutMoney(card.value("balance", fnd::Value()));
  return total.twoDecimals();
}

// The next three days, as "12月16日".
fnd::Value deliveryDays() {
  fnd::Value days = fnd::Value::array();
  const std::time_t now = std::time(nullptr);
  for (int day = 1; day <= 3; ++day) {
    const std::time_t t = now + day * 24 * 60 * 60;
    std::tm local{};
    localtime_r(&t, &local);
    days.push_back(std::to_string(local.tm_mon + 1) + "月" + std::to_string(local.tm_mday) + "日");
  }
  return days;
}

std::string imageOf(const Request& request, const fnd::Value& product) {
  const fnd::Value images = product.value("images", fnd::Value::array());
  return images.empty() || !images[0].is_string() ? std::string() : storeAddress(request, images[0].get<std::string>());
}

}  // namespace

static Reply getOrderPageInfo(Store& store, const Request& request) {
  return guarded("order page", [&] {
    const auto mid = tokenMember(store, request);
    if (!mid) return notLoggedIn();
    const auto lines = checkoutLines(store, request);
    if (!lines || lines->empty()) return refusal("400", "商品信息有误");
    fnd::Value addresses = fnd::Value::array();
    for (const Address& address : store.members().addresses(*mid))
      addresses.push_back(MemberStore::addressData(*mid, address));
    const auto address = defaultAddressOf(store, *mid);
    const std::string regionId = address ? address->regionId : std::string();
    const auto statuses = stockStatuses(store, *lines, regionId);
    fnd::Value products = fnd::Value::array();
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const CheckoutLine& line = (*lines)[i];
      products.push_back({{"productId", std::to_string(line.productId)},
                          {"number", std::to_string(line.number)},
                          {"productName", line.product->value("productName", "")},
                          {"price", salePrice(*line.product)},
                          {"imageUrl", imageOf(request, *line.product)},
                          {"stockStatus", statuses[i]}});
    }
    const fnd::Money goods = goodsAmount(*lines);
    return envelope({{"addressList", std::move(addresses)},
                     {"paymentList", store.payments().settings().value("methods", fnd::Value::array())},
                     {"shippingDate", deliveryDays()},
                     {"shippingTime", {"09:00-12:00", "12:00-18:00", "18:00-21:00"}},
                     {"timeIsShow", true},
                     {"invoiceTitle", "个人"},
                     {"invoiceContent", "明细"},
                     {"isSupportCOD", payableOnDelivery(*lines) ? "1" : "0"},
                     {"orderPromotionAmount", "0"},
                     {"productList", std::move(products)},
                     {"advance", depositOf(*lines).twoDecimals()},
                     {"couponsMap", couponsFor(store, *mid, *lines)},
                     {"giftcardMap", {{"totalNum", giftCardBalance(store, *mid)}}},
                     {"underOrderAmount", "0"},
                     {"orderReductionAmount", fullReductionOf(goods).twoDecimals()}});
  });
}

namespace {

// What a submission is answered with once its order is placed.
Reply placedReply(OrderStore& orders, const std::string& orderSn) {
  const auto placed = orders.order(orderSn);
  return envelope({{"orderSn", orderSn},
                   {"orderAmount", placed ? placed->amount : std::string("0.00")},
                   {"paymentCode", placed ? placed->paymentCode : std::string()},
                   {"paymentName", placed ? placed->paymentName : std::string()}});
}

// Places the member's order of the submission: its number, or the refusal to answer.
std::variant<std::string, Reply> placeOrder(Store& store, const Request& request, std::int64_t mid,
                                            const std::string& submitToken) {
  const auto lines = checkoutLines(store, request);
  if (!lines || lines->empty()) return refusal("400", "商品信息有误");
  const std::string paymentCode = request.param("paymentCode");
  const fnd::Value methods = store.payments().settings().value("methods", fnd::Value::array());
  const auto method = std::find_if(methods.begin(), methods.end(),
                                   [&](const fnd::Value& m) { return m.value("paymentCode", "") == paymentCode; });
  if (method == methods.end()) return refusal("400", "请选择支付方式");
  const std::string remark = request.param("remark");
  const std::string invoiceTitle = request.param("invoiceTitle");
  if (remark.size() > kMaxRemarkBytes || invoiceTitle.size() > kMaxInvoiceTitleBytes) return refusal("400", "参数错误");
  // Cash on delivery takes at most two of a product (two lines of one product count together),
  // and only goods the order page offers it for: no presale's, no dearer order.
  const bool deposit = depositOf(*lines) > fnd::Money();
  if (paymentCode == "cod") {
    if (auto name = overCashOnDeliveryLimit(*lines))
      return refusal("400", "您选择了货到付款方式，" + *name + "商品不能多于2件");
    if (deposit) return refusal("400", "预售商品不支持货到付款");
    if (!payableOnDelivery(*lines)) return refusal("400", "请选择支付方式");
  }
  // Every order is shipped, a booking too once its goods are in: none is taken without an address.
  const auto address = defaultAddressOf(store, mid);
  // The order goes to the default address, which may have changed (on another device) since the
  // order page showed one: the order is not shipped to an address, nor from a district's stock,
  // that the person did not see.
  if (const auto shown = shownAddressId(request); shown && *shown != (address ? std::to_string(address->id) : ""))
    return refusal(kAddressChangedCode, "收货地址已变更，请重新确认订单");
  if (!address) return refusal("400", "请先设置收货人地址信息!");
  // A booking is for goods the delivery district has run out of and that can be booked: it takes
  // no stock. Goods in stock, or that cannot be booked, are ordered as in any other order.
  const auto statuses = stockStatuses(store, *lines, address->regionId);
  bool booking = request.param("isBook") == "1";
  for (std::size_t i = 0; booking && i < lines->size(); ++i)
    booking = (*lines)[i].product->value("canBook", 0) == 1 && statuses[i] != "0";
  if (!booking && std::any_of(statuses.begin(), statuses.end(), [](const auto& status) { return status != "0"; }))
    return refusal("1202", kOutOfStock);

  const fnd::Money goods = goodsAmount(*lines);
  NewOrder order;
  // Lines at the products' own prices; what a flash sale takes off them is the order's saving.
  fnd::Money flashSaving, depositBonus;
  for (const auto& line : *lines) {
    OrderLine placed;
    placed.productId = line.productId;
    placed.productName = line.product->value("productName", "");
    // The promotion line the product page showed, kept with the line as the order list shows it.
    placed.productActivityInfo = line.product->value("activityInfo", "");
    const fnd::Value images = line.product->value("images", fnd::Value::array());
    if (!images.empty() && images[0].is_string()) placed.imageUrl = images[0].get<std::string>();
    placed.price = line.listPrice.twoDecimals();
    placed.number = static_cast<int>(line.number);
    order.lines.push_back(std::move(placed));
    flashSaving += (line.listPrice - line.price) * line.number;
    const fnd::Value presale = line.product->value("presale", fnd::Value());
    if (presale.is_object()) depositBonus += checkoutMoney(presale.value("depositBonus", fnd::Value())) * line.number;
  }
  // A presale order asks for the deposit first, due within the presale's term, and the balance
  // later; a flash-sale order is to be paid within the sale's payment window.
  if (deposit) {
    order.orderType = 1;
    order.depositAmount = depositOf(*lines).twoDecimals();
    order.depositBonus = depositBonus.twoDecimals();
    order.paySeconds = shortestTerm(*lines, "presale", "depositSeconds");
    order.balanceSeconds = shortestTerm(*lines, "presale", "balanceSeconds");
  } else if (flashSaving > fnd::Money()) {
    // Paid on delivery, it has no payment window.
    order.orderType = 3;
    if (paymentCode != "cod") order.paySeconds = shortestTerm(*lines, "flashSale", "paySeconds");
  }
  if (!booking) order.stockRegionId = address->regionId;
  order.amounts.flashSaleAmount = flashSaving.twoDecimals();
  order.amounts.freight = "0.00";
  order.amounts.orderReductionAmount = (deposit ? fnd::Money() : fullReductionOf(goods)).twoDecimals();
  // A coupon must be one of the member's unused coupons that the goods amount reaches; it is
  // marked used with the order. Coupons and gift cards are for ordinary orders only.
  const std::string couponSn = deposit ? std::string() : request.param("couponSn");
  fnd::Money coupon;
  if (!couponSn.empty()) {
    const fnd::Value available = couponsFor(store, mid, *lines)["available"];
    auto it = std::find_if(available.begin(), available.end(),
                           [&](const fnd::Value& c) { return c.value("couponSn", "") == couponSn; });
    if (it == available.end()) return refusal("1203", "优惠券不可用");
    coupon = checkoutMoney(it->value("couponValue", fnd::Value()));
  }
  order.amounts.couponAmount = coupon.twoDecimals();
  order.couponSn = couponSn;
  // A T码 is checked again as the T码 page checked it. In a presale order it lowers the balance
  // only (the order page says so): it takes at most what the balance comes to, and the deposit
  // stays what it is.
  const std::string typedCode = fnd::trimWhitespaceAndNewlines(request.param("couponCode"));
  fnd::Money codeValue;
  if (!typedCode.empty()) {
    std::vector<std::pair<std::int64_t, std::int64_t>> goodsLines;
    for (const auto& line : *lines) goodsLines.emplace_back(line.productId, line.number);
    const auto checked = checkTCode(store, mid, typedCode, goodsLines);
    if (!checked.code) return refusal("1204", checked.refusal);
    codeValue = fnd::Money::fromCents(checked.code->valueCents);
    if (deposit) codeValue = std::min(codeValue, std::max(goods - depositBonus - depositOf(*lines), fnd::Money()));
  }
  order.amounts.couponCodeAmount = codeValue.twoDecimals();
  // A gift card (a card number of the member's, or the password of an unbound card) pays what is
  // left after the discounts, up to its balance, once the pay password matches.
  const std::string cardPassword = deposit ? std::string() : request.param("giftCardPassword");
  GiftCardStore::CardUse card;
  fnd::Money cardAmount;
  if (!cardPassword.empty()) {
    if (auto refused = guardedPayPasswordRefusal(store, mid, request.param("payPwd"), request.remoteAddress))
      return refusal("1205", *refused);
    card = guardedCardUse(store, mid, cardPassword, false);
    if (card.outcome != GiftCardStore::Use::Accepted) return refusal("1205", GiftCardStore::refusalOf(card.outcome));
    const fnd::Money left = goods - checkoutMoney(order.amounts.orderReductionAmount) - coupon - codeValue;
    cardAmount = std::max(std::min(checkoutMoney(card.balance), left), fnd::Money());
  }
  order.amounts.giftCardAmount = cardAmount.twoDecimals();
  order.address = {address->consignee, address->mobile, address->regionName, address->address};
  order.paymentCode = paymentCode;
  order.invoice.invoiceType = request.param("invoiceType") == "1" ? 1 : 2;
  order.invoice.invoiceTitle = invoiceTitle;
  // A VAT invoice is made out with the member's stored tax details (the invoice page stores
  // them before the order is submitted); the order keeps them as they are now.
  if (order.invoice.invoiceType == 1) {
    const fnd::Value vat = InvoiceStore::of(store).vatDetails(mid);
    const auto detail = [&](const char* key) { return vat.value(key, std::string()); };
    if (order.invoice.invoiceTitle.empty()) order.invoice.invoiceTitle = detail("invoiceTitle");
    order.invoice.taxPayerNumber = detail("taxPayerNumber");
    order.invoice.registerAddress = detail("registerAddress");
    order.invoice.bankName = detail("bankName");
    order.invoice.bankCardNumber = detail("bankCardNumber");
    order.invoice.registerPhone = detail("registerPhone");
  }
  order.remark = remark;
  order.submitToken = submitToken;
  auto& orders = OrderStore::of(store);
  const std::int64_t placedAt = orders.now();
  // The goods leave the stock of the delivery district with the order, all or none: another
  // order may have taken the last of them since the check above.
  bool outOfStock = false;
  const auto placement = orders.place(mid, order, [&](SQLite::Database& db, const std::string& number) {
    std::optional<std::string> refused;
    if (order.stockRegionId)
      for (const OrderLine& line : order.lines)
        if (!CatalogueStore::takeStock(db, line.productId, *order.stockRegionId, line.number)) {
          outOfStock = true;
          return std::optional<std::string>(kOutOfStock);
        }
    if (!couponSn.empty() && !CouponStore::markUsed(db, mid, couponSn)) refused = "优惠券不可用";
    else if (!typedCode.empty() && !InvoiceStore::use(db, typedCode, mid, number)) refused = "该T码已使用或已被领完";
    else if (cardAmount > fnd::Money() &&
             !GiftCardStore::charge(db, card.cardNumber, card.balance, cardAmount, number, placedAt))
      refused = "礼品卡余额已变动，请重新选择";
    return refused;
  });
  if (!placement.orderSn)
    return refusal(outOfStock ? "1202" : "400", placement.refusal.empty() ? "商品信息有误" : placement.refusal);
  const std::optional<std::string>& orderSn = placement.orderSn;
  // The ordered goods leave the member's server cart.
  std::vector<std::int64_t> ordered;
  for (const auto& line : *lines) ordered.push_back(line.productId);
  store.catalogue().removeFromCart(mid, ordered);
  // What the discounts and the card pay whole leaves nothing to pay online: the order is paid now.
  const auto placed = orders.order(*orderSn);
  if (placed && paymentCode != "cod" && checkoutMoney(placed->amount) == fnd::Money())
    orders.markPaid(*orderSn, cardAmount > fnd::Money() ? "giftcard" : "discount");
  return *orderSn;
}

}  // namespace

static Reply postOrderSubmitOrder(Store& store, const Request& request) {
  return guarded("order submission", [&] {
    const auto mid = tokenMember(store, request);
    if (!mid) return notLoggedIn();
    // The client's token of what it submits: sent again (its answer lost on the way), the same
    // submission is answered with the order it placed instead of placing another.
    const std::string token = request.param("submitToken");
    if (token.size() > kMaxSubmitTokenBytes) return refusal("400", "参数错误");
    auto& orders = OrderStore::of(store);
    const auto placedBefore = [&] { return token.empty() ? std::nullopt : orders.submitted(*mid, token); };
    if (auto orderSn = placedBefore()) return placedReply(orders, *orderSn);
    auto placed = placeOrder(store, request, *mid, token);
    if (const auto* orderSn = std::get_if<std::string>(&placed)) return placedReply(orders, *orderSn);
    // The same submission placed at the same time may be why this one was refused (it took the
    // stock, the coupon or the token): its order is the answer.
    if (auto orderSn = placedBefore()) return placedReply(orders, *orderSn);
    return std::get<Reply>(std::move(placed));
  });
}

void addCheckoutRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/order/pageInfo.json", getOrderPageInfo);
  routes.add("POST", "/api/app/100/order/submitOrder.json", postOrderSubmitOrder);
}

}  // namespace sample
