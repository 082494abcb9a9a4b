#pragma once
// The account requests that need only the reply's status (the SMS codes, the code check, the
// phone binding and the password reset): one request on the main path with BaseData as reply
// model, success exactly when the status is 0. A failed reply has shown its own message.
#include <functional>
#include <memory>
#include <string>

#include "foundation/value.h"
#include "network/BaseData.h"
#include "network/RIAWebRequestLib.h"
#include "network/RequestModel.h"

namespace mall {

using AccountReplyBlock = std::function<void(bool success, std::shared_ptr<BaseData> reply)>;

// Sends `params` to ApiBaseUrl + "100/" + `path` with `method`. `logAddress` false keeps the
// address (a GET query holding a code) out of the log.
RIAWebRequestLib::Handle sendAccountRequest(const std::string& path, const fnd::Value& params, RequestMethod method,
                                            AccountReplyBlock block, bool logAddress = true);

// Missing, null, "" and "<null>" (the account checks' notion of a blank value).
bool isBlankAccountText(const std::string& text);

}  // namespace mall
