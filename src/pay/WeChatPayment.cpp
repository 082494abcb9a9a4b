/*
 * Keeps one pending WeChat payment for the whole process and ends it on the store's word or on a
 * failure. A page calls observe to listen and start to become the holder; each notification
 * reaches every observing page, and isPendingFor picks the one that acts.
 */
#include "pay/WeChatPayment.h"

#include <memory>

#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "kit/Tools.h"

namespace mall {

namespace {
struct PendingWeChatPayment {
  std::weak_ptr<ui::Responder> page;
  std::string orderSn;
  WeChatPayment::Part part = WeChatPayment::Part::Due;
  bool checking = false;  // the store is being asked
};
PendingWeChatPayment& pending() { return fnd::processState<PendingWeChatPayment>(); }
}  // namespace

void WeChatPayment::start(ui::ViewController& page, const std::string& orderSn, Part part) {
  // Replaces the whole record, so an earlier page stops being the holder and checking starts as
  // false.
  pending() = PendingWeChatPayment{page.shared_from_this(), orderSn, part, false};
}

bool WeChatPayment::isPendingFor(const ui::ViewController& page) {
  auto held = pending().page.lock();
  return held && held.get() == &page;
}

void WeChatPayment::observe(ui::ViewController& page, std::function<void()> paid) {
  std::weak_ptr<ui::Responder> weak = page.shared_from_this();
  page.observe(kGotoSuccessPage, [&page, weak, paid = std::move(paid)](const fnd::Notification&) {
    // A repeated success while the store is being asked must not send a second request.
    if (!isPendingFor(page) || pending().checking) return;
    pending().checking = true;
    askPaid(pending().orderSn, pending().part, [weak, paid](bool confirmed) {
      auto shown = weak.lock();
      auto* held = dynamic_cast<ui::ViewController*>(shown.get());
      // The answer comes later: by then the page may be gone, or the payment ended by a failure or
      // taken over by another page.
      if (!held || !isPendingFor(*held)) return;
      pending().checking = false;
      if (!confirmed) {
        fnd::log("微信支付: 商城未确认订单已支付");
        Tools::alertWithMessage(kPaymentUnconfirmedText);
        return;
      }
      // Cleared before the block runs, so a further success notification finds no pending payment
      // and cannot open the result twice.
      pending() = {};
      if (paid) paid();
    });
  });
  page.observe(kGotoFaildPage, [&page](const fnd::Notification&) {
    if (isPendingFor(page)) pending() = {};
  });
}

}  // namespace mall
