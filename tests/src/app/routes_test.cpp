// Typed routes once the client is put together: each is implemented by its feature, its screen
// carries the route's values; the names that arrive from outside the app's code (the launch's tab
// table, the web pages' bridge, the channel table, the store's banners) each open their screen.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "account/LoginViewController.h"
#include "account/MemberCenterViewController.h"
#include "account/RegisterPages.h"
#include "aftersale/ServiceViewController.h"
#include "app/IntroPageViewController.h"
#include "cart/ShoppingCartViewController.h"
#include "checkout/InvoiceViewController.h"
#include "checkout/ShoppingOrderCtr.h"
#include "checkout/UseCouponViewController.h"
#include "coupon/CouponEventListController.h"
#include "coupon/CouponViewController.h"
#include "giftcard/EmployNewCardController.h"
#include "giftcard/GiftCardController.h"
#include "giftcard/MyGiftCardController.h"
#include "giftcard/MyTYardController.h"
#include "home/GoodsBaseCtr.h"
#include "home/HomePageViewController.h"
#include "home/HomeViewController.h"
#include "kit/Router.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/AddressEditorRoute.h"
#include "kit/routes/AddressInfoRoute.h"
#include "kit/routes/CouponChooserRoute.h"
#include "kit/routes/CouponEventListRoute.h"
#include "kit/routes/GiftCardRoute.h"
#include "kit/routes/LocateRoute.h"
#include "kit/routes/MyCouponsRoute.h"
#include "kit/routes/InvoiceRoute.h"
#include "kit/routes/LoginRoute.h"
#include "kit/routes/LogisticsTrackingRoute.h"
#include "kit/routes/NewGiftCardRoute.h"
#include "kit/routes/OrderDetailRoute.h"
#include "kit/routes/OrderListRoute.h"
#include "kit/routes/OrderPayRoute.h"
#include "kit/routes/OrderSubmitSucceedRoute.h"
#include "kit/routes/PayGiftCardsRoute.h"
#include "kit/routes/ProductListRoute.h"
#include "kit/routes/ProductRoute.h"
#include "kit/routes/ReviewRoute.h"
#include "kit/routes/RuleWebRoute.h"
#include "kit/routes/SearchPageRoute.h"
#include "kit/routes/ServiceRoute.h"
#include "kit/routes/ShoppingCartRoute.h"
#include "kit/routes/ShoppingOrderRoute.h"
#include "kit/routes/StoreAroundRoute.h"
#include "kit/routes/TCodeRoute.h"
#include "kit/routes/WebRoute.h"
#include "logistics/LogisticsTrackingViewController.h"
#include "order/OrderDetailCtr.h"
#include "order/OrderListCtr.h"
#include "pay/OrderPayNewViewController.h"
#include "pay/OrderSubmitSucceedCtr.h"
#include "product/SGCI_BaseCtr.h"
#include "product/SingleGoodsCtr.h"
#include "region/AddressBook.h"
#include "region/AddressContainers.h"
#include "region/EditAddressViewController.h"
#include "region/LocateViewController.h"
#include "review/AgainGoodsAssess.h"
#include "review/GoodsCommentVc.h"
#include "search/ProductListViewController.h"
#include "search/SearchPageViewController.h"
#include "support/app_test.h"
#include "ui/navigation.h"
#include "ui/scene.h"
#include "web/PlainWebPages.h"
#include "web/WebViewController.h"

