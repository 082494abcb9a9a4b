#pragma once
// Implements the login route (LoginRoute) and registers the account screens opened by name:
//   "MemberCenterViewController"  the Mine tab
//   "LoginViewController"         the login route with its defaults (the web pages' login)
//   "RegisterView"                parameter "isMember" (bool, optional)
namespace mall {
void registerAccountScreens();
}
