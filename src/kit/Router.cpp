/*
 * Keeps one type-erased factory per route type in a process-wide map. The header's templates wrap
 * and unwrap the route around these functions, which see it only as a type index and an untyped
 * pointer. The map is reached with the mutex held, and pushScreen works on a screen that is
 * already made.
 */
#include "kit/Router.h"

#include <map>
#include <mutex>
#include <utility>

#include "foundation/log.h"
#include "ui/navigation.h"

namespace mall {

namespace {
std::mutex& routesMutex() {
  static std::mutex m;
  return m;
}
using Factories = std::map<std::type_index, std::function<std::shared_ptr<ui::ViewController>(const void*)>>;
Factories& routes() {
  static Factories map;
  return map;
}
}  // namespace

Router::ErasedFactory Router::install(std::type_index type, ErasedFactory factory) {
  std::lock_guard lock(routesMutex());
  auto& all = routes();
  ErasedFactory previous;
  // The moved-from entry does not stay: it is overwritten or erased just below, so an empty
  // factory is not stored.
  if (auto it = all.find(type); it != all.end()) previous = std::move(it->second);
  if (factory) all[type] = std::move(factory);
  else all.erase(type);
  return previous;
}

bool Router::implemented(std::type_index type) {
  std::lock_guard lock(routesMutex());
  return routes().count(type) != 0;
}

std::shared_ptr<ui::ViewController> Router::makeErased(std::type_index type, const void* route) {
  ErasedFactory factory;
  {
    std::lock_guard lock(routesMutex());
    auto it = routes().find(type);
    if (it == routes().end()) return nullptr;
    // Copied so that it runs with the lock released; a factory that used the router itself would
    // otherwise deadlock.
    factory = it->second;
  }
  return factory(route);
}

bool Router::pushScreen(ui::ViewController& from, std::shared_ptr<ui::ViewController> page, const char* routeName,
                        bool animated) {
  auto* navigation = from.navigationController();
  if (!page || !navigation) {
    fnd::log(std::string("cannot open the route ") + routeName);
    return false;
  }
  page->hidesBottomBarWhenPushed = true;
  navigation->pushViewController(std::move(page), animated);
  return true;
}

}  // namespace mall
