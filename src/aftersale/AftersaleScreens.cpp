/*
 * Makes the after-sales pages reachable in three ways: as storyboard scenes, through the router
 * for ServiceRoute, and by class name in the screen registry. It has to run before any of these is
 * used to open a page.
 */
#include "aftersale/AftersaleScreens.h"

#include <optional>
#include <string>

#include "aftersale/AftersaleBars.h"
#include "aftersale/ProgressQueryViewController.h"
#include "aftersale/ServiceDetailsController.h"
#include "aftersale/ServiceViewController.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/ServiceRoute.h"
#include "kit/Router.h"
#include "ui/scene.h"

namespace mall {

void registerAftersaleScreens() {
  ui::Storyboard::registerController(kPayAboutStoryboard, ServiceViewController::kIdentifier,
                                     [] { return ui::make<ServiceViewController>(); });
  registerServiceDetailsScenes();
  registerProgressScenes();
  // The order list opens the list, the order detail the list of its order.
  Router::implement<ServiceRoute>([](const ServiceRoute& route) -> std::shared_ptr<ui::ViewController> {
    // Made directly, not through the storyboard, and given its order number before the router's
    // caller receives it.
    auto page = ui::make<ServiceViewController>();
    page->setOrderSn(route.orderSn);
    return page;
  });
  ScreenRegistry::registerScreen<ProgressQueryViewController>("ProgressQueryViewController");
}

}  // namespace mall
