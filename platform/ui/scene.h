#pragma once
// Storyboards and nibs as code: factories registered by (storyboard name, identifier) for
// controllers and by nib name for views. Loading a nib returns its top-level views in order
// with their outlets set by the factory, then calls awakeFromNib on every view of those trees.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/view_controller.h"

namespace ui {

class Storyboard {
 public:
  using Factory = std::function<std::shared_ptr<ViewController>()>;
  // The empty identifier is the storyboard's initial controller.
  static void registerController(const std::string& storyboard, const std::string& identifier, Factory factory);
  // A new controller, or nullptr for an unknown name.
  static std::shared_ptr<ViewController> instantiate(const std::string& storyboard, const std::string& identifier);
  static std::shared_ptr<ViewController> instantiateInitial(const std::string& storyboard) {
    return instantiate(storyboard, {});
  }
  template <class T>
  static std::shared_ptr<T> instantiateAs(const std::string& storyboard, const std::string& identifier) {
    return std::dynamic_pointer_cast<T>(instantiate(storyboard, identifier));
  }
  static void reset();
};

class Nib {
 public:
  using Factory = std::function<std::vector<std::shared_ptr<View>>()>;
  static void registerNib(const std::string& name, Factory factory);
  static bool exists(const std::string& name);
  // The top-level views (empty for an unknown nib), awoken.
  static std::vector<std::shared_ptr<View>> loadNibNamed(const std::string& name);
  // The first top-level view as T, or nullptr.
  template <class T>
  static std::shared_ptr<T> loadFirst(const std::string& name) {
    auto views = loadNibNamed(name);
    return views.empty() ? nullptr : std::dynamic_pointer_cast<T>(views.front());
  }
  static void reset();
};

}  // namespace ui
