#pragma once
// The account entry on the start screen: the login page (from which registration, password
// recovery, social logins through the social apps' own screens and, after a social login, the
// phone binding are reached), and the logout.

#include <memory>

#include "ui/view_controller.h"

namespace tarvomall {

// Opens the member database where the launch will (Documents/T_Z_1_0_0/TarvoMall.db), once.
void openMemberDatabase();
// The login page, presented from `from` in its navigation controller; while a member is logged
// in, a toast instead.
void presentDemoLogin(ui::ViewController& from);
// Logs the member out on the store and clears the session.
void demoLogout();
// "会员：<nickname or mobile>" or "会员：未登录".
std::string demoMemberLine();

}  // namespace tarvomall
