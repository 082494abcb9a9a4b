#pragma once
// The logout of the settings page: the member leaves the customer-service chat, the server is
// told, and on its success the session is cleared: the member table, the local cart and its
// selection table, "LogOutSuccess", the cart badge, the default delivery region and the session
// mirror. On failure nothing is cleared.
#include <any>
#include <functional>

#include "network/RIAWebRequestLib.h"

namespace mall {

inline constexpr const char* kLogOutSuccess = "LogOutSuccess";

class LogoutCleanUp {
 public:
  // `object` goes out with "LogOutSuccess" (the settings page; a weak_ptr keeps the page free).
  // `done` gets the server's answer after the clean-up. Returns the request's handle.
  static RIAWebRequestLib::Handle clickOutLogin(std::any object, std::function<void(bool success)> done);
};

}  // namespace mall
