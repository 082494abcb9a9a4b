#pragma once
// A small demo shown until the client's launch sequence takes the window over: a tab bar with a
// greeting form, a list of 20 rows, the segment bars, the photo browser (pictures of the sample
// store), the login page and the logout, and an about tab.

#include <memory>

#include "ui/view_controller.h"

namespace tarvomall {

std::shared_ptr<ui::ViewController> makeDemoScreen();

}  // namespace tarvomall
