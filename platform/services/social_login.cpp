#include "services/social_login.h"

#include <deque>
#include <utility>

#include "foundation/lifetime.h"

namespace sdk {

namespace {
struct OpenSocialRequest {
  SocialLogin::Call call;
  SocialLogin::Completion completion;
};
struct SocialState {
  std::vector<SocialLogin::Call> calls;
  std::deque<OpenSocialRequest> open;
  fnd::Value accounts = fnd::Value::object();
};
SocialState& socialState() {
  static SocialState s;
  static const bool registered = (fnd::registerTestReset([] { SocialLogin::reset(); }), true);
  (void)registered;
  return s;
}
void record(SocialLogin::Call call, SocialLogin::Completion completion) {
  SocialState& s = socialState();
  s.calls.push_back(call);
  s.open.push_back({std::move(call), std::move(completion)});
}
}  // namespace

void SocialLogin::loginWithPlatform(const std::string& platform, ui::ViewControllerBase& presenter,
                                    bool presentInController, Completion completion) {
  Call call;
  call.kind = Call::Kind::Login;
  call.platform = platform;
  call.presenter = std::static_pointer_cast<ui::ViewControllerBase>(presenter.shared_from_this());
  call.presentInController = presentInController;
  record(std::move(call), std::move(completion));
}

void SocialLogin::requestAccountInfo(const std::string& platform, Completion completion) {
  Call call;
  call.kind = Call::Kind::AccountInfo;
  call.platform = platform;
  record(std::move(call), std::move(completion));
}

fnd::Value SocialLogin::accounts() { return socialState().accounts; }

void SocialLogin::cancelAuthWithPlatform(const std::string& platform, Completion completion) {
  SocialState& s = socialState();
  Call call;
  call.kind = Call::Kind::CancelAuth;
  call.platform = platform;
  s.calls.push_back(call);
  SocialResponse response;
  response.responseCode = s.accounts.erase(platform) ? kSocialResponseSuccess : 404;
  if (completion) completion(response);
}

const std::vector<SocialLogin::Call>& SocialLogin::calls() { return socialState().calls; }
std::size_t SocialLogin::pendingRequests() { return socialState().open.size(); }

SocialLogin::Call::Kind SocialLogin::pendingKind() {
  const auto& open = socialState().open;
  return open.empty() ? Call::Kind::Login : open.front().call.kind;
}

bool SocialLogin::answer(SocialResponse response) {
  SocialState& s = socialState();
  if (s.open.empty()) return false;
  OpenSocialRequest request = std::move(s.open.front());
  s.open.pop_front();
  if (request.call.kind == Call::Kind::Login && response.responseCode == kSocialResponseSuccess)
    s.accounts[request.call.platform] = response.data.is_null() ? fnd::Value::object() : response.data;
  if (request.completion) request.completion(response);
  return true;
}

void SocialLogin::reset() {
  SocialState& s = socialState();
  s.calls.clear();
  s.open.clear();
  s.accounts = fnd::Value::object();
}

}  // namespace sdk
