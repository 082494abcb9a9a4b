#pragma once
// Screens created by class name with their parameters, for the names that come from outside the
// app's own code (the web pages' bridge, the launch's tab table, the channel table, the demo).
// Features open each other's screens by typed route (kit/Router.h); a name for a screen that has
// a route maps its parameters onto that route.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "ui/view_controller.h"
#include "kit/Router.h"

namespace mall {

class ScreenRegistry {
 public:
  using Factory = std::function<std::shared_ptr<ui::ViewController>(const fnd::AnyMap& parameters)>;

  // Registers (or replaces) the factory of a class name; an empty factory removes the name.
  // Returns the factory it replaced (empty when there was none), so a stand-in can be undone.
  static Factory registerScreen(const std::string& className, Factory factory);
  template <class T>
  static Factory registerScreen(const std::string& className) {
    return registerScreen(className, [](const fnd::AnyMap&) { return ui::make<T>(); });
  }
  // A name for the screen of a typed route: `toRoute` reads the name's parameters into the route
  // (none: the route's defaults).
  template <class Route>
  static Factory registerRouteName(const std::string& className,
                                   std::function<Route(const fnd::AnyMap&)> toRoute = {}) {
    return registerScreen(className, [toRoute = std::move(toRoute)](const fnd::AnyMap& parameters) {
      return Router::make(toRoute ? toRoute(parameters) : Route{});
    });
  }
  static bool isRegistered(const std::string& className);
  // A new screen of that class, or nullptr for a name nobody registered.
  static std::shared_ptr<ui::ViewController> make(const std::string& className, const fnd::AnyMap& parameters = {});
  // Makes a screen of that class and pushes it, animated and with the tab bar hidden, on the
  // navigation controller of `from`; false (and a log line) when the name is not registered or
  // `from` is in no navigation controller.
  static bool push(ui::ViewController& from, const std::string& className, const fnd::AnyMap& parameters = {});
  static std::vector<std::string> registeredNames();
};

}  // namespace mall
