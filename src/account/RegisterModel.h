#pragma once
// Registration of a new member with a mobile number, a password and the SMS code sent to that
// number. A successful reply carrying a member id logs the member in at once, as a password
// login does: the member row, the cart count, "Is_ThirdParty_Login" "2" and
// BROADCAST_LGOIN_SUCCESS, in that order (the session mirror is left alone).
#include <string>

#include "core/FieldTable.h"
#include "network/LoginModel.h"

namespace mall {

// The keys of the registration request.
struct RegisterRequestModel : Fielded {
  std::string mobileNum, password, captcha;
  MALL_FIELDS(RegisterRequestModel, mobileNum, password, captcha)
};

class RegisterModel {
 public:
  // POST "member/register.json" with "mobileNum", "password" and "captcha". The completion gets
  // (true, the member row or none) for a successful reply, also one without a member id (then
  // nothing is stored) or one that comes after another member logged in since it was sent (then
  // nothing is stored either: that member stays; LoginModel::answerMayLogIn); (false, none)
  // otherwise.
  static RIAWebRequestLib::Handle registerUserWithPhone(const std::string& phone, const std::string& pwd,
                                                        const std::string& code, LoginModel::LoginBlock result);
};

}  // namespace mall
