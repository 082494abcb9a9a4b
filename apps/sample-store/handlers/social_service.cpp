// The social services' side of a social login (SocialService): the access token a social app's
// "授权" gives, and the profile of the account a token belongs to.
#include "handlers/social_service.h"

#include <memory>

#include "foundation/digest.h"
#include "handlers/envelope.h"
#include "store_slot.h"

namespace sample {

namespace {

// The store's login type of a social login client's platform name; "" for another name.
std::string loginTypeOf(const std::string& platform) {
  return platform == "qq" ? "4" : platform == "sina" ? "6" : platform == "wxsession" ? "7" : "";
}

// The platform's sample account ("openid" or "uid", "screen_name", ...); none for an unknown one.
std::optional<fnd::Value> sampleAccount(Store& store, const std::string& platform) {
  const fnd::Value accounts = store.data("member/social_accounts.json");
  if (!accounts.is_object() || !accounts.contains(platform) || !accounts[platform].is_object()) return std::nullopt;
  return accounts[platform];
}

std::string accountId(const fnd::Value& account) {
  const std::string openid = account.value("openid", "");
  return openid.empty() ? account.value("uid", "") : openid;
}

}  // namespace

SocialService& SocialService::of(Store& store) {
  return storeSlot<SocialService>(store, [] { return std::make_unique<SocialService>(); });
}

SocialService::Authorized SocialService::issue(const Account& account, const std::string& address,
                                               std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mu_);
  while (!order_.empty() && byDigest_.at(order_.front()).expiresAt <= now) {
    byDigest_.erase(order_.front());
    order_.pop_front();
  }
  if (const auto roomAt = authorizedFrom_.roomAt(address, kAuthorizationsPerAddress, now); roomAt > now) {
    const auto minutes = std::chrono::ceil<std::chrono::minutes>(roomAt - now).count();
    return {std::nullopt, "授权过于频繁，请" + std::to_string(minutes) + "分钟后再试"};
  }
  if (order_.size() >= kCapacity) return {std::nullopt, "系统繁忙，请稍后再试"};
  const auto token = Store::randomHex(24);
  if (!token) return {std::nullopt, "系统繁忙，请稍后再试"};
  authorizedFrom_.add(address, now);
  const std::string digest = fnd::sha256Hex(*token);
  byDigest_[digest] = {account, now + kTokenLifetime};
  order_.push_back(digest);
  return {token, ""};
}

std::size_t SocialService::tokens() {
  std::lock_guard lock(mu_);
  return byDigest_.size();
}

std::optional<SocialService::Account> SocialService::accountOfToken(const std::string& token,
                                                                    std::chrono::steady_clock::time_point now) {
  if (token.empty()) return std::nullopt;
  std::lock_guard lock(mu_);
  auto it = byDigest_.find(fnd::sha256Hex(token));
  if (it == byDigest_.end() || it->second.expiresAt <= now) return std::nullopt;
  return it->second.account;
}

// "授权" on a social app's screen: an access token to the platform's sample account.
static Reply postSocialServiceAuthorize(Store& store, const Request& r) {
  return guarded("social authorize", [&] {
    const std::string platform = r.param("platform");
    const auto account = sampleAccount(store, platform);
    if (loginTypeOf(platform).empty() || !account) return refusal("404", "不支持的平台");
    const std::string userId = accountId(*account);
    const auto issued = SocialService::of(store).issue({loginTypeOf(platform), userId}, r.remoteAddress, store.now());
    if (!issued.token) return refusal("503", issued.refusal);
    return envelope({{"accessToken", *issued.token}, {"usid", userId}, {"platform", platform}});
  });
}

// The profile of the account a live token of the platform belongs to.
static Reply postSocialServiceUserinfo(Store& store, const Request& r) {
  return guarded("social profile", [&] {
    const std::string platform = r.param("platform"), token = r.param("access_token");
    const auto owner = SocialService::of(store).accountOfToken(token, store.now());
    auto account = sampleAccount(store, platform);
    if (!owner || !account || owner->loginType != loginTypeOf(platform) || owner->userId != accountId(*account))
      return refusal("401", "授权已失效，请重新授权");
    fnd::Value profile = *account;
    profile["access_token"] = token;
    profile["profile_image_url"] = storeAddress(r, profile.value("profile_image_url", ""));
    return envelope(std::move(profile));
  });
}

void addSocialServiceRoutes(Routes& routes) {
  routes.add("POST", "/social-service/authorize", postSocialServiceAuthorize);
  routes.add("POST", "/social-service/userinfo", postSocialServiceUserinfo);
}

}  // namespace sample
