#pragma once
// The facade of the main request path: a feature's request model hands it a descriptor, the
// reply model class and a completion; the completion receives, on the main loop, a new reply
// model with its status set (0 success, -1 no network, -2 failure) and its payload taken, before
// the request leaves the connection manager. Failure messages are shown by the reply model base.
//
//   auto handle = RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<StockData>(
//       RequestModel(ServerEnvironment::apiUrl("item/checkStock/7.json"), {}, RequestMethodGet),
//       fnd::weakly(page, [](auto page, std::shared_ptr<StockData> reply) { ... }));
//   page->keep(RIAWebRequestLib::cancelling(handle));  // cancelled with the page
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "foundation/lifetime.h"
#include "foundation/run_loop.h"
#include "network/BaseData.h"
#include "network/NetConnectManager.h"
#include "network/RequestModel.h"

namespace mall {

class RIAWebRequestLib {
 public:
  using Handle = NetConnectManager::Handle;
  template <class Reply>
  using Block = std::function<void(std::shared_ptr<Reply> reply)>;

  // The shared facade, made on first use.
  static RIAWebRequestLib& riaWebRequestLib();
  // The same, for a holder that keeps it (BaseModelWithRIARequestLib).
  static std::shared_ptr<RIAWebRequestLib> sharedFacade();
  // Drops the shared facade: the next riaWebRequestLib() makes a fresh one. A holder keeps the
  // one it has; requests in flight go on (they belong to the connection manager).
  static void attemptDealloc();
  RIAWebRequestLib(const RIAWebRequestLib&) = delete;
  RIAWebRequestLib& operator=(const RIAWebRequestLib&) = delete;

  // The form variant. The activation report (ApiBaseUrl + "promotion/activate.json") always gets
  // an unfilled model with status 0, whatever the reply.
  template <class Reply>
  Handle fetchDataFromNet(const RequestModel& request, Block<Reply> block) {
    return fetch(request, false, makeReply<Reply>(), castBlock<Reply>(std::move(block)));
  }
  // The JSON variant: a POST carries the parameters as a JSON body and no "Authorization"; a GET is
  // the form variant's GET.
  template <class Reply>
  Handle fetchDataFromNetForJson(const RequestModel& request, Block<Reply> block) {
    return fetch(request, true, makeReply<Reply>(), castBlock<Reply>(std::move(block)));
  }
  // The picture upload: the completion gets the marked reply dictionary, not a reply model.
  Handle riaPicPostRequest(const RequestModel& request, std::string pic, std::string picName, std::string key,
                           NetConnectManager::MainBlock block);
  // The completion of a request a model refused to send (an id that is not digits): runs
  // block(args...) on the main loop, as a reply would arrive; no handle.
  template <class Block, class... Args>
  static Handle notSent(Block block, Args... args) {
    fnd::dispatch::main([block = std::move(block), ... args = std::move(args)] {
      if (block) block(args...);
    });
    return 0;
  }

  bool cancelWithHashValue(Handle handle);
  // A subscription that cancels the request when it ends (a screen keeps it).
  [[nodiscard]] static fnd::Subscription cancelling(Handle handle);

  // A reply dictionary kept with the facade; nothing in the client sets or reads it.
  fnd::Value returnDic;

 private:
  RIAWebRequestLib() = default;
  using Make = std::shared_ptr<BaseData> (*)();
  using Done = std::function<void(std::shared_ptr<BaseData>)>;

  template <class Reply>
  static Make makeReply() {
    static_assert(std::is_base_of_v<BaseData, Reply>, "a reply model derives from BaseData");
    return [] { return std::shared_ptr<BaseData>(std::make_shared<Reply>()); };
  }
  template <class Reply>
  static Done castBlock(Block<Reply> block) {
    return [block = std::move(block)](std::shared_ptr<BaseData> reply) {
      if (block) block(std::static_pointer_cast<Reply>(std::move(reply)));
    };
  }
  Handle fetch(const RequestModel& request, bool json, Make make, Done done);
};

// A base for request models that keeps the shared facade in `webRequestLib`.
class BaseModelWithRIARequestLib {
 public:
  BaseModelWithRIARequestLib() : webRequestLib(RIAWebRequestLib::sharedFacade()) {}
  virtual ~BaseModelWithRIARequestLib() = default;

  std::shared_ptr<RIAWebRequestLib> webRequestLib;
};

}  // namespace mall
