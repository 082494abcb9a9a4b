/*
 * Fills an order draft from the page information, changes it with the shopper's choices, and works
 * out its money and its submission form. load() replaces the addresses, times, goods lines, coupon
 * and T码, while an applied gift card and a chosen invoice survive it. It does not set the goods'
 * ids, counts or reservation flag, so whoever keeps the draft has to fill those in. Amounts are
 * computed from the current state at each call, so nothing needs refreshing after a choice.
 * submission() does not run failedCheck() or submitEnabled(); the caller has to ask them first.
 */
#include "checkout/OrderDraft.h"

#include <algorithm>

#include "cart/OrderAmountText.h"
#include "checkout/OrderRowRecords.h"
#include "coupon/CouponModel.h"
#include "foundation/digest.h"
#include "foundation/text.h"

namespace mall {

namespace {
bool isPositiveAmount(const std::optional<std::string>& amount) {
  return amount && orderAmountOf(*amount) > fnd::Money();
}
}  // namespace

// --- Parts -----------------------------------------------------------------------------------

bool OrderDraft::Goods::allInStock() const {
  // all_of is true for an empty range, hence the separate test; a null line counts as not in
  // stock.
  return !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const auto& g) { return g && g->stockStatus == "0"; });
}

// The result says whether to load again, not whether the list changed: editing or deleting an
// address that is not the default changes the list and still gives false.
bool OrderDraft::Address::apply(const std::shared_ptr<AddressSingleData>& address, std::int32_t operation) {
  if (!address) return false;
  // Dereferences list, so each case that calls it has to test list first.
  auto matching = [&]() -> AddressList::iterator {
    return std::find_if(list->begin(), list->end(), [&](const auto& entry) { return entry && entry->id == address->id; });
  };
  switch (operation) {
    case AddressOperationSetDefault:
      chosen = address;
      if (list)
        for (const auto& entry : *list)
          if (entry) entry->isDefault = entry->id == address->id ? "1" : "0";
      return true;
    // The default flag is read before the erase because address is a reference and may be the very
    // element being removed. With the default gone nothing is chosen until load() picks again.
    case AddressOperationDelete: {
      if (!list) return false;
      auto it = matching();
      if (it == list->end()) return false;
      const bool wasDefault = fnd::intValue(std::string_view(address->isDefault)) == 1;
      list->erase(it);
      if (!wasDefault) return false;
      chosen = nullptr;
      return true;
    }
    case AddressOperationUpdate: {
      if (!list) return false;
      auto it = matching();
      if (it == list->end()) return false;
      auto& entry = **it;
      // The edits go into the list's own object, and the default test after them therefore sees
      // the edited flag.
      entry.takeEdits(*address);
      if (fnd::intValue(std::string_view(entry.isDefault)) != 1) return false;
      chosen = *it;
      return true;
    }
    // An address added to existing ones is only appended. The first one becomes the order's
    // address whatever its default flag says; with list unset, chosen alone holds it.
    case AddressOperationAdd:
      if (hasEntries()) {
        list->push_back(address);
        return false;
      }
      chosen = address;
      if (list) list->push_back(address);
      return true;
    default:
      return false;
  }
}

// Without a comma, find gives npos and substr returns the whole text.
std::string OrderDraft::DeliveryTime::day() const {
  if (!chosen) return {};
  return chosen->substr(0, chosen->find(','));
}

// Takes only the second piece: "Mon,9-12,x" gives "9-12". A text without a comma gives nothing,
// and the form then has a shippingDate but no shippingTime.
std::optional<std::string> OrderDraft::DeliveryTime::slot() const {
  if (!chosen) return std::nullopt;
  const auto parts = fnd::componentsSeparatedBy(*chosen, ",");
  if (parts.size() < 2) return std::nullopt;
  return parts[1];
}

