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

  // The longest a prefetched request waits to be asked for; then it is dropped. Longer than the
  // launch's longest wait for the store (its token, 15 s).
  static constexpr double kPrefetchSeconds = 20;
  // Sends now the GET that sendRequestWithMethod("get", path, parameters, ...) would send, for a
  // caller that is about to ask for it (a first screen while the launch still runs): the first such
  // call within kPrefetchSeconds takes its reply, or waits for it, instead of asking the store again.
  // A reply already in is handed over on the next turn of the loop; that call's handle is then 0.
  // On the main loop.
  static void prefetch(const std::string& path, const fnd::Value& parameters);
  // The two requests above prefetched, with these parameters.
  static void prefetchHomePage(const fnd::Value& dataPara, const fnd::Value& listPara);
  // Drops the prefetched requests not taken, stopping those still under way.
  static void dropPrefetched();
};

}  // namespace mall
