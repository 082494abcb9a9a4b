#include "home/HomeViewController.h"

#include "kit/ScreenRegistry.h"

namespace mall {

void registerHomeScreens() { ScreenRegistry::registerScreen<HomeViewController>("HomeViewController"); }

}  // namespace mall
