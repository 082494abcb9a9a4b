/*
 * Makes the region and address pages reachable by route, by name or through the guide page's
 * chooser, so callers need not know their classes. registerRegionScreens() has to run before any
 * of these is asked for. The lambdas it hands over build a new page or tree on each call.
 */
#include "region/RegionScreens.h"

#include <functional>
#include <memory>
#include <utility>

#include "kit/LoadingPageViewController.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/AddressEditorRoute.h"
#include "kit/routes/AddressInfoRoute.h"
#include "kit/Router.h"
#include "region/AddressBook.h"
#include "region/AddressContainers.h"
#include "region/AreaTreeView.h"
#include "region/EditAddressViewController.h"
#include "region/HomePageModel.h"
#include "region/LocateViewController.h"

namespace mall {

namespace {
// Hands each region the shopper picks in the guide page's tree to the page.
class GuideRegionRelay : public AreaTreeDelegate {
 public:
  explicit GuideRegionRelay(std::function<void(const fnd::Value&)> picked) : picked_(std::move(picked)) {}
  void dynamicTree(AreaTreeView&, const UserRegionInfo& region) override {
    // An empty callback is allowed; the choice is then dropped.
    if (picked_) picked_(region);
  }

 private:
  std::function<void(const fnd::Value&)> picked_;
};
}  // namespace

void registerRegionScreens() {
  // The guide page's region choice: the tree of the local region file, preset to the current
  // region, which it reports at once.
  LoadingPageViewController::installRegionChooser(
      [](const ui::Rect& frame, std::function<void(const fnd::Value&)> picked) {
        auto tree = AreaTreeView::initWithFrame(frame, fnd::Value::array());
        auto relay = std::make_shared<GuideRegionRelay>(std::move(picked));
        // Set before refreshDataForUI(), because the preset region is reported during the refresh
        // and would otherwise reach nobody.
        tree->delegate = relay;
        const HomePageModel::Regions regions = HomePageModel::getRegionsFromLocal();
        // Without a local region file the tree gets an empty list instead of a null pointer.
        tree->updateDataForRegions(regions ? *regions : fnd::Value::array());
        tree->refreshDataForUI();
        // The relay goes out with the tree so that the receiver can keep it alive for as long as
        // the tree reports to it.
        return LoadingPageViewController::RegionChooser{tree, relay};
      });
  Router::implement<AddressInfoRoute>([](const AddressInfoRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<AddressInfoCtr>();
    // The list is optional in the route; when absent, the page keeps the one it starts with.
    if (route.addressList) page->setAddressList(*route.addressList);
    page->setDefaultID("");
    return page;
  });
  Router::implement<AddressEditorRoute>(
      [](const AddressEditorRoute&) -> std::shared_ptr<ui::ViewController> { return ui::make<EditAddressViewController>(); });
  ScreenRegistry::registerScreen<AddressViewController>("AddressViewController");
  ScreenRegistry::registerScreen<MyAddressViewController>("MyAddressViewController");
  AddressType::registerNib();
  registerLocateScreen();
}

}  // namespace mall
