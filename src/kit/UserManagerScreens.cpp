// The session mirror's presenters of the login and registration screens (declared with
// UserManager in the network layer; the screens come from the screen registry).
#include "network/UserManager.h"

#include "foundation/log.h"
#include "kit/ScreenRegistry.h"
#include "kit/ShellSingletons.h"

namespace mall {

namespace {
void presentInNavigation(const std::shared_ptr<ui::ViewController>& from, const std::string& className,
                         const fnd::AnyMap& parameters, const UserManager::Complete& complete) {
  auto screen = ScreenRegistry::make(className, parameters);
  if (!screen || !from) {
    fnd::log("UserManager: cannot present " + className);
    if (complete) complete(false);
    return;
  }
  from->presentViewController(ui::make<PNavigationController>(screen), true);
}
}  // namespace

void UserManager::showUserLoginInController(const std::shared_ptr<ui::ViewController>& controller, Complete complete) {
  presentInNavigation(controller, "LoginViewController", {}, complete);
}

void UserManager::showUserRegisterInController(const std::shared_ptr<ui::ViewController>& controller,
                                               Complete complete) {
  presentInNavigation(controller, "RegisterView", {{"isMember", true}}, complete);
}

}  // namespace mall
