#include "pay/WeChatPayment.h"

#include <memory>

#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "kit/Tools.h"
#include "network/BaseData.h"
#include "network/RIAWebRequestLib.h"
#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"

namespace mall {

namespace {
struct PendingWeChatPayment {
  std::weak_ptr<ui::Responder> page;
  std::string orderSn;
  bool checking = false;  // the store is being asked
};
PendingWeChatPayment& pending() { return fnd::processState<PendingWeChatPayment>(); }

// Whether the order detail reply says the order is paid ("paymentStatus" 101).
bool paidInDetail(const BaseData& reply) {
  if (reply.responseStatusCode != ResponseStatusSuccess) return false;
  const fnd::Value& data = reply.data();
  const fnd::Value* order = data.is_array() && !data.empty() ? &data.front() : data.is_object() ? &data : nullptr;
  return order && order->is_object() && fnd::textForm(*order, "paymentStatus") == "101";
}
}  // namespace

void WeChatPayment::start(ui::ViewController& page, const std::string& orderSn) {
  pending() = PendingWeChatPayment{page.shared_from_this(), orderSn, false};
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
    RequestModel request(ServerEnvironment::apiUrl("order/orderDetail.json"), {{"orderSn", pending().orderSn}},
                         RequestMethodGet);
    RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
        request, [weak, paid](std::shared_ptr<BaseData> reply) {
          auto shown = weak.lock();
          auto* held = dynamic_cast<ui::ViewController*>(shown.get());
          if (!held || !isPendingFor(*held)) return;
          pending().checking = false;
          if (!reply || !paidInDetail(*reply)) {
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
