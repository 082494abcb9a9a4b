// The test programs of the layers up to the regions (the ThreadSanitizer configuration) start
// here: those layers are put together as the app puts the whole client together at launch (the
// member and cart tables in their order, the kit's hooks, the region screens).
#include <gtest/gtest.h>

#include "cart/TZProductSelectStatus.h"
#include "cart/TZShoppingCartProduct.h"
#include "kit/KitHooks.h"
#include "network/TZLoginUser.h"
#include "region/RegionScreens.h"
#include "storage/VTDAOBase.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  mall::VTDAOBase::registerTable<mall::TZLoginUser>();
  mall::VTDAOBase::registerTable<mall::TZShoppingCartProduct>();
  mall::VTDAOBase::registerTable<mall::TZProductSelectStatus>();
  mall::installKitHooks();
  mall::registerRegionScreens();
  return RUN_ALL_TESTS();
}
