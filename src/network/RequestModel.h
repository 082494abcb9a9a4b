#pragma once
// The request descriptor of the main request path: address, parameters, method code and
// time-out of one request. A feature's request model fills one and hands it to the main path.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/value.h"

namespace mall {

// HTTP method codes; no other code is sent.
enum RequestMethod : std::int32_t {
  RequestMethodGet = 0,
  RequestMethodPost = 1,
  RequestMethodPut = 2,
  RequestMethodDelete = 3,
};

// "GET", "POST", "PUT", "DELETE"; nothing for another code.
std::optional<std::string_view> requestMethodName(std::int32_t code);

class RequestModel {
 public:
  // Stores the address, a copy of the parameters (an empty dictionary for anything that is not
  // one), the method code and the default time-out 0.
  RequestModel(std::string url, const fnd::Value& params, std::int32_t requestMethod);
  // POST.
  RequestModel(std::string url, const fnd::Value& params);

  static std::shared_ptr<RequestModel> make(std::string url, const fnd::Value& params, std::int32_t requestMethod) {
    return std::make_shared<RequestModel>(std::move(url), params, requestMethod);
  }

  // A new dictionary with the same entries; no common parameters are added.
  static fnd::Value concatCommonParamsWithOrigin(const fnd::Value& origin);
  // True when the address is not empty.
  bool isRequestValid() const { return !url.empty(); }

  std::string url;
  fnd::Value params;
  std::int32_t requestMethod = RequestMethodPost;
  double timeoutSeconds = 0;  // 0: the main path's default
  std::int32_t tag = 0;       // free for callers
  bool logAddress = true;     // false: the address carries a secret and stays out of the log
  // A change the store keeps, which a quit waits for (fnd::HttpRequest::awaitedAtExit); unset:
  // every method but GET. A GET that changes the member's data (the logout) says so.
  std::optional<bool> awaitedAtExit;
  // false: the bearer value carries the API token alone, without the member token (the launch's
  // requests that go out before the member is read).
  bool withMemberToken = true;
};

}  // namespace mall
