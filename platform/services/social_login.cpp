/*
 * Keeps a process-wide record of social account calls and matches each answer to the request that
 * waits for it. Logins and account-information requests get an id and join a queue of open
 * requests; whoever answers (screen, service callback or answer()) goes through answerRequest,
 * which looks the id up. Callbacks hold only the id, so one that comes late or twice finds nothing
 * and does no harm. Cancelling an authorisation is answered on the spot and never joins the queue.
 */
#include "services/social_login.h"

#include <cstdint>
#include <deque>
#include <utility>

#include "foundation/lifetime.h"
#include "services/payment_app.h"

namespace sdk {

namespace {
struct OpenSocialRequest {
  std::uint64_t id = 0;
  SocialLogin::Call call;
  SocialLogin::Completion completion;
  // Stays empty for an account-information request, so answering one closes nothing.
  std::weak_ptr<OutsideAppViewController> screen;  // a login's social app screen
};
struct SocialState {
  std::vector<SocialLogin::Call> calls;
  std::deque<OpenSocialRequest> open;
  fnd::Value accounts = fnd::Value::object();
  SocialLogin::Service service;
  std::uint64_t nextId = 1;
};
SocialState& socialState() {
  static SocialState s;
  // The static initialiser runs once, so the reset hook is registered a single time, on first use
  // of the state.
  static const bool registered = (fnd::registerTestReset([] { SocialLogin::reset(); }), true);
  (void)registered;
  return s;
}
std::uint64_t record(SocialLogin::Call call, SocialLogin::Completion completion) {
  SocialState& s = socialState();
  s.calls.push_back(call);
  const std::uint64_t id = s.nextId++;
  s.open.push_back({id, std::move(call), std::move(completion), {}});
  return id;
}

// Answers the open request `id`, unless it was answered already.
bool answerRequest(std::uint64_t id, const SocialResponse& response) {
  SocialState& s = socialState();
  auto it = s.open.begin();
  while (it != s.open.end() && it->id != id) ++it;
  if (it == s.open.end()) return false;
  // Taken out of the queue before the screen closes and the completion runs: either may come back
  // into this class, and a second answer to the same id then returns false.
  OpenSocialRequest request = std::move(*it);
  s.open.erase(it);
  if (auto screen = request.screen.lock()) screen->close();
  // Stored before the completion runs, so a completion that asks for account information already
  // finds the account. Null data becomes an empty dictionary, which still counts as a stored
  // account when the authorisation is cancelled.
  if (request.call.kind == SocialLogin::Call::Kind::Login && response.responseCode == kSocialResponseSuccess)
    s.accounts[request.call.platform] = response.data.is_null() ? fnd::Value::object() : response.data;
  if (request.completion) request.completion(response);
  return true;
}

// "授权" on the social app's screen of login `id`.
void authorize(std::uint64_t id, const std::string& platform) {
  // A copy, so the function stays alive while it runs even if setService replaces the service
  // meanwhile.
  auto ask = socialState().service.authorize;
  if (!ask) {
    answerRequest(id, {kSocialResponseFailure, nullptr, "授权服务不可用"});
    return;
  }
  ask(platform, [id](const SocialResponse& response) { answerRequest(id, response); });
}
}  // namespace

std::string socialAppName(const std::string& platform) {
  if (platform == "qq" || platform == "qzone") return "QQ";
  // rfind with position 0 tests for a prefix: "wxtimeline" matches, "mywx" does not.
  if (platform.rfind("wx", 0) == 0 || platform.rfind("wechat", 0) == 0) return "微信";
  if (platform == "sina") return "微博";
  return platform;
}

void SocialLogin::loginWithPlatform(const std::string& platform, ui::ViewControllerBase& presenter,
                                    bool presentInController, Completion completion) {
  Call call;
  call.kind = Call::Kind::Login;
  call.platform = platform;
  call.presenter = std::static_pointer_cast<ui::ViewControllerBase>(presenter.shared_from_this());
  call.presentInController = presentInController;
  const std::uint64_t id = record(std::move(call), std::move(completion));
  auto screen =
      ui::make<OutsideAppViewController>(socialAppName(platform),
                                         std::vector<OutsideAppViewController::Line>{
                                             {"登录授权", 20}, {"授权后该应用将获得你的公开信息（昵称、头像）", 14}},
                                         "授权", "正在授权…", [id, platform](bool granted) {
                                           if (granted) authorize(id, platform);
                                           else answerRequest(id, {kSocialResponseCancel, nullptr, "cancel"});
                                         });
  // back() is this login only as long as nothing else is recorded after record() above.
  socialState().open.back().screen = screen;
  OutsideAppViewController::show(screen,
                                 std::dynamic_pointer_cast<ui::ViewController>(
                                     std::static_pointer_cast<ui::ViewControllerBase>(presenter.shared_from_this())));
}

void SocialLogin::requestAccountInfo(const std::string& platform, Completion completion) {
  Call call;
  call.kind = Call::Kind::AccountInfo;
  call.platform = platform;
  const std::uint64_t id = record(std::move(call), std::move(completion));
  const auto& service = socialState().service;
  if (!service.accountInfo) return;
  service.accountInfo(platform, socialState().accounts.value(platform, fnd::Value::object()),
                      [id](const SocialResponse& response) { answerRequest(id, response); });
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

void SocialLogin::setService(Service service) { socialState().service = std::move(service); }

const std::vector<SocialLogin::Call>& SocialLogin::calls() { return socialState().calls; }
std::size_t SocialLogin::pendingRequests() { return socialState().open.size(); }

SocialLogin::Call::Kind SocialLogin::pendingKind() {
  const auto& open = socialState().open;
  // An empty queue also gives Login, so check pendingRequests() to tell the two apart.
  return open.empty() ? Call::Kind::Login : open.front().call.kind;
}

bool SocialLogin::answer(SocialResponse response) {
  SocialState& s = socialState();
  if (s.open.empty()) return false;
  return answerRequest(s.open.front().id, response);
}

// Open requests are dropped without calling their completions. nextId keeps counting: if request 3
// was open, the next one gets 4, and a late answer to 3 cannot reach it.
void SocialLogin::reset() {
  SocialState& s = socialState();
  s.calls.clear();
  s.open.clear();
  s.accounts = fnd::Value::object();
  s.service = {};
}

}  // namespace sdk
