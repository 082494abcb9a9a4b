#include "kit/ScreenRegistry.h"

#include <map>
#include <mutex>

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

void ScreenRegistry::registerScreen(const std::string& className, Factory factory) {
  std::lock_guard lock(screensMutex());
  if (factory) screens()[className] = std::move(factory);
  else screens().erase(className);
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
    factory = it->second;
  }
  return factory(parameters);
}

std::vector<std::string> ScreenRegistry::registeredNames() {
  std::lock_guard lock(screensMutex());
  std::vector<std::string> names;
  for (const auto& [name, _] : screens()) names.push_back(name);
  return names;
}

}  // namespace mall
