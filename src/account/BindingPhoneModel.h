#pragma once
// Binds a mobile number to the member who logged in with a social account. The request carries
// the member's bearer header; the store checks the SMS code it sent to the number.
#include <functional>
#include <optional>
#include <string>

#include "network/RIAWebRequestLib.h"

namespace mall {

class BindingPhoneModel {
 public:
  // (success, the bound number on success).
  using Block = std::function<void(bool success, std::optional<std::string> phone)>;

  // Checks first, in this order, each failure a toast and (false, none) at once without a
  // request: a blank phone "请输入手机号码", a blank code "请输入验证码", a phone that is no mobile
  // number "请输入正确的手机号码". Then POST "member/bindMobile.json" with "mobileNum" and
  // "captcha". `userid` is not sent (callers pass "").
  static RIAWebRequestLib::Handle bindingPhoneForThirdPartyUser(const std::string& phone, const std::string& code,
                                                                const std::string& userid, Block block);
};

}  // namespace mall
