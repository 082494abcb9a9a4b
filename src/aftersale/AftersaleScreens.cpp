#include "aftersale/AftersaleScreens.h"

#include <optional>
#include <string>

#include "aftersale/AftersaleBars.h"
#include "aftersale/ProgressQueryViewController.h"
#include "aftersale/ServiceDetailsController.h"
#include "aftersale/ServiceViewController.h"
#include "kit/ScreenRegistry.h"
#include "ui/scene.h"

namespace mall {

void registerAftersaleScreens() {
  ui::Storyboard::registerController(kPayAboutStoryboard, ServiceViewController::kIdentifier,
                                     [] { return ui::make<ServiceViewController>(); });
  registerServiceDetailsScenes();
  registerProgressScenes();
  // The order list and the order detail open the list by class name, the detail with "orderSn".
  ScreenRegistry::registerScreen("ServiceViewController", [](const fnd::AnyMap& parameters) {
    auto page = ui::make<ServiceViewController>();
    page->setOrderSn(parameters.get<std::string>("orderSn"));
    return std::static_pointer_cast<ui::ViewController>(page);
  });
  ScreenRegistry::registerScreen<ProgressQueryViewController>("ProgressQueryViewController");
}

}  // namespace mall
