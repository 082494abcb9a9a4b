/*
 * Sends the requests for the order list, one order's detail, a cancellation and the online payment
 * methods, and reports each result through the caller's block. List and detail share one sender
 * that yields typed orders; the cancellation reports only success or failure. The payment methods
 * go through SessionEnd and have their JSON checked here by hand. Each function returns the handle
 * of its request.
 */
#include "order/OrderListModel.h"

#include "core/TextChecks.h"
#include "foundation/log.h"
#include "kit/Tools.h"
#include "network/CommonModel.h"
#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"
#include "network/SessionEnd.h"

namespace mall {

namespace {

// The block gets one of three outcomes: success with the reply and an empty text, a refusal with
// false and the reply, or no answer with false and a null reply. Callers must therefore check the
// reply for null when success is false.
RIAWebRequestLib::Handle sendOrderRequest(const char* path, const fnd::Value& params, OrderListModel::Block block) {
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<OrderListData>(
      RequestModel(ServerEnvironment::apiUrl(path), params, RequestMethodGet),
      [block = std::move(block)](std::shared_ptr<OrderListData> reply) {
        if (!block) return;
        if (reply && reply->responseStatusCode == ResponseStatusSuccess) block(true, reply, std::string());
        else block(false, reply, std::nullopt);  // the reply model tells a refusal from no answer
      });
}

}  // namespace

RIAWebRequestLib::Handle OrderListModel::getOrderListWithType(const fnd::Value& params, Block block) {
  return sendOrderRequest("order/orderList.json", params, std::move(block));
}

// Wraps the caller's block so the order number is checked before the result is passed on.
RIAWebRequestLib::Handle OrderDetailModel::getOrderDetailWithId(const std::string& orderSn, Block block) {
  // The detail of another order than the one asked for is no answer for it: nothing of it is shown or paid.
  return sendOrderRequest("order/orderDetail.json", fnd::Value{{"orderSn", orderSn}},
                          [orderSn, block = std::move(block)](bool success, std::shared_ptr<OrderListData> reply,
                                                              std::optional<std::string> text) {
                            if (!block) return;
                            // Only the first order is compared. A reply without orders passes
                            // through with its success flag unchanged, so a caller can get true
                            // with an empty `data` and must check before taking the front.
                            const bool other = reply && !reply->data.empty() && reply->data.front() &&
                                               TextChecks::namesAnother(orderSn, reply->data.front()->orderSn);
                            // The null reply makes a mismatch look the same to the caller as no
                            // answer.
                            if (other) return block(false, nullptr, std::nullopt);
                            block(success, std::move(reply), std::move(text));
                          });
}

// Unlike the list and detail requests, a refusal and a missing answer look alike here: both give
// false and no text.
RIAWebRequestLib::Handle CanselOrderModel::canselOrderWithId(const std::string& orderSn, Block block) {
  RequestModel request(ServerEnvironment::apiUrl("order/cancelOrder.json"), fnd::Value{{"orderSn", orderSn}},
                       RequestMethodGet);
  request.awaitedAtExit = true;
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
      request, [block = std::move(block)](std::shared_ptr<BaseData> reply) {
        if (!block) return;
        if (reply && reply->responseStatusCode == ResponseStatusSuccess) block(true, std::string());
        else block(false, std::nullopt);
      });
}

// Gives nullopt when the request fails or the body isn't an object with a "data" array. An empty
// array is still an answer and arrives as an empty list.
fnd::HttpClient::Handle fetchOnlinePaymentList(std::function<void(std::optional<PaymentTypeList>)> block) {
  fnd::HttpRequest request("GET", ServerEnvironment::apiUrl("order/onlinePaymentList.json"));
  request.addQuery("version", "1");
  request.addHeader("Authorization", CommonModel::getToken());
  return SessionEnd::send(std::move(request), [block = std::move(block)](fnd::HttpResponse res) {
    if (!block) return;
    if (res.error) {
      fnd::log("发生错误！" + res.error->localizedDescription);
      return block(std::nullopt);
    }
    auto reply = fnd::parseJson(res.text());
    // The order of the tests matters: "data" is looked up only once the body is known to be an
    // object that contains it.
    if (!reply || !reply->is_object() || !reply->contains("data") || !(*reply)["data"].is_array())
      return block(std::nullopt);
    block(Tools::arrayToClass<PaymentTypeData>((*reply)["data"]));
  });
}

// Folds an empty list into the failure case, so a block that receives a list can count on at least
// one method in it. The user is told here, before the block runs, so the block needn't show the
// same message again.
fnd::HttpClient::Handle fetchPaymentMethodsToPay(std::function<void(std::optional<PaymentTypeList>)> block) {
  return fetchOnlinePaymentList([block = std::move(block)](std::optional<PaymentTypeList> methods) {
    if (!methods || methods->empty()) {
      Tools::alertWithMessage(kNoPaymentMethodsText);
      // Without this an empty list would reach the block as a usable value.
      methods.reset();
    }
    if (block) block(std::move(methods));
  });
}

}  // namespace mall
