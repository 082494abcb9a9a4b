/*
 * Sends POST, GET and picture requests in two layers: synchronous functions that return the reply
 * text or nothing, and wrappers that run them on a background thread. No network and a bad status
 * both come back as an empty optional. The finishing step turns that, or the text, into a
 * dictionary with a status mark, so a completion tests one field whatever went wrong.
 */
#include "network/HttpRequest.h"

#include "foundation/http_client.h"
#include "foundation/run_loop.h"
#include "foundation/url.h"
#include "network/GetNetworkInfoModel.h"
#include "network/JsonParseUtil.h"

namespace mall {

namespace {
constexpr double kDefaultTimeout = 60;
constexpr double kPictureTimeout = 30;
constexpr const char* kRequestField = "requestapp";

std::string escaped(std::string_view text) { return fnd::percentEncode(text, fnd::kURLUnreservedSet); }

// The address, "?" and key=escaped(value) pairs joined by "&", in the dictionary's order.
std::string withQuery(const std::string& url, const fnd::Value& dictionary) {
  std::string out = url + "?";
  // An empty dictionary leaves the address with a bare "?"; without this test pop_back would
  // remove that "?" instead of a trailing "&".
  if (dictionary.is_object() && !dictionary.empty()) {
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
      out += it.key() + "=" + escaped(fnd::textForm(*it)) + "&";
    out.pop_back();
  }
  return out;
}

void addForm(fnd::HttpRequest& request, const fnd::Value& dictionary) {
  if (!dictionary.is_object()) return;
  for (auto it = dictionary.begin(); it != dictionary.end(); ++it) request.addForm(it.key(), fnd::textForm(*it));
}

std::optional<std::string> send(fnd::HttpRequest request, double timeoutSeconds) {
  if (GetNetworkInfoModel::getNetworkType() == 0) return std::nullopt;
  request.timeoutSeconds = timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeout;
  auto response = fnd::HttpClient::shared().sendSync(std::move(request));
  if (!response.isSuccess()) return std::nullopt;
  return response.text();
}

// Runs `work` on a background thread and hands its reply to the block on the main loop.
void inBackground(std::function<std::optional<std::string>()> work, HttpRequest::MainBlock block) {
  fnd::dispatch::background<std::optional<std::string>>(
      std::move(work),
      [block = std::move(block)](std::optional<std::string> text) { HttpRequest::setRequestFinishBlock(text, block); });
}

fnd::Value requestappField(const RequestModel& request) {
  return fnd::Value{{kRequestField, JsonParseUtil::convertDicToJsonString(request.params)}};
}
}  // namespace

void HttpRequest::doRIAHttpRequest(const RequestModel& request, MainBlock block) {
  if (request.requestMethod == RequestMethodPost) doRIAHttpPost(request, std::move(block));
  else if (request.requestMethod == RequestMethodGet) doRIAHttpGet(request, std::move(block));
}

void HttpRequest::doRIAHttpPost(const RequestModel& request, MainBlock block) {
  // An invalid request returns here without sending and without calling the block.
  if (!request.isRequestValid()) return;
  // The captures are filled on the calling thread, JSON text included, so the job holds its own
  // values and does not touch `request`, a reference that need not outlive this call.
  inBackground([url = request.url, timeout = request.timeoutSeconds,
                fields = requestappField(request)] { return postRequest(url, timeout, fields); },
               std::move(block));
}

void HttpRequest::doRIAHttpGet(const RequestModel& request, MainBlock block) {
  if (!request.isRequestValid()) return;
  // withQuery escapes the value once more, so a "{" travels as %25257B: %7B, then %257B here, then
  // the third pass. The receiver has to undo as many passes.
  const fnd::Value fields{{kRequestField, escaped(escaped(JsonParseUtil::convertDicToJsonString(request.params)))}};
  inBackground(
      [url = request.url, timeout = request.timeoutSeconds, fields] { return getRequest(url, timeout, fields); },
      std::move(block));
}

void HttpRequest::doPicPostRequest(const RequestModel& request, std::string png, std::string picName, std::string key,
                                   MainBlock block) {
  if (!request.isRequestValid()) return;
  inBackground(
      [url = request.url, fields = requestappField(request), png = std::move(png), picName = std::move(picName),
       key = std::move(key)]() -> std::optional<std::string> {
        auto text = postPicRequest(url, fields, png, picName, key);
        // The empty test must come before front(), which is undefined on an empty string. A reply
        // such as "<html>" becomes nothing here, so the block sees riaStatus -1 and not the -2 of
        // a text that fails to parse.
        if (!text || text->empty() || text->front() != '{') return std::nullopt;
        return text;
      },
      std::move(block));
}

void HttpRequest::doCommonHttpPost(const std::string& url, double timeoutSeconds, const fnd::Value& dictionary,
                                   MainBlock block) {
  // Unlike the RIA senders, this one sends each entry as a form field of its own instead of
  // wrapping them in "requestapp", and makes no validity check first.
  inBackground([url, timeoutSeconds, dictionary] { return postRequest(url, timeoutSeconds, dictionary); },
               std::move(block));
}

void HttpRequest::doCommonHttpGet(const std::string& url, double timeoutSeconds, const fnd::Value& dictionary,
                                  MainBlock block) {
  inBackground([url, timeoutSeconds, dictionary] { return getRequest(url, timeoutSeconds, dictionary); },
               std::move(block));
}

std::optional<std::string> HttpRequest::postRequest(const std::string& url, double timeoutSeconds,
                                                    const fnd::Value& dictionary) {
  fnd::HttpRequest request("POST", url);
  addForm(request, dictionary);
  return send(std::move(request), timeoutSeconds);
}

std::optional<std::string> HttpRequest::getRequest(const std::string& url, double timeoutSeconds,
                                                   const fnd::Value& dictionary) {
  return send(fnd::HttpRequest("GET", withQuery(url, dictionary)), timeoutSeconds);
}

std::optional<std::string> HttpRequest::postPicRequest(const std::string& url, const fnd::Value& dictionary,
                                                       std::string png, std::string picName, std::string key) {
  fnd::HttpRequest request("POST", url);
  addForm(request, dictionary);
  request.addFile(std::move(key), std::move(picName), "image/png", std::move(png));
  // The model's own timeoutSeconds has no effect on this path.
  return send(std::move(request), kPictureTimeout);
}

fnd::Value HttpRequest::markedReply(const std::optional<std::string>& text) {
  if (!text) return fnd::Value{{"riaStatus", -1}};
  auto parsed = JsonParseUtil::parseJSONData(*text);
  // This -2 comes alone, while the -2 below keeps the server's fields, so a caller cannot count on
  // finding a message beside it.
  if (!parsed || !parsed->is_object()) return fnd::Value{{"riaStatus", -2}};
  fnd::Value reply = std::move(*parsed);
  // Presence is tested first, so a reply without "status" counts as failed however a missing value
  // would read as a number.
  const bool ok = reply.contains("status") && fnd::intValue(reply["status"]) == 0;
  // Replaces a "riaStatus" the server may have sent and leaves the other fields:
  // {"status":0,"a":1} gains 0, {"status":5} gains -2.
  reply["riaStatus"] = ok ? 0 : -2;
  return reply;
}

void HttpRequest::setRequestFinishBlock(const std::optional<std::string>& text, const MainBlock& block) {
  // The text is parsed in this call, which for the background senders means on the main loop;
  // without a block the parse is skipped.
  if (block) block(markedReply(text));
}

}  // namespace mall
