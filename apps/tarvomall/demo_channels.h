#pragma once
// The category channel pages of the channel home, one row each, until the channel home itself
// can be opened: a row opens its channel page set up as the channel home sets it up.

#include <memory>

#include "ui/view_controller.h"

namespace tarvomall {

std::shared_ptr<ui::ViewController> makeChannelGoodsDemoList();
// The home views' picture strip, a tapped picture's tag under it (a row of the widget demos).
std::shared_ptr<ui::ViewController> makePictureStripDemo();

}  // namespace tarvomall
