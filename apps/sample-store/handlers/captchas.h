#pragma once
// The SMS codes of the sample store. A development store has no SMS gateway: a code "sent" to a
// number is written to the store's log, where the person trying the client reads it. A code is
// six random digits (or the store's --sms-code, for scripts), lives 5 minutes on the store's
// clock and completes one action (a registration, a binding or a password reset); checking it
// does not use it up. A number gets
// no new code within 60 seconds of the last one. Kept in memory, one set per data folder.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "sample_store.h"

namespace sample {

class Captchas {
 public:
  // captcha.json (registration, binding), captchaForFindPaw.json, sendGiftcardCaptcha.json,
  // captchaForFindPaypaw.json
  enum class Purpose { Register, FindPassword, GiftCard, PayPassword };
  static constexpr std::chrono::minutes kLifetime{5};
  static constexpr std::chrono::seconds kResendGap{60};

  static Captchas& of(Store& store);

  struct Issued {
    std::optional<std::string> code;  // the new code
    long waitSeconds = 0;             // without a code: how long until a new one may be asked for
  };
  // `fixedCode` (when not empty) is the code instead of a random one; the rules stay the same.
  Issued issue(const std::string& mobile, Purpose purpose, std::chrono::steady_clock::time_point now,
               const std::string& fixedCode = {});
  // Whether `code` is the number's live code (of `purpose`, when given).
  bool check(const std::string& mobile, const std::string& code, std::optional<Purpose> purpose,
             std::chrono::steady_clock::time_point now);
  // check, and the code is used up in the same step (a code completes one action only).
  bool take(const std::string& mobile, const std::string& code, Purpose purpose,
            std::chrono::steady_clock::time_point now);

 private:
  struct Entry {
    std::string code;
    Purpose purpose;
    std::chrono::steady_clock::time_point issuedAt;
    bool used = false;
  };
  Entry* liveLocked(const std::string& mobile, const std::string& code, std::optional<Purpose> purpose,
                    std::chrono::steady_clock::time_point now);
  std::mutex mu_;
  std::map<std::string, Entry> byMobile_;
};

// A mainland mobile number as the store takes it: 11 digits starting with 1.
bool isMobileNumber(const std::string& text);

// Issues a code of `purpose` to the request's "mobileNum" and writes the "SMS" to the log; a
// registration code needs a number no member has, a recovery code one a member has.
Reply sendSmsCode(Store& store, const Request& request, Captchas::Purpose purpose);

}  // namespace sample
