#pragma once
// The coupon chooser of an order ("使用优惠劵"), from the order page and the order detail.
#include <functional>
#include <memory>

#include "foundation/value.h"

namespace mall {

class CouponModel;  // the coupon record; read only where the coupon feature's header is included

struct CouponChooserRoute {
  // Index in "available" of the coupon applied now, −1 for none (an index past the list marks nothing).
  long selectedCouponTag = -1;
  // The order's coupon map {"available": [...], "unavailable": [...]}.
  fnd::Value dataDic = fnd::Value::object();
  // Hears each choice: the coupon ticked with its index in "available" (the chooser then closes),
  // or nothing and −1 when the ticked coupon is unticked (the chooser stays).
  std::function<void(std::shared_ptr<CouponModel> coupon, long index)> choosedCoupon{};
};

}  // namespace mall
