/*
 * Reads the coupon array under one key, giving an empty list for input of another shape.
 */
#include "coupon/CouponModel.h"

namespace mall {

CouponList couponListOf(const fnd::Value& map, const char* key) {
  if (!map.is_object()) return {};
  const auto list = map.find(key);
  return list != map.end() && list->is_array() ? fields_detail::makeFilledArray<CouponModel>(*list) : CouponList{};
}

}  // namespace mall
