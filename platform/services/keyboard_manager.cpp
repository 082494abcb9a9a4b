/*
 * Keeps one app-wide keyboard switch, created on first use, which a test reset turns back on.
 */
#include "services/keyboard_manager.h"

#include "foundation/lifetime.h"

namespace sdk {

KeyboardManager& KeyboardManager::sharedManager() {
  static KeyboardManager* manager = [] {
    auto* created = new KeyboardManager();
    fnd::registerTestReset([created] { created->enable = true; });
    return created;
  }();
  return *manager;
}

}  // namespace sdk
