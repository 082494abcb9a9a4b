#pragma once
// What screens below the application layer use of the application delegate: its window, its tab
// root, the login page the Cart tab pushed and the cart badge's recount. The application delegate
// implements it; screens find it as the platform application's delegate. The cart badge's value
// goes through ShoppingCartBadge (kit/ShellSingletons.h).
#include <memory>

#include "ui/application.h"
#include "ui/tab_bar.h"

namespace mall {

// Posted by the application delegate when the app comes back to the front with other social apps
// installed than announced before (the login page shows its social buttons again).
inline constexpr const char* kDetectionThirdPartyApp = "Detection_ThirdParty_APP";

class AppShell {
 public:
  virtual ~AppShell() = default;

  // The application delegate, when it is one (nullptr otherwise).
  static std::shared_ptr<AppShell> current();

  // The window the app shows its root in.
  virtual std::shared_ptr<ui::Window> appWindow() const = 0;
  // The five-tab root, once built.
  virtual std::shared_ptr<ui::TabBarController> tabBarViewController() const = 0;
  // The login page the Cart tab pushed onto its own stack (nullptr: none).
  virtual void setFlagLoginVC(std::shared_ptr<ui::ViewController> login) = 0;
  // Recounts the cart badge from the local cart rows.
  virtual void showShoppingCartTotal() = 0;
};

}  // namespace mall
