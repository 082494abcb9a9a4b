#include "network/HttpServer.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/http_client.h"
#include "foundation/run_loop.h"
#include "network/ServerEnvironment.h"
#include "network/SessionSerializer.h"

namespace mall {

namespace {

// The reply as the success or failure the caller sees (a large one parsed off the main loop).
void deliver(fnd::HttpResponse response, const HttpServer::Success& success, const HttpServer::Fail& fail) {
  JsonReply reply = takeJsonReply(response);
  if (auto* error = std::get_if<fnd::Error>(&reply)) return fail(*error);
  success(std::move(std::get<fnd::Value>(reply)));
}

constexpr const char* kHomeInfoPath = "/app/getHomeInfo.html";
constexpr const char* kGoodsListPath = "/app/getPreferentialGoodsList.html";

fnd::HttpRequest getRequest(const std::string& path, const fnd::Value& parameters) {
  fnd::HttpRequest request("GET", path);
  request.timeoutSeconds = HttpServer::kTimeoutSeconds;
  request.query = formPairs(parameters);
  return request;
}

// A request sent ahead of its caller (HttpServer::prefetch), until the caller takes it.
struct Prefetched {
  std::string address;  // the full address, query included, as sent
  std::chrono::steady_clock::time_point sent;
  fnd::HttpClient::Handle handle = 0;
  std::optional<fnd::HttpResponse> response;     // once answered before it was taken
  std::function<void(fnd::HttpResponse)> taker;  // once taken before it was answered
};

// The requests sent ahead and not yet taken (the main loop's only).
std::vector<std::shared_ptr<Prefetched>>& prefetchedRequests() {
  static std::vector<std::shared_ptr<Prefetched>> list;
  return list;
}

// The request sent ahead as `request`, taken out of the list; those left too long are dropped.
std::shared_ptr<Prefetched> takePrefetched(const fnd::HttpRequest& request) {
  auto& list = prefetchedRequests();
  if (list.empty()) return nullptr;
  const auto now = std::chrono::steady_clock::now();
  const auto limit = std::chrono::duration<double>(HttpServer::kPrefetchSeconds);
  std::erase_if(list, [&](const std::shared_ptr<Prefetched>& ahead) {
    if (now - ahead->sent <= limit) return false;
    fnd::HttpClient::shared().cancel(ahead->handle);  // nothing once answered
    return true;
  });
  const std::string address = request.fullUrl();
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& ahead) { return ahead->address == address; });
  if (it == list.end()) return nullptr;
  auto ahead = *it;
  list.erase(it);
  // Neither answered nor still under way: cancelled (all requests are, at a test's end).
  if (!ahead->response && !fnd::HttpClient::shared().isLive(ahead->handle)) return nullptr;
  return ahead;
}

}  // namespace

void HttpServer::prefetch(const std::string& path, const fnd::Value& parameters) {
  fnd::HttpRequest request = getRequest(path, parameters);
  auto ahead = std::make_shared<Prefetched>();
  ahead->address = request.fullUrl();
  ahead->sent = std::chrono::steady_clock::now();
  ahead->handle = fnd::HttpClient::shared().send(
      std::move(request),
      [ahead](fnd::HttpResponse response) {
        if (auto taker = std::exchange(ahead->taker, nullptr)) return taker(std::move(response));
        ahead->response = std::move(response);
      },
      jsonReplyDecode());
  prefetchedRequests().push_back(std::move(ahead));
}

void HttpServer::dropPrefetched() {
  for (const auto& ahead : std::exchange(prefetchedRequests(), {})) fnd::HttpClient::shared().cancel(ahead->handle);
}

void HttpServer::prefetchHomePage(const fnd::Value& dataPara, const fnd::Value& listPara) {
  prefetch(ServerEnvironment::communityUrl(kHomeInfoPath), dataPara);
  prefetch(ServerEnvironment::communityUrl(kGoodsListPath), listPara);
}

fnd::HttpClient::Handle HttpServer::sendRequestWithMethod(std::string_view method, const std::string& path,
                                                          const fnd::Value& parameters, Success success, Fail fail) {
  if (method != "get") {
    fnd::dispatch::main([fail = std::move(fail)] {
      if (fail) fail(fnd::Error::url(fnd::URLError::UnsupportedURL, "unsupported method"));
    });
    return 0;
  }
  fnd::HttpRequest request = getRequest(path, parameters);
  auto give = [success = std::move(success), fail = std::move(fail)](fnd::HttpResponse response) {
    deliver(
        std::move(response), success ? success : [](fnd::Value) {}, fail ? fail : [](const fnd::Error&) {});
  };
  if (auto ahead = takePrefetched(request)) {
    if (!ahead->response) {
      ahead->taker = std::move(give);
      return ahead->handle;
    }
    fnd::dispatch::main(
        [give = std::move(give), response = std::move(*ahead->response)]() mutable { give(std::move(response)); });
    return 0;
  }
  return fnd::HttpClient::shared().send(std::move(request), std::move(give), jsonReplyDecode());
}

fnd::HttpClient::Handle HttpServer::apiFetchHomePageDataWithPara(const fnd::Value& para, Success success, Fail fail) {
  return sendRequestWithMethod("get", ServerEnvironment::communityUrl(kHomeInfoPath), para, std::move(success),
                               std::move(fail));
}

fnd::HttpClient::Handle HttpServer::apiFetchHomePageListDataWithPara(const fnd::Value& para, Success success,
                                                                     Fail fail) {
  return sendRequestWithMethod("get", ServerEnvironment::communityUrl(kGoodsListPath), para, std::move(success),
                               std::move(fail));
}

}  // namespace mall
