/*
 * Keeps one process-wide status and a list of open completions. requestAccess either queues its
 * completion or runs it at once. answer settles the status first and then drains the queue, so a
 * completion that asks again gets the new status immediately.
 */
#include "services/camera_authorization.h"

#include <utility>
#include <vector>

namespace sdk {

namespace {
struct State {
  CameraAuthorizationStatus status = CameraAuthorizationStatus::NotDetermined;
  std::vector<std::function<void(bool)>> pending;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

CameraAuthorizationStatus CameraAuthorization::status() { return state().status; }
// Changing the status here leaves queued completions waiting; only answer and reset empty the
// list.
void CameraAuthorization::setStatus(CameraAuthorizationStatus status) { state().status = status; }

void CameraAuthorization::requestAccess(std::function<void(bool granted)> completion) {
  State& s = state();
  if (s.status == CameraAuthorizationStatus::NotDetermined) {
    s.pending.push_back(std::move(completion));
    return;
  }
  if (completion) completion(s.status == CameraAuthorizationStatus::Authorized);
}

std::size_t CameraAuthorization::pendingRequests() { return state().pending.size(); }

std::size_t CameraAuthorization::answer(bool granted) {
  State& s = state();
  s.status = granted ? CameraAuthorizationStatus::Authorized : CameraAuthorizationStatus::Denied;
  // Taken out first: a completion may ask again.
  auto open = std::exchange(s.pending, {});
  for (auto& completion : open)
    if (completion) completion(granted);
  // Empty completions are counted too.
  return open.size();
}

void CameraAuthorization::reset() { state() = State{}; }

}  // namespace sdk
