#include "network/SessionEnd.h"

#include <cstddef>
#include <utility>

#include "foundation/lifetime.h"
#include "foundation/text.h"
#include "foundation/value.h"
#include "network/LoginModel.h"
#include "network/MessagePresenter.h"

namespace mall {

namespace {

// A refusal is a short envelope; longer replies are not read twice.
constexpr std::size_t kMaxRefusalBytes = 4096;

// The token whose session was last ended here: should its member row outlive the clean-up (a
// failed write), further refusals of it do not end the session again.
std::string& endedToken() {
  static std::string* token = [] {
    auto* created = new std::string();
    fnd::registerTestReset([created] { created->clear(); });
    return created;
  }();
  return *token;
}

// Whether a refusal of `token` ends the member's session here, or is one more of the session
// ended here already with nobody logged in since.
bool endsSessionHere(const std::string& token) {
  if (token.empty() || !SessionEnd::localSessionEnding().get()) return false;
  const std::string stored = LoginModel::getLoginUserID();
  return token == stored || (stored.empty() && token == endedToken());
}

// The refusal as the request's own completion gets it: its "message" is kSessionEndedText, so that
// a page showing the store's message ("请先登录") shows the one toast the session end shows, which
// the toast centre then takes once.
void sayTheSessionEnded(fnd::HttpResponse& response) {
  auto reply = fnd::parseJson(response.text());
  if (!reply || !reply->is_object()) return;
  (*reply)["message"] = kSessionEndedText;
  response.body = fnd::toJson(*reply);
  response.charset.clear();
  response.decoded.reset();  // made of the store's words
}

}  // namespace

fnd::HttpClient::Handle SessionEnd::send(fnd::HttpRequest request, fnd::HttpClient::Completion done,
                                         fnd::HttpDecode decode) {
  std::string token = memberToken(request.header("Authorization").value_or(std::string()));
  if (token.empty()) return fnd::HttpClient::shared().send(std::move(request), std::move(done), std::move(decode));
  return fnd::HttpClient::shared().send(
      std::move(request),
      [token = std::move(token), done = std::move(done)](fnd::HttpResponse response) {
        const bool refused = isSessionRefusal(response);
        if (refused && endsSessionHere(token)) sayTheSessionEnded(response);
        if (done) done(std::move(response));
        if (refused) refusedWithToken(token);
      },
      std::move(decode));
}

std::string SessionEnd::memberToken(std::string_view authorization) {
  constexpr std::string_view kBearer = "Bearer";
  if (authorization.substr(0, kBearer.size()) != kBearer) return {};
  std::string_view rest = authorization.substr(kBearer.size());
  if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const std::size_t blank = rest.find(' ');
  return blank == std::string_view::npos ? std::string() : fnd::trimBlanksAndTabs(rest.substr(blank + 1));
}

bool SessionEnd::isSessionRefusal(const fnd::HttpResponse& response) {
  if (response.error || response.body.size() > kMaxRefusalBytes || response.body.find("401") == std::string::npos ||
      response.body.find("\"errorCode\"") == std::string::npos)
    return false;
  const auto reply = fnd::parseJson(response.text());
  if (!reply || !reply->is_object()) return false;
  return fnd::intValue(std::string_view(fnd::textForm(*reply, "success"))) != 1 &&
         fnd::textForm(*reply, "errorCode") == "401";
}

void SessionEnd::refusedWithToken(const std::string& token) {
  if (token.empty() || token == endedToken() || token != LoginModel::getLoginUserID()) return;
  auto endLocalSession = localSessionEnding().get();
  if (!endLocalSession) return;
  endedToken() = token;
  endLocalSession();
  MessagePresenter::show(kSessionEndedText);
}

Hook<void()>& SessionEnd::localSessionEnding() {
  static Hook<void()> hook;
  return hook;
}

}  // namespace mall
