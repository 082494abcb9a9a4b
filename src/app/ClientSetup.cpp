#include "app/ClientSetup.h"

#include "app/IntroPageViewController.h"
#include "account/LogoutCleanUp.h"
#include "kit/ScreenRegistry.h"

#include "account/AccountScreens.h"
#include "account/MemberPages.h"
#include "aftersale/AftersaleScreens.h"
#include "checkout/InvoiceViewController.h"
#include "pay/OrderPayNewViewController.h"
#include "cart/ShoppingCartViewController.h"
#include "checkout/ShoppingOrderCtr.h"
#include "cart/TZProductSelectStatus.h"
#include "cart/TZShoppingCartProduct.h"
#include "checkout/UseCouponViewController.h"
#include "coupon/CouponViewController.h"
#include "giftcard/GiftCardScreens.h"
#include "giftcard/MyTYardController.h"
#include "home/GoodsBaseCtr.h"
#include "home/HomePageViewController.h"
#include "home/HomeViewController.h"
#include "order/OrderListCtr.h"
#include "foundation/notification_center.h"
#include "foundation/sandbox.h"
#include "kit/KitHooks.h"
#include "kit/WSAlertCenter.h"
#include "logistics/LogisticsTrackingViewController.h"
#include "network/SessionEnd.h"
#include "network/TZLoginUser.h"
#include "product/SingleGoodsCtr.h"
#include "search/SearchPageViewController.h"
#include "region/RegionScreens.h"
#include "review/GoodsCommentVc.h"
#include "storage/VTDAOBase.h"
#include "web/WebViewController.h"

namespace mall {

namespace {
constexpr const char* kDeviceRefusedWritesText = "手机存储空间不足，部分信息无法保存";
}  // namespace

void setUpClient() {
  // The tables made at every open, in this order.
  VTDAOBase::registerTable<TZLoginUser>();
  VTDAOBase::registerTable<TZShoppingCartProduct>();
  VTDAOBase::registerTable<TZProductSelectStatus>();
  installKitHooks();
  LogoutCleanUp::localCartClearing().install([] {
    TZShoppingCartProduct::removeShoppingCartInfoFromDataBase();
    TZProductSelectStatus::removeProductSelectedInfoFromDataBase();
  });
  // A session the store ended is cleaned up here as after a logout, without asking the store.
  SessionEnd::localSessionEnding().install([] { LogoutCleanUp::endLocalSession(std::any()); });
  // A device that refused a write (full, read-only) is told once a run, whichever write it was;
  // the pages keep showing what the store answered.
  fnd::NotificationCenter::defaultCenter().addObserver(
      nullptr, fnd::kDeviceRefusedWrites,
      [](const fnd::Notification&) { WSAlertCenter::defaultCenter().postAlertWithMessage(kDeviceRefusedWritesText); });
  // Screens other layers create by class name.
  ScreenRegistry::registerScreen<IntroPageViewController>("IntroPageViewController");
  registerHomeScreens();
  registerGoodsChannelScreens();
  registerChannelHomeScreens();
  registerCartScreens();
  registerPayScreens();
  registerAccountScreens();
  registerMemberPageScreens();
  registerSearchScreens();
  registerWebScreens();
  registerRegionScreens();
  registerProductScreens();
  registerCouponScreens();
  registerCouponChooser();
  registerGiftCardScreens();
  registerReviewScreens();
  registerLogisticsScreens();
  registerAftersaleScreens();
  registerInvoiceScreens();
  registerTYardScreens();
  registerOrderScreens();
  registerShoppingOrderScreen();
}

}  // namespace mall
