#pragma once
// Coupon events: the campaigns in which a member claims coupons. The list of events the member
// can claim from and the claim of one coupon are built by hand on the interface base with the
// bearer header, and read "success", "data" and "message" from the reply text themselves.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FieldTable.h"
#include "foundation/http_client.h"
#include "foundation/value.h"
#include "network/CommonModel.h"

namespace mall {

// One coupon event and its coupon. Numbers the server sends are held in their text form.
class CouponEventListModel : public Fielded {
 public:
  std::string autoEndTime, autoEndTimeNum;
  std::string percent;  // share already claimed; a whole-number value of 1 means all are gone
  std::string promotionStartTime, productId;
  std::string remainingTime;  // "0" once claiming is open, else "xxxxN天<rest>"
  std::string minOrderAmount, couponValue, endTime, promotionEndTimeNum, promotionId;
  std::string id;  // the coupon's id, sent with the claim
  std::string startTime, promotionName, productBrandId, promotionStartTimeNum, promotionEndTime;
  std::string totalLimitNum;  // 0 shows the event as gone
  fnd::Value products = fnd::Value::array();  // goods dictionaries of a product-scoped coupon
  std::string couponName, status, channelId;
  std::string personLimitNum;  // how many one member may claim
  std::string hasReceiveTotalNum;
  std::string myReceiveNum;  // how many the member has claimed
  std::string autoStartTimeNum, endTimeNum, autoStartTime;
  std::string category;  // "限产品", "限品类" or "全场通用"
  std::string startTimeNum, productCateId, productCateName;
  MALL_FIELDS(CouponEventListModel, autoEndTime, autoEndTimeNum, percent, promotionStartTime, productId, remainingTime,
              minOrderAmount, couponValue, endTime, promotionEndTimeNum, promotionId, id, startTime, promotionName,
              productBrandId, promotionStartTimeNum, promotionEndTime, totalLimitNum, products, couponName, status,
              channelId, personLimitNum, hasReceiveTotalNum, myReceiveNum, autoStartTimeNum, endTimeNum, autoStartTime,
              category, startTimeNum, productCateId, productCateName)
};

// One goods item a product-scoped coupon applies to.
class CouponEventGoodsModel : public Fielded {
 public:
  std::string imgUrl, actualPrice, activityType, productFullName, productName, productId;
  MALL_FIELDS(CouponEventGoodsModel, imgUrl, actualPrice, activityType, productFullName, productName, productId)
};

using CouponEventList = std::vector<std::shared_ptr<CouponEventListModel>>;
// (ok, events in reply order): ok with a list, which may be empty, or not ok without one.
using CouponEventListBlock = std::function<void(bool ok, const CouponEventList& events)>;
using CouponClaimBlock = std::function<void(bool ok)>;

class CouponEventModel : public CommonModel {
 public:
  static constexpr const char* kListPath = "memberCoupon/getCanUseCoupons.json";
  static constexpr const char* kClaimPath = "memberCoupon/getCoupons.json";
  static constexpr const char* kNoEventsText = "暂时没有优惠券活动";

  // The events the logged-in member can claim from. The completion runs once on the main loop:
  // ok with the list when "success" is 1 and "data" is a list or missing; not ok otherwise (a
  // "data" that is null or not a list also shows "暂时没有优惠券活动"; a refusal or a failed
  // transfer shows nothing).
  static fnd::HttpClient::Handle memberCoupon(CouponEventListBlock block);
  // Claims the coupon with that id. The completion runs once on the main loop: ok when
  // "success" and "data" are both 1; otherwise not ok, and then the server's "message" is shown
  // (nothing is shown for a failed transfer).
  static fnd::HttpClient::Handle receiveCoupon(const std::string& couponsId, CouponClaimBlock block);
};

}  // namespace mall