void OrderDraft::Invoice::choose(const std::optional<std::string>& kindText,
                                 const std::optional<std::string>& titleText) {
  // When just one text is given, the other becomes empty rather than unset. kind is thus set after
  // any accepted result, which stops load() from proposing a title.
  if (!kindText && !titleText) return;
  title = titleText.value_or("");
  kind = kindText.value_or("");
  // Only this exact text means VAT: tag 2 with type "1". Another kind, or none, gives tag 1 with
  // type "0".
  const bool vat = kindText && *kindText == "增值税发票";
  selectTag = vat ? 2 : 1;
  type = vat ? "1" : "0";
}

long OrderDraft::Coupon::availableCount() const {
  const fnd::Value available = map.is_object() ? map.value("available", fnd::Value()) : fnd::Value();
  return available.is_array() ? static_cast<long>(available.size()) : 0;
}

// Value and number change together, so the discount counted and the couponSn sent belong to the
// same coupon. The index is stored as given, also when the coupon is dropped.
void OrderDraft::Coupon::choose(const CouponModel* chosen, std::int64_t index) {
  if (chosen) {
    value = orderAmountOf(chosen->couponValue);
    sn = chosen->couponSn;
  } else {
    value = fnd::Money();
    sn.reset();
  }
  tag = index;
}

// Overwrites all four entries, so a password from an earlier result cannot stay beside a new
// balance.
void OrderDraft::GiftCard::apply(std::optional<std::string> balance, std::optional<std::string> cardPassword,
                                 std::optional<std::string> payPwd, std::optional<std::string> choice) {
  amount = std::move(balance);
  cardPassword_ = std::move(cardPassword);
  payPwd_ = std::move(payPwd);
  seleNumber = std::move(choice);
}

bool OrderDraft::GiftCard::applied() const { return isPositiveAmount(amount); }

fnd::Money OrderDraft::GiftCard::deduction() const { return orderAmountOf(amount.value_or("")); }

// One non-empty password is enough, and submitParameters() then sends each one that is set: an
// empty card password still goes along with a filled pay password.
bool OrderDraft::GiftCard::sendsPasswords() const {
  return (cardPassword_ && !cardPassword_->empty()) || (payPwd_ && !payPwd_->empty());
}

// The amount stays, so applied() and deduction() give the same answers afterwards.
void OrderDraft::GiftCard::forgetPasswords() {
  cardPassword_.reset();
  payPwd_.reset();
}

bool OrderDraft::TCode::applied() const { return isPositiveAmount(value); }

fnd::Money OrderDraft::TCode::deduction() const { return orderAmountOf(value.value_or("")); }

// --- Loading ---------------------------------------------------------------------------------

void OrderDraft::load(const ShoppingOrderData& data) {
  // An empty token makes the next submission() draw a new one even if the form has not changed.
  submitToken_.clear();
  // Addresses: the first one marked default.
  address.chosen = nullptr;
  // With no entry marked default, chosen stays null and only a reservation order can be submitted.
  if (!data.addressList.empty()) {
    address.list = data.addressList;
    for (const auto& entry : *address.list)
      if (entry && fnd::boolValue(std::string_view(entry->isDefault))) {
        address.chosen = entry;
        break;
      }
  } else {
    address.list.reset();
  }
  // Delivery times: every offered day carries the same slots.
  deliveryTime.asked = data.timeIsShow;
  deliveryTime.days = fnd::Value::array();
  const fnd::Value& days = data.shippingDate;
  const fnd::Value& slots = data.shippingTime;
  // Both lists are needed: days without slots count as not offered. Days "Mon", "Tue" with slots
  // "9-12", "14-18" give two entries and the choice "Mon,9-12".
  if (days.is_array() && !days.empty() && slots.is_array() && !slots.empty()) {
    for (const auto& day : days)
      if (day.is_string()) deliveryTime.days.push_back(fnd::Value{{"day", day}, {"timeInter", slots}});
    deliveryTime.chosen = fnd::textForm(days.front()) + "," + fnd::textForm(slots.front());
  } else {
    deliveryTime.chosen.reset();
  }
  goods.lines = data.productList;
  // Coupon: the first available one, and the chooser's mark on it.
  coupon.map = data.couponsMap;
  // Cleared first, so a reply without an available coupon does not keep the previous one.
  coupon.sn.reset();
  coupon.value = fnd::Money();
  const fnd::Value available = coupon.map.is_object() ? coupon.map.value("available", fnd::Value()) : fnd::Value();
  if (available.is_array() && !available.empty() && available.front().is_object()) {
    coupon.sn = fnd::textFormIfPresent(available.front(), "couponSn");
    coupon.value = orderAmountOf(available.front().value("couponValue", fnd::Value()));
  }
  // 0 is the first available coupon's index; an entry with neither a number nor a value counts as
  // no coupon.
  coupon.tag = (coupon.sn || coupon.value != fnd::Money()) ? 0 : -1;
  // Gift cards: the member's balance; the card applied stays.
  giftCard.map = data.giftcardMap;
  const fnd::Value total = giftCard.map.is_object() ? giftCard.map.value("totalNum", fnd::Value()) : fnd::Value();
  giftCard.totalNum = total.is_null() ? "0" : fnd::textForm(total);
  tCode.clear();
  // The order must follow the fields of Amounts: all are texts, so a swap would still compile.
  amounts = {data.orderPromotionAmount, data.underOrderAmount, data.orderReductionAmount, data.advance};
  // Until the shopper chooses an invoice, each load proposes the reply's title for an order with
  // an address: the first address added from this page brings it in.
  if (!invoice.kind) {
    invoice.type = "0";
    if (!data.invoiceTitle.empty() && address.chosen) invoice.title = data.invoiceTitle;
    else invoice.title.reset();
  }
}

