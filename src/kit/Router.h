#pragma once
// Typed routes between features. A route is a small struct in a header of its own under
// kit/routes/ that holds what the screen needs; the feature that owns the screen implements the
// route (makes its screen from it), and any feature opens it with open(from, route). A route
// nobody implemented opens nothing and says so in the log.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "ui/view_controller.h"

namespace mall {

class Router {
 public:
  template <class Route>
  using Factory = std::function<std::shared_ptr<ui::ViewController>(const Route&)>;

  // Installs (or, with an empty factory, removes) the screen of a route type; returns the
  // factory it replaced, so that a stand-in can be undone.
  template <class Route>
  static Factory<Route> implement(Factory<Route> factory) {
    ErasedFactory erased;
    if (factory)
      erased = [factory](const void* route) { return factory(*static_cast<const Route*>(route)); };
    ErasedFactory previous = install(typeid(Route), std::move(erased));
    if (!previous) return {};
    return [previous](const Route& route) { return previous(&route); };
  }
  template <class Route>
  static bool isImplemented() {
    return implemented(typeid(Route));
  }
  // A new screen for the route, or nullptr when no feature implements it.
  template <class Route>
  static std::shared_ptr<ui::ViewController> make(const Route& route) {
    return makeErased(typeid(Route), &route);
  }

  // Pushes the route's screen (the tab bar hidden) on the navigation controller of `from`; false
  // (and a log line) when nobody implements it or `from` is in no navigation.
  template <class Route>
  static bool push(ui::ViewController& from, const Route& route, bool animated = true) {
    return pushScreen(from, make(route), typeid(Route).name(), animated);
  }

 private:
  using ErasedFactory = std::function<std::shared_ptr<ui::ViewController>(const void*)>;
  static ErasedFactory install(std::type_index type, ErasedFactory factory);
  static bool implemented(std::type_index type);
  static std::shared_ptr<ui::ViewController> makeErased(std::type_index type, const void* route);
  static bool pushScreen(ui::ViewController& from, std::shared_ptr<ui::ViewController> page, const char* routeName,
                         bool animated);
};

// Opens a route from a screen: pushes the route's screen on its navigation controller.
template <class Route>
bool open(ui::ViewController& from, const Route& route, bool animated = true) {
  return Router::push(from, route, animated);
}

}  // namespace mall
