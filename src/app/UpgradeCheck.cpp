// The upgrade check with its two dialogs, and the installed social apps.
#include <string>

#include "app/AppDelegate.h"
#include "foundation/bundle.h"
#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "kit/Tools.h"
#include "kit/UMSharePublicClass.h"
#include "network/LoginModel.h"
#include "network/RIAWebRequestLib.h"
#include "network/ServerEnvironment.h"
#include "storage/VTUserDefaults.h"

namespace mall {

namespace {
constexpr const char* kDefaultUpgradeText = "新版本上线了，赶紧升级吧！";
constexpr const char* kUpgradeNow = "立即升级";
constexpr const char* kUpgradeLater = "暂不升级";

// The download page opens only over http or https.
bool isWebAddress(const std::string& url) {
  const auto parsed = fnd::URL::parse(url);
  // An address without a host is refused whatever its scheme. The scheme is compared in lower
  // case, so "HTTPS" passes too.
  if (!parsed || parsed->host().empty()) return false;
  const std::string scheme = fnd::lowercase(parsed->scheme());
  return scheme == "http" || scheme == "https";
}

// Seconds since 1970 as the whole-number text the day rule keeps.
std::string wholeSecondsText(double seconds) { return std::to_string(static_cast<long long>(seconds)); }
}  // namespace

void AppDelegate::updateVersions() {
  const fnd::Value params = {{"platform", "ios"}, {"curVersion", fnd::Bundle::mainBundle().bundleVersion()}};
  RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
      RequestModel(ServerEnvironment::upgradeCheckUrl(), params, RequestMethodGet),
      fnd::weakly(self(), [](const std::shared_ptr<AppDelegate>& delegate, const std::shared_ptr<BaseData>& reply) {
        // A failed check or a reply that is not a dictionary is dropped without telling the user.
        if (reply->responseStatusCode != ResponseStatusSuccess || !reply->returnDic().is_object()) return;
        const fnd::Value& data = reply->data();
        if (!data.is_null()) delegate->alertUpgrade(data);
      }));
}

// Chooses the dialog by upgradeType: "must_upgrade" is shown at once, "choose_upgrade" goes
// through the day rule, and other values show nothing.
void AppDelegate::alertUpgrade(const fnd::Value& data) {
  auto text = [&data](const char* key) { return fnd::textFormIfPresent(data, key); };
  const std::string upgradeType = text("upgradeType").value_or("");
  const std::optional<fnd::Value> description = data.is_object() && data.contains("upgradeDescription")
                                                    ? std::optional<fnd::Value>(data["upgradeDescription"])
                                                    : std::nullopt;
  // Stored before a dialog is shown, because clickedButtonAtIndex reads the address from this
  // member when the button is tapped.
  updataUrl = text("upgradeUrl").value_or("");
  const std::string blankless = textUnlessBlank(description);
  const std::string message = blankless.empty() ? kDefaultUpgradeText : blankless;

  if (upgradeType == "must_upgrade") {
    // Kept because willDismissWithButtonIndex builds the dialog again after the reply is gone.
    mustStr = description ? fnd::textForm(*description) : std::string();
    isMustUpdata = true;
    showMustDialog(message);
    return;
  }
  if (upgradeType != "choose_upgrade") return;
  const double now = fnd::RunLoop::main().wallNow();
  const std::optional<fnd::Value> shown = VTUserDefaults::getValueWithKey(UserDefaultsKey::UPDATA_VERSION_ALERTVIEW);
  // Empty when the optional dialog has not been shown yet, and the question is then asked without
  // counting days.
  const std::string shownText = textUnlessBlank(shown);
  if (!shownText.empty() && Tools::calcDaysFromBeginDate(fnd::doubleValue(std::string_view(shownText)), now) < 1)
    return;
  // Saved on showing, not on answering, so either button uses up the question until a day has been
  // counted. The time is cut to whole seconds: 86400.7 is kept as "86400".
  VTUserDefaults::setValue(fnd::Value(wholeSecondsText(now)), UserDefaultsKey::UPDATA_VERSION_ALERTVIEW);
  // The cancel title takes index 0, which makes kUpgradeNow index 1, the index
  // clickedButtonAtIndex tests for.
  auto dialog = ui::make<ui::AlertView>("", message, self(), kUpgradeLater, std::vector<std::string>{kUpgradeNow});
  dialog->tag = kChooseUpgradeTag;
  dialog->show();
}

void AppDelegate::showMustDialog(const std::string& message) {
  // No cancel title is given, so upgrading is the one button offered.
  mustDialog = ui::make<ui::AlertView>("", message, self(), std::nullopt, std::vector<std::string>{kUpgradeNow});
  mustDialog->tag = kMustUpgradeTag;
  mustDialog->show();
}

void AppDelegate::clickedButtonAtIndex(ui::AlertView& alert, int index) {
  // The demanded upgrade has no refusing button, so its index is not looked at.
  const bool upgrade = alert.tag == kMustUpgradeTag || (alert.tag == kChooseUpgradeTag && index == 1);
  if (!upgrade) return;
  // The address came with the server's reply, so it is checked before the system is asked to open
  // it.
  if (isWebAddress(updataUrl)) ui::Application::shared().openURL(updataUrl);
  else fnd::log("upgrade: the download address is not a web address");
}

void AppDelegate::willDismissWithButtonIndex(ui::AlertView& alert, int) {
  // A demanded upgrade comes back after every dismissal.
  if (alert.tag != kMustUpgradeTag) return;
  // Tapping the button opens the download page but also dismisses the dialog, so a new one is made
  // to be there when the user comes back.
  showMustDialog(textUnlessBlank(fnd::Value(mustStr)));
}

void AppDelegate::detectionThirdPartyApp() { thirdPartyType = UMSharePublicClass::installedAppCode(); }

}  // namespace mall
