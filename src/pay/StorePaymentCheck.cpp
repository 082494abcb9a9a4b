/*
 * Answers both questions about a payment from one order detail request, reading only the first
 * order of the reply. A failed or empty reply becomes a null order, which each caller turns into
 * its cautious answer: Due, or not paid.
 */
#include "pay/StorePaymentCheck.h"

#include <memory>

#include "order/OrderListModel.h"

namespace mall {

namespace {
// The order of a successful detail reply, or null.
const OrderData* orderIn(bool success, const std::shared_ptr<OrderListData>& reply) {
  // The pointer is borrowed from the reply and is valid only while the reply is held.
  return success && reply && !reply->data.empty() ? reply->data.front().get() : nullptr;
}
}  // namespace

RIAWebRequestLib::Handle askPartDue(const std::string& orderSn, std::function<void(PaymentPart)> block) {
  return OrderDetailModel::getOrderDetailWithId(
      orderSn, [block = std::move(block)](bool success, std::shared_ptr<OrderListData> reply, auto) {
        const OrderData* order = orderIn(success, reply);
        // A presale order owes its deposit only until a deposit time is recorded; after that the
        // balance is due.
        const bool deposit =
            order && order->orderTypeCode() == OrderDeposit && order->groupOrderInfo().depositPayTime.empty();
        if (block) block(deposit ? PaymentPart::Deposit : PaymentPart::Due);
      });
}

RIAWebRequestLib::Handle askPaid(const std::string& orderSn, PaymentPart part, std::function<void(bool paid)> block) {
  return OrderDetailModel::getOrderDetailWithId(
      orderSn, [part, block = std::move(block)](bool success, std::shared_ptr<OrderListData> reply, auto) {
        const OrderData* order = orderIn(success, reply);
        // A recorded deposit time counts only when the deposit was asked about; for Due it would
        // pass off an unpaid balance as paid.
        const bool paid = order && (order->paymentStatusCode() == PaymentPaid ||
                                    (part == PaymentPart::Deposit && !order->groupOrderInfo().depositPayTime.empty()));
        if (block) block(paid);
      });
}

}  // namespace mall
