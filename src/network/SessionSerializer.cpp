/*
 * Turns parameter values into form pairs and HTTP replies into JSON or an error. A reply can be
 * read in two places: the decode step reads a large one early and leaves the result in
 * response.decoded, and takeJsonReply picks that up or, finding none, reads the body itself. Both
 * go through readJsonReply, so the outcome is the same either way.
 */
#include "network/SessionSerializer.h"

#include <algorithm>
#include <any>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "network/JsonParseUtil.h"

namespace mall {

namespace {

constexpr std::array<std::string_view, 4> kAcceptedJsonTypes = {"text/plain", "text/javascript", "application/json",
                                                                "text/html"};

void appendFormPairs(const std::string& key, const fnd::Value& value, fnd::HttpPairs& out) {
  if (value.is_object()) {
    std::vector<std::string> keys;
    for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    // {"a": {"c": [1, 2], "b": 3}} gives a[b]=3, a[c][]=1, a[c][]=2; an empty object or array
    // gives no pair.
    for (const std::string& k : keys) appendFormPairs(key.empty() ? k : key + "[" + k + "]", value[k], out);
  } else if (value.is_array()) {
    for (const fnd::Value& e : value) appendFormPairs(key + "[]", e, out);
  } else if (!key.empty()) {
    out.emplace_back(key, fnd::textForm(value));
  }
}

}  // namespace

fnd::HttpPairs formPairs(const fnd::Value& parameters) {
  fnd::HttpPairs out;
  if (parameters.is_object()) appendFormPairs({}, parameters, out);
  return out;
}

std::variant<fnd::Value, fnd::Error> readJsonReply(const fnd::HttpResponse& response) {
  if (response.error) return *response.error;
  if (!response.isSuccess()) return fnd::Error::url(-1011, "Request failed: " + std::to_string(response.status));
  // Comes before the content type check, so a 2xx reply without a body succeeds even when it names
  // no type.
  if (response.body.empty()) return fnd::Value();
  if (std::find(kAcceptedJsonTypes.begin(), kAcceptedJsonTypes.end(), response.contentType) == kAcceptedJsonTypes.end())
    return fnd::Error::url(-1016, "Request failed: unacceptable content-type: " + response.contentType);
  fnd::Error error;
  auto reply = JsonParseUtil::parseJSONData(response.text(), &error);
  if (!reply) return error;
  return std::move(*reply);
}

}  // namespace mall

namespace mall {

fnd::HttpDecode largeReplyDecode(std::function<std::any(const fnd::HttpResponse&)> read) {
  return {[read = std::move(read)](fnd::HttpResponse& response) {
            std::any made = read(response);
            if (!made.has_value()) return;
            response.decoded = std::move(made);
            std::string().swap(response.body);  // the bytes go here, not on the main loop
          },
          kLargeReplyBytes};
}

fnd::HttpDecode jsonReplyDecode() {
  // An error is kept as a value too: with the body gone, reading a 2xx reply again would find it
  // empty and return null as a success.
  return largeReplyDecode([](const fnd::HttpResponse& response) { return std::any(readJsonReply(response)); });
}

JsonReply takeJsonReply(fnd::HttpResponse& response) {
  // The kept reply is moved out, so take it once per response.
  if (auto* reply = std::any_cast<JsonReply>(&response.decoded)) return std::move(*reply);
  return readJsonReply(response);
}

}  // namespace mall
