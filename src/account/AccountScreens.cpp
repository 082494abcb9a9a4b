/*
 * Fills the router and the screen registry with factories for the account pages, so that they can
 * be opened by route or by name; registerAccountScreens has to run before the first such request.
 */
#include "account/AccountScreens.h"

#include "account/LoginViewController.h"
#include "account/MemberCenterViewController.h"
#include "account/RegisterPages.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/LoginRoute.h"
#include "kit/Router.h"

namespace mall {

void registerAccountScreens() {
  ScreenRegistry::registerScreen<MemberCenterViewController>("MemberCenterViewController");
  Router::implement<LoginRoute>([](const LoginRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<LoginViewController>();
    page->setHiddenBack(route.hiddenBack);
    return page;
  });
  // The web pages' bridge asks for the login page by name (through UserManager).
  ScreenRegistry::registerRouteName<LoginRoute>("LoginViewController");
  // Needs its own factory because the page takes a parameter; without "isMember" the page opens
  // with false.
  ScreenRegistry::registerScreen("RegisterView", [](const fnd::AnyMap& parameters) {
    auto page = ui::make<RegisterView>();
    page->setIsMember(parameters.get<bool>("isMember").value_or(false));
    return std::static_pointer_cast<ui::ViewController>(page);
  });
}

}  // namespace mall
