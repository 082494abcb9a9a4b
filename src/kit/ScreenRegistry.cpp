#include "kit/ScreenRegistry.h"

#include <map>
#include <mutex>

#include "foundation/log.h"
#include "kit/BaseViewController.h"
#include "ui/navigation.h"
#include "ui/scene.h"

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
// The stand-in of a page still to be built: its title on an empty white page.
class PendingPage : public BaseViewController {
 public:
  explicit PendingPage(std::string title) : title_(std::move(title)) {}
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::whiteColor());
    setTitle(title_);
    setNavigationBarTitle(title_);
  }

 private:
  std::string title_;
};

ScreenRegistry::Factory pendingFactory(const std::string& title) {
  return [title](const fnd::AnyMap&) {
    return std::static_pointer_cast<ui::ViewController>(ui::make<PendingPage>(title));
  };
}
}  // namespace

void ScreenRegistry::registerPendingScreen(const std::string& className, const std::string& title) {
  std::lock_guard lock(screensMutex());
  if (screens().count(className) != 0) return;
  screens()[className] = pendingFactory(title);
}

void ScreenRegistry::registerPendingStoryboardPage(const std::string& storyboard, const std::string& identifier,
                                                   const std::string& title) {
  if (ui::Storyboard::instantiate(storyboard, identifier)) return;
  ui::Storyboard::registerController(storyboard, identifier, [title] { return pendingFactory(title)({}); });
}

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
    factory = it->second;
  }
  return factory(parameters);
}

bool ScreenRegistry::push(ui::ViewController& from, const std::string& className, const fnd::AnyMap& parameters) {
  auto page = make(className, parameters);
  auto* navigation = from.navigationController();
  if (!page || !navigation) {
    fnd::log("cannot open " + className);
    return false;
  }
  page->hidesBottomBarWhenPushed = true;
  navigation->pushViewController(page, true);
  return true;
}

std::vector<std::string> ScreenRegistry::registeredNames() {
  std::lock_guard lock(screensMutex());
  std::vector<std::string> names;
  for (const auto& [name, _] : screens()) names.push_back(name);
  return names;
}

}  // namespace mall
