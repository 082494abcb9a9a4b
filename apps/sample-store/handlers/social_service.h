#pragma once
// The sample store plays the social services (QQ, WeChat, Weibo) as it plays the payment service:
// when a shopper taps "授权" on a social app's screen, the app's stand-in asks the store for an
// access token to the platform's sample account (data/member/social_accounts.json), and then for
// that account's profile with the token. The store's social login (thirdLogin.json) takes a member
// only with a live token of the account it names. Tokens are random (the system's generator),
// kept only as their SHA-256 in memory, one set per data folder, and live kTokenLifetime on the
// store's clock: they go as they expire, never to make room, so that no burst of authorizations
// ends a shopper's. A client address is authorized at most kAuthorizationsPerAddress times an
// hour, and at most kCapacity tokens live at once (beyond, an authorization is refused).
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "hourly_counts.h"
#include "sample_store.h"

namespace sample {

class SocialService {
 public:
  static constexpr std::chrono::hours kTokenLifetime{2};
  static constexpr std::size_t kCapacity = 100000;
  static constexpr std::size_t kAuthorizationsPerAddress = 20;

  static SocialService& of(Store& store);

  struct Account {
    std::string loginType;  // "4" QQ, "6" Weibo, "7" WeChat
    std::string userId;
  };
  struct Authorized {
    std::optional<std::string> token;
    std::string refusal;  // without a token: why
  };
  // A new access token to the account, asked from `address`; a refusal past the address's hour or
  // the table's capacity, or when the system's generator fails.
  Authorized issue(const Account& account, const std::string& address, std::chrono::steady_clock::time_point now);
  // How many tokens are kept.
  std::size_t tokens();
  // The account of a live token.
  std::optional<Account> accountOfToken(const std::string& token, std::chrono::steady_clock::time_point now);

 private:
  struct Issued {
    Account account;
    std::chrono::steady_clock::time_point expiresAt;
  };
  std::mutex mu_;
  std::map<std::string, Issued> byDigest_;
  std::deque<std::string> order_;  // digests, oldest first (also the order of expiry)
  HourlyCounts authorizedFrom_;    // by client address
};

}  // namespace sample
