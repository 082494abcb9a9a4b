#pragma once
// The outside services' ids, keys and addresses: Info.plist settings in the dictionary
// "OutsideServices" (a missing one is ""). The WeChat application secret is not among them: it
// stays with the store's server. The chat service's address is the screen base's
// (chatFlashServerUrl): the launch and the chat window use one setting.
#include <string>

namespace mall {

struct OutsideServices {
  std::string shareAppKey;              // "ShareAppKey": the share and analytics services' app key
  std::string shareHomePageURL;         // "ShareHomePageURL"
  std::string weChatAppID;              // "WeChatAppID"
  std::string qqAppID, qqAppKey;        // "QQAppID", "QQAppKey"
  std::string weiboRedirectURL;         // "WeiboRedirectURL"
  std::string eventAnalyticsAccountID;  // "EventAnalyticsAccountID"
  std::string chatSiteID, chatSDKKey;   // "ChatSiteID", "ChatSDKKey"
  std::string reachabilityHost;         // "ReachabilityHost": the public host the network monitor watches

  static OutsideServices fromInfoPlist();
};

}  // namespace mall
