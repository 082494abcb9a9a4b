/*
 * Sends the checkout and payment requests and turns each reply into the values its block expects.
 * Four of them build a RequestModel and go through RIAWebRequestLib, which delivers a typed reply
 * model; the instalment terms go through SessionEnd as a plain HTTP request, so status, JSON and
 * envelope are checked here. A signed payment order is also compared with the order asked for
 * before it is handed on.
 */
#include "ordermodel/ShoppingOrderModel.h"

#include <utility>

#include "core/TextChecks.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "kit/GlobalUtil.h"
#include "kit/Tools.h"
#include "network/CommonModel.h"
#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"
#include "network/SessionEnd.h"
#include "ui/application.h"

namespace mall {

namespace {

// The reply's status as the block's values: (true, reply, "") for success, else (false, reply, none).
template <class Reply, class Block>
std::function<void(std::shared_ptr<Reply>)> withMessage(Block block) {
  // An empty block is allowed and ends the completion quietly. The success flag is worked out
  // before the reply is moved into the call, since the pointer must not be read afterwards.
  return [block = std::move(block)](std::shared_ptr<Reply> reply) {
    if (!block) return;
    const bool ok = reply && reply->responseStatusCode == ResponseStatusSuccess;
    block(ok, std::move(reply), ok ? std::optional<std::string>("") : std::nullopt);
  };
}

// Whether a signed payment order names another order than `orderSn` in any of its "out_trade_no"
// pieces, read as the pay page reads them: what follows the piece's last "=", without its quotes.
bool paysAnotherOrder(const std::string& orderSn, const std::string& orderInfo) {
  for (const std::string& piece : fnd::componentsSeparatedBy(orderInfo, "&")) {
    if (piece.find("out_trade_no=") == std::string::npos) continue;
    // For the piece out_trade_no="A17" the text after the last "=" is "A17" in quotes, and
    // stripping them leaves A17. The size test keeps a lone quote mark from being taken as both
    // the opening and the closing one.
    std::string named = piece.substr(piece.rfind('=') + 1);
    if (named.size() >= 2 && named.front() == '"' && named.back() == '"') named = named.substr(1, named.size() - 2);
    if (TextChecks::namesAnother(orderSn, named)) return true;
  }
  return false;
}

}  // namespace

ShoppingOrderModel::Handle ShoppingOrderModel::getPaymentInfo(const std::string& orderSn,
                                                              const std::string& paymentCode,
                                                              const std::string& staging, PaymentInfoBlock block) {
  // Only the code "hb" selects the instalment address and sends the count; for any other code the
  // staging argument is ignored.
  const bool instalments = paymentCode == "hb";
  fnd::Value params = {{"orderSn", orderSn}};
  if (instalments) params["number"] = staging;
  RequestModel request(ServerEnvironment::apiUrl(instalments ? "alipay/hb/request.json" : "alipay/request.json"),
                       params, RequestMethodGet);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<PaymentInfoData>(
      request, [orderSn, block = std::move(block)](std::shared_ptr<PaymentInfoData> reply) {
        if (!block) return;
        // A payment order for another order than the one asked for is never handed on to be paid.
        const bool ok = reply && reply->responseStatusCode == ResponseStatusSuccess;
        // The mismatched reply is withheld altogether, so the caller has no orderInfo to pay with.
        // A reply without success skips the comparison and is passed on as filled, which keeps its
        // transportError readable.
        if (ok && paysAnotherOrder(orderSn, reply->orderInfo)) return block(false, nullptr);
        block(ok, std::move(reply));
      });
}

ShoppingOrderModel::Handle ShoppingOrderModel::getShoppingOrderDataWithAllGoods(const std::string& goods,
                                                                                const std::string& counts,
                                                                                const std::string& /*regionId*/,
                                                                                const std::string& isBook,
                                                                                OrderDataBlock block) {
  fnd::Value params = {{"productIds", goods},
                       {"numbers", counts},
                       {"deviceId", ui::Application::shared().advertisingIdentifier},
                       {"version", "1"}};
  // The key is left out rather than sent as "0" for an ordinary order.
  if (fnd::intValue(fnd::Value(isBook)) == 1) params["isBook"] = isBook;
  RequestModel request(ServerEnvironment::apiUrl("order/pageInfo.json"), params, RequestMethodGet);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<ShoppingOrderData>(
      request, withMessage<ShoppingOrderData>(std::move(block)));
}

// Meant for the reply a failed block received. Without a transportError, or without a reply at
// all, it stays silent, so a refusal is not announced twice.
void ShoppingOrderModel::tellUnanswered(const std::shared_ptr<BaseData>& reply) {
  if (reply && reply->transportError)
    Tools::alertWithMessage(GlobalUtil::getNetworkErrorCodeDescription(reply->transportError->code));
}

// The caller's map is sent unchanged, so it must already be complete. The reply is read as a plain
// BaseData because the block gets only the envelope.
ShoppingOrderModel::Handle ShoppingOrderModel::submitOrderWithPaymentPar(const fnd::Value& parameters,
                                                                         SubmitBlock block) {
  RequestModel request(ServerEnvironment::apiUrl("order/submitOrder.json"), parameters, RequestMethodPost);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
      request, withMessage<BaseData>(std::move(block)));
}

// The checks run from the outside in: transport and HTTP status, then JSON, then the success
// value, then "data". The first that fails ends with (false, none), so the block is called once on
// every path.
fnd::HttpClient::Handle ShoppingOrderModel::getHBStagingNumber(const std::string& orderSn, StagingBlock block) {
  fnd::HttpRequest request("GET", ServerEnvironment::apiUrl("order/hbCost.json"));
  request.timeoutSeconds = 60;
  request.setHeader("Authorization", CommonModel::getToken());
  // Percent-encoded: an order number cannot change the request's path or add parameters.
  request.addQuery("orderSn", orderSn);
  return SessionEnd::send(std::move(request), [block = std::move(block)](fnd::HttpResponse response) {
    if (!block) return;
    if (!response.isSuccess()) {
      // A response can fail without a transport error, for instance with status 500; then there is
      // no error to describe and "HTTP 500" is logged instead.
      fnd::log(fnd::stringWithFormat("发生错误！%@", response.error ? response.error->localizedDescription
                                                                  : "HTTP " + std::to_string(response.status)));
      return block(false, nullptr);
    }
    auto reply = fnd::parseJson(response.text());
    if (!reply || !reply->is_object() || fnd::intValue(reply->value("success", fnd::Value())) != 1)
      return block(false, nullptr);
    const fnd::Value data = reply->value("data", fnd::Value());
    if (!data.is_object()) return block(false, nullptr);
    // Building the terms can still yield none, and that too is reported as a failure, so success
    // true comes with a record.
    auto terms = initWithDictionary<HbStagingData>(data);
    // Read before the move: the order in which a call's arguments are made is the compiler's.
    const bool ok = terms != nullptr;
    block(ok, std::move(terms));
  });
}

}  // namespace mall
