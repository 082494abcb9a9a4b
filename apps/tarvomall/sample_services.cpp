/*
 * Connects the payment clients and the social login to the LAN development store, which answers
 * for them over HTTP. installSampleServices registers the callbacks; each posts a form through
 * askService and converts the JSON reply to what its client takes: a result object, a bool, or a
 * social response. Failures come back through `done` as well, which is moved from closure to
 * closure so that it outlives the call that started the request.
 */
#include "sample_services.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "foundation/http_client.h"
#include "foundation/value.h"
#include "network/ServerEnvironment.h"
#include "services/payment_client.h"
#include "services/social_client.h"
#include "services/social_login.h"

namespace tarvomall {

namespace {

// POSTs the form to the store's service at `path`; `done` gets the reply, or nothing on a failure.
void askService(const std::string& path, const fnd::HttpPairs& form,
                std::function<void(std::optional<fnd::Value>)> done) {
  fnd::HttpRequest request("POST", mall::ServerEnvironment::host(mall::ServerEnvironment::HostRole::lanServer) + path);
  for (const auto& [k, v] : form) request.addForm(k, v);
  fnd::HttpClient::shared().send(std::move(request), [done = std::move(done)](fnd::HttpResponse response) {
    auto reply = response.isSuccess() ? fnd::parseJson(response.text()) : std::nullopt;
    done(reply && reply->is_object() ? reply : std::nullopt);
  });
}

}  // namespace

void installSampleServices() {
  // The environment is checked only here, so it must be chosen before this call; the host is
  // looked up again for each request.
  if (mall::ServerEnvironment::current() != mall::ServerEnvironmentKind::LanDevelopment) return;
  sdk::PaymentClient::setPaymentService([](const std::string& orderString, sdk::PaymentClient::ResultBlock done) {
    askService("/payment-service/alipay/pay", {{"orderString", orderString}},
               [done = std::move(done)](std::optional<fnd::Value> reply) {
                 const fnd::Value result = reply ? reply->value("data", fnd::Value()) : fnd::Value();
                 done(result.is_object() ? result : fnd::Value{{"resultStatus", "6002"}, {"memo", "网络连接出错"}});
               });
  });
  sdk::WeChatClient::setPaymentService([](const sdk::WeChatClient::PayReq& request, std::function<void(bool)> done) {
    askService("/payment-service/wxpay/pay", {{"prepayid", request.prepayId}},
               [done = std::move(done)](std::optional<fnd::Value> reply) {
                 // A request that failed and a payment the store turned down both come out as
                 // false.
                 done(reply && fnd::textForm(*reply, "success") == "1");
               });
  });
  // The social apps: the reply's "data" is the account, or the profile.
  auto answer = [](sdk::SocialLogin::Completion done) {
    return [done = std::move(done)](std::optional<fnd::Value> reply) {
      // Success takes both the flag and an object: {"success": "1"} without "data" goes on to the
      // failure below.
      if (reply && fnd::textForm(*reply, "success") == "1" && reply->value("data", fnd::Value()).is_object())
        return done({sdk::kSocialResponseSuccess, (*reply)["data"], ""});
      // When the store did reply, its own message is passed on; the fixed network text stands for
      // no usable reply.
      done({sdk::kSocialResponseFailure, nullptr, reply ? fnd::textForm(*reply, "message") : "网络连接出错"});
    };
  };
  sdk::SocialLogin::Service social;
  // `answer` is copied into the callback because the local one is gone by the time a login runs.
  social.authorize = [answer](const std::string& platform, sdk::SocialLogin::Completion done) {
    askService("/social-service/authorize", {{"platform", platform}}, answer(std::move(done)));
  };
  social.accountInfo = [answer](const std::string& platform, const fnd::Value& account,
                                sdk::SocialLogin::Completion done) {
    askService("/social-service/userinfo",
               {{"platform", platform}, {"access_token", fnd::textForm(account, "accessToken")}},
               answer(std::move(done)));
  };
  sdk::SocialLogin::setService(std::move(social));
}

}  // namespace tarvomall
