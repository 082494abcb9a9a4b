#pragma once
// The SMS codes of the sample store. A development store has no SMS gateway: a code "sent" to a
// number is written to the store's log, where the person trying the client reads it. A code is
// six random digits (or the store's --sms-code, for scripts) and is good only for the number and
// the purpose it was sent for; it lives 5 minutes on the store's clock, completes one action, and
// is used up by kMaxWrongTries wrong tries. Checking a right code (a step before the action) does
// not use it up. A number gets no new code within kResendGap of its last unused one, and at most
// kCodesPerNumber codes an hour; a client address at most kCodesPerAddress an hour. Kept in
// memory, one set per data folder.
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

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
  static constexpr std::chrono::hours kRateWindow{1};
  static constexpr std::size_t kCodesPerNumber = 5;
  static constexpr std::size_t kCodesPerAddress = 20;

  static Captchas& of(Store& store);

  struct Issued {
    std::optional<std::string> code;  // the new code
    std::string refusal;              // without a code: why, with the time to wait
  };
  // A new code of `purpose` for the number, asked from `address`. `fixedCode` (when not empty)
  // is the code instead of a random one; the rules stay the same.
  Issued issue(const std::string& mobile, Purpose purpose, const std::string& address,
               std::chrono::steady_clock::time_point now, const std::string& fixedCode = {});
  // Whether `code` is the number's live code of `purpose`. A wrong code counts against the live
  // code, and the kMaxWrongTries-th wrong one uses it up.
  bool check(const std::string& mobile, const std::string& code, Purpose purpose,
             std::chrono::steady_clock::time_point now);
  // check, and a right code is used up in the same step (a code completes one action only).
  bool take(const std::string& mobile, const std::string& code, Purpose purpose,
            std::chrono::steady_clock::time_point now);
  // How many numbers and client addresses the hourly limits remember.
  std::size_t rememberedSenders();

 private:
  struct Entry {
    std::string code;
    std::chrono::steady_clock::time_point issuedAt;
    int wrongTries = 0;
    bool used = false;
  };
  using Key = std::pair<std::string, Purpose>;
  bool checkLocked(const std::string& mobile, const std::string& code, Purpose purpose,
                   std::chrono::steady_clock::time_point now, bool use);
  // Drops the send times older than the window; true when fewer than `limit` remain.
  static bool underRate(std::deque<std::chrono::steady_clock::time_point>& sent, std::size_t limit,
                        std::chrono::steady_clock::time_point now);
  std::mutex mu_;
  std::map<Key, Entry> codes_;
  std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> sentToNumber_, sentFromAddress_;
};

// A mainland mobile number as the store takes it: 11 digits starting with 1.
bool isMobileNumber(const std::string& text);

// Issues a code of `purpose` to the request's "mobileNum" and writes the "SMS" to the log; a
// registration or binding code needs a number no member has, a recovery code one a member has.
Reply sendSmsCode(Store& store, const Request& request, Captchas::Purpose purpose);

}  // namespace sample
