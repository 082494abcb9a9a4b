#include "kit/RootViewController.h"

#include "ui/navigation.h"

namespace mall {

void RootViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::pattern("bg"));
}

void RootViewController::handleSwipeGesture() {
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace mall
