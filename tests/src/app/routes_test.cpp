// Typed routes once the client is put together: each is implemented by its feature, its screen
// carries the route's values; the by-name entry of the pay page still takes the same values.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kit/Router.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/OrderPayRoute.h"
#include "kit/routes/OrderSubmitSucceedRoute.h"
#include "pay/OrderPayNewViewController.h"
#include "pay/OrderSubmitSucceedCtr.h"
#include "support/app_test.h"
#include "ui/navigation.h"

namespace routes_test {

using RoutesTest = AppTest;

TEST_F(RoutesTest, EachRouteOpensItsScreenWithTheRoutesValues) {
  const fnd::Value order{{"orderSn", "TM1"}, {"orderAmount", "10.50"}};
  auto method = std::make_shared<mall::PaymentTypeData>();
  method->paymentCode = "wxpay";
  auto pay = std::dynamic_pointer_cast<mall::OrderPayNewViewController>(
      mall::Router::make(mall::OrderPayRoute{order, {method}, mall::OrderPayRoute::BackToOrders}));
  ASSERT_NE(pay, nullptr);
  EXPECT_EQ(pay->returnDictionary, order);
  ASSERT_EQ(pay->paymentTypeArray.size(), 1u);
  EXPECT_EQ(pay->paymentTypeArray[0]->paymentCode, "wxpay");
  EXPECT_EQ(pay->backTapy, mall::OrderPayNewViewController::BackToOrders);

  auto succeed =
      std::dynamic_pointer_cast<mall::OrderSubmitSucceedCtr>(mall::Router::make(mall::OrderSubmitSucceedRoute{order}));
  ASSERT_NE(succeed, nullptr);
  EXPECT_EQ(succeed->succeedPar, order);
}

TEST_F(RoutesTest, NamesFromOutsideMapOntoTheRoutes) {
  auto method = std::make_shared<mall::PaymentTypeData>();
  method->paymentCode = "hb";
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
  auto navigation = ui::make<ui::NavigationController>(root);
  EXPECT_TRUE(mall::open(*root, mall::OrderSubmitSucceedRoute{fnd::Value::object()}));
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_TRUE(navigation->viewControllers().back()->hidesBottomBarWhenPushed);

  struct NobodysRoute {};
  EXPECT_FALSE(mall::Router::isImplemented<NobodysRoute>());
  EXPECT_FALSE(mall::open(*root, NobodysRoute{}));
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  auto alone = ui::make<ui::ViewController>();
  EXPECT_FALSE(mall::open(*alone, mall::OrderSubmitSucceedRoute{fnd::Value::object()})) << "no navigation to push on";
}

}  // namespace routes_test
