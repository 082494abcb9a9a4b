/*
 * Charges every admitted try as a wrong one before its check runs and undoes the charge afterwards
 * if need be. admit records in a Pending what it overwrote; the header's attempt template then
 * runs the check and calls rightTry for a right one or takeBack when the check throws, while a
 * wrong one simply keeps its charge. mu_ guards the records and address counts but is free during
 * the check, so undoing one try must respect others made meanwhile. The guarded functions at the
 * end tell the guard which gift-card and pay-password results count as right.
 */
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

// The whole minutes, rounded up, from `now` until `at`, as a refusal tells them.
std::string minutesUntil(AttemptGuard::TimePoint at, AttemptGuard::TimePoint now) {
  // Rounding up keeps a lock with one second left from reading as 0 minutes; 61 seconds read as 2.
  return std::to_string(std::chrono::ceil<std::chrono::minutes>(at - now).count());
}

}  // namespace

AttemptGuard& AttemptGuard::of(Store& store, Kind kind) { return storeSlotOfKind<AttemptGuard>(store, kind); }

std::optional<std::string> AttemptGuard::refusal(const std::string& account, TimePoint now) {
  std::lock_guard lock(mu_);
  return refusalLocked(account, now);
}

// Expects mu_ to be held, so that admit can check and count under one lock. The account is free
// again at lockedUntil exactly.
std::optional<std::string> AttemptGuard::refusalLocked(const std::string& account, TimePoint now) {
  auto it = records_.find(account);
  if (it == records_.end() || now >= it->second.lockedUntil) return std::nullopt;
  const std::string minutes = minutesUntil(it->second.lockedUntil, now);
  switch (kind_) {
    case Kind::GiftCard:
      return GiftCardStore::refusalOf(GiftCardStore::Use::Locked);
    case Kind::TCode:
      return "T码错误次数过多，请" + minutes + "分钟后再试";
    case Kind::Login:
    case Kind::PayPassword:
      break;
  }
  return "密码错误次数过多，请" + minutes + "分钟后再试，或通过短信验证码重设密码";
}

std::optional<std::string> AttemptGuard::admit(const std::string& account, const std::string& address, TimePoint now,
                                               Pending& pending) {
  std::lock_guard lock(mu_);
  // A refused try returns before anything is counted, so trying during a lock does not lengthen
  // it.
  if (auto refused = refusalLocked(account, now)) return refused;
  if (!address.empty()) {
    const TimePoint room = addressTries_.roomAt(address, kWrongTriesPerAddress, now);
    if (room > now) return "密码错误次数过多，请" + minutesUntil(room, now) + "分钟后再试";
  }
  if (auto it = records_.find(account);
      !rightClears() && it != records_.end() && now - it->second.lastWrong >= kGuardMemory)
    records_.erase(it);  // a quiet day: the count starts again
  // Only a new account needs room; one already remembered pushes nobody out.
  if (records_.size() >= kMaxAccounts && !records_.contains(account)) {
    std::erase_if(records_, [now](const auto& r) {
      return now >= r.second.lockedUntil && now - r.second.lastWrong >= kGuardMemory;
    });
    if (records_.size() >= kMaxAccounts) {
      // The first to go: a name that is no member's, then a member that is not locked, each the
      // one with the oldest wrong try.
      auto rank = [now](const auto& r) {
        const bool member = !r.first.starts_with(kNameKeyPrefix);
        return std::tuple(member, member && now < r.second.lockedUntil, r.second.lastWrong);
      };
      records_.erase(std::min_element(records_.begin(), records_.end(),
                                      [&](const auto& a, const auto& b) { return rank(a) < rank(b); }));
    }
  }
  // Taken after the removals above, which could otherwise erase the record it refers to. A new
  // account starts at zero tries.
  Record& r = records_[account];
  // Both lock fields start as the present lock, so taking back a try that set none leaves it
  // unchanged.
  pending = {now, r.lastWrong, r.lockedUntil, r.lockedUntil, address};
  if (!address.empty()) addressTries_.add(address, now);
  ++r.wrongTries;
  r.lastWrong = now;
  if (r.wrongTries >= kFreeTries) {
    // The 5th wrong try locks for 1 minute, the 6th for 2, and from the 11th on 64 minutes are cut
    // to 60.
    const int doublings = std::min(r.wrongTries - kFreeTries, 6);  // 2^6 minutes passes the longest lock
    r.lockedUntil = now + std::min<std::chrono::steady_clock::duration>(kFirstLock * (1 << doublings), kLongestLock);
    pending.lockedUntil = r.lockedUntil;
  }
  return std::nullopt;
}

