#pragma once
// The component demo the client shows with --demo in place of the app: a tab bar with a
// greeting form, a list of 20 rows, the segment bars, the photo browser (pictures of the sample
// store), the app's tab root and intro pages, a screen showing what the screen base gives every
// pushed screen, the login page and the logout, and an about tab.

#include <memory>

#include "ui/view_controller.h"

namespace tarvomall {

std::shared_ptr<ui::ViewController> makeDemoScreen();

}  // namespace tarvomall
