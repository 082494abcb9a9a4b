#pragma once
// Wrong tries per account: the kFreeTries-th wrong try in a row locks the account for a minute,
// and each wrong try after a lock ends locks it again for twice as long (2 minutes, 4, ... at most
// kLongestLock). A locked account's tries are refused without checking what was typed (no hash is
// computed for them). A try counts as a wrong one from the moment it is let through, before what
// was typed is checked: tries sent side by side each see those before them, so a burst is
// refused past the kFreeTries-th, and the lock grows by one step a lock period, not one a try.
// One guard for the login passwords and one for the pay passwords, where a right password clears
// the count, and so does a right SMS reset, which also lifts a lock; one for the gift-card
// passwords and one for the T码 a member types, where the member knows some right codes (its own
// card, a public T码), so a right one clears nothing: the count starts again once a day has
// passed since the last wrong try, the account not locked. Kept in memory per data folder, on the
// store's clock, for at most kMaxAccounts accounts: when it is full, accounts whose last wrong try
// is a day old and that are not locked are forgotten, then the names that are no member's, the
// oldest wrong try first, and a member's lock last of all.
// A try may also name the client address it comes from: an address has kWrongTriesPerAddress
// wrong tries an hour, whatever accounts they name, past which its tries are refused as a locked
// account's are (login names that are no member's never lock, so this is what keeps one address
// from hashing wrong passwords without end).
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "giftcard_store.h"
#include "hourly_counts.h"
#include "sample_store.h"

namespace sample {

class AttemptGuard {
 public:
  enum class Kind { Login, PayPassword, GiftCard, TCode };
  static constexpr int kFreeTries = 5;
  static constexpr std::chrono::minutes kFirstLock{1};
  static constexpr std::chrono::minutes kLongestLock{60};
  static constexpr std::size_t kMaxAccounts = 10000;
  static constexpr std::size_t kWrongTriesPerAddress = 20;

  explicit AttemptGuard(Kind kind) : kind_(kind) {}

  static AttemptGuard& of(Store& store, Kind kind);
  using TimePoint = std::chrono::steady_clock::time_point;
  // The account name of a member in a guard.
  static std::string memberAccount(std::int64_t mid) { return memberKey(mid); }
  // The account name of a login name that is no member's.
  static std::string unknownAccount(const std::string& name) { return nameKey(name); }

  // While the account is locked: the refusal's text ("...请N分钟后再试...", for a gift card the
  // text of GiftCardStore::Use::Locked); none when it may try.
  std::optional<std::string> refusal(const std::string& account, TimePoint now);
  // Runs `check` (true when what was typed is right) as a try of the account, from the client
  // `address` when given: the refusal's text instead while the account is locked or the address
  // has had its wrong tries of the hour, none once it ran. The try is counted as a wrong one (of
  // the account and of the address) before `check` runs; a right one takes it back (and clears the
  // account's count where a right one clears it), and one whose check throws (StoreBusy: the store
  // had no time to check it) counts as none.
  template <class Check>
  std::optional<std::string> attempt(const std::string& account, TimePoint now, Check check,
                                     const std::string& address = {}) {
    Pending pending;
    if (auto refused = admit(account, address, now, pending)) return refused;
    bool right = false;
    try {
      right = check();
    } catch (...) {
      takeBack(account, pending);
      throw;
    }
    if (right) rightTry(account, pending);
    return std::nullopt;
  }
  // A right SMS reset: the count and any lock go.
  void lift(const std::string& account);
  // How many accounts the guard remembers.
  std::size_t accounts();

 private:
  struct Record {
    int wrongTries = 0;
    TimePoint lastWrong, lockedUntil;
  };
  // What a try let through changed, so that it can be taken back.
  struct Pending {
    TimePoint at, lastWrongBefore, lockedUntilBefore, lockedUntil;
    std::string address;  // counted from it, when given
  };
  std::optional<std::string> refusalLocked(const std::string& account, TimePoint now);
  // Lets the try through (counted as a wrong one, `pending` what it changed) unless the account
  // is locked or the address has no wrong try left this hour: then the refusal's text.
  std::optional<std::string> admit(const std::string& account, const std::string& address, TimePoint now,
                                   Pending& pending);
  void takeBack(const std::string& account, const Pending& pending);
  void rightTry(const std::string& account, const Pending& pending);
  // Where the member knows right codes of its own (its card, a public T码), a right one clears
  // nothing.
  bool rightClears() const { return kind_ == Kind::Login || kind_ == Kind::PayPassword; }
  const Kind kind_;
  std::mutex mu_;
  std::map<std::string, Record> records_;
  HourlyCounts addressTries_;  // wrong tries by client address
};

// Runs `attempt` (true when what the member typed was right) behind the member's guard of `kind`:
// the guard's refusal instead while it refuses, none once the attempt ran.
template <class Attempt>
std::optional<std::string> guardedAttempt(Store& store, AttemptGuard::Kind kind, std::int64_t mid, Attempt attempt) {
  return AttemptGuard::of(store, kind).attempt(AttemptGuard::memberAccount(mid), store.now(), attempt);
}

// The member's pay password behind its guard, checked as the request of `client` asks: the
// refusal's text, none when `typed` is right. A member without a pay password is told to set one
// (no try is counted).
std::optional<std::string> guardedPayPasswordRefusal(Store& store, std::int64_t mid, const std::string& typed,
                                                     const std::string& client);

// A gift card the member names by its password (or its own card's number) behind the member's
// gift-card guard: GiftCardStore::useCard, or Locked while the guard refuses. A password that is
// no card's, or a card of another member's, counts as a wrong try.
GiftCardStore::CardUse guardedCardUse(Store& store, std::int64_t mid, const std::string& cardPassword, bool bind);
// GiftCardStore::bind behind the same guard, likewise.
GiftCardStore::Binding guardedCardBinding(Store& store, std::int64_t mid, const std::string& cardPassword);

}  // namespace sample
