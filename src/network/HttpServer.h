#pragma once
// The community home client: plain GETs of the community site for the Home tab, with their own
// settings (15 s, JSON replies of the types text/plain, text/javascript, application/json and
// text/html, certificates verified) and no "Authorization" header. The caller gets the parsed
// reply (null for an empty body; a large one parsed off the main loop, and handed over to keep)
// or the error, on the main loop; nothing is shown. Each call returns
// the request's handle (0 when nothing was sent), so that a screen can cancel what it started
// (keep(fnd::cancelling(handle))).
#include <functional>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/value.h"

namespace mall {

class HttpServer {
 public:
  using Success = std::function<void(fnd::Value reply)>;
  using Fail = std::function<void(const fnd::Error& error)>;

  static constexpr double kTimeoutSeconds = 15;

  // With the method "get": a GET of `path` (a full address) with the parameters as its query.
  // Other methods are not supported and fail at once.
  static fnd::HttpClient::Handle sendRequestWithMethod(std::string_view method, const std::string& path,
                                                       const fnd::Value& parameters, Success success, Fail fail);
  // CommunityBaseUrl + "/app/getHomeInfo.html".
  static fnd::HttpClient::Handle apiFetchHomePageDataWithPara(const fnd::Value& para, Success success, Fail fail);
  // CommunityBaseUrl + "/app/getPreferentialGoodsList.html".
  static fnd::HttpClient::Handle apiFetchHomePageListDataWithPara(const fnd::Value& para, Success success, Fail fail);
};

}  // namespace mall
