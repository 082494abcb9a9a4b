#pragma once
// The two shared HTTP clients of the interface client (network/WebService.h):
//   AFHttpManager       the form client: parameters as the query of a GET or the form body of a
//                       POST, 10 s, the reply taken as text whatever its content type; a status
//                       outside 200 to 299 fails;
//   HttpSessionManager  the session client: replies parsed as JSON of the content types
//                       "application/json", "text/json" and "text/javascript"; it carries the
//                       multipart uploads.
// Each keeps a request serializer whose header fields go with every request it builds. Both
// are made on first use and live for the whole process; their completions run on the main loop.
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/value.h"

namespace mall {

// A multipart form being built by a caller's body block: its parts follow the parameters.
class MultipartFormData {
 public:
  explicit MultipartFormData(fnd::HttpRequest& request) : request_(request) {}
  void appendPartWithFileData(std::string data, std::string name, std::string fileName, std::string mimeType);
  void appendPartWithFormData(std::string data, std::string name);

 private:
  fnd::HttpRequest& request_;
};
using MultipartBodyBlock = std::function<void(MultipartFormData& formData)>;

// Builds the requests of a client: its header fields and time-out on each.
class HttpRequestSerializer {
 public:
  // The platform's default request time-out.
  static constexpr double kDefaultTimeoutSeconds = 60;
  explicit HttpRequestSerializer(double timeoutSeconds = kDefaultTimeoutSeconds) : timeoutInterval(timeoutSeconds) {}

  double timeoutInterval;
  // Sets (or, with nothing, removes) a header field of every later request.
  void setValue(std::optional<std::string> value, std::string_view field);
  std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;

  // GET, HEAD and DELETE carry the parameters as the query, other methods as the form body.
  fnd::HttpRequest requestWithMethod(std::string_view method, const std::string& url,
                                     const fnd::Value& parameters) const;
  // A multipart request: the parameters as text fields, then what `body` appends.
  fnd::HttpRequest multipartFormRequestWithMethod(std::string_view method, const std::string& url,
                                                  const fnd::Value& parameters, const MultipartBodyBlock& body) const;

 private:
  fnd::HttpPairs headers_;
};

class AFHttpManager {
 public:
  static constexpr double kTimeoutSeconds = 10;
  // The reply body as text, or the error (transport, or a status outside 200 to 299).
  using Completion = std::function<void(std::string replyText, std::optional<fnd::Error> error)>;

  // With a decode step for large replies (fnd::HttpDecode), run off the main loop on an accepted
  // reply only: the completion gets what it left in the response, and then no text; for a reply
  // it did not run on, the text and nothing decoded.
  using DecodedCompletion =
      std::function<void(std::string replyText, std::optional<fnd::Error> error, std::any decoded)>;

  static AFHttpManager& shareManager();

  HttpRequestSerializer requestSerializer{kTimeoutSeconds};
  fnd::HttpClient::Handle send(fnd::HttpRequest request, Completion done);
  fnd::HttpClient::Handle send(fnd::HttpRequest request, DecodedCompletion done, fnd::HttpDecode decode);

 private:
  AFHttpManager() = default;
};

class HttpSessionManager {
 public:
  // The parsed reply (null for an empty body), or the error (transport, a status outside 200 to
  // 299, a content type it does not accept, a body that is not JSON).
  using Completion = std::function<void(fnd::Value reply, std::optional<fnd::Error> error)>;
  // What a caller makes of a parsed reply. For a large reply it runs off the main loop with the
  // parse, and the completion gets what it made and a null reply (the parsed one let go there);
  // for a shorter reply the completion gets the reply and nothing made.
  using ReadReply = std::function<std::any(fnd::Value reply)>;
  using ReadCompletion = std::function<void(fnd::Value reply, std::optional<fnd::Error> error, std::any made)>;

  static HttpSessionManager& shareManager();

  HttpRequestSerializer requestSerializer;
  // A data task, or an upload task for a multipart request: the same transfer here. A reply of
  // kLargeReplyBytes or more is parsed off the main loop.
  fnd::HttpClient::Handle send(fnd::HttpRequest request, Completion done);
  fnd::HttpClient::Handle send(fnd::HttpRequest request, ReadCompletion done, ReadReply read);

 private:
  HttpSessionManager() = default;
};

// The error of a finished transfer that a client refuses: the transport error, or -1011 for a
// status outside 200 to 299 (nothing for an accepted reply).
std::optional<fnd::Error> unacceptableReplyError(const fnd::HttpResponse& response);

}  // namespace mall
