/*
 * Turns a method code, an address and parameters into one HTTP request, sends it, and passes its
 * end first to the caller's block and then to NetConnectManager. The factories create the item,
 * build the request from the item's own address and parameters, and hand it to start, the one
 * place that sends. The pending callback holds a reference to the item, so the item outlives its
 * request even when the caller drops it. Cancelling gives up the request and with it the callback.
 */
#include "network/ConnectItem.h"

#include <atomic>
#include <utility>

#include "network/AFHttpManager.h"
#include "network/CommonModel.h"
#include "network/NetConnectManager.h"
#include "network/RequestModel.h"
#include "network/UrlEncoder.h"
#include "network/SessionEnd.h"

namespace mall {

namespace {

// Counting from 1 leaves 0 free to mean no item, and the atomic step gives items made on different
// threads different values.
std::atomic<ConnectItem::Hash> nextItemHash{1};

// Zero and negative values select the default: 15 stays 15, 0 becomes 30.
double timeoutOrDefault(double seconds) { return seconds > 0 ? seconds : ConnectItem::kDefaultTimeoutSeconds; }

// A parameter value as sent: a text as it is, anything else by its text form.
std::string paramText(const fnd::Value& value) {
  return value.is_string() ? value.get<std::string>() : fnd::textForm(value);
}

// The form requests (POST, PUT, DELETE) differ only in the method.
fnd::HttpRequest buildFormRequest(const char* method, const std::string& url, const fnd::Value& params,
                                  double timeoutSeconds) {
  fnd::HttpRequest request(method, url);
  request.addHeader("Authorization", CommonModel::getToken());
  request.ignoreLocalCache = true;
  // Parameters that are not an object add nothing, and the request goes out with an empty form.
  if (params.is_object())
    for (const auto& [key, value] : params.items()) request.addForm(key, paramText(value));
  request.timeoutSeconds = timeoutOrDefault(timeoutSeconds);
  return request;
}

}  // namespace

ConnectItem::ConnectItem(std::int32_t requestMethod, std::string url, fnd::Value params, double timeoutSeconds)
    : requestMethod(requestMethod),
      url(std::move(url)),
      params(std::move(params)),
      timeoutSeconds(timeoutSeconds),
      hash_(nextItemHash++) {}

// httpHandle_ is cleared by cancel alone, so an item whose request has already ended passes its
// old handle to the client here.
ConnectItem::~ConnectItem() { cancel(); }

// The comparison is one-sided: {a:1} equals {a:1, b:2}, but not the other way round. Time-outs are
// compared as stored, so 0 and 30 differ although both send 30 s.
bool ConnectItem::isEqual(const ConnectItem& other) const {
  if (url != other.url || requestMethod != other.requestMethod || timeoutSeconds != other.timeoutSeconds) return false;
  // Without an object there are no parameters to check, so the address, method and time-out decide
  // alone.
  if (!params.is_object()) return true;
  if (!other.params.is_object()) return params.empty();
  for (const auto& [key, value] : params.items()) {
    const auto found = other.params.find(key);
    if (found == other.params.end() || *found != value) return false;
  }
  return true;
}

void ConnectItem::cancel() {
  // The handle is zeroed before the client is called. Cancelling can release the callback's
  // reference to this item, and a second cancel, from the destructor for example, then finds 0 and
  // does nothing.
  if (httpHandle_ != 0) fnd::HttpClient::shared().cancel(std::exchange(httpHandle_, 0));
}

std::shared_ptr<ConnectItem> ConnectItem::initWithRequestMethod(std::int32_t requestMethod, std::string url,
                                                                fnd::Value params, double timeoutSeconds,
                                                                ConnectItemBlock block, bool logAddress,
                                                                std::optional<bool> awaitedAtExit,
                                                                bool withMemberToken, fnd::HttpDecode decode) {
  // The item must be owned by a shared_ptr before start, which calls shared_from_this; that is why
  // the constructor sends nothing. The arguments have been moved, so the request is built from
  // item->url and item->params.
  auto item = std::make_shared<ConnectItem>(requestMethod, std::move(url), std::move(params), timeoutSeconds);
  std::optional<fnd::HttpRequest> request;
  switch (requestMethod) {
    case RequestMethodGet:
      request = buildGetRequest(item->url, item->params, timeoutSeconds);
      break;
    case RequestMethodPost:
      request = buildPostRequest(item->url, item->params, timeoutSeconds);
      break;
    case RequestMethodPut:
      request = buildPutRequest(item->url, item->params, timeoutSeconds);
      break;
    case RequestMethodDelete:
      request = buildDeleteRequest(item->url, item->params, timeoutSeconds);
      break;
    // Another code leaves the request empty: the caller still gets an item, isStarted is false and
    // its block is never called.
    default:
      break;
  }
  item->start(std::move(request), std::move(block), logAddress, awaitedAtExit, withMemberToken, std::move(decode));
  return item;
}

std::shared_ptr<ConnectItem> ConnectItem::initWithRequestMethodForJson(std::int32_t requestMethod, std::string url,
                                                                       fnd::Value params, double timeoutSeconds,
                                                                       ConnectItemBlock block, bool logAddress,
                                                                       std::optional<bool> awaitedAtExit,
                                                                       bool withMemberToken, fnd::HttpDecode decode) {
  auto item = std::make_shared<ConnectItem>(requestMethod, std::move(url), std::move(params), timeoutSeconds);
  std::optional<fnd::HttpRequest> request;
  // Codes other than POST and GET leave the request empty, so start sends nothing for them.
  if (requestMethod == RequestMethodPost) request = buildPostRequestForJson(item->url, item->params, timeoutSeconds);
  else if (requestMethod == RequestMethodGet) request = buildGetRequest(item->url, item->params, timeoutSeconds);
  item->start(std::move(request), std::move(block), logAddress, awaitedAtExit, withMemberToken, std::move(decode));
  return item;
}

std::shared_ptr<ConnectItem> ConnectItem::initUploadPicRequestWith(std::string url, fnd::Value params, std::string pic,
                                                                   std::string picName, std::string key,
                                                                   ConnectItemBlock block) {
  // The stored time-out of 0 is not used for sending; buildUploadPicRequest sets 30 s itself.
  auto item = std::make_shared<ConnectItem>(RequestMethodPost, std::move(url), std::move(params), 0);
  auto request = buildUploadPicRequest(item->url, item->params, std::move(pic), std::move(picName), std::move(key));
  item->start(std::move(request), std::move(block), true);
  return item;
}

void ConnectItem::start(std::optional<fnd::HttpRequest> request, ConnectItemBlock block, bool logAddress,
                        std::optional<bool> awaitedAtExit, bool withMemberToken, fnd::HttpDecode decode) {
  if (!request) return;
  request->logAddress = logAddress;
  // Only a header that is already there is replaced, so a JSON POST, built without
  // "Authorization", does not gain one here.
  if (!withMemberToken && request->header("Authorization"))
    request->setHeader("Authorization", CommonModel::getApiTokenOnly());
  // With no value given, the request keeps its own setting.
  if (awaitedAtExit) request->awaitedAtExit = awaitedAtExit;
  // The callback holds the item until the request has ended or was cancelled.
  httpHandle_ = SessionEnd::send(
      std::move(*request),
      [self = shared_from_this(), block = std::move(block)](fnd::HttpResponse response) {
        std::optional<std::string> text;
        validResponseString(text, response);
        // For a 404 the text stays empty of a value, failure becomes -1011, and the item still
        // goes to requestFinished below because response.error is not set.
        std::optional<fnd::Error> failure = text ? std::nullopt : unacceptableReplyError(response);
        // The block runs before the manager is told, so the caller has its reply before the
        // manager lets the item go; self keeps the item alive through both calls.
        if (block) block(std::move(text), std::move(failure), std::move(response.decoded));
        if (response.error) self->requestFailed(response);
        else self->requestFinished(response);
      },
      std::move(decode));
}

// Reports no error even for a status such as 500: the manager learns of transport errors only,
// while the status failure goes to the block.
void ConnectItem::requestFinished(const fnd::HttpResponse&) {
  NetConnectManager::sharedInstance().didFinishedWithItems(*this, std::nullopt);
}

void ConnectItem::requestFailed(const fnd::HttpResponse& response) {
  NetConnectManager::sharedInstance().didFinishedWithItems(*this, response.error);
}

// Each pair is written with a trailing "&" and the last one is cut off: a=1 and b=2 give
// "?a=1&b=2&", then "?a=1&b=2". Keys are written as they are; only values are encoded.
fnd::HttpRequest ConnectItem::buildGetRequest(const std::string& url, const fnd::Value& params, double timeoutSeconds) {
  std::string address = url + "?";
  // The test for empty parameters also protects the "?", which pop_back would otherwise remove.
  if (params.is_object() && !params.empty()) {
    for (const auto& [key, value] : params.items())
      address.append(key).append("=").append(UrlEncoder::encodeToPercentEscapeString(paramText(value))).append("&");
    address.pop_back();
  }
  fnd::HttpRequest request("GET", std::move(address));
  request.addHeader("Authorization", CommonModel::getToken());
  request.timeoutSeconds = timeoutOrDefault(timeoutSeconds);
  return request;
}

fnd::HttpRequest ConnectItem::buildPostRequest(const std::string& url, const fnd::Value& params,
                                               double timeoutSeconds) {
  return buildFormRequest("POST", url, params, timeoutSeconds);
}

fnd::HttpRequest ConnectItem::buildPutRequest(const std::string& url, const fnd::Value& params, double timeoutSeconds) {
  return buildFormRequest("PUT", url, params, timeoutSeconds);
}

fnd::HttpRequest ConnectItem::buildDeleteRequest(const std::string& url, const fnd::Value& params,
                                                 double timeoutSeconds) {
  return buildFormRequest("DELETE", url, params, timeoutSeconds);
}

fnd::HttpRequest ConnectItem::buildPostRequestForJson(const std::string& url, const fnd::Value& params,
                                                      double timeoutSeconds) {
  fnd::HttpRequest request("POST", url);
  request.ignoreLocalCache = true;
  request.addHeader("Content-Type", "application/json; encoding=utf-8");
  request.addHeader("Accept", "application/json");
  // Empty parameters, or ones that are not an object, send the POST without setting a body.
  if (params.is_object() && !params.empty()) request.setBody(fnd::toJson(params, true), "");
  request.timeoutSeconds = timeoutOrDefault(timeoutSeconds);
  return request;
}

fnd::HttpRequest ConnectItem::buildUploadPicRequest(const std::string& url, const fnd::Value& params, std::string pic,
                                                    std::string picName, std::string key) {
  fnd::HttpRequest request("POST", url);
  request.addHeader("Authorization", CommonModel::getToken());
  request.ignoreLocalCache = true;
  // The picture's bytes are moved into the request, so they are not copied here.
  request.addFile(std::move(key), std::move(picName), "image/png", std::move(pic));
  if (params.is_object())
    for (const auto& [name, value] : params.items()) request.setForm(name, paramText(value));
  request.timeoutSeconds = kDefaultTimeoutSeconds;
  return request;
}

// Leaves text untouched on failure, so the caller must pass it in without a value. A 2xx reply
// with an empty body sets an empty string, which start tells apart from a failure.
void ConnectItem::validResponseString(std::optional<std::string>& text, const fnd::HttpResponse& response) {
  if (response.isSuccess()) text = response.text();
}

}  // namespace mall