// --- Money rules -----------------------------------------------------------------------------

bool OrderDraft::isDepositOrder() const { return isDepositAdvance(fnd::Value(amounts.advance)); }

fnd::Money OrderDraft::deposit() const { return orderAmountOf(amounts.advance); }

// A negative promotion is dropped here; otherwise totals() would subtract it and raise the amount
// due.
fnd::Money OrderDraft::firstOrderReduction() const {
  const fnd::Money promotion = orderAmountOf(amounts.orderPromotionAmount);
  return promotion > fnd::Money() ? promotion : fnd::Money();
}

// Lines of 12.50 × 2 and 5.00 × 1 make 30.00; discounts of 10.00 leave 20.00 due, while discounts
// of 35.00 give −5.00, which payable() turns into 0. Deposits play no part here; amountDue() makes
// that choice.
OrderDraft::Totals OrderDraft::totals() const {
  Totals t;
  for (const auto& line : goods.lines)
    if (line) t.goods += orderAmountOf(line->price) * fnd::longLongValue(std::string_view(line->number));
  t.discounts = firstOrderReduction() + orderAmountOf(amounts.underOrderAmount) +
                orderAmountOf(amounts.orderReductionAmount) + coupon.value + giftCard.deduction() + tCode.deduction();
  t.due = t.goods - t.discounts;
  return t;
}

bool OrderDraft::showsOrderReduction() const {
  return orderAmountOf(amounts.underOrderAmount) > fnd::Money() && !isDepositOrder();
}

bool OrderDraft::showsFullReduction() const {
  return orderAmountOf(amounts.orderReductionAmount) > fnd::Money() && !isDepositOrder();
}

fnd::Money OrderDraft::amountDue() const { return isDepositOrder() ? deposit() : totals().payable(); }

// A card that covers the whole order brings the amount due to 0; the second test keeps its page
// open so that the choice can still be changed. The T码 rule below works the same way.
bool OrderDraft::mayChooseGiftCard() const { return amountDue() > fnd::Money() || giftCard.applied(); }

bool OrderDraft::mayEnterTCode() const { return amountDue() > fnd::Money() || tCode.applied(); }

// --- Submission ------------------------------------------------------------------------------

bool OrderDraft::submitEnabled() const {
  // A reservation needs neither address nor stock, but the delivery time rule below applies to it
  // too.
  bool ok = goods.isBook == 1 || (address.chosen != nullptr && goods.allInStock());
  if (deliveryTime.asked && !deliveryTime.offered()) ok = false;
  return ok;
}

