/*
 * Posts a password reset through sendAccountRequest, passing the three values on as they come and
 * leaving the reply and the result block to that function.
 */
#include "account/ResetPasswordModel.h"

#include <utility>

namespace mall {

RIAWebRequestLib::Handle ResetPasswordModel::resetPwdWithPhone(const std::string& phone, const std::string& code,
                                                               const std::string& pwd, AccountReplyBlock result) {
  return sendAccountRequest("member/resetPassword.json", {{"mobileNum", phone}, {"captcha", code}, {"password", pwd}},
                            RequestMethodPost, std::move(result));
}

}  // namespace mall
