#pragma once
// Server environments and the addresses of the store's interfaces and pages.
//
// The environment comes from the integer "SeverCodeKey" of Info.plist: 0 (or missing) test,
// 1 production, 2 staging, any other value LAN development. Hosts are Info.plist settings too:
// the dictionary "ServerHosts" maps each host role (see HostRole) to "scheme://host[:port]".
// Schemes compare without case; a host without one is https, and a non-loopback host is always
// reached over https. A role whose setting is missing or unusable has no host: its addresses are
// relative, which the HTTP client refuses as a bad URL (-1000), and one log line names the
// setting.
//
// Families and how their addresses are formed:
//   apiUrl("member/login.json")       ApiBaseUrl + "100/" + path   (the site segment "100")
//   upgradeCheckUrl(), activationUrl() ApiBaseUrl + path, without the site segment
//   platformUrl("region/list.json")   PlatformBaseUrl + path
//   communityUrl("/app/x.html"), communityUrl("Circle/CircleIndex.html")
//                                     CommunityBaseUrl + exactly one "/" + path
//   productPageUrl(id)                ProductPageBaseUrl + id + ".html"
//   SurveyPageUrl()                   as it stands
#include <cstdint>
#include <string>
#include <string_view>

namespace mall {

enum class ServerEnvironmentKind { Test, Production, Staging, LanDevelopment };

class ServerEnvironment {
 public:
  // Keys of the host roles in Info.plist's "ServerHosts".
  struct HostRole {
    static constexpr std::string_view production = "production";
    static constexpr std::string_view testInterface = "testInterface";
    static constexpr std::string_view testPlatform = "testPlatform";  // the base path "/trunk" is added here
    static constexpr std::string_view mobileTest = "mobileTest";
    static constexpr std::string_view testCommunity = "testCommunity";
    static constexpr std::string_view stagingInterface = "stagingInterface";
    static constexpr std::string_view lanServer = "lanServer";
    static constexpr std::string_view lanPageFirst = "lanPageFirst";
    static constexpr std::string_view lanPageSecond = "lanPageSecond";
  };
  static constexpr std::string_view kSiteSegment = "100";

  // "SeverCodeKey" of Info.plist by the platform's integer conversion of a number or a text;
  // missing or not convertible -> 0.
  static std::int32_t severCode();
  // The environment "SeverCodeKey" selects.
  static ServerEnvironmentKind current();
  // The host of a role as configured, with no trailing "/", https unless it is plain http on
  // loopback; "" (and one log line per role) when the setting is missing or unusable.
  static std::string host(std::string_view role);

  // A store address laid over the LAN development hosts (lanServer and lanPageSecond), so that
  // the client reaches a store on another port without editing Info.plist; set at start-up from
  // the terminal client's --store or TARVOMALL_STORE_URL and logged once. "http(s)://host[:port]"
  // with no path; "" removes it. Anything else is refused (false) and changes nothing.
  static bool setLanHostOverride(std::string_view address);
  // Whether setLanHostOverride takes `address` (not ""), without setting or logging anything.
  static bool isStoreAddress(std::string_view address);

  // Bases of the five families in the current environment.
  static std::string ApiBaseUrl();          // ... "/api/app/"
  static std::string PlatformBaseUrl();     // ... "/v2/platform/web/"
  static std::string CommunityBaseUrl();    // ... "/community"
  static std::string ProductPageBaseUrl();  // ... "/mobile/item/"
  static std::string SurveyPageUrl();       // ... "/mobile/question/getQuestionSurvey.html"

  static std::string apiUrl(std::string_view path);
  // apiUrl(prefix + the percent-encoded id + suffix): an interface whose path carries an id.
  static std::string apiUrlWithId(std::string_view prefix, std::string_view id, std::string_view suffix = ".json");
  static std::string upgradeCheckUrl();
  static std::string activationUrl();
  static std::string platformUrl(std::string_view path);
  static std::string communityUrl(std::string_view path);
  static std::string productPageUrl(std::string_view productId);
};

}  // namespace mall
