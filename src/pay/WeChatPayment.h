#pragma once
// The WeChat payment awaiting the WeChat app's answer, and the page that started it. The
// application delegate posts kGotoSuccessPage after a WeChat response that says paid and
// kGotoFaildPage after any other; only the page holding the pending payment acts on them. A
// WeChat response carries nothing the client can verify, so a "paid" answer is only believed once
// the store's order detail says the order is paid; until then the payment stays pending.
#include "core/NotificationNames.h"
#include <functional>
#include <string>

#include "ui/view_controller.h"

namespace mall {

// Shown when the WeChat app said paid but the store does not (yet) know of the payment.
inline constexpr const char* kWeChatPaymentUnconfirmedText = "暂未确认到付款，请稍后在“我的订单”中查看支付结果";

class WeChatPayment {
 public:
  // `page` has handed the payment of order `orderSn` to the WeChat app (taking over from any page
  // before it).
  static void start(ui::ViewController& page, const std::string& orderSn);
  static bool isPendingFor(const ui::ViewController& page);
  // Observes both notifications for `page` while it lives: a success for its pending payment asks
  // the store for the order; when the store says paid, the payment ends and `paid` runs,
  // otherwise kWeChatPaymentUnconfirmedText is shown and the payment stays pending. A failure
  // ends the payment.
  static void observe(ui::ViewController& page, std::function<void()> paid);
};

}  // namespace mall
