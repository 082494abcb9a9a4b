/*
 * Sends the two coupon-event requests, the list and the claim, and turns their replies into
 * callbacks. Both go through one helper, which adds the bearer header and reduces a response to a
 * JSON object or to nothing. The public methods then judge that object by its own "success" and
 * "data", since a good HTTP status can still carry a refusal.
 */
#include "coupon/CouponEventModel.h"

#include <optional>
#include <utility>

#include "foundation/log.h"
#include "kit/Tools.h"
#include "network/JsonParseUtil.h"
#include "network/ServerEnvironment.h"
#include "network/UrlEncoder.h"
#include "network/SessionEnd.h"

namespace mall {

namespace {

// A GET on the interface base with the bearer header; the completion gets the parsed reply (an
// empty object for a body that is not JSON), or none after a failed transfer or an HTTP error.
fnd::HttpClient::Handle sendCouponEventRequest(const std::string& url,
                                               std::function<void(std::optional<fnd::Value>)> done) {
  fnd::HttpRequest request("GET", url);
  request.setHeader("Authorization", CommonModel::getToken());
  return SessionEnd::send(std::move(request), [done = std::move(done)](fnd::HttpResponse response) {
    if (!response.isSuccess()) {
      fnd::log("发生错误！" + (response.error ? response.error->localizedDescription + " (" +
                                                std::to_string(response.error->code) + ")"
                                          : "HTTP " + std::to_string(response.status)));
      return done(std::nullopt);
    }
    const std::string text = response.text();
    fnd::log(text);
    auto reply = JsonParseUtil::parseJSONData(text);
    // An array or a bare number also becomes an empty object, so callers can use find on the reply
    // without checking its type.
    done(reply && reply->is_object() ? std::move(*reply) : fnd::Value::object());
  });
}

// A missing key counts as 0, so a reply without "success" is taken as a refusal.
int wholeNumberOf(const fnd::Value& reply, const char* key) {
  auto it = reply.find(key);
  return it == reply.end() ? 0 : fnd::intValue(*it);
}

}  // namespace

fnd::HttpClient::Handle CouponEventModel::memberCoupon(CouponEventListBlock block) {
  return sendCouponEventRequest(ServerEnvironment::apiUrl(kListPath), [block = std::move(block)](
                                                                          std::optional<fnd::Value> reply) {
    auto finish = [&block](bool ok, const CouponEventList& events) {
      if (block) block(ok, events);
    };
    if (!reply || wholeNumberOf(*reply, "success") != 1) return finish(false, {});
    auto data = reply->find("data");
    // A missing "data" is a good answer with no events, while "data": null goes on to the alert
    // below.
    if (data == reply->end()) return finish(true, {});
    if (!data->is_array()) {
      Tools::alertWithMessage(kNoEventsText);
      return finish(false, {});
    }
    finish(true, fields_detail::makeFilledArray<CouponEventListModel>(*data));
  });
}

fnd::HttpClient::Handle CouponEventModel::receiveCoupon(const std::string& couponsId, CouponClaimBlock block) {
  // The id is escaped because it goes into the query, where a character such as "&" would end the
  // value early.
  const std::string url =
      ServerEnvironment::apiUrl(std::string(kClaimPath) + "?couponsId=" + UrlEncoder::encodeToPercentEscapeString(couponsId));
  return sendCouponEventRequest(url, [block = std::move(block)](std::optional<fnd::Value> reply) {
    const bool ok = reply && wholeNumberOf(*reply, "success") == 1 && wholeNumberOf(*reply, "data") == 1;
    // The caller hears the result before the alert appears. For example, success 1 with data 0
    // calls block(false), then shows any non-empty message text.
    if (block) block(ok);
    if (ok || !reply) return;
    auto message = reply->find("message");
    if (message != reply->end() && message->is_string() && !message->get<std::string>().empty())
      Tools::alertWithMessage(message->get<std::string>());
  });
}

}  // namespace mall