std::optional<std::string> OrderDraft::failedCheck(const std::string& remark, const std::string& paymentCode) const {
  // Lengths count UTF-16 units, so a character outside the basic plane, such as many emoji, counts
  // as 2. A title of 50 and a remark of 15 still pass.
  if (invoice.title && fnd::utf16Length(*invoice.title) > 50) return std::string("发票抬头最多为50字符");
  if (fnd::utf16Length(remark) >= 16) return std::string("备注最多为15字符");
  if (!isCashOnDeliveryCode(paymentCode)) return std::nullopt;
  // Cash on delivery takes at most 2 of each product.
  const auto counts = fnd::componentsSeparatedBy(goods.numbers, ",");
  const auto ids = fnd::componentsSeparatedBy(goods.productIds, ",");
  // Ids and counts pair by position: "1001,1002" with "2,3" stops at 1002. When no line has the
  // id, the order is still refused, with an empty name in the message.
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (fnd::intValue(std::string_view(counts[i])) <= 2) continue;
    const std::string productId = i < ids.size() ? ids[i] : std::string();
    std::string name;
    for (const auto& line : goods.lines)
      if (line && line->productId == productId) {
        name = line->productName;
        break;
      }
    return "您选择了货到付款方式，" + name + "商品不能多于2件";
  }
  return std::nullopt;
}

fnd::Value OrderDraft::submitParameters(const std::optional<std::string>& paymentCode,
                                        const std::optional<std::string>& remark, const std::string& deviceId) const {
  fnd::Value par = fnd::Value::object();
  if (paymentCode) par["paymentCode"] = *paymentCode;
  if (deliveryTime.chosen) {
    par["shippingDate"] = deliveryTime.day();
    if (auto slot = deliveryTime.slot()) par["shippingTime"] = *slot;
  }
  if (invoice.title) par["invoiceTitle"] = *invoice.title;
  par["invoiceType"] = invoice.type;
  if (remark) par["remark"] = *remark;
  // The address the page shows, empty for none: the store ships to the member's default address
  // and refuses the order when that is another by now (changed on another device).
  par["addressId"] = address.chosen ? address.chosen->id : std::string();
  par["productIds"] = goods.productIds;
  par["numbers"] = goods.numbers;
  if (goods.isBook == 1) par["isBook"] = std::to_string(goods.isBook);
  // The T码 travels as "couponCode" and the coupon as "couponSn"; the two keys are not
  // interchangeable.
  if (tCode.code && tCode.value) par["couponCode"] = *tCode.code;
  // A deposit order sends no coupon or gift card, in step with amountDue(), which ignores them
  // there.
  const bool ordinary = !isDepositOrder();
  if (ordinary && coupon.sn) par["couponSn"] = *coupon.sn;
  if (ordinary && giftCard.sendsPasswords()) {
    if (giftCard.cardPassword_) par["giftCardPassword"] = *giftCard.cardPassword_;
    if (giftCard.payPwd_) par["payPwd"] = *giftCard.payPwd_;
  }
  par["deviceId"] = deviceId;
  // Sent as served, so a "0" goes too; only an empty text is left out.
  if (!amounts.orderPromotionAmount.empty()) par["orderPromotionAmount"] = amounts.orderPromotionAmount;
  return par;
}

fnd::Value OrderDraft::submission(const std::optional<std::string>& paymentCode,
                                  const std::optional<std::string>& remark, const std::string& deviceId) {
  fnd::Value form = submitParameters(paymentCode, remark, deviceId);
  // A digest, not the form: the form holds the gift card's passwords, which go with the order only.
  const std::string digest = fnd::sha256Hex(form.dump());
  // Only the last form's digest is kept: sending A twice keeps the token, but A, then B, then A
  // again draws three.
  if (submitToken_.empty() || digest != submitTokenForm_) {
    submitToken_ = fnd::uuidString();
    submitTokenForm_ = digest;
  }
  // Added after the digest is taken; a token inside the digested form would make each retry look
  // like another form.
  form["submitToken"] = submitToken_;
  return form;
}

}  // namespace mall
