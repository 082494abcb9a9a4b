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
  static void registerScreen(const std::string& className, Factory factory);
  template <class T>
  static void registerScreen(const std::string& className) {
    registerScreen(className, [](const fnd::AnyMap&) { return ui::make<T>(); });
  }
  static bool isRegistered(const std::string& className);
  // A new screen of that class, or nullptr for a name nobody registered.
  static std::shared_ptr<ui::ViewController> make(const std::string& className, const fnd::AnyMap& parameters = {});
  static std::vector<std::string> registeredNames();
};

}  // namespace mall
