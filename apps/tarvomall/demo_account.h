#pragma once
// The member in the demo pages: the app's own login page (from which registration, password
// recovery, social logins through the social apps' own screens and, after a social login, the
// phone binding are reached) for a member page opened while nobody is logged in, and who is.

#include <memory>

#include "ui/view_controller.h"

namespace tarvomall {

// Opens the member database where the launch will (Documents/T_Z_1_0_0/TarvoMall.db), once.
void openMemberDatabase();
// The login page, presented from `from` in its navigation controller; while a member is logged
// in, a toast instead.
void presentLoginPage(ui::ViewController& from);
// "会员：<nickname or mobile>" or "会员：未登录".
std::string demoMemberLine();

}  // namespace tarvomall
