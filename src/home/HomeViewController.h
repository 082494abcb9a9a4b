#pragma once
// The Home tab's root screen. Until the home page is built it is the bare screen the tab root
// shows under its title.
#include "kit/BaseViewController.h"

namespace mall {

class HomeViewController : public BaseViewController {};

// Registers the Home screens by class name ("HomeViewController").
void registerHomeScreens();

}  // namespace mall
