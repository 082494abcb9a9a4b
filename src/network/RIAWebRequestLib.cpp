/*
 * Wraps the connection manager: fetch() makes a completion that builds a reply model, sets its
 * status, hands over the payload and passes it to the caller's block. The facade itself holds no
 * request state, so it can be dropped and remade while requests run. A mutex guards the slot that
 * holds it.
 */
#include "network/RIAWebRequestLib.h"

#include <mutex>
#include <utility>

#include "network/ServerEnvironment.h"

namespace mall {

namespace {
std::mutex sharedMutex;
std::shared_ptr<RIAWebRequestLib>& sharedSlot() {
  static auto* slot = new std::shared_ptr<RIAWebRequestLib>();  // lives for the process
  return *slot;
}
}  // namespace

std::shared_ptr<RIAWebRequestLib> RIAWebRequestLib::sharedFacade() {
  std::lock_guard lock(sharedMutex);
  auto& slot = sharedSlot();
  if (!slot) slot.reset(new RIAWebRequestLib());
  return slot;
}

// The slot alone may own the object, so the reference lasts only until attemptDealloc(); a longer
// use needs the pointer from sharedFacade().
RIAWebRequestLib& RIAWebRequestLib::riaWebRequestLib() { return *sharedFacade(); }

void RIAWebRequestLib::attemptDealloc() {
  std::lock_guard lock(sharedMutex);
  sharedSlot().reset();
}

RIAWebRequestLib::Handle RIAWebRequestLib::fetch(const RequestModel& request, bool json, Make make, Done done) {
  // The whole address must match; the same report sent by the JSON variant is treated as an
  // ordinary request.
  const bool activation = !json && request.url == ServerEnvironment::activationUrl();
  auto onReply = [activation, make, done = std::move(done)](std::optional<fnd::Value> reply,
                                                            std::optional<fnd::Error> failure) {
    std::shared_ptr<BaseData> model = make();
    model->transportError = std::move(failure);
    if (!activation) {
      if (!reply || !reply->is_object()) {
        model->setResponseStatusCode(ResponseStatusFailure);
      } else {
        const std::int32_t marked = fnd::intValue(reply->value(kResponseStatusKey, fnd::Value()));
        // Marks 0 and -1 pass through and the rest become -2. The mark is read before the
        // dictionary is moved into the model.
        model->setResponseStatusCode(
            marked == ResponseStatusSuccess || marked == ResponseStatusNoNetwork ? marked : ResponseStatusFailure);
        model->takeResponseDic(std::move(*reply));
      }
    }
    done(std::move(model));
  };
  auto& manager = NetConnectManager::sharedInstance();
  return json ? manager.riaConURLForJson(request, std::move(onReply)) : manager.riaConURL(request, std::move(onReply));
}

RIAWebRequestLib::Handle RIAWebRequestLib::riaPicPostRequest(const RequestModel& request, std::string pic,
                                                             std::string picName, std::string key,
                                                             NetConnectManager::MainBlock block) {
  return NetConnectManager::sharedInstance().riaPicPostRequest(request, std::move(pic), std::move(picName),
                                                               std::move(key), std::move(block));
}

bool RIAWebRequestLib::cancelWithHashValue(Handle handle) {
  return NetConnectManager::sharedInstance().cancelWithHashValue(handle);
}

fnd::Subscription RIAWebRequestLib::cancelling(Handle handle) {
  // Captures the handle, not the facade, so it works after attemptDealloc(); once the request has
  // ended, the cancel finds nothing.
  return fnd::Subscription([handle] { NetConnectManager::sharedInstance().cancelWithHashValue(handle); });
}

}  // namespace mall
