#include "attempt_guard.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "giftcard_store.h"
#include "store_slot.h"

namespace sample {

namespace {

// Accounts whose last wrong try is this old and that are not locked are forgotten first when the
// table is full.
constexpr auto kGuardMemory = std::chrono::hours(24);

struct LoginAttempts : AttemptGuard {};
struct PayPasswordAttempts : AttemptGuard {};

}  // namespace

AttemptGuard& AttemptGuard::of(Store& store, Kind kind) {
  if (kind == Kind::Login) return storeSlot<LoginAttempts>(store, [] { return std::make_unique<LoginAttempts>(); });
  return storeSlot<PayPasswordAttempts>(store, [] { return std::make_unique<PayPasswordAttempts>(); });
}

std::optional<std::string> AttemptGuard::refusal(const std::string& account,
                                                 std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mu_);
  auto it = records_.find(account);
  if (it == records_.end() || now >= it->second.lockedUntil) return std::nullopt;
  const auto minutes = std::chrono::ceil<std::chrono::minutes>(it->second.lockedUntil - now).count();
  return "密码错误次数过多，请" + std::to_string(minutes) + "分钟后再试，或通过短信验证码重设密码";
}

void AttemptGuard::record(const std::string& account, bool right, std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mu_);
  if (right) {
    records_.erase(account);
    return;
  }
  if (records_.size() >= kMaxAccounts && !records_.contains(account)) {
    std::erase_if(records_, [now](const auto& r) {
      return now >= r.second.lockedUntil && now - r.second.lastWrong >= kGuardMemory;
    });
    if (records_.size() >= kMaxAccounts) {
      // The first to go: a name that is no member's, then a member that is not locked, each the
      // one with the oldest wrong try.
      auto rank = [now](const auto& r) {
        const bool member = !r.first.starts_with(kUnknownPrefix);
        return std::tuple(member, member && now < r.second.lockedUntil, r.second.lastWrong);
      };
      records_.erase(std::min_element(records_.begin(), records_.end(),
                                      [&](const auto& a, const auto& b) { return rank(a) < rank(b); }));
    }
  }
  Record& r = records_[account];
  ++r.wrongTries;
  r.lastWrong = now;
  if (r.wrongTries >= kFreeTries) {
    const int doublings = std::min(r.wrongTries - kFreeTries, 6);  // 2^6 minutes passes the longest lock
    r.lockedUntil = now + std::min<std::chrono::steady_clock::duration>(kFirstLock * (1 << doublings), kLongestLock);
  }
}

void AttemptGuard::lift(const std::string& account) {
  std::lock_guard lock(mu_);
  records_.erase(account);
}

std::size_t AttemptGuard::accounts() {
  std::lock_guard lock(mu_);
  return records_.size();
}

std::optional<std::string> guardedPayPasswordRefusal(Store& store, std::int64_t mid, const std::string& typed) {
  auto& cards = GiftCardStore::of(store);
  if (!cards.payPassword(mid)) return cards.payPasswordRefusal(mid, typed);
  auto& guard = AttemptGuard::of(store, AttemptGuard::Kind::PayPassword);
  const std::string account = AttemptGuard::memberAccount(mid);
  if (auto refused = guard.refusal(account, store.now())) return refused;
  auto refused = cards.payPasswordRefusal(mid, typed);
  guard.record(account, !refused, store.now());
  return refused;
}

}  // namespace sample
