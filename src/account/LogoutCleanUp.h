#pragma once
// The logout of the settings page: the server is told, and only on its success is the session
// cleared: the customer-service chat, the member table, the local cart and its selection table,
// "LogOutSuccess", the cart badge, the default delivery region and the session mirror. On
// failure nothing is cleared, the chat included, so a member still logged in keeps the chat.
#include <any>
#include <functional>

#include "core/Hook.h"
#include "core/NotificationNames.h"
#include "network/RIAWebRequestLib.h"

namespace mall {

class LogoutCleanUp {
 public:
  // `object` goes out with "LogOutSuccess" (the settings page; a weak_ptr keeps the page free).
  // `replied` gets the server's answer first, before the clean-up of a success (the page removes
  // its HUD and hides its button there). The clean-up does not depend on any page: it runs when
  // the reply comes, whoever started it. Returns the request's handle.
  // Until its answer comes, the logout is noted on disk (logoutUnanswered) with the member's id.
  static RIAWebRequestLib::Handle clickOutLogin(std::any object, std::function<void(bool success)> replied);
  // A logout whose answer the process did not live to hear (a quit that stopped waiting for it, a
  // crash): the store may have ended the session after all, leaving a member who looks logged in
  // and whose every request is refused. Called at launch once the API token was asked for, it sends
  // the logout again for the member who asked for it, and its answer is taken as at a tap. A note
  // of a member no longer logged in here is dropped.
  static void resumeUnansweredLogout();
  // The clean-up of a logout the server agreed to, also run for a session the store ended on its
  // own (network/SessionEnd.h): the chat, the member row, the local cart, "LogOutSuccess" with
  // `object`, the cart badge, the default delivery region and the session mirror.
  static void endLocalSession(const std::any& object);
  // Clears the local cart and its selection table; the app installs it (the cart is another
  // feature's), and the clean-up runs it right after the member table, before "LogOutSuccess".
  static Hook<void()>& localCartClearing();
};

}  // namespace mall
