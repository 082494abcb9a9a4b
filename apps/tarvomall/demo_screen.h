#pragma once
// The component demo the client shows with --demo in place of the app: what no flow of the app
// opens. A tab bar with a greeting form, a list of 20 rows, the widget pages, the segment bars,
// the login page and the logout, the address pages and the region
// tree, the category channel pages and the channel home; and a tab with the version and the
// member's pages nothing in the app opens.

#include <memory>

#include "ui/view_controller.h"

namespace tarvomall {

std::shared_ptr<ui::ViewController> makeDemoScreen();

}  // namespace tarvomall
