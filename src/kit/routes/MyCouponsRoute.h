#pragma once
// The member's coupons ("我的优惠券").
namespace mall {

struct MyCouponsRoute {};

}  // namespace mall
