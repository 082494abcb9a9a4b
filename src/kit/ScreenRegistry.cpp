/*
 * Maps class names to screen factories in a process-wide table guarded by one mutex. push goes
 * through make, which looks the factory up and runs it, so a name registered for a route continues
 * from there into Router. The lock covers the table only, not the making of a screen.
 */
#include "kit/ScreenRegistry.h"

#include <map>
#include <mutex>

#include "foundation/log.h"
#include "ui/navigation.h"

namespace mall {

namespace {
std::mutex& screensMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, ScreenRegistry::Factory>& screens() {
  static std::map<std::string, ScreenRegistry::Factory> map;
  return map;
}
}  // namespace

ScreenRegistry::Factory ScreenRegistry::registerScreen(const std::string& className, Factory factory) {
  std::lock_guard lock(screensMutex());
  auto& all = screens();
  Factory previous;
  if (auto it = all.find(className); it != all.end()) previous = std::move(it->second);
  if (factory) all[className] = std::move(factory);
  else all.erase(className);
  return previous;
}

bool ScreenRegistry::isRegistered(const std::string& className) {
  std::lock_guard lock(screensMutex());
  return screens().count(className) != 0;
}

std::shared_ptr<ui::ViewController> ScreenRegistry::make(const std::string& className, const fnd::AnyMap& parameters) {
  Factory factory;
  {
    std::lock_guard lock(screensMutex());
    auto it = screens().find(className);
    if (it == screens().end()) return nullptr;
    // The copy lets the factory run unlocked, so it may call the registry again, and it stays
    // valid if the name is replaced meanwhile.
    factory = it->second;
  }
  return factory(parameters);
}

bool ScreenRegistry::push(ui::ViewController& from, const std::string& className, const fnd::AnyMap& parameters) {
  auto page = make(className, parameters);
  auto* navigation = from.navigationController();
  // The page is also null when the factory itself returns null, as for a route name whose route
  // nobody implements.
  if (!page || !navigation) {
    fnd::log("cannot open " + className);
    return false;
  }
  page->hidesBottomBarWhenPushed = true;
  navigation->pushViewController(page, true);
  return true;
}

// A copy of the names in the map's sorted order.
std::vector<std::string> ScreenRegistry::registeredNames() {
  std::lock_guard lock(screensMutex());
  std::vector<std::string> names;
  for (const auto& [name, _] : screens()) names.push_back(name);
  return names;
}

}  // namespace mall
