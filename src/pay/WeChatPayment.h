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

#include "pay/StorePaymentCheck.h"
#include "ui/view_controller.h"

namespace mall {

class WeChatPayment {
 public:
  using Part = PaymentPart;
  // `page` has handed the payment of `part` of order `orderSn` to the WeChat app (taking over from
  // any page before it).
  static void start(ui::ViewController& page, const std::string& orderSn, Part part);
  static bool isPendingFor(const ui::ViewController& page);
  // Observes both notifications for `page` while it lives: a success for its pending payment asks
  // the store for the order; when the store says that part paid, the payment ends and `paid`
  // runs, otherwise kPaymentUnconfirmedText is shown and the payment stays pending. A
  // failure ends the payment.
  static void observe(ui::ViewController& page, std::function<void()> paid);
};

}  // namespace mall
