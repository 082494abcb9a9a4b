#pragma once
// The SMS codes of the sample store. A development store has no SMS gateway: a code "sent" to a
// number is written to the store's log, where the person trying the client reads it. A code is
// six random digits (or the store's --sms-code, for scripts) and is good only for the number, the
// purpose and the client address it was asked for; it lives 5 minutes on the store's clock,
// completes one action, and is used up by kMaxWrongTries wrong tries (from its address: a
// stranger's guesses cannot use up the code someone else asked for). Checking a right code (a step
// before the action) does not use it up. A number gets no new code to an address within kResendGap
// of the last unused one it got there, at most kCodesPerNumber codes an hour to one address and
// kCodesPerNumberInAll in all; a client address asks at most kCodesPerAddress times an hour, each
// request counted whether or not it gets a code (so that whether a number is a member's cannot be
// asked beyond it). An address that completed a flow for a number (a code of it taken, the
// member logged in there, or its session asking a code for its own number within the address's
// allowance) is the number's own: codes sent to addresses that are not do not use up the number's
// hour there, so that strangers asking codes for a member's number cannot keep the member from its
// reset. A number has kOwnAddressesPerNumber own addresses at most, a further one taking the
// place of its oldest, so that one member's flows cannot push out the others'. Kept in memory, one
// set per data folder; each request looks up its own keys only (what is old goes in the order it
// came), so a request takes the same time however many codes are live.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "hourly_counts.h"
#include "sample_store.h"

namespace sample {

class Captchas {
 public:
  // Register: captcha.json without a member; Bind: captcha.json of a logged-in member;
  // FindPassword: captchaForFindPaw.json; GiftCard: sendGiftcardCaptcha.json; PayPassword:
  // captchaForFindPaypaw.json.
  enum class Purpose { Register, Bind, FindPassword, GiftCard, PayPassword };
  static constexpr std::chrono::minutes kLifetime{5};
  // Shorter than the client's countdown: the client offers a resend 59 s after it starts counting
  // (at the reply, or at the tap), which may be less than 59 s after the code was issued here
  // when the first request took longer on its way than the resend.
  static constexpr std::chrono::seconds kResendGap{55};
  static constexpr int kMaxWrongTries = 5;
  static constexpr std::size_t kCodesPerNumber = 5;  // from one client address
  static constexpr std::size_t kCodesPerNumberInAll = 20;
  static constexpr std::size_t kCodesPerAddress = 20;

  static Captchas& of(Store& store);

  struct Issued {
    std::optional<std::string> code;  // the new code
    std::string refusal;              // without a code: why, with the time to wait
  };
  // A new code of `purpose` for the number, asked from `address`. `fixedCode` (when not empty)
  // is the code instead of a random one; the rules stay the same. `lookUp` (when given) runs once
  // the address's request is counted and before the number's limits: its refusal (the number is
  // a member's, or is not) is the answer. A PayPassword code is asked by the number's member (its
  // route sees to that): once the address's request is counted, the address is the number's own.
  Issued issue(const std::string& mobile, Purpose purpose, const std::string& address,
               std::chrono::steady_clock::time_point now, const std::string& fixedCode = {},
               const std::function<std::optional<std::string>()>& lookUp = {});
  // Whether `code` is the number's live code of `purpose` asked from `address`. A wrong code
  // counts against that code, and the kMaxWrongTries-th wrong one uses it up.
  bool check(const std::string& mobile, const std::string& code, Purpose purpose, const std::string& address,
             std::chrono::steady_clock::time_point now);
  // check, and a right code is used up in the same step (a code completes one action only).
  bool take(const std::string& mobile, const std::string& code, Purpose purpose, const std::string& address,
            std::chrono::steady_clock::time_point now);
  // A flow for the number was completed from `address` (its member logged in there, or its
  // session asked for a code of its own number): the address is the number's own for kOwnFor.
  void ownAddress(const std::string& mobile, const std::string& address, std::chrono::steady_clock::time_point now);
  // Whether the address is the number's own now.
  bool isOwnAddress(const std::string& mobile, const std::string& address, std::chrono::steady_clock::time_point now);
  // How many keys the hourly limits remember (numbers, numbers from an address, addresses).
  std::size_t rememberedSenders();
  // How many codes are kept (live, or expired and not yet forgotten).
  std::size_t keptCodes();

  static constexpr std::chrono::hours kOwnFor{24 * 30};
  static constexpr std::size_t kOwnAddressesPerNumber = 16;
  static constexpr std::size_t kMaxOwnAddresses = 100000;

 private:
  struct Entry {
    std::string code;
    std::chrono::steady_clock::time_point issuedAt;
    int wrongTries = 0;
    bool used = false;
  };
  using Key = std::tuple<std::string, Purpose, std::string>;  // number, purpose, client address
  using TimePoint = std::chrono::steady_clock::time_point;
  void ownAddressLocked(const std::string& mobile, const std::string& address, TimePoint now);
  bool isOwnLocked(const std::string& numberFrom, TimePoint now) const;
  // Forgets an own address (an entry of own_).
  void forgetOwn(std::map<std::string, TimePoint>::iterator it);
  bool checkLocked(const std::string& mobile, const std::string& code, Purpose purpose, const std::string& address,
                   std::chrono::steady_clock::time_point now, bool use);
  // "获取验证码过于频繁，请N分钟后再试", N the minutes until `roomAt`.
  static std::string tooOften(std::chrono::steady_clock::time_point roomAt, std::chrono::steady_clock::time_point now);
  std::mutex mu_;
  std::map<Key, Entry> codes_;
  std::deque<std::pair<TimePoint, Key>> issued_;  // oldest first: codes go from its front as they expire
  // Codes sent to a number (keyed by the number, to its own addresses only, and by the number and
  // the asking address), and requests from an address.
  HourlyCounts sentToNumber_, sentToOwnAddresses_, sentToNumberFrom_, askedFromAddress_;
  // The numbers' own addresses ("number\naddress", so that a number's stand together), with when
  // they became it, and oldest first.
  std::map<std::string, TimePoint> own_;
  std::set<std::pair<TimePoint, std::string>> ownByAge_;
};

// A mainland mobile number as the store takes it: 11 digits starting with 1.
bool isMobileNumber(const std::string& text);

// Issues a code of `purpose` to the request's "mobileNum" and writes the "SMS" to the log; a
// registration or binding code needs a number no member has, a recovery code one a member has.
Reply sendSmsCode(Store& store, const Request& request, Captchas::Purpose purpose);

}  // namespace sample
