#pragma once
// The WeChat payment awaiting the WeChat app's answer, and the page that started it. The
// application delegate posts kGotoSuccessPage after a WeChat response that says paid and
// kGotoFaildPage after any other; only the page holding the pending payment acts on them. A
// WeChat response carries nothing the client can verify, so a "paid" answer is only believed once
// the store's order detail says the part of the order this payment was for is paid; until then the
// payment stays pending.
#include "core/NotificationNames.h"
#include <functional>
#include <string>

#include "network/RIAWebRequestLib.h"
#include "ui/view_controller.h"

namespace mall {

// Shown when the WeChat app said paid but the store does not (yet) know of the payment.
inline constexpr const char* kWeChatPaymentUnconfirmedText = "暂未确认到付款，请稍后在“我的订单”中查看支付结果";

class WeChatPayment {
 public:
  // What a payment pays: the deposit of a presale order whose deposit is due, or what is due
  // otherwise (the balance after a paid deposit, or the whole order). A paid deposit leaves the
  // order unpaid, so the two are confirmed differently.
  enum class Part { Deposit, Due };
  // Asks the store's order detail which part of order `orderSn` is due now; `block` gets Due when
  // the store does not say (its confirmation then needs the whole order paid).
  static RIAWebRequestLib::Handle partDue(const std::string& orderSn, std::function<void(Part)> block);
  // `page` has handed the payment of `part` of order `orderSn` to the WeChat app (taking over from
  // any page before it).
  static void start(ui::ViewController& page, const std::string& orderSn, Part part);
  static bool isPendingFor(const ui::ViewController& page);
  // Observes both notifications for `page` while it lives: a success for its pending payment asks
  // the store for the order; when the store says that part paid, the payment ends and `paid`
  // runs, otherwise kWeChatPaymentUnconfirmedText is shown and the payment stays pending. A
  // failure ends the payment.
  static void observe(ui::ViewController& page, std::function<void()> paid);
};

}  // namespace mall
