/*
 * Builds requests from a client's stored header fields and time-out, sends them through
 * SessionEnd, and turns each finished transfer into a result or an error for the caller's
 * completion. One client hands over the body as text, the other as parsed JSON, and both refuse
 * replies through unacceptableReplyError. In each client the shorter send wraps its completion and
 * calls the longer one, so there is a single sending path. A decode step may have handled the
 * reply before the completion sees it; the completion then uses what that step left in
 * response.decoded.
 */
#include "network/AFHttpManager.h"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "foundation/lifetime.h"
#include "foundation/text.h"
#include "network/SessionSerializer.h"
#include "network/JsonParseUtil.h"
#include "network/SessionEnd.h"

namespace mall {

namespace {

constexpr std::array<std::string_view, 3> kSessionContentTypes = {"application/json", "text/json", "text/javascript"};
constexpr long kBadServerResponse = -1011;
constexpr long kCannotDecodeContentData = -1016;

// The session client's reading of a reply: the transport error, -1011 for the status, null for a
// blank body, -1016 for a content type it does not accept, the parse error, else the JSON.
std::variant<fnd::Value, fnd::Error> readSessionReply(const fnd::HttpResponse& response) {
  if (auto error = unacceptableReplyError(response)) return std::move(*error);
  // The blank test comes before the content-type test, so a 200 reply of type "text/html" holding
  // only spaces is read as null, not refused with -1016.
  if (response.body.find_first_not_of(" \t\r\n") == std::string::npos) return fnd::Value();
  if (std::find(kSessionContentTypes.begin(), kSessionContentTypes.end(), response.contentType) ==
      kSessionContentTypes.end())
    return fnd::Error::url(kCannotDecodeContentData,
                           "Request failed: unacceptable content-type: " + response.contentType);
  fnd::Error error;
  auto reply = JsonParseUtil::parseJSONData(response.text(), &error);
  if (!reply) return error;
  return std::move(*reply);
}

// A reply read by the session client, with what its caller made of it.
struct SessionReply {
  // Starts as a null value, the variant's first alternative, so a new SessionReply counts as a
  // success until a reading is stored in it.
  std::variant<fnd::Value, fnd::Error> parsed;
  std::any made;
};

bool queryMethod(std::string_view method) { return method == "GET" || method == "HEAD" || method == "DELETE"; }

// Both shareManager functions call this, and the static makes the registration happen once. The
// reset replaces each serializer whole, which drops its header fields and puts the time-outs back
// to 10 s and 60 s.
void registerClientResets() {
  static const bool once = [] {
    fnd::registerTestReset([] {
      AFHttpManager::shareManager().requestSerializer = HttpRequestSerializer(AFHttpManager::kTimeoutSeconds);
      HttpSessionManager::shareManager().requestSerializer = HttpRequestSerializer();
    });
    return true;
  }();
  (void)once;
}

}  // namespace

void MultipartFormData::appendPartWithFileData(std::string data, std::string name, std::string fileName,
                                               std::string mimeType) {
  request_.addFile(std::move(name), std::move(fileName), std::move(mimeType), std::move(data));
}

void MultipartFormData::appendPartWithFormData(std::string data, std::string name) {
  request_.addForm(std::move(name), std::move(data));
}

void HttpRequestSerializer::setValue(std::optional<std::string> value, std::string_view field) {
  // Field names match without regard to case: setting "authorization" replaces an earlier
  // "Authorization". Removing first keeps one entry per field, and with no value the removal is
  // all that happens.
  std::erase_if(headers_, [&](const auto& h) { return fnd::lowercase(h.first) == fnd::lowercase(field); });
  if (value) headers_.emplace_back(std::string(field), std::move(*value));
}

std::optional<std::string> HttpRequestSerializer::valueForHTTPHeaderField(std::string_view field) const {
  return fnd::headerValue(headers_, field);
}

fnd::HttpRequest HttpRequestSerializer::requestWithMethod(std::string_view method, const std::string& url,
                                                          const fnd::Value& parameters) const {
  fnd::HttpRequest request{std::string(method), url};
  // The fields are copied, so a later setValue does not reach a request that is already built.
  request.headers = headers_;
  request.timeoutSeconds = timeoutInterval;
  // The method is compared as written, in capitals: DELETE puts its parameters in the query, PUT
  // in the form.
  if (queryMethod(method)) request.query = formPairs(parameters);
  else request.form = formPairs(parameters);
  return request;
}

fnd::HttpRequest HttpRequestSerializer::multipartFormRequestWithMethod(std::string_view method, const std::string& url,
                                                                       const fnd::Value& parameters,
                                                                       const MultipartBodyBlock& body) const {
  fnd::HttpRequest request{std::string(method), url};
  request.headers = headers_;
  request.timeoutSeconds = timeoutInterval;
  request.form = formPairs(parameters);
  request.multipart = true;
  // formData refers to this local request, so the block must add its parts before it returns and
  // must not keep the reference.
  MultipartFormData formData(request);
  if (body) body(formData);
  return request;
}

std::optional<fnd::Error> unacceptableReplyError(const fnd::HttpResponse& response) {
  // A transport error wins over the status. Without one, a 404 gives -1011 with the text "Request
  // failed: (404)".
  if (response.error) return response.error;
  if (response.isSuccess()) return std::nullopt;
  return fnd::Error::url(kBadServerResponse, "Request failed: (" + std::to_string(response.status) + ")");
}

AFHttpManager& AFHttpManager::shareManager() {
  static AFHttpManager* manager = new AFHttpManager();  // lives for the whole process
  registerClientResets();
  return *manager;
}

fnd::HttpClient::Handle AFHttpManager::send(fnd::HttpRequest request, Completion done) {
  DecodedCompletion whole;
  // An empty completion stays empty here. Wrapped, it would pass the test for a missing completion
  // in the other send and throw when called.
  if (done)
    whole = [done = std::move(done)](std::string text, std::optional<fnd::Error> error, std::any) {
      done(std::move(text), std::move(error));
    };
  return send(std::move(request), std::move(whole), fnd::HttpDecode{});
}

fnd::HttpClient::Handle AFHttpManager::send(fnd::HttpRequest request, DecodedCompletion done, fnd::HttpDecode decode) {
  // The caller's step is wrapped so that it never sees a refused reply. For a large 500 page it
  // does not run, decoded is not filled by it, and the completion reports -1011 from the same
  // check.
  if (decode.work)
    decode.work = [work = std::move(decode.work)](fnd::HttpResponse& response) {
      if (!unacceptableReplyError(response)) work(response);
    };
  return SessionEnd::send(
      std::move(request),
      [done = std::move(done)](fnd::HttpResponse response) {
        if (!done) return;
        if (auto error = unacceptableReplyError(response)) return done({}, std::move(error), {});
        if (response.decoded.has_value()) return done({}, std::nullopt, std::move(response.decoded));
        done(response.text(), std::nullopt, {});
      },
      std::move(decode));
}

HttpSessionManager& HttpSessionManager::shareManager() {
  static HttpSessionManager* manager = new HttpSessionManager();  // lives for the whole process
  registerClientResets();
  return *manager;
}

fnd::HttpClient::Handle HttpSessionManager::send(fnd::HttpRequest request, Completion done) {
  ReadCompletion whole;
  if (done)
    whole = [done = std::move(done)](fnd::Value reply, std::optional<fnd::Error> error, std::any) {
      done(std::move(reply), std::move(error));
    };
  return send(std::move(request), std::move(whole), ReadReply());
}

fnd::HttpClient::Handle HttpSessionManager::send(fnd::HttpRequest request, ReadCompletion done, ReadReply read) {
  fnd::HttpDecode decode = largeReplyDecode([read = std::move(read)](const fnd::HttpResponse& response) {
    SessionReply reply{readSessionReply(response), {}};
    // The caller's step runs on a value only, which may be the null of a blank body; an error
    // stays in parsed and reaches the completion that way.
    if (auto* parsed = std::get_if<fnd::Value>(&reply.parsed); parsed && read) {
      reply.made = read(std::move(*parsed));
      reply.parsed = fnd::Value();
    }
    return std::any(std::move(reply));
  });
  return SessionEnd::send(
      std::move(request),
      [done = std::move(done)](fnd::HttpResponse response) {
        if (!done) return;
        SessionReply reply;
        // The pointer form of any_cast gives null instead of throwing when no decode step ran. The
        // reply is then read here, and made stays empty because the caller's step is not applied.
        if (auto* decoded = std::any_cast<SessionReply>(&response.decoded)) reply = std::move(*decoded);
        else reply.parsed = readSessionReply(response);
        if (auto* error = std::get_if<fnd::Error>(&reply.parsed)) return done(nullptr, std::move(*error), {});
        done(std::move(std::get<fnd::Value>(reply.parsed)), std::nullopt, std::move(reply.made));
      },
      std::move(decode));
}

}  // namespace mall
