/*
 * Hands out the shared application's delegate as an AppShell, null when the cast fails.
 */
#include "kit/AppShell.h"

namespace mall {

std::shared_ptr<AppShell> AppShell::current() {
  return std::dynamic_pointer_cast<AppShell>(ui::Application::shared().delegate);
}

}  // namespace mall
