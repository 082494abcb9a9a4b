/*
 * Keeps factories for controllers and nibs in one process-wide registry and runs them on request;
 * registering a key again replaces its factory. A lookup copies the factory under the registry's
 * mutex and calls it after the lock is released. A nib's views are then awoken before they are
 * returned.
 */
#include "ui/scene.h"

#include <map>
#include <mutex>
#include <utility>

namespace ui {

namespace {

struct SceneRegistry {
  std::mutex mu;
  std::map<std::pair<std::string, std::string>, Storyboard::Factory> controllers;
  std::map<std::string, Nib::Factory> nibs;
};

SceneRegistry& sceneRegistry() {
  static SceneRegistry r;
  return r;
}

// Goes parent first. The subview list is copied after the view's own awakeFromNib, so subviews
// added there are awoken too, and a child that changes its parent's list does not disturb the
// loop.
void awaken(View& v) {
  v.awakeFromNib();
  for (auto& s : std::vector<std::shared_ptr<View>>(v.subviews())) awaken(*s);
}

}  // namespace

void Storyboard::registerController(const std::string& storyboard, const std::string& identifier, Factory factory) {
  std::lock_guard lock(sceneRegistry().mu);
  sceneRegistry().controllers[{storyboard, identifier}] = std::move(factory);
}

std::shared_ptr<ViewController> Storyboard::instantiate(const std::string& storyboard, const std::string& identifier) {
  Factory f;
  {
    std::lock_guard lock(sceneRegistry().mu);
    auto it = sceneRegistry().controllers.find({storyboard, identifier});
    if (it == sceneRegistry().controllers.end()) return nullptr;
    // Copied out because the mutex is not recursive: a factory that itself instantiates or
    // registers would deadlock if it ran under the lock.
    f = it->second;
  }
  return f();
}

void Storyboard::reset() {
  std::lock_guard lock(sceneRegistry().mu);
  sceneRegistry().controllers.clear();
}

void Nib::registerNib(const std::string& name, Factory factory) {
  std::lock_guard lock(sceneRegistry().mu);
  sceneRegistry().nibs[name] = std::move(factory);
}

bool Nib::exists(const std::string& name) {
  std::lock_guard lock(sceneRegistry().mu);
  return sceneRegistry().nibs.count(name) != 0;
}

std::vector<std::shared_ptr<View>> Nib::loadNibNamed(const std::string& name) {
  Factory f;
  {
    std::lock_guard lock(sceneRegistry().mu);
    auto it = sceneRegistry().nibs.find(name);
    if (it == sceneRegistry().nibs.end()) return {};
    f = it->second;
  }
  auto views = f();
  for (auto& v : views)
    if (v) awaken(*v);
  return views;
}

void Nib::reset() {
  std::lock_guard lock(sceneRegistry().mu);
  sceneRegistry().nibs.clear();
}

}  // namespace ui
