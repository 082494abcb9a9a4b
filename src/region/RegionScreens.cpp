#include "region/RegionScreens.h"

#include "region/LocateViewController.h"

#include "kit/ScreenRegistry.h"
#include "region/AddressBook.h"
#include "region/EditAddressViewController.h"

namespace mall {

void registerRegionScreens() {
  ScreenRegistry::registerScreen("AddressInfoCtr", [](const fnd::AnyMap& parameters) {
    auto page = ui::make<AddressInfoCtr>();
    if (auto list = parameters.get<AddressList>("addressList")) page->setAddressList(*list);
    page->setDefaultID("");
    return page;
  });
  ScreenRegistry::registerScreen<EditAddressViewController>("EditAddressViewController");
  registerLocateScreen();
}

}  // namespace mall
