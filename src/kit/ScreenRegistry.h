#pragma once
// Screens created by class name with their parameters. A feature registers its screens under
// their class names; another feature opens them by name, so that no feature includes another
// feature's screen headers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "ui/view_controller.h"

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
