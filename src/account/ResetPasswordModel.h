#pragma once
// Sets a new password for the member of a mobile number, with the SMS code sent to it. It does
// not log the member in.
#include <string>

#include "account/AccountRequest.h"

namespace mall {

class ResetPasswordModel {
 public:
  // POST "member/resetPassword.json" with "mobileNum", "captcha" and "password"; no checks of
  // its own.
  static RIAWebRequestLib::Handle resetPwdWithPhone(const std::string& phone, const std::string& code,
                                                    const std::string& pwd, AccountReplyBlock result);
};

}  // namespace mall
