/*
 * Builds the addresses the app talks to from a server code and a table of host settings, both read
 * from Info.plist on each call. The code picks an environment, the environment picks a host role
 * for each kind of address, and host() resolves the role to a usable address, with a LAN override
 * taking precedence for two roles. The base address methods add fixed paths, and the remaining
 * methods append to those bases. An unusable host yields an empty string and one log line, not an
 * error to the caller.
 */
#include "network/ServerEnvironment.h"

#include <mutex>
#include <optional>
#include <set>

#include "foundation/bundle.h"
#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "foundation/value.h"
#include "network/UrlEncoder.h"

namespace mall {

namespace {

// "localhost", "[::1]" or an IPv4 address of 127.0.0.0/8 ("127.example.com" is not one).
bool isLoopbackHost(std::string_view authority) {
  std::string_view hostPart = authority.substr(0, authority.find_first_of("/?#"));
  // Tested before the cut at the first colon, which would leave only "[" of an IPv6 address.
  if (hostPart == "[::1]" || hostPart.starts_with("[::1]:")) return true;
  // Drops the port: localhost:8080 is tested as localhost.
  return fnd::isLoopbackHost(hostPart.substr(0, hostPart.find(':')));
}

std::string api(std::string_view host) { return std::string(host) + "/api/app/"; }

std::string& lanHostOverride() {
  static std::string address;
  return address;
}

// The address a host setting stands for: the scheme compared without case, https when there is
// none, plain http kept only on loopback; no trailing "/". Nothing for a setting that is not a
// text, has another scheme, or is not a host with an optional port and base path.
std::optional<std::string> usableHost(const fnd::Value& setting) {
  if (!setting.is_string()) return std::nullopt;
  std::string_view h = setting.get_ref<const std::string&>();
  bool plain = false;
  if (auto sep = h.find("://"); sep != std::string_view::npos) {
    const std::string scheme = fnd::asciiLowercase(h.substr(0, sep));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    plain = scheme == "http";
    h.remove_prefix(sep + 3);
  }
  while (!h.empty() && h.back() == '/') h.remove_suffix(1);
  const std::string_view authority = h.substr(0, h.find_first_of("/?#"));
  if (authority.empty() || authority.back() == ':') return std::nullopt;  // no host, or no port after ':'
  // For the setting localhost:8080 with the scheme HTTP, plain is true and the result starts with
  // http; the same scheme on a host that is not loopback is raised to https.
  std::string url = (plain && isLoopbackHost(h) ? "http://" : "https://") + std::string(h);
  auto parsed = fnd::URL::parse(url);
  // Callers append paths to the result by plain concatenation, so a query or fragment would
  // swallow them.
  if (!parsed || parsed->host().empty() || !parsed->user().empty() || parsed->query() || parsed->fragment())
    return std::nullopt;
  return url;
}

// One log line per host role whose setting is missing or unusable, however many requests fail.
void reportUnusableHost(std::string_view role, bool missing) {
  static std::mutex mu;
  static std::set<std::string, std::less<>> reported;
  static const bool registered = (fnd::registerTestReset([] {
                                    std::lock_guard lock(mu);
                                    reported.clear();
                                  }),
                                  true);
  (void)registered;
  {
    std::lock_guard lock(mu);
    // The role alone is the key, so a role first logged as missing is not logged again as
    // unusable. The lock ends with this block, before the log call.
    if (!reported.emplace(role).second) return;
  }
  fnd::log("ServerEnvironment: the Info.plist setting ServerHosts/" + std::string(role) +
           (missing ? " is missing" : " is not a usable host") + "; every request to it fails");
}

}  // namespace

std::int32_t ServerEnvironment::severCode() {
  return fnd::intValue(fnd::Bundle::mainBundle().objectForInfoDictionaryKey("SeverCodeKey"));
}

bool ServerEnvironment::isStoreAddress(std::string_view address) {
  auto url = fnd::URL::parse(address);
  // Stricter than usableHost(): the scheme must be written out, and no base path is accepted
  // beyond a single slash.
  if (!url || url->host().empty() || !url->user().empty() || url->query() || url->fragment() ||
      (url->percentEncodedPath() != "" && url->percentEncodedPath() != "/"))
    return false;
  const std::string scheme = fnd::asciiLowercase(url->scheme());
  return scheme == "http" || scheme == "https";
}

bool ServerEnvironment::setLanHostOverride(std::string_view address) {
  if (address.empty()) {
    lanHostOverride().clear();
    return true;
  }
  // A refused address leaves the former override in place.
  if (!isStoreAddress(address)) return false;
  const std::string scheme = fnd::asciiLowercase(address.substr(0, address.find(':')));
  // Lowercasing keeps the length, so the cut falls right after the scheme: "HTTP" becomes "http"
  // and the rest stays as given.
  lanHostOverride() = scheme + std::string(address.substr(scheme.size()));
  // host() is asked so that the line shows the address after usableHost() has normalized it, not
  // the text as given.
  std::string line =
      "store address " + host(HostRole::lanServer) + " in place of Info.plist's lanServer and lanPageSecond";
  if (current() != ServerEnvironmentKind::LanDevelopment)
    line += " (unused: the server environment is not LAN development)";
  fnd::log(line);
  return true;
}

ServerEnvironmentKind ServerEnvironment::current() {
  switch (severCode()) {
    case 0:
      return ServerEnvironmentKind::Test;
    case 1:
      return ServerEnvironmentKind::Production;
    case 2:
      return ServerEnvironmentKind::Staging;
    // Codes other than 0, 1 and 2, negative ones included, select LAN development.
    default:
      return ServerEnvironmentKind::LanDevelopment;
  }
}

std::string ServerEnvironment::host(std::string_view role) {
  // An override that usableHost() refuses falls through to the Info.plist setting.
  if (!lanHostOverride().empty() && (role == HostRole::lanServer || role == HostRole::lanPageSecond))
    if (auto h = usableHost(fnd::Value(lanHostOverride()))) return *h;
  fnd::Value hosts = fnd::Bundle::mainBundle().objectForInfoDictionaryKey("ServerHosts");
  auto it = hosts.is_object() ? hosts.find(role) : hosts.end();
  const bool missing = !hosts.is_object() || it == hosts.end();
  if (!missing)
    if (auto h = usableHost(*it)) return *h;
  reportUnusableHost(role, missing);
  // Callers still append their paths, so ApiBaseUrl() then gives "/api/app/" with no host.
  return {};
}

std::string ServerEnvironment::ApiBaseUrl() {
  switch (current()) {
    case ServerEnvironmentKind::Test:
      return api(host(HostRole::testInterface));
    case ServerEnvironmentKind::Production:
      return api(host(HostRole::production));
    case ServerEnvironmentKind::Staging:
      return api(host(HostRole::stagingInterface));
    case ServerEnvironmentKind::LanDevelopment:
      break;
  }
  return api(host(HostRole::lanServer));
}

std::string ServerEnvironment::PlatformBaseUrl() {
  std::string platformHost;
  switch (current()) {
    case ServerEnvironmentKind::Test:
      platformHost = host(HostRole::testPlatform) + "/trunk";
      break;
    case ServerEnvironmentKind::Production:
      platformHost = host(HostRole::production);
      break;
    case ServerEnvironmentKind::Staging:
      platformHost = host(HostRole::mobileTest);
      break;
    // The LAN server serves the platform interfaces under a base of their own.
    case ServerEnvironmentKind::LanDevelopment:
      platformHost = host(HostRole::lanServer);
      break;
  }
  return platformHost + "/v2/platform/web/";
}

std::string ServerEnvironment::CommunityBaseUrl() {
  switch (current()) {
    case ServerEnvironmentKind::Test:
    case ServerEnvironmentKind::Staging:
      // No trailing slash here, unlike the API and platform bases; communityUrl() adds it.
      return host(HostRole::testCommunity) + "/community";
    case ServerEnvironmentKind::Production:
      return host(HostRole::production) + "/community";
    case ServerEnvironmentKind::LanDevelopment:
      break;
  }
  return host(HostRole::lanServer) + "/community";
}

namespace {
// The test pages share the mobileTest role with the staging platform interfaces, so changing that
// setting moves both.
std::string pageHost() {
  switch (ServerEnvironment::current()) {
    case ServerEnvironmentKind::Test:
      return ServerEnvironment::host(ServerEnvironment::HostRole::mobileTest);
    case ServerEnvironmentKind::Production:
      return ServerEnvironment::host(ServerEnvironment::HostRole::production);
    case ServerEnvironmentKind::Staging:
      return ServerEnvironment::host(ServerEnvironment::HostRole::lanPageFirst);
    case ServerEnvironmentKind::LanDevelopment:
      break;
  }
  return ServerEnvironment::host(ServerEnvironment::HostRole::lanPageSecond);
}
}  // namespace

std::string ServerEnvironment::ProductPageBaseUrl() { return pageHost() + "/mobile/item/"; }
std::string ServerEnvironment::SurveyPageUrl() { return pageHost() + "/mobile/question/getQuestionSurvey.html"; }

std::string ServerEnvironment::apiUrl(std::string_view path) {
  std::string url = ApiBaseUrl();
  // The path must not begin with a slash, as one is added here.
  url.append(kSiteSegment).append("/").append(path);
  return url;
}

std::string ServerEnvironment::apiUrlWithId(std::string_view prefix, std::string_view id, std::string_view suffix) {
  std::string path(prefix);
  // Only the id is encoded; prefix and suffix must already be valid in an address. The parts
  // item/checkStock/, 7 and .json give item/checkStock/7.json.
  path.append(UrlEncoder::encodeToPercentEscapeString(id)).append(suffix);
  return apiUrl(path);
}

std::string ServerEnvironment::upgradeCheckUrl() { return ApiBaseUrl() + "systools/upgradeParams"; }
// RIAWebRequestLib recognizes the activation report by comparing addresses with this result, so
// callers must use it unchanged.
std::string ServerEnvironment::activationUrl() { return ApiBaseUrl() + "promotion/activate.json"; }

std::string ServerEnvironment::platformUrl(std::string_view path) { return PlatformBaseUrl().append(path); }

std::string ServerEnvironment::communityUrl(std::string_view path) {
  std::string url = CommunityBaseUrl();
  // Both "x" and "/x" end up as "/community/x".
  if (!path.starts_with('/')) url.push_back('/');
  return url.append(path);
}

std::string ServerEnvironment::productPageUrl(std::string_view productId) {
  return ProductPageBaseUrl().append(productId).append(".html");
}

}  // namespace mall
