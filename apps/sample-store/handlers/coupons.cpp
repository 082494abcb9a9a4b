// Coupon events and the member's coupons: the events the member can claim from, the claim of
// one coupon, the member's coupons by state and the goods one of them applies to. The member is
// the one of the "Authorization" header's token.
#include "catalogue_store.h"
#include "coupon_store.h"
#include "handlers/envelope.h"
#include "member_store.h"

namespace sample {

namespace {

// Gives none both for a request without a member token, which is not looked up at all, and for a
// token the member store does not know. Each handler below calls this first and answers 401 on
// none, so the member id handed to the coupon store comes from the token and not from a request
// parameter.
std::optional<std::int64_t> couponMember(Store& store, const Request& request) {
  const std::string token = memberToken(request);
  return token.empty() ? std::nullopt : store.members().memberForToken(token);
}

// The goods a product-scoped event's coupon applies to, as the coupon pages list them.
fnd::Value couponGoods(Store& store, const Request& request, const fnd::Value& event) {
  fnd::Value goods = fnd::Value::array();
  // An event without a "productIds" array gives an empty array, not null.
  const auto ids = event.find("productIds");
  if (ids == event.end() || !ids->is_array()) return goods;
  for (const fnd::Value& id : *ids) {
    const fnd::Value* item = store.catalogue().listItem(fnd::longLongValue(id));
    // An id without a list item in the catalogue is left out, so the result can be shorter than
    // "productIds"; the rest keep their order.
    if (!item) continue;
    goods.push_back({{"imgUrl", storeAddress(request, item->value("mobileImageUrl", ""))},
                     {"actualPrice", fnd::textForm((*item)["price"])},
                     {"activityType", fnd::textForm(item->value("activityType", fnd::Value("")))},
                     {"productFullName", item->value("mobileProductFullName", "")},
                     {"productName", item->value("productTitle", "")},
                     {"productId", fnd::textForm((*item)["productId"])}});
  }
  return goods;
}

}  // namespace

static Reply getMemberCouponGetCanUseCoupons(Store& store, const Request& request) {
  return guarded("coupon events", [&] {
    const auto mid = couponMember(store, request);
    if (!mid) return notLoggedIn();
    fnd::Value events = store.coupons().events(*mid, couponClockNow());
    for (fnd::Value& event : events) {
      // The goods are read from "productIds", so they must be built before that key is erased; the
      // other way round, "products" would come out empty for each event. With ids 501 and 502, of
      // which only 501 has a list item, the event leaves with one product and no "productIds".
      event["products"] = couponGoods(store, request, event);
      event.erase("productIds");
    }
    return envelope(std::move(events));
  });
}

static Reply getMemberCouponGetCoupons(Store& store, const Request& request) {
  return guarded("coupon claim", [&] {
    const auto mid = couponMember(store, request);
    if (!mid) return notLoggedIn();
    const std::string id = request.param("couponsId");
    // Passing means 1 to 18 digits, at most 999999999999999999, which fits 64 bits, so std::stoll
    // below cannot throw. Empty text or "-3" is refused here with 400 instead of ending as the 500
    // of guarded().
    if (!isDigits(id)) return refusal("400", "优惠券不存在");
    switch (store.coupons().claim(*mid, std::stoll(id), couponClockNow())) {
      case CouponStore::Claim::Claimed:
        return envelope(1);
      case CouponStore::Claim::NotOpen:
        return refusal("1301", "活动尚未开始");
      case CouponStore::Claim::Ended:
        return refusal("1302", "活动已结束");
      case CouponStore::Claim::AllGone:
        return refusal("1303", "优惠券已抢光");
      case CouponStore::Claim::LimitReached:
        return refusal("1304", "您已达到领取上限");
      // Leaves the switch for the 404 below: a well-formed id without an event differs from a
      // malformed one by its code only, the message being the same.
      case CouponStore::Claim::NoEvent:
        break;
    }
    return refusal("404", "优惠券不存在");
  });
}

static Reply getMemberCouponGetCouponsList(Store& store, const Request& request) {
  return guarded("member coupons", [&] {
    const auto mid = couponMember(store, request);
    if (!mid) return notLoggedIn();
    return envelope(store.coupons().memberCoupons(*mid, couponClockNow()));
  });
}

static Reply getMemberCouponCouponInfo(Store& store, const Request& request) {
  return guarded("coupon goods", [&] {
    const auto mid = couponMember(store, request);
    if (!mid) return notLoggedIn();
    const std::string id = request.param("couponLogId");
    // An id that is not digits skips the lookup and shares the 404 of a coupon that is not found,
    // unlike the claim, which answers 400.
    const auto event = isDigits(id) ? store.coupons().eventOfCoupon(*mid, std::stoll(id)) : std::nullopt;
    if (!event) return refusal("404", "优惠券不存在");
    return envelope({{"products", couponGoods(store, request, *event)}});
  });
}

void addCouponsRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/memberCoupon/getCanUseCoupons.json", getMemberCouponGetCanUseCoupons);
  // Despite the similar paths, this one claims a coupon, while getCouponsList.json lists those the
  // member has.
  routes.add("GET", "/api/app/100/memberCoupon/getCoupons.json", getMemberCouponGetCoupons);
  routes.add("GET", "/api/app/100/memberCoupon/getCouponsList.json", getMemberCouponGetCouponsList);
  routes.add("GET", "/api/app/100/memberCoupon/couponInfo.json", getMemberCouponCouponInfo);
}

}  // namespace sample
