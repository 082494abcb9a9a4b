#pragma once
// Wrong password tries per account: the kFreeTries-th wrong try in a row locks the account for a
// minute, and each wrong try after a lock ends locks it again for twice as long (2 minutes, 4, ...
// at most kLongestLock). A locked account's tries are refused without checking the password (no hash is
// computed for them); a right password clears the count, and so does a right SMS reset, which
// also lifts a lock. One guard for the login passwords and one for the pay passwords, kept in
// memory per data folder, on the store's clock, for at most kMaxAccounts accounts: when it is
// full, accounts whose last wrong try is a day old and that are not locked are forgotten, then
// the names that are no member's, the oldest wrong try first, and a member's lock last of all.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "sample_store.h"

namespace sample {

class AttemptGuard {
 public:
  enum class Kind { Login, PayPassword };
  static constexpr int kFreeTries = 5;
  static constexpr std::chrono::minutes kFirstLock{1};
  static constexpr std::chrono::minutes kLongestLock{60};
  static constexpr std::size_t kMaxAccounts = 10000;

  static AttemptGuard& of(Store& store, Kind kind);
  // The account name of a member in a guard.
  static std::string memberAccount(std::int64_t mid) { return "member:" + std::to_string(mid); }
  // The account name of a login name that is no member's.
  static std::string unknownAccount(const std::string& name) { return std::string(kUnknownPrefix) + name; }

  // While the account is locked: the refusal's text ("...请N分钟后再试..."); none when it may try.
  std::optional<std::string> refusal(const std::string& account, std::chrono::steady_clock::time_point now);
  // The outcome of a try that was let through.
  void record(const std::string& account, bool right, std::chrono::steady_clock::time_point now);
  // A right SMS reset: the count and any lock go.
  void lift(const std::string& account);
  // How many accounts the guard remembers.
  std::size_t accounts();

 private:
  static constexpr std::string_view kUnknownPrefix = "account:";
  struct Record {
    int wrongTries = 0;
    std::chrono::steady_clock::time_point lastWrong, lockedUntil;
  };
  std::mutex mu_;
  std::map<std::string, Record> records_;
};

// The member's pay password behind its guard: the refusal's text, none when `typed` is right. A
// member without a pay password is told to set one (no try is counted).
std::optional<std::string> guardedPayPasswordRefusal(Store& store, std::int64_t mid, const std::string& typed);

}  // namespace sample
