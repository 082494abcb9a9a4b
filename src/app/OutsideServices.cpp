/*
 * Copies the outside services' settings from Info.plist into a plain struct, reading the
 * dictionary afresh at each call and keeping no cache.
 */
#include "app/OutsideServices.h"

#include "foundation/bundle.h"
#include "network/LoginModel.h"

namespace mall {

OutsideServices OutsideServices::fromInfoPlist() {
  const fnd::Value dict = fnd::Bundle::mainBundle().objectForInfoDictionaryKey("OutsideServices");
  // The type check comes first because a missing dictionary has no keys to look up; all settings
  // are then empty.
  auto setting = [&dict](const char* key) {
    return dict.is_object() ? textUnlessBlank(dict.value(key, fnd::Value())) : std::string();
  };
  OutsideServices s;
  s.shareAppKey = setting("ShareAppKey");
  s.shareHomePageURL = setting("ShareHomePageURL");
  s.weChatAppID = setting("WeChatAppID");
  s.qqAppID = setting("QQAppID");
  s.qqAppKey = setting("QQAppKey");
  s.weiboRedirectURL = setting("WeiboRedirectURL");
  s.eventAnalyticsAccountID = setting("EventAnalyticsAccountID");
  s.chatSiteID = setting("ChatSiteID");
  s.chatSDKKey = setting("ChatSDKKey");
  s.reachabilityHost = setting("ReachabilityHost");
  return s;
}

}  // namespace mall
