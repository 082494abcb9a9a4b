#pragma once
// One HTTP call of the main request path: builds the request for its method code (query GET,
// form POST, PUT and DELETE, JSON POST, picture upload), adds the bearer header, sends it through
// the shared HTTP client and hands the reply text back (none for a transport error or a status
// outside 2xx, with that failure). When its request has ended it reports itself to the connection
// manager.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/http_client.h"
#include "foundation/value.h"

namespace mall {

// Receives the reply text, or none and the failure: the transport's error, or -1011 for a status
// outside 200 to 299; and what the item's decode step made of a large reply (then in place of its
// text, which is empty), else nothing.
using ConnectItemBlock =
    std::function<void(std::optional<std::string> text, std::optional<fnd::Error> failure, std::any decoded)>;

class ConnectItem : public std::enable_shared_from_this<ConnectItem> {
 public:
  using Hash = std::uint64_t;
  static constexpr double kDefaultTimeoutSeconds = 30;

  // Stores the four values; builds and sends nothing.
  ConnectItem(std::int32_t requestMethod, std::string url, fnd::Value params, double timeoutSeconds);
  ~ConnectItem();  // cancels a request still running; its callback will not run
  ConnectItem(const ConnectItem&) = delete;
  ConnectItem& operator=(const ConnectItem&) = delete;

  // Items whose request is already started: GET, POST, PUT or DELETE by the code (nothing is
  // sent for another code); the JSON variant (POST as JSON, GET as above, nothing for 2 and 3);
  // the picture upload. `logAddress` false keeps the address out of the log; `awaitedAtExit` as
  // fnd::HttpRequest's; `withMemberToken` false sends the bearer value without the member token;
  // `decode` as the HTTP client's (a large reply parsed off the main loop).
  static std::shared_ptr<ConnectItem> initWithRequestMethod(std::int32_t requestMethod, std::string url,
                                                            fnd::Value params, double timeoutSeconds,
                                                            ConnectItemBlock block, bool logAddress = true,
                                                            std::optional<bool> awaitedAtExit = std::nullopt,
                                                            bool withMemberToken = true, fnd::HttpDecode decode = {});
  static std::shared_ptr<ConnectItem> initWithRequestMethodForJson(std::int32_t requestMethod, std::string url,
                                                                   fnd::Value params, double timeoutSeconds,
                                                                   ConnectItemBlock block, bool logAddress = true,
                                                                   std::optional<bool> awaitedAtExit = std::nullopt,
                                                                   bool withMemberToken = true, fnd::HttpDecode decode = {});
  static std::shared_ptr<ConnectItem> initUploadPicRequestWith(std::string url, fnd::Value params, std::string pic,
                                                               std::string picName, std::string key,
                                                               ConnectItemBlock block);

  // The requests. GET: the address, "?" and key=value pairs in the parameters' order, values
  // percent-encoded (a bare "?" without parameters). POST, PUT, DELETE: the address unchanged
  // and the parameters as a form body. JSON POST: pretty-printed JSON body, no "Authorization".
  // Upload: multipart with the picture ("image/png") and the parameters; always 30 s. Time-out:
  // `timeoutSeconds` when above 0, else 30 s.
  static fnd::HttpRequest buildGetRequest(const std::string& url, const fnd::Value& params, double timeoutSeconds);
  static fnd::HttpRequest buildPostRequest(const std::string& url, const fnd::Value& params, double timeoutSeconds);
  static fnd::HttpRequest buildPutRequest(const std::string& url, const fnd::Value& params, double timeoutSeconds);
  static fnd::HttpRequest buildDeleteRequest(const std::string& url, const fnd::Value& params, double timeoutSeconds);
  static fnd::HttpRequest buildPostRequestForJson(const std::string& url, const fnd::Value& params,
                                                  double timeoutSeconds);
  static fnd::HttpRequest buildUploadPicRequest(const std::string& url, const fnd::Value& params, std::string pic,
                                                std::string picName, std::string key);

  // Sets `text` to the reply body when the request had no error and a 2xx status; else leaves it.
  static void validResponseString(std::optional<std::string>& text, const fnd::HttpResponse& response);

  // The item's identity, handed to callers as the request's handle (never 0).
  Hash hash() const { return hash_; }
  // Same address, method code and time-out, and every parameter of this item has an equal value
  // in the other's (parameters only the other has are not compared).
  bool isEqual(const ConnectItem& other) const;

  // The item's request has ended: reported to the connection manager, which lets the item go.
  // Finished: the request came back (any HTTP status); failed: it ended with the transport's error.
  void requestFinished(const fnd::HttpResponse& response);
  void requestFailed(const fnd::HttpResponse& response);

  // Whether a request was sent for this item.
  bool isStarted() const { return httpHandle_ != 0; }
  // Stops the request; its callback will not run.
  void cancel();

  std::int32_t requestMethod;
  std::string url;
  fnd::Value params;
  double timeoutSeconds;

 private:
  // Sends the request built for the item; nothing for none.
  void start(std::optional<fnd::HttpRequest> request, ConnectItemBlock block, bool logAddress,
             std::optional<bool> awaitedAtExit = std::nullopt, bool withMemberToken = true, fnd::HttpDecode decode = {});

  Hash hash_;
  fnd::HttpClient::Handle httpHandle_ = 0;
};

}  // namespace mall
