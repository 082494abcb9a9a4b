#pragma once
// Registers the account screens other features open by class name:
//   "LoginViewController"  parameter "hiddenBack" (bool, optional)
//   "RegisterView"         parameter "isMember" (bool, optional)
namespace mall {
void registerAccountScreens();
}