namespace routes_test {

using RoutesTest = AppTest;

// Checks the two ways a screen is made: from a typed route through the Router, and from a name
// with keyed values through the ScreenRegistry or a storyboard. A list held purely in types pairs
// routes with screens and is unrolled at compile time, while the names are plain tables walked at
// run time. Further tests build routes with real values and read them back from the screen's
// fields. A null screen fails the type check as a wrong one does, so one cast covers a missing
// registration and a mistaken one.
template <class Screen>
bool isA(const std::shared_ptr<ui::ViewController>& screen) {
  return std::dynamic_pointer_cast<Screen>(screen) != nullptr;
}

// Every route with the screen it opens (the compiler checks the list's route types).
template <class Route, class Screen>
struct Opens {};
// The list carries no data; its template arguments are the entries. A route is covered by the test
// only when it has an entry in AllRoutes, so a new route needs one added.
template <class... Entries>
struct RouteList {};
using AllRoutes = RouteList<
    Opens<mall::ProductRoute, mall::SingleGoodsCtr>, Opens<mall::LoginRoute, mall::LoginViewController>,
    Opens<mall::ShoppingOrderRoute, mall::ShoppingOrderCtr>,
    Opens<mall::ShoppingCartRoute, mall::ShoppingCartViewController>, Opens<mall::OrderListRoute, mall::OrderListCtr>,
    Opens<mall::OrderDetailRoute, mall::OrderDetailCtr>,
    Opens<mall::LogisticsTrackingRoute, mall::LogisticsTrackingViewController>,
    Opens<mall::AddressInfoRoute, mall::AddressInfoCtr>, Opens<mall::SearchPageRoute, mall::SearchPageViewController>,
    Opens<mall::ProductListRoute, mall::ProductListViewController>,
    Opens<mall::InvoiceRoute, mall::InvoiceViewController>, Opens<mall::OrderPayRoute, mall::OrderPayNewViewController>,
    Opens<mall::OrderSubmitSucceedRoute, mall::OrderSubmitSucceedCtr>, Opens<mall::WebRoute, mall::WebViewController>,
    Opens<mall::ServiceRoute, mall::ServiceViewController>, Opens<mall::RuleWebRoute, mall::RuleWebView>,
    Opens<mall::StoreAroundRoute, mall::StoreAroundCtr>, Opens<mall::ReviewRoute, mall::GoodsCommentVc>,
    Opens<mall::CouponEventListRoute, mall::CouponEventListController>,
    Opens<mall::MyCouponsRoute, mall::CouponViewController>, Opens<mall::GiftCardRoute, mall::GiftCardController>,
    Opens<mall::LocateRoute, mall::LocateViewController>,
    Opens<mall::CouponChooserRoute, mall::UseCouponViewController>, Opens<mall::TCodeRoute, mall::MyTYardController>,
    Opens<mall::PayGiftCardsRoute, mall::MyGiftCardController>,
    Opens<mall::NewGiftCardRoute, mall::EmployNewCardController>,
    Opens<mall::AddressEditorRoute, mall::EditAddressViewController>>;

// The argument is an empty tag that lets the compiler deduce both types from a list entry. Route{}
// leaves the route's fields at their defaults, so each listed screen must be constructible without
// a product, an order or a callback.
template <class Route, class Screen>
void expectOpens(Opens<Route, Screen>) {
  // Names the route in a failure message. The text of typeid().name() depends on the compiler and
  // may be mangled, but it still tells the entries apart.
  SCOPED_TRACE(typeid(Route).name());
  EXPECT_TRUE(mall::Router::isImplemented<Route>());
  EXPECT_TRUE(isA<Screen>(mall::Router::make(Route{})));
}
// The fold over the comma operator calls expectOpens once per entry, in list order. The checks
// inside are EXPECTs, so a failing route does not stop the ones after it.
template <class... Entries>
void expectEachOpens(RouteList<Entries...>) {
  (expectOpens(Entries{}), ...);
}

// Passing an object of the list type starts the deduction; the object itself is empty and never
// read.
TEST_F(RoutesTest, EveryRouteOpensItsFeaturesScreen) { expectEachOpens(AllRoutes{}); }

TEST_F(RoutesTest, TheRoutesValuesReachTheirScreens) {
  // The cast gives null when the router makes nothing or another class, so each screen is asserted
  // before its fields are read. The flag is true here because a default of false would pass even
  // if the value were dropped.
  auto product = std::dynamic_pointer_cast<mall::SingleGoodsCtr>(mall::Router::make(mall::ProductRoute{"1001", true}));
  ASSERT_TRUE(product);
  EXPECT_EQ(product->goodsId, "1001");
  EXPECT_TRUE(product->isDeposit);

  auto list = std::dynamic_pointer_cast<mall::ProductListViewController>(
      mall::Router::make(mall::ProductListRoute{"2723", mall::ProductListRoute::Category, "冰箱"}));
  ASSERT_TRUE(list);
  // The route has an enumerator and the screen a plain number: Category must arrive as 1. Changing
  // the order of the route's enumerators could therefore change which list the screen loads.
  EXPECT_EQ(list->type, 1);
  // The route's first value lands in searchKey although it is a category number here and not a
  // typed word; type tells the screen how to read it.
  EXPECT_EQ(list->searchKey, "2723");
  EXPECT_EQ(list->title(), "冰箱");

  // Designated initializers name only the two fields under test; the remaining fields of the route
  // keep their defaults.
  auto cart = std::dynamic_pointer_cast<mall::ShoppingCartViewController>(
      mall::Router::make(mall::ShoppingCartRoute{.SelectGoodsNumber = 2, .goodsIdArr = {"1", "2"}}));
  ASSERT_TRUE(cart);
  EXPECT_EQ(cart->SelectGoodsNumber, 2);
  EXPECT_EQ(cart->goodsIdArr.size(), 2u);

  auto invoice = std::dynamic_pointer_cast<mall::InvoiceViewController>(
      mall::Router::make(mall::InvoiceRoute{"明细", 2, [](const std::string&, const std::string&) {}}));
  ASSERT_TRUE(invoice);
  EXPECT_EQ(invoice->normalSelectTag, 2);
  EXPECT_EQ(invoice->invoiceContent, "明细");
  // Only the presence of the callback is checked, since std::function objects cannot be compared
  // with each other. It is not called.
  EXPECT_TRUE(invoice->invoiceTitle);
}

TEST_F(RoutesTest, ThePayRoutesCarryTheOrder) {
  // The order travels as one value and is compared whole, so a key that was dropped or an amount
  // turned from "10.50" into a number would fail.
  const fnd::Value order{{"orderSn", "TM1"}, {"orderAmount", "10.50"}};
  auto method = std::make_shared<mall::PaymentTypeData>();
  method->paymentCode = "wxpay";
  auto pay = std::dynamic_pointer_cast<mall::OrderPayNewViewController>(
      mall::Router::make(mall::OrderPayRoute{order, {method}, mall::OrderPayRoute::BackToOrders}));
  ASSERT_NE(pay, nullptr);
  EXPECT_EQ(pay->returnDictionary, order);
  // The size is asserted before element 0 is read, because indexing an empty vector is undefined.
  ASSERT_EQ(pay->paymentTypeArray.size(), 1u);
  EXPECT_EQ(pay->paymentTypeArray[0]->paymentCode, "wxpay");
  // The route and the screen each offer these names for where the back button leads; this line
  // reads the screen's, the test by name below reads the route's, and both must compare equal to
  // what the screen stores.
  EXPECT_EQ(pay->backTapy, mall::OrderPayNewViewController::BackToOrders);

  auto succeed =
      std::dynamic_pointer_cast<mall::OrderSubmitSucceedCtr>(mall::Router::make(mall::OrderSubmitSucceedRoute{order}));
  ASSERT_NE(succeed, nullptr);
  EXPECT_EQ(succeed->succeedPar, order);
}

TEST_F(RoutesTest, NamesFromOutsideMapOntoTheRoutes) {
  auto method = std::make_shared<mall::PaymentTypeData>();
  method->paymentCode = "hb";
  // The same screen as in the test above, but its values come under string keys that must match
  // the names the screen registered. The compiler cannot check a key, so a misspelt one shows up
  // only here.
  auto byName = std::dynamic_pointer_cast<mall::OrderPayNewViewController>(mall::ScreenRegistry::make(
      "OrderPayNewViewController", {{"returnDictionary", fnd::Value{{"orderSn", "TM2"}}},
                                    {"paymentTypeArray", mall::PaymentTypeList{method}},
                                    {"backTapy", static_cast<int>(mall::OrderPayRoute::BackToProduct)}}));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->returnDictionary["orderSn"], "TM2");
  EXPECT_EQ(byName->paymentTypeArray.size(), 1u);
  EXPECT_EQ(byName->backTapy, mall::OrderPayRoute::BackToProduct);
}

