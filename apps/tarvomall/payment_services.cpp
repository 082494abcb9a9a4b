/*
 * Sends the two payment clients' requests to the LAN development store over HTTP.
 * installSamplePaymentServices gives each client a callback; when it runs, it posts one form field
 * through askPaymentService and turns the JSON reply into the result that client takes. No state
 * is kept between requests: `done` travels inside the closures until the response arrives.
 */
#include "payment_services.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "foundation/http_client.h"
#include "foundation/value.h"
#include "network/ServerEnvironment.h"
#include "services/payment_client.h"
#include "services/social_client.h"

namespace tarvomall {

namespace {

// POSTs the form to the store's payment service; `done` gets the reply, or nothing on a failure.
void askPaymentService(const std::string& path, std::string field, std::string value,
                       std::function<void(std::optional<fnd::Value>)> done) {
  fnd::HttpRequest request("POST", mall::ServerEnvironment::host(mall::ServerEnvironment::HostRole::lanServer) + path);
  request.addForm(std::move(field), std::move(value));
  fnd::HttpClient::shared().send(std::move(request), [done = std::move(done)](fnd::HttpResponse response) {
    auto reply = response.isSuccess() ? fnd::parseJson(response.text()) : std::nullopt;
    // JSON that is not an object, such as `[1]`, counts as a failure too, so the handlers can look
    // up keys without checking the type.
    done(reply && reply->is_object() ? reply : std::nullopt);
  });
}

}  // namespace

void installSamplePaymentServices() {
  if (mall::ServerEnvironment::current() != mall::ServerEnvironmentKind::LanDevelopment) return;
  sdk::PaymentClient::setPaymentService([](const std::string& orderString, sdk::PaymentClient::ResultBlock done) {
    askPaymentService(
        "/payment-service/alipay/pay", "orderString", orderString,
        [done = std::move(done)](std::optional<fnd::Value> reply) {
          const fnd::Value result = reply ? reply->value("data", fnd::Value()) : fnd::Value();
          // A missing reply and one whose "data" is no object end alike, so `done` gets a result
          // object either way.
          done(result.is_object() ? result : fnd::Value{{"resultStatus", "6002"}, {"memo", "网络连接出错"}});
        });
  });
  sdk::WeChatClient::setPaymentService([](const sdk::WeChatClient::PayReq& request, std::function<void(bool)> done) {
    askPaymentService("/payment-service/wxpay/pay", "prepayid", request.prepayId,
                      [done = std::move(done)](std::optional<fnd::Value> reply) {
                        done(reply && fnd::textForm(*reply, "success") == "1");
                      });
  });
}

}  // namespace tarvomall
