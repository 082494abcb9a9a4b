/*
 * Sends account requests and reduces each reply to a success flag plus the reply itself.
 * sendAccountRequest is the common path; the two SMS calls choose an address and parameters and
 * pass the caller's block through to it.
 */
#include "account/MessageAuthenticationModel.h"

#include <utility>

#include "network/ServerEnvironment.h"

namespace mall {

// An empty block is allowed. A failed reply is handed over as well, so the caller can look into
// it.
RIAWebRequestLib::Handle sendAccountRequest(const std::string& path, const fnd::Value& params, RequestMethod method,
                                            AccountReplyBlock block, bool logAddress) {
  RequestModel request(ServerEnvironment::apiUrl(path), params, method);
  request.logAddress = logAddress;
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
      request, [block = std::move(block)](std::shared_ptr<BaseData> reply) {
        // Read before the next line moves the reply away.
        const bool ok = reply->responseStatusCode == ResponseStatusSuccess;
        if (block) block(ok, std::move(reply));
      });
}

bool isBlankAccountText(const std::string& text) { return text.empty() || text == "<null>"; }

RIAWebRequestLib::Handle MessageAuthenticationModel::getRegisterSMSCodeWithPhone(const std::string& phone,
                                                                                 bool isRegister,
                                                                                 AccountReplyBlock result) {
  return sendAccountRequest(isRegister ? "member/captcha.json" : "member/captchaForFindPaw.json",
                            {{"mobileNum", phone}}, RequestMethodGet, std::move(result));
}

RIAWebRequestLib::Handle MessageAuthenticationModel::checkMessageAuthCodeWithPhone(const std::string& phone,
                                                                                   const std::string& code,
                                                                                   AccountReplyBlock result) {
  // The final false becomes logAddress: these are GET parameters, so the typed code is part of the
  // address.
  return sendAccountRequest("member/verifyCaptcha.json", {{"mobileNum", phone}, {"captcha", code}}, RequestMethodGet,
                            std::move(result), false);
}

}  // namespace mall