void AttemptGuard::takeBack(const std::string& account, const Pending& pending) {
  std::lock_guard lock(mu_);
  if (!pending.address.empty()) addressTries_.remove(pending.address, pending.at);
  auto it = records_.find(account);
  if (it == records_.end()) return;  // cleared meanwhile
  Record& r = it->second;
  // Restores the old lock only if this try's is still in place; one set by a later try stays.
  // lastWrong follows the same rule.
  if (r.lockedUntil == pending.lockedUntil) r.lockedUntil = pending.lockedUntilBefore;
  if (r.lastWrong == pending.at) r.lastWrong = pending.lastWrongBefore;
  // A record with no tries left is dropped, so it takes up no room in the table.
  if (--r.wrongTries <= 0) records_.erase(it);
}

void AttemptGuard::rightTry(const std::string& account, const Pending& pending) {
  // Has to come before the lock: takeBack locks mu_ itself, and a std::mutex cannot be locked
  // twice by one thread.
  if (!rightClears()) return takeBack(account, pending);
  std::lock_guard lock(mu_);
  if (!pending.address.empty()) addressTries_.remove(pending.address, pending.at);
  records_.erase(account);
}

// Tries counted against a client address stay as they are.
void AttemptGuard::lift(const std::string& account) {
  std::lock_guard lock(mu_);
  records_.erase(account);
}

std::size_t AttemptGuard::accounts() {
  std::lock_guard lock(mu_);
  return records_.size();
}

std::optional<std::string> guardedPayPasswordRefusal(Store& store, std::int64_t mid, const std::string& typed,
                                                     const std::string& client) {
  auto& cards = GiftCardStore::of(store);
  if (!cards.payPassword(mid)) return cards.payPasswordRefusal(mid, typed, client);
  std::optional<std::string> refused;
  // The lambda leaves the password's own refusal in `refused`. While the guard refuses, it does
  // not run and the guard's text is returned instead.
  if (auto locked = guardedAttempt(store, AttemptGuard::Kind::PayPassword, mid, [&] {
        refused = cards.payPasswordRefusal(mid, typed, client);
        return !refused;
      }))
    return locked;
  return refused;
}

GiftCardStore::CardUse guardedCardUse(Store& store, std::int64_t mid, const std::string& cardPassword, bool bind) {
  GiftCardStore::CardUse use;
  // Stays the result when the guard refuses, because the lambda that would replace it is not run
  // and the guard's text is dropped.
  use.outcome = GiftCardStore::Use::Locked;
  // Only NoSuchCard is charged as a wrong try; any other outcome takes the charge back.
  guardedAttempt(store, AttemptGuard::Kind::GiftCard, mid, [&] {
    use = GiftCardStore::of(store).useCard(mid, cardPassword, bind);
    return use.outcome != GiftCardStore::Use::NoSuchCard;
  });
  return use;
}

GiftCardStore::Binding guardedCardBinding(Store& store, std::int64_t mid, const std::string& cardPassword) {
  // Preset for the same reason as in guardedCardUse: it is what the caller gets if bind is not
  // reached.
  auto binding = GiftCardStore::Binding::Locked;
  guardedAttempt(store, AttemptGuard::Kind::GiftCard, mid, [&] {
    binding = GiftCardStore::of(store).bind(mid, cardPassword);
    return binding != GiftCardStore::Binding::NoSuchCard;
  });
  return binding;
}

}  // namespace sample
