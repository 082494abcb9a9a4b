#pragma once
// The connection manager of the main request path: one connect item per running request, kept
// under its hash (the handle the caller gets) from the start until the reply has been handed on,
// or until it is cancelled. It parses the reply text and marks the reply dictionary with
// "keyResponseStatus": 0 when its "success" reads as 1, -2 when not, -1 for a missing reply.
// Main thread only (replies arrive on the main loop); a large reply is parsed on the background
// pool by the HTTP client's decode step, before its completion, its item kept until then.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "foundation/error.h"
#include "foundation/value.h"
#include "network/ConnectItem.h"
#include "network/RequestModel.h"

namespace mall {

inline constexpr const char* kResponseStatusKey = "keyResponseStatus";

class NetConnectManager {
 public:
  // Receives the marked reply dictionary; a parsed reply that is not a dictionary unmarked; none
  // for a reply that is not JSON or a request that could not be sent. `failure` is the transport's
  // error when no reply came (-1011 for a status outside 200 to 299), else none.
  using MainBlock = std::function<void(std::optional<fnd::Value> reply, std::optional<fnd::Error> failure)>;
  using Handle = ConnectItem::Hash;
  using Items = std::unordered_map<Handle, std::shared_ptr<ConnectItem>>;

  static NetConnectManager& sharedInstance();
  NetConnectManager(const NetConnectManager&) = delete;
  NetConnectManager& operator=(const NetConnectManager&) = delete;

  // Starts the request (form variant / JSON variant / picture upload) and returns its handle. A
  // method code that builds no request sends nothing, completes with none on the main loop and
  // returns 0.
  Handle riaConURL(const RequestModel& request, MainBlock block);
  Handle riaConURLForJson(const RequestModel& request, MainBlock block);
  Handle riaPicPostRequest(const RequestModel& request, std::string pic, std::string picName, std::string key,
                           MainBlock block);
  // The form variant with the descriptor's parameters handed to the item as they are (moved, not
  // copied into a fresh dictionary).
  Handle commonConURL(RequestModel request, MainBlock block);

  // A copy of the parameters (the method code is not used).
  static fnd::Value buildRiaRequestParams(const fnd::Value& params, std::int32_t requestMethod);
  // Parses, marks and hands on one reply text (none: no reply, with its failure).
  void setRequestFinishBlock(std::optional<std::string> text, const MainBlock& block,
                             std::optional<fnd::Error> failure = std::nullopt);
  // The item's request has ended (after its reply was handed on): the item leaves connItems.
  void didFinishedWithItems(ConnectItem& item, const std::optional<fnd::Error>& error);
  // Cancels the item's request and removes it, if it is still kept.
  void removeItems(ConnectItem& item);
  // The same by handle; the request's completion will not run. Always true.
  bool cancelWithHashValue(Handle handle);

  const Items& connItems() const { return connItems_; }

 private:
  NetConnectManager() = default;
  Handle start(const RequestModel& request, fnd::Value params, bool json, MainBlock block);
  Handle keep(const std::shared_ptr<ConnectItem>& item, MainBlock& block);
  // The decode step of a large reply: parsed and marked as setRequestFinishBlock does.
  static fnd::HttpDecode largeReplyDecode();

  Items connItems_;
};

}  // namespace mall