TEST_F(RoutesTest, OpenPushesTheScreenAndARouteNobodyImplementsOpensNothing) {
  auto root = ui::make<ui::ViewController>();
  // Making root the first controller of a navigation is what lets open() find a stack through
  // root. The local variable also keeps the navigation alive for the rest of the test.
  auto navigation = ui::make<ui::NavigationController>(root);
  EXPECT_TRUE(mall::open(*root, mall::OrderSubmitSucceedRoute{fnd::Value::object()}));
  // Two controllers: root and the pushed screen. It is asserted because the next line reads the
  // last one.
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_TRUE(navigation->viewControllers().back()->hidesBottomBarWhenPushed);

  // A type declared inside the test cannot be named anywhere else, so no feature can have
  // registered it.
  struct NobodysRoute {};
  EXPECT_FALSE(mall::Router::isImplemented<NobodysRoute>());
  EXPECT_FALSE(mall::open(*root, NobodysRoute{}));
  // The count is still two, so the failed open neither pushed a blank screen nor removed the
  // earlier one.
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  // The route is implemented this time, so the false answer comes from the controller having no
  // navigation. Callers can thus get false for two different reasons.
  auto alone = ui::make<ui::ViewController>();
  EXPECT_FALSE(mall::open(*alone, mall::OrderSubmitSucceedRoute{fnd::Value::object()})) << "no navigation to push on";
}

