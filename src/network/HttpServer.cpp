#include "network/HttpServer.h"

#include <utility>
#include <variant>

#include "foundation/http_client.h"
#include "foundation/run_loop.h"
#include "network/ServerEnvironment.h"
#include "network/SessionSerializer.h"

namespace mall {

namespace {

// The reply as the success or failure the caller sees (a large one parsed off the main loop).
void deliver(fnd::HttpResponse response, HttpServer::Success success, HttpServer::Fail fail) {
  readJsonReplyThen(std::move(response), [success = std::move(success), fail = std::move(fail)](auto&& reply) {
    if (auto* error = std::get_if<fnd::Error>(&reply)) return fail(*error);
    success(std::move(std::get<fnd::Value>(reply)));
  });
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
  return fnd::HttpClient::shared().send(
      std::move(request), [success = std::move(success), fail = std::move(fail)](fnd::HttpResponse response) {
        deliver(
            std::move(response), success ? success : [](fnd::Value) {}, fail ? fail : [](const fnd::Error&) {});
      });
}

fnd::HttpClient::Handle HttpServer::apiFetchHomePageDataWithPara(const fnd::Value& para, Success success, Fail fail) {
  return sendRequestWithMethod("get", ServerEnvironment::communityUrl("/app/getHomeInfo.html"), para,
                               std::move(success), std::move(fail));
}

fnd::HttpClient::Handle HttpServer::apiFetchHomePageListDataWithPara(const fnd::Value& para, Success success,
                                                                     Fail fail) {
  return sendRequestWithMethod("get", ServerEnvironment::communityUrl("/app/getPreferentialGoodsList.html"), para,
                               std::move(success), std::move(fail));
}

}  // namespace mall
