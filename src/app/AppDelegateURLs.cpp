// Return URLs of outside apps, WeChat responses and push messages.
#include <string>

#include "app/AppDelegate.h"
#include "app/OutsideServices.h"
#include "pay/WeChatPayment.h"
#include "pay/XMPayManager.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "services/analytics.h"
#include "services/payment_client.h"

namespace mall {

namespace {
bool hostCarriesEventAnalyticsMarker(const std::optional<fnd::URL>& url) {
  return url && url->host().find(sdk::EventAnalytics::kUrlMarker) != std::string::npos;
}

// Only URLs whose scheme is the app's WeChat application ID come from the WeChat app.
bool isWeChatURL(const std::optional<fnd::URL>& url) {
  const std::string weChatAppID = OutsideServices::fromInfoPlist().weChatAppID;
  return url && !weChatAppID.empty() && url->scheme() == weChatAppID;
}

// Only URLs of the payment app's return scheme ("alipay" and the store's partner id) come from
// the payment app.
bool isPaymentAppURL(const std::optional<fnd::URL>& url) {
  const std::string scheme = XMPayManager::returnScheme();
  return url && scheme != "alipay" && fnd::lowercase(url->scheme()) == fnd::lowercase(scheme);
}
}  // namespace

bool AppDelegate::openURL(ui::Application&, const std::string& url, const fnd::AnyMap&) {
  // The WeChat Pay return is recognised in the decoded text, however the URL was escaped.
  const std::optional<std::string> decoded = fnd::percentDecode(url);
  const std::optional<fnd::URL> parsed = fnd::URL::parse(url);
  const std::string host = parsed ? parsed->host() : std::string();

  if (host == "safepay" && isPaymentAppURL(parsed)) {
    sdk::PaymentClient::processOrderWithPaymentResult(
        url, [](const fnd::Value& result) { XMPayManager::parseResult(result); });
    return true;
  }
  if (host == "platformapi" && isPaymentAppURL(parsed)) {
    // The authorisation result carries the member's authorisation: only its status is logged.
    sdk::PaymentClient::processAuthResult(url, [](const fnd::Value& result) {
      fnd::log("result = resultStatus " + fnd::textForm(result.is_object() ? result.value("resultStatus", fnd::Value())
                                                                           : fnd::Value()));
    });
    return true;
  }
  if (decoded && isWeChatURL(parsed) && decoded->starts_with(parsed->scheme() + "://pay/?returnKey"))
    return sdk::WeChatClient::handleOpenURL(url, *this);
  if (hostCarriesEventAnalyticsMarker(parsed)) return sdk::EventAnalytics::handleUrl(url);
  return sdk::SocialClient::shared().handleOpenURL(url);
}

bool AppDelegate::handleOpenURL(ui::Application&, const std::string& url) {
  const std::optional<fnd::URL> parsed = fnd::URL::parse(url);
  if (hostCarriesEventAnalyticsMarker(parsed)) return sdk::EventAnalytics::handleUrl(url);
  return isWeChatURL(parsed) && sdk::WeChatClient::handleOpenURL(url, *this);
}

void AppDelegate::onResp(const sdk::WXResponse& response) {
  auto& center = fnd::NotificationCenter::defaultCenter();
  if (response.kind == sdk::WXResponse::Kind::SendMessage) {
    if (response.errCode != 0) return fnd::log("分享失败");
    fnd::log("分享成功");
    center.post(kShareCart);
    return;
  }
  fnd::log("支付状态=" + std::to_string(response.errCode));
  // The pages that observe these act only for a payment they started.
  center.post(response.errCode == 0 ? kGotoSuccessPage : kGotoFaildPage);
}

void AppDelegate::didReceiveRemoteNotification(ui::Application&, const fnd::Value& payload) {
  sdk::PushClient::setAutoAlert(false);
  sdk::PushClient::didReceiveRemoteNotification(payload);
}

void AppDelegate::willPresentNotification(sdk::UserNotificationCenter&, const sdk::UserNotification& notification,
                                          std::function<void(int)> completion) {
  if (notification.pushTrigger) {
    sdk::PushClient::setAutoAlert(false);
    sdk::PushClient::didReceiveRemoteNotification(notification.userInfo);
  }
  // Shown by the system in every case, with badge, sound and alert.
  using namespace sdk::NotificationOption;
  completion(Badge | Sound | Alert);
}

void AppDelegate::didReceiveNotificationResponse(sdk::UserNotificationCenter&,
                                                 const sdk::UserNotificationResponse& response,
                                                 std::function<void()> completion) {
  if (response.notification.pushTrigger) sdk::PushClient::didReceiveRemoteNotification(response.notification.userInfo);
  completion();
}

}  // namespace mall
