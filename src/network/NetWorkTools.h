#pragma once
// The shared session client of a few cart, coupon and order requests: a GET with the parameters
// as the query or a POST with them as a form body (the standard form encoding), sent with the
// headers of the request serializer the caller assigned just before, and a JSON reply
// (text/plain, text/javascript, application/json or text/html). The completion gets (reply, none)
// or (none, error) on the main loop; nothing is shown.
//
//   auto& tools = NetWorkTools::sharedTools();
//   tools.requestSerializer = tools.customHeader();
//   page->keep(fnd::cancelling(tools.request(1, url, params, fnd::weakly(page, ...))));
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/value.h"

namespace mall {

// Headers and time-out a request is made with.
struct RequestSerializer {
  static constexpr double kDefaultTimeoutSeconds = 60;
  fnd::HttpPairs headers;
  double timeoutSeconds = kDefaultTimeoutSeconds;
  std::optional<bool> awaitedAtExit;  // as fnd::HttpRequest's
  // Replaces the header of that name.
  void setValue(std::string value, const std::string& header);
};

// (reply, none) or (none, error): exactly one is present.
using NetWorkToolsFinishedBlock = std::function<void(std::optional<fnd::Value> reply, std::optional<fnd::Error> error)>;

class NetWorkTools {
 public:
  static NetWorkTools& sharedTools();
  NetWorkTools(const NetWorkTools&) = delete;
  NetWorkTools& operator=(const NetWorkTools&) = delete;

  // A fresh serializer (60 s) with "Authorization" set to the bearer value.
  static RequestSerializer customHeader();
  // Method 1 sends GET, any other value POST. Returns the request's handle.
  fnd::HttpClient::Handle request(std::uint64_t method, const std::string& urlString, const fnd::Value& parameters,
                                  NetWorkToolsFinishedBlock finished);

  // The serializer of the next request: whatever the last caller assigned.
  RequestSerializer requestSerializer;

 private:
  NetWorkTools() = default;
};

}  // namespace mall
