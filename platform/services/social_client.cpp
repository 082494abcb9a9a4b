/*
 * Carries a share from posting to a single answer, through an optional sheet of targets and then
 * the screen of the chosen app. A share is split over two lists, shares_ for what was posted and
 * pending_ for what is still owed, and the same index must mean the same share in both. Callbacks
 * and queued work hold only the share's id and look the index up again, because trimming shifts
 * positions. Sheet choices, screen buttons, failures and answerShare() all end in answer(), which
 * settles a share once. Settings, registrations and return URLs are plain records beside this
 * flow.
 */
#include "services/social_client.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "foundation/lifetime.h"
#include "foundation/run_loop.h"
#include "foundation/url.h"
#include "services/payment_app.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/controls.h"

namespace sdk {

SocialClient& SocialClient::shared() {
  // The static initialiser runs once, so the test reset is registered once too. The object is
  // never deleted, which keeps the captured pointer valid.
  static SocialClient* client = [] {
    auto* c = new SocialClient();  // lives as long as the process
    fnd::registerTestReset([c] { c->reset(); });
    return c;
  }();
  return *client;
}

void SocialClient::setTitle(const std::string& platform, std::string title) {
  // Creates the platform's entry on first use, with the link left empty. Shares already posted
  // hold their own copy of the settings, so a change here reaches later shares only.
  settings_[platform].title = std::move(title);
}
void SocialClient::setUrl(const std::string& platform, std::string url) { settings_[platform].url = std::move(url); }

namespace {
// The targets' names in the client's sheet and on their apps' screens.
std::string targetTitle(const std::string& platform) {
  static const std::map<std::string, std::string> titles{{"wxsession", "微信好友"},
                                                         {"wxtimeline", "微信朋友圈"},
                                                         {"sina", "新浪微博"},
                                                         {"qq", "QQ好友"},
                                                         {"qzone", "QQ空间"}};
  auto it = titles.find(platform);
  // An unknown platform is shown under its raw name.
  return it == titles.end() ? platform : it->second;
}

// Whether the target's app is there to take the share: WeChat's and QQ's targets need their apps;
// Weibo's screen opens either way (its client falls back to its web page).
bool reachable(const std::string& platform) {
  const std::string app = socialAppName(platform);
  if (app == "微信") return WeChatClient::isWXAppInstalled();
  if (app == "QQ") return QQClient::isQQInstalled();
  return true;
}

// The client's own toast at the end of a share: a line in a dark box in the middle of the key
// window for two seconds, touches passing through.
class ShareResultToast : public ui::Label {
 public:
  static constexpr double kSeconds = 2;
  std::string_view kindName() const override { return "Toast"; }

