#pragma once
// SMS codes: asks the store to send a one-time code to a mobile number (for a registration or a
// phone binding, or for a password recovery) and asks whether a typed code is right. Neither
// call checks its input or shows a text of its own; a failed reply shows the server's message.
#include <string>

#include "account/AccountRequest.h"

namespace mall {

class MessageAuthenticationModel {
 public:
  // "member/captcha.json" when `isRegister`, else "member/captchaForFindPaw.json"; GET "mobileNum".
  static RIAWebRequestLib::Handle getRegisterSMSCodeWithPhone(const std::string& phone, bool isRegister,
                                                              AccountReplyBlock result);
  // "member/verifyCaptcha.json"; GET "mobileNum" and "captcha". The address holds the code, so it
  // is never logged.
  static RIAWebRequestLib::Handle checkMessageAuthCodeWithPhone(const std::string& phone, const std::string& code,
                                                                AccountReplyBlock result);
};

}  // namespace mall