// The names that arrive from outside the app's code, each with the screen it opens: a name nobody
// registers is a tap that does nothing.
TEST_F(RoutesTest, NamesFromOutsideOpenTheirScreens) {
  using Check = std::function<bool(const std::shared_ptr<ui::ViewController>&)>;
  const std::pair<const char*, Check> outside[] = {
      // The launch: the intro pages and the tab table.
      {"IntroPageViewController", isA<mall::IntroPageViewController>},
      {"HomeViewController", isA<mall::HomeViewController>},
      {"ShoppingCartViewController", isA<mall::ShoppingCartViewController>},
      {"MemberCenterViewController", isA<mall::MemberCenterViewController>},
      // The web pages' bridge asks for the login and the registration.
      {"LoginViewController", isA<mall::LoginViewController>},
      {"RegisterView", isA<mall::RegisterView>},
      // The channel home and its table of channels; the mall home's banners.
      {"HomePageViewController", isA<mall::HomePageViewController>},
      {"MallHomeCtr", isA<mall::GoodsBaseCtr>},
      {"FridgeCtr", isA<mall::GoodsBaseCtr>},
      {"WasherCtr", isA<mall::GoodsBaseCtr>},
      {"AirConditionerCtr", isA<mall::GoodsBaseCtr>},
      {"TVCtr", isA<mall::GoodsBaseCtr>},
      {"WaterHeaterCtr", isA<mall::GoodsBaseCtr>},
      {"ElectricKitchenCtr", isA<mall::GoodsBaseCtr>},
      {"HouseholdAppliancesCtr", isA<mall::GoodsBaseCtr>},
      {"BannerWebViewController", isA<mall::WebViewController>},
      // The product page's parts, made from their names.
      {"GoodsImgAndIntroduceCtr", isA<mall::SGCI_BaseCtr>},
      {"GoodsStanderParCtr", isA<mall::SGCI_BaseCtr>},
      {"OrderPayNewViewController", isA<mall::OrderPayNewViewController>},
      // The terminal client's demo opens the member's address page by name.
      {"MyAddressViewController", isA<mall::MyAddressViewController>},
  };
  // The screens are made without any values, so each name must work with nothing but its
  // registration. The name is streamed into the message because the check alone would only say
  // false.
  for (const auto& [name, opens] : outside) EXPECT_TRUE(opens(mall::ScreenRegistry::make(name))) << name;

  // These screens come from a storyboard and are looked up by the pair of storyboard and
  // identifier. "AboutVCStoryboard" appears as both, and that is a valid pair of its own. Only
  // their existence is checked, not their class.
  const std::pair<const char*, const char*> scenes[] = {{"PayAboutStoryboard", "ServiceViewCon"},
                                                        {"PayAboutStoryboard", "ProgressQueryViewController"},
                                                        {"PayAboutStoryboard", "ServiceDetailsController"},
                                                        {"PayAboutStoryboard", "AftermarketApplySucController"},
                                                        {"GiftCardStoryboard", "GiftCardBindingController"},
                                                        {"GiftCardAndHStoryboard", "ForgetPasswordController"},
                                                        {"AboutVCStoryboard", "OrderPayNewVC"},
                                                        {"AboutVCStoryboard", "HBStagingController"},
                                                        {"AboutVCStoryboard", "AboutVCStoryboard"},
                                                        {"Order", "LogisticsTrackingViewController"}};
  for (const auto& [storyboard, identifier] : scenes)
    EXPECT_NE(ui::Storyboard::instantiate(storyboard, identifier), nullptr) << storyboard << " " << identifier;
}

TEST_F(RoutesTest, TheBannerPageShowsItsLinkInTheWebContainer) {
  // The name gives a WebViewController, not a class of its own, and the key is bannerLinkUrl
  // although the page offers the link as url(). The registration joins the two, so renaming the
  // key breaks the banners without a compile error.
  auto page = std::dynamic_pointer_cast<mall::WebViewController>(
      mall::ScreenRegistry::make("BannerWebViewController", {{"bannerLinkUrl", std::string("http://s/event.html")}}));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->url(), "http://s/event.html");
}

}  // namespace routes_test
