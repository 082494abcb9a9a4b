#include "network/HttpServer.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "foundation/http_client.h"
#include "foundation/run_loop.h"
#include "network/FormEncoding.h"
#include "network/JsonParseUtil.h"
#include "network/ServerEnvironment.h"

namespace mall {

namespace {

constexpr std::array<std::string_view, 4> kAcceptedTypes = {"text/plain", "text/javascript", "application/json",
                                                            "text/html"};

// The reply as the success or failure the caller sees.
void deliver(const fnd::HttpResponse& response, const HttpServer::Success& success, const HttpServer::Fail& fail) {
  if (response.error) return fail(*response.error);
  if (!response.isSuccess())
    return fail(fnd::Error::url(-1011, "Request failed: " + std::to_string(response.status)));
  if (response.body.empty()) return success(fnd::Value());
  if (std::find(kAcceptedTypes.begin(), kAcceptedTypes.end(), response.contentType) == kAcceptedTypes.end())
    return fail(fnd::Error::url(-1016, "Request failed: unacceptable content-type: " + response.contentType));
  fnd::Error error;
  auto reply = JsonParseUtil::parseJSONData(response.text(), &error);
  if (!reply) return fail(error);
  success(*reply);
}

}  // namespace

fnd::HttpClient::Handle HttpServer::sendRequestWithMethod(std::string_view method, const std::string& path,
                                                          const fnd::Value& parameters, Success success, Fail fail) {
  if (method != "get") {
    fnd::dispatch::main([fail = std::move(fail)] {
      if (fail) fail(fnd::Error::url(fnd::URLError::UnsupportedURL, "unsupported method"));
    });
    return 0;
  }
  fnd::HttpRequest request("GET", path);
  request.timeoutSeconds = kTimeoutSeconds;
  request.query = formPairs(parameters);
  return fnd::HttpClient::shared().send(std::move(request),
                                 [success = std::move(success), fail = std::move(fail)](fnd::HttpResponse response) {
                                   deliver(response, success ? success : [](const fnd::Value&) {},
                                           fail ? fail : [](const fnd::Error&) {});
                                 });
}

fnd::HttpClient::Handle HttpServer::apiFetchHomePageDataWithPara(const fnd::Value& para, Success success, Fail fail) {
  return sendRequestWithMethod("get", ServerEnvironment::communityUrl("/app/getHomeInfo.html"), para, std::move(success),
                        std::move(fail));
}

fnd::HttpClient::Handle HttpServer::apiFetchHomePageListDataWithPara(const fnd::Value& para, Success success,
                                                                     Fail fail) {
  return sendRequestWithMethod("get", ServerEnvironment::communityUrl("/app/getPreferentialGoodsList.html"), para,
                        std::move(success), std::move(fail));
}

}  // namespace mall
