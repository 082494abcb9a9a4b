#pragma once
// The names of the notifications that one feature posts and another hears, declared once here so
// that a renamed one cannot leave a listener deaf.
namespace mall {

// The member. Posted after every successful login, with the LoginModel class (std::type_index)
// as object; and after a logout the store confirmed, once the local member data is cleared.
inline constexpr const char* BROADCAST_LGOIN_SUCCESS = "BROADCAST_LGOIN_SUCCESS";
inline constexpr const char* kLogOutSuccess = "LogOutSuccess";

// Posted on the main loop when the current delivery region changes, with the city name
// (std::string) as object.
inline constexpr const char* kAddressChangeSuccess = "AddressChangeSuccess";
// The located city's name (object: the name; user info "subLocality").
inline constexpr const char* kCurrentCityName = "currentCityName";
// Posted with no object and the user info {"AddressObj": shared_ptr<AddressSingleData>,
// "addressType": the AddressOperationType code as text}.
inline constexpr const char* kOperatingAddressSuccess = "OperatingAddressSuccess";

// The gift cards chosen for an order.
inline constexpr const char* kEmployNewCardNotification = "employNewCardNotification";
// Posted by the T码 page when a code was verified; userInfo "couponCode" and "couponValue" (texts).
inline constexpr const char* kTMarNotification = "TMarNotification";
// Posted (no object, no user info) once the store has given the member a coupon of a coupon event,
// whether or not the events page that asked is still shown.
inline constexpr const char* kCouponClaimed = "couponClaimed";
// Posted (no object, no user info) once the store has bound a gift card to the member, before the
// binder's block runs, whether or not the binding page is still shown.
inline constexpr const char* kGiftCardBound = "giftCardBound";
// Posted (no object, no user info) once the store has added or removed one of the member's
// favourite products from a product page, whether or not that page is still shown.
inline constexpr const char* kFavouritesChanged = "favouritesChanged";
// Posted when an order was submitted.
inline constexpr const char* kSubmitGoodsSucceed = "submitGoodsSucceed";
// Posted (object: the order number, std::string) once the store has cancelled an order of the
// member, whether or not the page that asked is still shown.
inline constexpr const char* kOrderCancelled = "orderCancelled";
// Posted (no object, no user info) once the store has taken an after-sales application, whether or
// not the form is still shown.
inline constexpr const char* kAfterSaleApplied = "afterSaleApplied";
// Posted (object: the sub-order number, std::string; user info "append": bool, true for a follow-up
// review) once the store has taken a review of an ordered item, whether or not its page is still shown.
inline constexpr const char* kGoodsReviewed = "goodsReviewed";

// Posted (no object, no user information) on a WeChat payment response: error code 0, and any other.
inline constexpr const char* kGotoSuccessPage = "gotoSuccessPage";
inline constexpr const char* kGotoFaildPage = "gotoFaildPage";

}  // namespace mall
