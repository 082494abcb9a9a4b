#pragma once
// The product page against the loopback store: the member database open, a current district,
// stand-ins recording the pages the product page opens by class name, and helpers that open a
// product and wait for its bar.
#include <memory>
#include <string>
#include <vector>

#include "cart/TZShoppingCartProduct.h"
#include "client_support/session_fixture.h"
#include "foundation/dates.h"
#include "client_support/route_stub.h"
#include "product/HaveGoodsNotice.h"
#include "kit/routes/ProductRoute.h"
#include "kit/routes/RuleWebRoute.h"
#include "kit/routes/StoreAroundRoute.h"
#include "kit/routes/ShoppingCartRoute.h"
#include "kit/routes/ShoppingOrderRoute.h"
#include "kit/WSAlertCenter.h"
#include "product/SingleGoodsCtr.h"
#include "region/HomePageModel.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/navigation.h"

class ProductPageTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    fnd::setDeviceLocale("zh_CN");  // amounts are grouped as on the phone
    mall::HomePageModel::saveUserRegions({{"provinceId", "16"}, {"province", "山东"}, {"cityId", "173"},
                                          {"city", "青岛"}, {"areaId", "1803"}, {"area", "即墨"}});
  }
  void TearDown() override {
    if (auto window = ui::Application::shared().keyWindow()) window->setUserInteractionEnabled(true);
    fnd::setDeviceLocale("");
    SessionTest::TearDown();
  }

  static std::string ok(const fnd::Value& data) { return fnd::Value{{"success", 1}, {"data", data}}.dump(); }
  // A product reply: the fields given over a plain product 1001 at 12999.
  static std::string goods(const fnd::Value& fields = fnd::Value::object()) {
    fnd::Value data = {{"productId", 1001},       {"productName", "BCD-216"}, {"categoryName", "澜川 冰箱"},
                       {"productTitle", "三门风冷"}, {"price", "12999"},       {"subImages", {"/p/1.png"}},
                       {"commentCount", "12"},    {"goodRate", "98"},        {"activityType", "0"},
                       {"advance", "0"},          {"commentViewAs", fnd::Value::array()}};
    for (const auto& [key, value] : fields.items()) data[key] = value;
    return ok(data);
  }
  static std::string stock(const std::string& hasStock, const std::string& canBook, const std::string& minisite = "") {
    return ok({{"expectTime", "12月20日"}, {"hasStock", hasStock}, {"supportCOD", "1"}, {"minisite", minisite},
               {"canBook", canBook}});
  }
  void replyGoods(const std::string& body) { store.reply("GET", "/api/app/100/item/1001.json", body); }
  void replyStock(const std::string& body) { store.reply("GET", "/api/app/100/item/checkStock/1001.json", body); }
  void replyCart(bool success) {
    store.reply("PUT", "/api/app/100/cart/update.json",
                success ? ok(fnd::Value::object()) : fnd::Value{{"success", 0}, {"message", "加入失败"}}.dump());
  }

  void logIn() { storeMember("tok-501"); }

  // Product 1001 pushed over a first page; waits for its pager and its bottom bar.
  std::shared_ptr<mall::SingleGoodsCtr> openProduct(bool waitForBar = true) {
    auto root = ui::make<mall::BaseViewController>();
    ui_.show(ui::make<ui::NavigationController>(root));
    auto page = std::dynamic_pointer_cast<mall::SingleGoodsCtr>(mall::Router::make(mall::ProductRoute{"1001"}));
    EXPECT_TRUE(page);
    ui_.navigation()->pushViewController(page, false);
    ui_.settle();
    if (waitForBar) waitUntil([&] { return page->shoppingBarView != nullptr; });
    return page;
  }
  void waitUntil(const std::function<bool()>& done) {
    EXPECT_TRUE(waitFor([&] {
      ui_.settle();
      return done();
    }));
    ui_.settle();
  }
  // Runs main-loop work until the requests counted reach `n`, and their replies have come back.
  void waitForRequests(std::size_t n, ui::ViewController& page) {
    waitUntil([&] { return store.count() >= n && sdk::ProgressHUD::HUDsForView(*page.view()).empty(); });
  }

  static std::shared_ptr<mall::TZShoppingCartProduct> cartRow(const std::string& productId) {
    std::shared_ptr<mall::TZShoppingCartProduct> row;
    mall::TZShoppingCartProduct::getShoppingCartInfo(productId, [&](auto found) { row = found; });
    return row;
  }
  static void saveCartRow(const std::string& productId, const std::string& number) {
    auto row = std::make_shared<mall::TZShoppingCartProduct>();
    row->productId = productId;
    row->number = number;
    mall::TZShoppingCartProduct::saveCartProductInArray({row}, [](bool) {});
  }
  // The page the top of the stack shows, when it is an opened stand-in.
  // The route the page on top was opened with, when it is that route's stand-in.
  template <class Route>
  const Route* opened() {
    return RouteStub<Route>::of(ui_.top());
  }
  RouteStub<mall::ShoppingOrderRoute> orderPage_;
  RouteStub<mall::ShoppingCartRoute> cartPage_;
  RouteStub<mall::RuleWebRoute> rulePage_;
  RouteStub<mall::StoreAroundRoute> storePage_;

 private:
};
