#include "services/social_client.h"

#include <set>

#include "foundation/lifetime.h"
#include "foundation/url.h"
#include "ui/application.h"

namespace sdk {

SocialClient& SocialClient::shared() {
  static SocialClient* client = [] {
    auto* c = new SocialClient();  // lives as long as the process
    fnd::registerTestReset([c] { c->reset(); });
    return c;
  }();
  return *client;
}

void SocialClient::setTitle(const std::string& platform, std::string title) {
  settings_[platform].title = std::move(title);
}
void SocialClient::setUrl(const std::string& platform, std::string url) { settings_[platform].url = std::move(url); }

void SocialClient::postShare(std::vector<std::string> platforms, std::string text, std::shared_ptr<ui::Image> image,
                             std::optional<SocialUrlResource> resource, std::weak_ptr<ui::ViewControllerBase> presenter,
                             Completion completion) {
  shares_.push_back({std::move(platforms), std::move(text), std::move(image), std::move(resource), std::move(presenter),
                     settings_, std::nullopt});
  completions_.push_back(std::move(completion));
}

std::size_t SocialClient::openShares() const {
  std::size_t n = 0;
  for (const auto& s : shares_) n += s.answer ? 0 : 1;
  return n;
}

bool SocialClient::answerShare(int responseCode) {
  for (std::size_t i = 0; i < shares_.size(); ++i) {
    if (shares_[i].answer) continue;
    shares_[i].answer = responseCode;
    // The completion may post another share: take it out first.
    auto done = std::move(completions_[i]);
    completions_[i] = nullptr;
    if (done) done(SocialResponse{responseCode, fnd::Value(), {}});
    return true;
  }
  return false;
}

void SocialClient::deleteAuthorization(const std::string& platform, const Completion& completion) {
  deleted_.push_back(platform);
  // The accounts are the login half's; dropping one that is not kept is no failure here.
  SocialLogin::cancelAuthWithPlatform(platform, [](const SocialResponse&) {});
  if (completion) completion(SocialResponse{kSocialResponseSuccess, fnd::Value(), {}});
}

void SocialClient::setPlatform(const std::string& platform, std::string appKey, std::string appSecret,
                               std::string redirectURL) {
  platforms_[platform] = {std::move(appKey), std::move(appSecret), std::move(redirectURL)};
}

void SocialClient::openSingleSignOn(const std::string& platform, std::string redirectURL) {
  singleSignOn_[platform] = std::move(redirectURL);
}

bool SocialClient::handleOpenURL(const std::string& url) {
  handled_.push_back(url);
  const auto parsed = fnd::URL::parse(url);
  if (!parsed || parsed->scheme().empty()) return false;
  const std::string& scheme = parsed->scheme();
  if (auto w = platforms_.find("wechat");
      w != platforms_.end() && !w->second.appKey.empty() && scheme == w->second.appKey)
    return true;
  if (auto q = platforms_.find("qq");
      q != platforms_.end() && !q->second.appKey.empty() && scheme == "tencent" + q->second.appKey)
    return true;
  return false;
}

void SocialClient::reset() {
  appKey_.clear();
  platforms_.clear();
  singleSignOn_.clear();
  handled_.clear();
  becameActive_ = 0;
  showsShareResultToast = true;
  urlResource = {};
  settings_.clear();
  shares_.clear();
  completions_.clear();
  deleted_.clear();
}

namespace {
bool schemeInstalled(const char* scheme) { return ui::Application::shared().installedSchemes().count(scheme) != 0; }
void setSchemeInstalled(const char* scheme, bool installed) {
  auto& app = ui::Application::shared();
  auto schemes = app.installedSchemes();
  if (installed) schemes.insert(scheme);
  else schemes.erase(scheme);
  app.setInstalledSchemes(std::move(schemes));
}
}  // namespace

bool QQClient::isQQInstalled() { return schemeInstalled(kScheme); }
void QQClient::setInstalled(bool installed) { setSchemeInstalled(kScheme, installed); }
bool WeChatClient::isWXAppInstalled() { return schemeInstalled(kScheme); }
void WeChatClient::setInstalled(bool installed) { setSchemeInstalled(kScheme, installed); }

}  // namespace sdk
