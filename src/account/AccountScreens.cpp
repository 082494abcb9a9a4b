#include "account/AccountScreens.h"

#include "account/LoginViewController.h"
#include "account/MemberCenterViewController.h"
#include "account/RegisterPages.h"
#include "kit/ScreenRegistry.h"

namespace mall {

void registerAccountScreens() {
  ScreenRegistry::registerScreen<MemberCenterViewController>("MemberCenterViewController");
  ScreenRegistry::registerScreen("LoginViewController", [](const fnd::AnyMap& parameters) {
    auto page = ui::make<LoginViewController>();
    page->setHiddenBack(parameters.get<bool>("hiddenBack").value_or(false));
    return std::static_pointer_cast<ui::ViewController>(page);
  });
  ScreenRegistry::registerScreen("RegisterView", [](const fnd::AnyMap& parameters) {
    auto page = ui::make<RegisterView>();
    page->setIsMember(parameters.get<bool>("isMember").value_or(false));
    return std::static_pointer_cast<ui::ViewController>(page);
  });
}

}  // namespace mall
