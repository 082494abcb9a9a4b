#include "app/ClientSetup.h"

#include "app/IntroPageViewController.h"
#include "kit/ScreenRegistry.h"

#include "account/AccountScreens.h"
#include "account/MemberPages.h"
#include "cart/ShoppingCartViewController.h"
#include "cart/TZProductSelectStatus.h"
#include "cart/TZShoppingCartProduct.h"
#include "home/HomeViewController.h"
#include "kit/KitHooks.h"
#include "network/TZLoginUser.h"
#include "search/SearchPageViewController.h"
#include "region/RegionScreens.h"
#include "storage/VTDAOBase.h"
#include "web/WebViewController.h"

namespace mall {

void setUpClient() {
  // The tables made at every open, in this order.
  VTDAOBase::registerTable<TZLoginUser>();
  VTDAOBase::registerTable<TZShoppingCartProduct>();
  VTDAOBase::registerTable<TZProductSelectStatus>();
  installKitHooks();
  // Screens other layers create by class name.
  ScreenRegistry::registerScreen<IntroPageViewController>("IntroPageViewController");
  registerHomeScreens();
  registerCartScreens();
  registerAccountScreens();
  registerMemberPageScreens();
  registerSearchScreens();
  registerWebScreens();
  registerRegionScreens();
}

}  // namespace mall
