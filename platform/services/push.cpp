/*
 * Records what the app asks of push messaging and lets a caller play the system's part. The push
 * client's methods write to one process-wide State, which state() exposes for reading. The
 * notification centre queues permission completions until they are answered, and passes
 * notifications straight to a weakly held delegate, returning only what its completion has
 * reported by then.
 */
#include "services/push.h"

#include <memory>
#include <utility>

#include "foundation/lifetime.h"

namespace sdk {

namespace {
PushClient::State& pushState() { return fnd::processState<PushClient::State>(); }
}  // namespace

void PushClient::startWithAppkey(const std::string& appKey, const fnd::AnyMap& launchOptions) {
  pushState().started = true;
  pushState().appKey = appKey;
  pushState().launchOptions = launchOptions;
}

void PushClient::registerForRemoteNotifications() { pushState().registeredForRemoteNotifications = true; }
void PushClient::setLogEnabled(bool enabled) { pushState().logEnabled = enabled; }
void PushClient::setAutoAlert(bool enabled) { pushState().autoAlert = enabled; }
void PushClient::didReceiveRemoteNotification(const fnd::Value& payload) { pushState().payloads.push_back(payload); }
const PushClient::State& PushClient::state() { return pushState(); }
void PushClient::reset() { pushState() = State{}; }

UserNotificationCenter& UserNotificationCenter::currentNotificationCenter() {
  // Created on first use and never deleted, so references stay valid; the test reset clears this
  // same object in place.
  static auto* center = [] {
    auto* created = new UserNotificationCenter();
    fnd::registerTestReset([created] { created->reset(); });
    return created;
  }();
  return *center;
}

void UserNotificationCenter::requestAuthorization(int options, std::function<void(bool)> completion) {
  requests_.push_back(options);
  open_.push_back(std::move(completion));
}

bool UserNotificationCenter::answerAuthorization(bool granted) {
  if (answered_ >= open_.size()) return false;
  // The completion may ask again: take it out first.
  auto done = std::exchange(open_[answered_++], nullptr);
  // The index has already moved on, so a nested answer takes the next request. An empty completion
  // still counts as answered.
  if (done) done(granted);
  return true;
}

std::optional<int> UserNotificationCenter::deliverInForeground(const UserNotification& notification) {
  auto d = delegate.lock();
  if (!d) return std::nullopt;
  // A completion kept for later still has somewhere to write.
  auto options = std::make_shared<std::optional<int>>();
  d->willPresentNotification(*this, notification, [options](int o) { *options = o; });
  return *options;
}

bool UserNotificationCenter::deliverOpened(const UserNotificationResponse& response) {
  auto d = delegate.lock();
  if (!d) return false;
  auto completed = std::make_shared<bool>(false);
  d->didReceiveNotificationResponse(*this, response, [completed] { *completed = true; });
  return *completed;
}

void UserNotificationCenter::reset() {
  delegate.reset();
  requests_.clear();
  open_.clear();
  // Must return to zero together with open_: a leftover 2 against one new request would read as
  // nothing open.
  answered_ = 0;
}

}  // namespace sdk
