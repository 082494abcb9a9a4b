#pragma once
// A member's session the store ended on its own: the password changed on another device, the
// token expired, a logout whose answer this client did not live to hear. The store then refuses
// every request carrying that member token with the "errorCode" "401", while here the member
// still looks logged in and nothing of theirs loads. Every request path sends through
// SessionEnd::send: such a refusal of a request that carried the stored member's token ends the
// local session as a logout does, without telling the store, once, and tells the person.
#include <string>
#include <string_view>

#include "core/Hook.h"
#include "foundation/http_client.h"

namespace mall {

inline constexpr const char* kSessionEndedText = "登录已失效，请重新登录";

class SessionEnd {
 public:
  // Sends through the shared HTTP client. `done` gets the reply as it came, except that a refusal
  // ending the member's session here (or one more of the session ended here) says kSessionEndedText
  // in place of the store's message; the refusal is acted on after `done`. `decode` as the
  // client's (a large reply parsed off the main loop).
  static fnd::HttpClient::Handle send(fnd::HttpRequest request, fnd::HttpClient::Completion done,
                                      fnd::HttpDecode decode = {});
  // The member token of a bearer value ("Bearer <API token> <member token>"), "" for none: read as
  // the store reads it.
  static std::string memberToken(std::string_view authorization);
  // The store's refusal of an ended session: a JSON object whose "success" is not 1 and whose
  // "errorCode" reads 401.
  static bool isSessionRefusal(const fnd::HttpResponse& response);
  // A request that carried member token `token` was refused as an ended session: when that is
  // still the stored member's token, the local session ends and the toast kSessionEndedText shows.
  // Another token (a login since, a session already ended here) changes nothing.
  static void refusedWithToken(const std::string& token);
  // Ends the local session without a request to the store; the account layer installs it.
  static Hook<void()>& localSessionEnding();
};

}  // namespace mall
