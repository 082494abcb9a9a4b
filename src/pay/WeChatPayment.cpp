#include "pay/WeChatPayment.h"

#include <memory>

#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "kit/Tools.h"
#include "order/OrderListModel.h"

namespace mall {

namespace {
struct PendingWeChatPayment {
  std::weak_ptr<ui::Responder> page;
  std::string orderSn;
  WeChatPayment::Part part = WeChatPayment::Part::Due;
  bool checking = false;  // the store is being asked
};
PendingWeChatPayment& pending() { return fnd::processState<PendingWeChatPayment>(); }

// The order of a successful detail reply, or null.
const OrderData* orderIn(bool success, const std::shared_ptr<OrderListData>& reply) {
  return success && reply && !reply->data.empty() ? reply->data.front().get() : nullptr;
}

// Whether the order detail says `part` is paid: the whole order ("paymentStatus" 101), or for a
// deposit also the deposit's payment time (the order then awaits its balance).
bool paidInDetail(const OrderData* order, WeChatPayment::Part part) {
  if (!order) return false;
  return order->paymentStatusCode() == PaymentPaid ||
         (part == WeChatPayment::Part::Deposit && !order->groupOrderInfo().depositPayTime.empty());
}
}  // namespace

RIAWebRequestLib::Handle WeChatPayment::partDue(const std::string& orderSn, std::function<void(Part)> block) {
  return OrderDetailModel::getOrderDetailWithId(
      orderSn, [block = std::move(block)](bool success, std::shared_ptr<OrderListData> reply, auto) {
        const OrderData* order = orderIn(success, reply);
        const bool deposit =
            order && order->orderTypeCode() == OrderDeposit && order->groupOrderInfo().depositPayTime.empty();
        if (block) block(deposit ? Part::Deposit : Part::Due);
      });
}

void WeChatPayment::start(ui::ViewController& page, const std::string& orderSn, Part part) {
  pending() = PendingWeChatPayment{page.shared_from_this(), orderSn, part, false};
}

bool WeChatPayment::isPendingFor(const ui::ViewController& page) {
  auto held = pending().page.lock();
  return held && held.get() == &page;
}

void WeChatPayment::observe(ui::ViewController& page, std::function<void()> paid) {
  std::weak_ptr<ui::Responder> weak = page.shared_from_this();
  page.observe(kGotoSuccessPage, [&page, weak, paid = std::move(paid)](const fnd::Notification&) {
    if (!isPendingFor(page) || pending().checking) return;
    pending().checking = true;
    OrderDetailModel::getOrderDetailWithId(pending().orderSn, [weak, paid](bool success, auto reply, auto) {
      auto shown = weak.lock();
      auto* held = dynamic_cast<ui::ViewController*>(shown.get());
      if (!held || !isPendingFor(*held)) return;
      pending().checking = false;
      if (!paidInDetail(orderIn(success, reply), pending().part)) {
        fnd::log("微信支付: 商城未确认订单已支付");
        Tools::alertWithMessage(kWeChatPaymentUnconfirmedText);
        return;
      }
      pending() = {};
      if (paid) paid();
    });
  });
  page.observe(kGotoFaildPage, [&page](const fnd::Notification&) {
    if (isPendingFor(page)) pending() = {};
  });
}

}  // namespace mall
