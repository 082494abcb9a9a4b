/*
 * Turns request descriptors into connect items, keeps the started ones in connItems_ by hash and
 * delivers their parsed replies. The public request methods go through start(), or build an upload
 * item themselves, and end in keep(). A reply takes one of two paths: a large one arrives already
 * parsed and marked by the decode step, otherwise the text goes through setRequestFinishBlock();
 * both use markedReply(), so callers get the same form. Finishing, removing and cancelling all end
 * in cancelWithHashValue().
 */
#include "network/NetConnectManager.h"

#include <any>
#include <utility>

#include "foundation/lifetime.h"
#include "foundation/run_loop.h"
#include "network/JsonParseUtil.h"
#include "network/SessionSerializer.h"

namespace mall {

NetConnectManager& NetConnectManager::sharedInstance() {
  static NetConnectManager* manager = [] {
    // Never deleted, so the `this` that the completions capture stays valid; the test reset
    // empties only the map.
    auto* created = new NetConnectManager();
    fnd::registerTestReset([created] { created->connItems_.clear(); });
    return created;
  }();
  return *manager;
}

fnd::Value NetConnectManager::buildRiaRequestParams(const fnd::Value& params, std::int32_t) {
  return params.is_object() ? params : fnd::Value::object();
}

// The block comes by reference and is moved from only when the item did not start; otherwise the
// item's completion holds its own copy.
NetConnectManager::Handle NetConnectManager::keep(const std::shared_ptr<ConnectItem>& item, MainBlock& block) {
  if (!item->isStarted()) {
    // Nothing was sent: the caller still hears back, and nothing is kept.
    fnd::dispatch::main([block = std::move(block)] {
      if (block) block(std::nullopt, std::nullopt);
    });
    return 0;
  }
  connItems_[item->hash()] = item;
  return item->hash();
}

NetConnectManager::Handle NetConnectManager::start(const RequestModel& request, fnd::Value params, bool json,
                                                   MainBlock block) {
  auto init = json ? &ConnectItem::initWithRequestMethodForJson : &ConnectItem::initWithRequestMethod;
  auto item = init(
      request.requestMethod, request.url, std::move(params), request.timeoutSeconds,
      [this, block](std::optional<std::string> text, std::optional<fnd::Error> failure, std::any decoded) {
        // The cast matches the exact type that largeReplyDecode() stores. An empty or differently
        // typed value gives a null pointer, and the text path below takes over.
        if (auto* reply = std::any_cast<std::optional<fnd::Value>>(&decoded)) {
          if (block) block(std::move(*reply), std::nullopt);
          return;
        }
        setRequestFinishBlock(std::move(text), block, std::move(failure));
      },
      request.logAddress, request.awaitedAtExit, request.withMemberToken, largeReplyDecode());
  return keep(item, block);
}

NetConnectManager::Handle NetConnectManager::riaConURL(const RequestModel& request, MainBlock block) {
  return start(request, buildRiaRequestParams(request.params, request.requestMethod), false, std::move(block));
}

NetConnectManager::Handle NetConnectManager::commonConURL(RequestModel request, MainBlock block) {
  fnd::Value params = std::move(request.params);
  return start(request, std::move(params), false, std::move(block));
}

NetConnectManager::Handle NetConnectManager::riaConURLForJson(const RequestModel& request, MainBlock block) {
  return start(request, buildRiaRequestParams(request.params, request.requestMethod), true, std::move(block));
}

NetConnectManager::Handle NetConnectManager::riaPicPostRequest(const RequestModel& request, std::string pic,
                                                               std::string picName, std::string key, MainBlock block) {
  auto item = ConnectItem::initUploadPicRequestWith(
      request.url, buildRiaRequestParams(request.params, request.requestMethod), std::move(pic), std::move(picName),
      std::move(key), [this, block](std::optional<std::string> text, std::optional<fnd::Error> failure, std::any) {
        setRequestFinishBlock(std::move(text), block, std::move(failure));
      });
  return keep(item, block);
}

namespace {

// The reply dictionary of a text, marked with its status; none when the text is not JSON.
std::optional<fnd::Value> markedReply(std::string_view text) {
  std::optional<fnd::Value> reply = JsonParseUtil::parseJSONData(text);
  if (reply && reply->is_object()) {
    // The value is compared through its text form: 1 becomes "1", reads back as 1 and gives 0,
    // while 2 gives -2.
    const fnd::Value success = reply->value("success", fnd::Value());
    (*reply)[kResponseStatusKey] = fnd::intValue(std::string_view(fnd::textForm(success))) == 1 ? 0 : -2;
  }
  return reply;
}

}  // namespace

fnd::HttpDecode NetConnectManager::largeReplyDecode() {
  // Touches no member, since it runs off the main thread. Without a valid text it returns an empty
  // value, which sends the completion to the text path with its failure.
  return ::mall::largeReplyDecode([](const fnd::HttpResponse& response) {
    std::optional<std::string> text;
    ConnectItem::validResponseString(text, response);
    return text ? std::any(markedReply(*text)) : std::any();
  });
}

void NetConnectManager::setRequestFinishBlock(std::optional<std::string> text, const MainBlock& block,
                                              std::optional<fnd::Error> failure) {
  if (!block) return;
  if (!text) return block(fnd::Value{{kResponseStatusKey, -1}}, std::move(failure));
  block(markedReply(*text), std::nullopt);
}

void NetConnectManager::didFinishedWithItems(ConnectItem& item, const std::optional<fnd::Error>&) { removeItems(item); }

void NetConnectManager::removeItems(ConnectItem& item) { cancelWithHashValue(item.hash()); }

bool NetConnectManager::cancelWithHashValue(Handle handle) {
  auto it = connItems_.find(handle);
  if (it == connItems_.end()) return true;
  // The entry leaves the map before cancel() runs, so a nested call for the same handle finds
  // nothing, and the local pointer keeps the item alive until cancel() returns.
  std::shared_ptr<ConnectItem> item = std::move(it->second);
  connItems_.erase(it);
  item->cancel();
  return true;
}

}  // namespace mall
