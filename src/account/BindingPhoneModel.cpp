/*
 * Turns a phone number and an SMS code into one binding request, or refuses them on the device
 * with a toast.
 */
#include "account/BindingPhoneModel.h"

#include <utility>

#include "account/AccountRequest.h"
#include "core/TextChecks.h"
#include "kit/WSAlertCenter.h"

namespace mall {

RIAWebRequestLib::Handle BindingPhoneModel::bindingPhoneForThirdPartyUser(const std::string& phone,
                                                                          const std::string& code,
                                                                          const std::string& /*userid*/, Block block) {
  // The first match wins, so an empty phone gets the request to enter one, not the message about a
  // wrong format.
  const char* refusal = isBlankAccountText(phone)            ? "请输入手机号码"
                        : isBlankAccountText(code)           ? "请输入验证码"
                        : !TextChecks::validateMobile(phone) ? "请输入正确的手机号码"
                                                             : nullptr;
  if (refusal) {
    WSAlertCenter::defaultCenter().postAlertWithMessage(refusal);
    // Runs before the method returns, so the caller's state must be ready before the call; the
    // handle is then 0.
    if (block) block(false, std::nullopt);
    return 0;
  }
  return sendAccountRequest("member/bindMobile.json", {{"mobileNum", phone}, {"captcha", code}}, RequestMethodPost,
                            [phone, block = std::move(block)](bool ok, std::shared_ptr<BaseData>) {
                              // The reply's content is not used: the number reported is the one
                              // that was sent.
                              if (block) block(ok, ok ? std::optional<std::string>(phone) : std::nullopt);
                            });
}

}  // namespace mall
