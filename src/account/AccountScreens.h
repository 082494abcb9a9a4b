#pragma once
// Registers the account screens other layers open by class name:
//   "MemberCenterViewController"
//   "LoginViewController"  parameter "hiddenBack" (bool, optional)
//   "RegisterView"         parameter "isMember" (bool, optional)
namespace mall {
void registerAccountScreens();
}
