#pragma once
// The store's word on a payment, read from the order's detail: which part of an order is due, and
// whether a payment of a part was taken. A payment app's word is not believed where it cannot be
// verified (WeChat) or comes from a payment this run did not start (an Alipay result handed back
// after a restart, or again); the store's order detail decides there.
#include <functional>
#include <string>

#include "network/RIAWebRequestLib.h"

namespace mall {

// Shown when a payment app said paid but the store does not (yet) know of the payment.
inline constexpr const char* kPaymentUnconfirmedText = "暂未确认到付款，请稍后在“我的订单”中查看支付结果";

// What a payment pays: the deposit of a presale order, or what is due otherwise (the balance after
// a paid deposit, or the whole order). A paid deposit leaves the order unpaid, so the two are
// confirmed differently.
enum class PaymentPart { Deposit, Due };

// Asks the store's order detail which part of order `orderSn` is due now; `block` gets Due when
// the store does not say (its confirmation then needs the whole order paid).
RIAWebRequestLib::Handle askPartDue(const std::string& orderSn, std::function<void(PaymentPart)> block);

// Asks the store's order detail whether `part` of order `orderSn` is paid: the whole order
// ("paymentStatus" 101), or for a deposit also the deposit's payment time. `block` gets false
// when the store does not answer.
RIAWebRequestLib::Handle askPaid(const std::string& orderSn, PaymentPart part, std::function<void(bool paid)> block);

}  // namespace mall
