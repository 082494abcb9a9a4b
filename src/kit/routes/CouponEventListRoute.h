#pragma once
// The coupon events ("领券中心"): the coupons a member can take.
namespace mall {

struct CouponEventListRoute {};

}  // namespace mall