  static void show(const std::string& text) {
    // Recorded before the window check, so a toast counts as shown even when there is no key
    // window to draw it in.
    ui::Application::shared().recordShown({"toast", text, {}, {}});
    auto window = ui::Application::shared().keyWindow();
    if (!window) return;
    auto toast = ui::make<ShareResultToast>();
    toast->setText(text);
    toast->setFont(ui::Font::systemFont(15));
    toast->setTextColor(ui::Color::whiteColor());
    toast->setBackgroundColor(ui::Color::white(0, 0.7));
    toast->setTextAlignment(ui::TextAlignment::Center);
    toast->setFrame({0, 0, 160, 44});
    toast->setCenter({window->bounds().midX(), window->bounds().midY()});
    window->addOverlay(toast);
    // The timer holds the toast weakly: it does not prolong its life, and does nothing if the
    // toast is already gone when the two seconds end.
    std::weak_ptr<ShareResultToast> weak = toast;
    fnd::dispatch::after(kSeconds, [weak] {
      if (auto shown = weak.lock()) shown->removeFromSuperview();
    });
  }
};
}  // namespace

void SocialClient::postShare(std::vector<std::string> platforms, std::string text, std::shared_ptr<ui::Image> image,
                             std::optional<SocialUrlResource> resource, std::weak_ptr<ui::ViewControllerBase> presenter,
                             Completion completion) {
  const std::uint64_t id = nextShareId_++;
  const bool busy = std::any_of(pending_.begin(), pending_.end(), [this](const Pending& p) { return showing(p); });
  // The settings are copied here, so the card shows what was in force at posting even if the
  // shopper picks a target much later.
  shares_.push_back({std::move(platforms), std::move(text), std::move(image), std::move(resource), std::move(presenter),
                     settings_, wechatMessageKind, std::nullopt});
  pending_.push_back({id, std::move(completion), showsShareResultToast, {}, {}});
  // Runs once both lists have the new entry. The new share is still open, so trim() cannot drop it
  // and shares_.back() below is this share.
  trim();
  const auto& targets = shares_.back().platforms;
  // A refused share stays in the list and is answered as a failure like any other, so its
  // completion still runs.
  if (busy || targets.empty()) return answerLater(id, kSocialResponseFailure);
  if (targets.size() == 1) return showTargetApp(id, targets.front());
  // With several targets the sheet appears even if only one of them is reachable; a single posted
  // target skips both the sheet and this filter.
  std::vector<std::string> shown;
  std::copy_if(targets.begin(), targets.end(), std::back_inserter(shown), reachable);
  if (shown.empty()) return answerLater(id, kSocialResponseFailure);
  showTargets(id, shown);
}

std::size_t SocialClient::openShares() const {
  return static_cast<std::size_t>(
      std::count_if(shares_.begin(), shares_.end(), [](const Share& s) { return !s.answer; }));
}

bool SocialClient::answerShare(int responseCode) {
  for (std::size_t i = 0; i < shares_.size(); ++i)
    if (!shares_[i].answer) return answer(pending_[i].id, responseCode);
  return false;
}

// A linear search by id. An unknown id gives the list's size, which callers must test before
// indexing unless they know the share is there.
std::size_t SocialClient::indexOf(std::uint64_t id) const {
  std::size_t i = 0;
  while (i < pending_.size() && pending_[i].id != id) ++i;
  return i;
}

bool SocialClient::answer(std::uint64_t id, int responseCode) {
  const std::size_t i = indexOf(id);
  // A second answer, or one for a share trimmed or reset away, changes nothing. This makes it
  // harmless for a queued failure to arrive after the share was settled another way.
  if (i == shares_.size() || shares_[i].answer) return false;
  // Set before any callback runs, so a completion that calls answerShare() reaches the next open
  // share and not this one again.
  shares_[i].answer = responseCode;
  // The completion may post another share (and so move the lists): take what is needed out first.
  Pending pending = std::exchange(pending_[i], Pending{id, nullptr, false, {}, {}});
  if (auto sheet = pending.sheet.lock()) sheet->dismissViewControllerAnimated(false);
  if (auto screen = pending.screen.lock()) screen->close();
  if (pending.completion) pending.completion(SocialResponse{responseCode, fnd::Value(), {}});
  if (pending.showsToast) ShareResultToast::show(responseCode == kSocialResponseSuccess ? "分享成功" : "分享失败");
  return true;
}

void SocialClient::answerLater(std::uint64_t id, int responseCode) {
  fnd::dispatch::main([id, responseCode] { shared().answer(id, responseCode); });
}

// A controller may outlive its time on screen, so a live pointer is not enough: it must also have
// a presenting controller. An open share with nothing on screen does not block a new one.
bool SocialClient::showing(const Pending& pending) const {
  auto sheet = pending.sheet.lock();
  auto screen = pending.screen.lock();
  return (sheet && sheet->presentingViewController()) || (screen && screen->presentingViewController());
}

void SocialClient::showTargets(std::uint64_t id, const std::vector<std::string>& targets) {
  auto sheet = ui::AlertController::alertControllerWithTitle("分享到", "", ui::AlertControllerStyle::ActionSheet);
  for (const std::string& platform : targets)
    sheet->addAction({targetTitle(platform), ui::AlertActionStyle::Default,
                      [id, platform](const ui::AlertAction&) { shared().showTargetApp(id, platform); }});
  sheet->addAction({"取消", ui::AlertActionStyle::Cancel,
                    [id](const ui::AlertAction&) { shared().answer(id, kSocialResponseCancel); }});
  const std::size_t i = indexOf(id);
  pending_[i].sheet = sheet;
  presentOverApp(sheet, std::dynamic_pointer_cast<ui::ViewController>(shares_[i].presenter.lock()), true);
  // Without a presenting controller the sheet never appeared and no button could end the share, so
  // it is failed here.
  if (!sheet->presentingViewController()) answerLater(id, kSocialResponseFailure);
}

void SocialClient::showTargetApp(std::uint64_t id, const std::string& platform) {
  const std::size_t i = indexOf(id);
  // The sheet's choice may come after the share was answered some other way; then no screen opens.
  if (i == shares_.size() || shares_[i].answer) return;
  // Checked again for a choice from the sheet, since the installed apps can change while it is up.
  // For a single target this is the only check.
  if (!reachable(platform)) return answerLater(id, kSocialResponseFailure);
  const Share& share = shares_[i];
  const auto settings = share.settings.find(platform);
  const SocialPlatformSettings card = settings == share.settings.end() ? SocialPlatformSettings{} : settings->second;
  auto screen = ui::make<OutsideAppViewController>(
      socialAppName(platform),
      std::vector<OutsideAppViewController::Line>{
          {"分享到" + targetTitle(platform), 20}, {card.title, 14}, {share.text, 14}, {card.url, 14}},
      "发送", "正在发送…",
      [id](bool send) { shared().answer(id, send ? kSocialResponseSuccess : kSocialResponseCancel); });
  pending_[i].screen = screen;
  OutsideAppViewController::show(screen, std::dynamic_pointer_cast<ui::ViewController>(share.presenter.lock()));
  if (!screen->presentingViewController()) answerLater(id, kSocialResponseFailure);
}

// Open shares are skipped, so the list can stay above the limit. With 51 shares, the first open
// and the second answered, the excess is 1: index 0 is passed over, index 1 is erased from both
// lists, and 50 remain. After an erase the index stays put, because the next share has moved into
// it.
void SocialClient::trim() {
  std::size_t excess = shares_.size() > kKeptShares ? shares_.size() - kKeptShares : 0;
  for (std::size_t i = 0; i < shares_.size() && excess > 0;) {
    if (!shares_[i].answer) {
      ++i;
      continue;
    }
    shares_.erase(shares_.begin() + static_cast<std::ptrdiff_t>(i));
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    --excess;
  }
}

void SocialClient::deleteAuthorization(const std::string& platform, const Completion& completion) {
  deleted_.push_back(platform);
  // The accounts are the login half's; dropping one that is not kept is no failure here.
  SocialLogin::cancelAuthWithPlatform(platform, [](const SocialResponse&) {});
  // Runs before the call returns and reports success whatever the login half answered, as that
  // response goes to an empty handler.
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
  // With the key "123" the scheme must be exactly "tencent123". The test for an empty key keeps a
  // bare "tencent" from matching a platform registered without one.
  if (auto q = platforms_.find("qq");
      q != platforms_.end() && !q->second.appKey.empty() && scheme == "tencent" + q->second.appKey)
    return true;
  return false;
}

// Completions of open shares are dropped without being run. nextShareId_ keeps counting, so an
// answer queued before the reset finds no share instead of hitting a new one with the same id.
void SocialClient::reset() {
  appKey_.clear();
  platforms_.clear();
  singleSignOn_.clear();
  handled_.clear();
  becameActive_ = 0;
  showsShareResultToast = true;
  urlResource = {};
  wechatMessageKind = 0;
  settings_.clear();
  // Nothing answers the shares dropped: their sheets and screens go unanswered.
  for (const Pending& pending : pending_) {
    if (auto sheet = pending.sheet.lock()) sheet->dismissViewControllerAnimated(false);
    if (auto screen = pending.screen.lock()) screen->close();
  }
  shares_.clear();
  pending_.clear();
  deleted_.clear();
}

namespace {
bool schemeInstalled(const char* scheme) { return ui::Application::shared().installedSchemes().count(scheme) != 0; }
void setSchemeInstalled(const char* scheme, bool installed) {
  auto& app = ui::Application::shared();
  // Works on a copy of the set and hands the whole set back, which leaves the other installed
  // schemes as they were.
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
