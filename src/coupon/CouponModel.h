#pragma once
// One coupon of the member, as the coupon lists and the checkout's coupon chooser show it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "core/FieldTable.h"
#include "foundation/value.h"

namespace mall {

// Which list shows a coupon card.
enum CouponCellType : std::uint64_t {
  CouponCellUnused = 0,
  CouponCellExpired = 1,
  CouponCellUsed = 2,
  CouponCellCheckoutUsable = 3,    // with a choose button
  CouponCellCheckoutUnusable = 4,  // with the reason it cannot be used
};

class CouponModel : public Fielded {
 public:
  std::string couponSn;        // sent with the order as the coupon used
  std::string couponLogId;     // the member's coupon entry
  std::string couponValue;     // face value in yuan
  std::string minOrderAmount;  // order amount from which it can be used
  std::string category;        // "限品类", "全场通用" or "限产品"
  std::string startTime, endTime;
  std::string productCateId, productCateName;  // the category of a category-limited coupon
  MALL_FIELDS(CouponModel, couponSn, couponLogId, couponValue, minOrderAmount, category, startTime, endTime,
              productCateId, productCateName)

  // Set by the list showing the card; not read from replies.
  std::uint64_t cellType = CouponCellUnused;
  bool isSelected = false;  // the coupon chosen at checkout
};

using CouponList = std::vector<std::shared_ptr<CouponModel>>;

// The coupons of `map[key]`; none when the map, the key or an array there is missing.
CouponList couponListOf(const fnd::Value& map, const char* key);

// What the checkout's coupon chooser (CouponChooserRoute) tells its opener of each choice.
using CouponChoiceBlock = std::function<void(std::shared_ptr<CouponModel> coupon, long index)>;

}  // namespace mall
