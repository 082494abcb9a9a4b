#include "cart/ShoppingOrderModel.h"

#include <utility>

#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"

namespace mall {

ShoppingOrderModel::Handle ShoppingOrderModel::getPaymentInfo(const std::string& orderSn,
                                                              const std::string& paymentCode,
                                                              const std::string& staging, PaymentInfoBlock block) {
  const bool instalments = paymentCode == "hb";
  fnd::Value params = {{"orderSn", orderSn}};
  if (instalments) params["number"] = staging;
  RequestModel request(ServerEnvironment::apiUrl(instalments ? "alipay/hb/request.json" : "alipay/request.json"),
                       params, RequestMethodGet);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<PaymentInfoData>(
      request, [block = std::move(block)](std::shared_ptr<PaymentInfoData> reply) {
        if (!block) return;
        if (reply && reply->responseStatusCode == ResponseStatusSuccess) block(true, std::move(reply));
        else block(false, nullptr);
      });
}

}  // namespace mall
