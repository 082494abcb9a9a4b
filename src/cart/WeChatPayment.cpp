/*
 * Holds one process-wide weak reference to the page whose payment is pending: start overwrites it,
 * and the first matching notification clears it, so a repeat does nothing.
 */
#include "cart/WeChatPayment.h"

#include <memory>

#include "foundation/lifetime.h"

namespace mall {

namespace {
struct PendingWeChatPayment {
  std::weak_ptr<ui::Responder> page;
};
std::weak_ptr<ui::Responder>& pendingPage() { return fnd::processState<PendingWeChatPayment>().page; }
}  // namespace

void WeChatPayment::start(ui::ViewController& page) { pendingPage() = page.shared_from_this(); }

bool WeChatPayment::isPendingFor(const ui::ViewController& page) {
  auto held = pendingPage().lock();
  return held && held.get() == &page;
}

void WeChatPayment::observe(ui::ViewController& page, std::function<void()> paid) {
  page.observe(kGotoSuccessPage, [&page, paid = std::move(paid)](const fnd::Notification&) {
    if (!isPendingFor(page)) return;
    // Cleared before `paid` runs, so a payment started from inside the callback stays pending.
    pendingPage().reset();
    if (paid) paid();
  });
  page.observe(kGotoFaildPage, [&page](const fnd::Notification&) {
    if (isPendingFor(page)) pendingPage().reset();
  });
}

}  // namespace mall
