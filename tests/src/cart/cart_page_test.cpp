#include <algorithm>
#include <functional>
// The cart page against the loopback store: the list load and its copy into the local rows, the
// table observer's order, marks, "全选" and totals on the virtual clock, the buy-again
// pre-selection, quantity editing, deletion and settling with the off-shelf check.
#include "cart/CartBars.h"
#include "cart/ShoppingCartCell.h"
#include "cart/ShoppingCartViewController.h"
#include "cart/TZProductSelectStatus.h"
#include "cart/TZShoppingCartProduct.h"
#include "client_support/session_fixture.h"
#include "core/NotificationNames.h"
#include "client_support/route_stub.h"
#include "foundation/http_client.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/LoginRoute.h"
#include "kit/routes/ProductRoute.h"
#include "kit/routes/ShoppingCartRoute.h"
#include "kit/routes/ShoppingOrderRoute.h"
#include "network/LoginModel.h"
#include "network/TZLoginUser.h"
#include "services/progress_hud.h"
#include "services/refresh_header.h"
#include "ui/navigation.h"
#include "ui/tab_bar.h"

using namespace mall;

namespace cart_page_test {

constexpr const char* kListPath = "/api/app/100/cart/list.json";

fnd::Value line(const std::string& productId, const std::string& price, const std::string& number) {
  return {{"id", "9" + productId},
          {"productId", productId},
          {"productName", "澜川 冰箱 " + productId},
          {"productTitle", "三门风冷 " + productId},
          {"price", price},
          {"number", number},
          {"imageUrl", ""}};
}
std::string ok(const fnd::Value& data) { return fnd::Value{{"success", 1}, {"data", data}}.dump(); }
std::string refused(const std::string& message) { return fnd::Value{{"success", 0}, {"message", message}}.dump(); }

class CartPageTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    storeMember("tok-cart");
    registerCartScreens();
  }

  // The cart page as a stack's root, its first list reply in and the totals computed.
  std::shared_ptr<ShoppingCartViewController> open(const ShoppingCartRoute& route = {}) {
    auto page = std::dynamic_pointer_cast<ShoppingCartViewController>(Router::make(route));
    ui_.show(ui::make<ui::NavigationController>(page));
    ui_.settle();
    waitLoaded(*page);
    return page;
  }
  void waitLoaded(ShoppingCartViewController& page) {
    EXPECT_TRUE(waitFor([&] { return !page.isRequestData; }));
    advance(ShoppingCartViewController::kTotalsDelay);
    ui_.settle();
  }
  // Waits until `n` requests have been served and the page's spinner has gone.
  void waitForReplies(std::size_t n, ShoppingCartViewController& page) {
    EXPECT_TRUE(waitFor([&] {
      ui_.settle();
      return store.count() >= n && sdk::ProgressHUD::HUDsForView(*page.view()).empty();
    }));
    ui_.settle();
  }
  void refresh(ShoppingCartViewController& page) {
    page.refreshHeader->endRefreshing();
    page.refreshHeader->beginRefreshing();
    waitLoaded(page);
  }
  static std::shared_ptr<OrderSelectBtn> mark(ShoppingCartViewController& page, int section) {
    auto header = std::dynamic_pointer_cast<CustomHeaderView>(page.tableView->headerViewForSection(section));
    return header ? header->selectedButton : nullptr;
  }
  static std::shared_ptr<ShoppingCartCell> row(ShoppingCartViewController& page, int section) {
    return std::dynamic_pointer_cast<ShoppingCartCell>(
        page.tableView->cellForRowAtIndexPath(ui::IndexPath{section, 0}));
  }
  static std::string footer(ShoppingCartViewController& page) {
    return page.shoppingCartFooter->totalPriceLabel->text();
  }
  static std::vector<std::string> listed(const ShoppingCartViewController& page) {
    std::vector<std::string> out;
    for (const auto& p : page.cartListArray) out.push_back(p->productId + ":" + p->number);
    return out;
  }
  static std::vector<std::string> stored() {
    std::vector<std::string> out;
    TZShoppingCartProduct::getAllShoppingCartInfo([&](auto rows) {
      if (rows)
        for (const auto& r : *rows) out.push_back(r->productId + ":" + r->number);
    });
    return out;
  }
  static std::string flag(const std::string& productId) {
    std::string out = "none";
    TZProductSelectStatus::getShoppingCartInfo(productId, [&](auto r) {
      if (r) out = r->isSelected;
    });
    return out;
  }
  static void choose(const std::vector<std::string>& ids) {
    TZShoppingCartProduct::Rows rows;
    for (const auto& id : ids) {
      auto p = std::make_shared<TZShoppingCartProduct>();
      p->productId = id;
      rows.push_back(p);
    }
    TZProductSelectStatus::saveCartProductStatusInArray(rows, "2", {});
  }
  // The route the page on top was opened with, when it is that route's stand-in.
  template <class Route>
  const Route* opened() {
    return RouteStub<Route>::of(ui_.top());
  }
  std::vector<StoreRequest> sent(const std::string& method) const {
    std::vector<StoreRequest> out;
    for (const auto& r : store.all())
      if (r.method == method) out.push_back(r);
    return out;
  }

  void replyTwo() { store.reply("GET", kListPath, ok({line("501", "1299.90", "2"), line("502", "19.90", "2")})); }

 private:
  RouteStub<ShoppingOrderRoute> orderPage_;
  RouteStub<ProductRoute> productPage_;
  RouteStub<LoginRoute> loginPage_;
};

TEST_F(CartPageTest, TheServerListIsShownAndCopiedAndLocalChangesReplaceItUntilTheNextLoad) {
  replyTwo();
  auto page = open();
  EXPECT_EQ(listed(*page), (std::vector<std::string>{"501:2", "502:2"}));
  EXPECT_EQ(stored(), (std::vector<std::string>{"501:2", "502:2"}));
  EXPECT_EQ(page->titleLabel->text(), "总共4件商品");
  EXPECT_EQ(footer(*page), "总计：¥0");
  EXPECT_EQ(store.last().header("Authorization").substr(0, 7), "Bearer ");
  ASSERT_TRUE(mark(*page, 0));
  auto header = std::dynamic_pointer_cast<CustomHeaderView>(page->tableView->headerViewForSection(0));
  EXPECT_EQ(header->titleLabel->text(), "澜川 冰箱 501");
  EXPECT_EQ(row(*page, 0)->contentLabel->text(), "三门风冷 501");
  EXPECT_EQ(row(*page, 0)->priceLabel->text(), "¥ 1,299.90");
  EXPECT_TRUE(page->emptyView->isHidden());

  // Another page writes the local cart: the list becomes every local row.
  auto extra = std::make_shared<TZShoppingCartProduct>();
  extra->productId = "503";
  extra->number = "1";
  TZShoppingCartProduct::saveCartProductInArray({extra}, [](bool) {});
  EXPECT_EQ(listed(*page), (std::vector<std::string>{"501:2", "502:2", "503:1"}));

  // The next load: the list's own copy shows the local rows first, then the reply the server list.
  std::vector<std::size_t> seenAtCopy;
  auto watch = VTDAOBase::addTableChangedBroadCast<TZShoppingCartProduct>(
      [&](const fnd::Notification&) { seenAtCopy.push_back(page->cartListArray.size()); });
  refresh(*page);
  EXPECT_EQ(seenAtCopy, std::vector<std::size_t>{3});
  EXPECT_EQ(listed(*page), (std::vector<std::string>{"501:2", "502:2"}));
  EXPECT_EQ(stored().size(), 3u) << "local rows the server no longer lists stay";

  // A failed load keeps the list; an empty one shows the empty view alone.
  store.reply("GET", kListPath, refused("购物车忙"));
  refresh(*page);
  EXPECT_EQ(listed(*page).size(), 2u);
  EXPECT_EQ(posted(), std::vector<std::string>{"购物车忙"});
  store.reply("GET", kListPath, ok(fnd::Value::array()));
  refresh(*page);
  EXPECT_TRUE(page->cartListArray.empty());
  EXPECT_FALSE(page->emptyView->isHidden());
  EXPECT_TRUE(page->tableView->isHidden());
  EXPECT_TRUE(page->shoppingCartFooter->isHidden());
  EXPECT_TRUE(ui_.exists("您的购物车暂无商品"));
}

// A first load without an answer is not an empty cart: the failure panel offers "重新加载".
TEST_F(CartPageTest, AFirstLoadWithoutAnAnswerOffersToLoadAgain) {
  StoreReply broken;
  broken.body = ok(fnd::Value::array());
  broken.closeConnection = true;
  store.reply("GET", kListPath, broken);
  auto page = open();
  EXPECT_TRUE(page->emptyView->isHidden());
  EXPECT_TRUE(ui_.exists("服务器请求出错"));
  replyTwo();
  ui_.tap("重新加载");
  waitLoaded(*page);
  EXPECT_FALSE(ui_.exists("重新加载"));
  EXPECT_EQ(listed(*page), (std::vector<std::string>{"501:2", "502:2"}));
}

TEST_F(CartPageTest, MarksAndSelectAllKeepTheChosenAmountInExactCents) {
  replyTwo();
  auto page = open();
  ui_.tap(mark(*page, 1));
  EXPECT_EQ(flag("502"), "2");
  EXPECT_EQ(footer(*page), "总计：¥39.80");
  EXPECT_FALSE(page->shoppingCartFooter->selectAllBtn->isSelected);
  ui_.tap(mark(*page, 0));
  EXPECT_EQ(footer(*page), "总计：¥2,639.60");
  EXPECT_TRUE(page->shoppingCartFooter->selectAllBtn->isSelected) << "every product chosen one by one";
  ui_.tap(mark(*page, 1));
  EXPECT_EQ(flag("502"), "1");
  EXPECT_EQ(footer(*page), "总计：¥2,599.80");
  EXPECT_FALSE(page->isAllSelectedStatus);

  ui_.tap(page->shoppingCartFooter->selectAllBtn);
  EXPECT_TRUE(page->isAllSelectedStatus);
  EXPECT_EQ(flag("501") + flag("502"), "22");
  EXPECT_EQ(footer(*page), "总计：¥2,639.60");
  ui_.tap(page->shoppingCartFooter->selectAllBtn);
  EXPECT_EQ(flag("501") + flag("502"), "11");
  EXPECT_EQ(footer(*page), "总计：¥0");

  // A chosen row of a product no longer listed counts towards "全选".
  choose({"999"});
  ui_.tap(mark(*page, 0));
  EXPECT_TRUE(page->shoppingCartFooter->selectAllBtn->isSelected) << "2 chosen rows, 2 listed products";
  ui_.tap(mark(*page, 0));
  TZProductSelectStatus::removeProductFromProductSelectStatus("999");

  // After a load the amount comes from the stored flags, 0.5 s later.
  ui_.tap(mark(*page, 0));
  page->refreshHeader->endRefreshing();
  page->refreshHeader->beginRefreshing();
  EXPECT_TRUE(waitFor([&] { return !page->isRequestData; }));
  advance(0.4);
  EXPECT_EQ(footer(*page), "总计：¥2,599.80");
  EXPECT_TRUE(mark(*page, 0)->isSelected);
  EXPECT_FALSE(mark(*page, 1)->isSelected);
}

// Nothing sends it yet: the local rows, stale ones included, and the "全选" mark from the stored
// selection.
TEST_F(CartPageTest, TheSelectedStatusUpdateShowsTheLocalRowsAndTheStoredMarks) {
  auto stale = std::make_shared<TZShoppingCartProduct>();
  stale->productId = "503";
  stale->number = "1";
  TZShoppingCartProduct::saveCartProductInArray({stale}, [](bool) {});
  replyTwo();
  auto page = open();
  EXPECT_EQ(listed(*page), (std::vector<std::string>{"501:2", "502:2"}));
  choose({"501", "502", "503"});
  EXPECT_FALSE(page->shoppingCartFooter->selectAllBtn->isSelected);
  page->updateSelectedStatus();
  EXPECT_EQ(listed(*page), (std::vector<std::string>{"503:1", "501:2", "502:2"}));
  EXPECT_TRUE(page->shoppingCartFooter->selectAllBtn->isSelected);
  EXPECT_TRUE(page->isAllSelectedStatus);
}

TEST_F(CartPageTest, BuyAgainPreselectsTheFirstSectionsAndSettlesStraightToTheOrderPage) {
  store.reply("GET", kListPath, ok({line("601", "100", "1"), line("602", "50.50", "2"), line("603", "7", "1")}));
  choose({"603"});  // a stored flag that a buy-again page does not show
  fnd::Value goods = fnd::Value::array({{{"productId", "601"}, {"number", "1"}, {"price", "100"}},
                                        {{"productId", "602"}, {"number", "2"}, {"price", "50.50"}}});
  auto page = open({.SelectGoodsNumber = 2, .goodsIdArr = goods});
  EXPECT_TRUE(mark(*page, 0)->isSelected);
  EXPECT_TRUE(mark(*page, 1)->isSelected);
  EXPECT_FALSE(mark(*page, 2)->isSelected);
  EXPECT_EQ(footer(*page), "总计：¥201");
  page->tableView->reloadData();
  ui_.settle();
  EXPECT_EQ(footer(*page), "总计：¥201") << "however often the headers are drawn";
  EXPECT_FALSE(page->shoppingCartFooter->selectAllBtn->isSelected);

  const std::size_t before = store.count();
  ui_.tap(page->shoppingCartFooter->settlementBtn);
  auto* order = opened<ShoppingOrderRoute>();
  ASSERT_TRUE(order);
  const auto& rows = order->goodsInfoArray;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]->productId + ":" + rows[1]->number, "602:2");
  EXPECT_FALSE(order->isGoodsDetails);
  EXPECT_EQ(store.count(), before) << "no off-shelf check for the order's own products";
  EXPECT_TRUE(page->shoppingCartFooter->settlementBtn->isUserInteractionEnabled());
}

TEST_F(CartPageTest, QuantitiesChangeWithinTheirLimitsAndGoOutOnceWhenEditingEnds) {
  store.reply("GET", kListPath, ok({line("501", "19.90", "99"), line("502", "10", "1")}));
  auto page = open();
  ui_.tap(mark(*page, 0));
  ui_.tap(page->rightButton);
  ASSERT_TRUE(page->isEditStatus);
  EXPECT_EQ(page->rightButton->titleForState(ui::ControlState::Normal), "完成");
  EXPECT_FALSE(row(*page, 0)->editView->isHidden());
  EXPECT_TRUE(row(*page, 0)->noEditView->isHidden());

  auto first = row(*page, 0);
  ui_.tap(first->plusButton);
  EXPECT_EQ(first->editCountLabel->text(), "100");
  EXPECT_EQ(first->plusButton->imageForState(ui::ControlState::Normal)->name(), kPlusCountNormalImage);
  ui_.tap(first->plusButton);
  EXPECT_EQ(page->cartListArray[0]->number, "100") << "100 is the most";
  EXPECT_EQ(footer(*page), "总计：¥1,990") << "the chosen product's step moves the amount";
  ui_.tap(row(*page, 1)->reduButton);
  EXPECT_EQ(page->cartListArray[1]->number, "1") << "1 is the least";
  ui_.tap(row(*page, 1)->plusButton);
  ui_.tap(row(*page, 0)->reduButton);
  EXPECT_EQ(row(*page, 0)->plusButton->imageForState(ui::ControlState::Normal)->name(), kPlusCountSelectedImage);
  EXPECT_EQ(page->titleLabel->text(), "总共101件商品");
  EXPECT_EQ(stored(), (std::vector<std::string>{"501:99", "502:1"})) << "the local rows wait for the server";

  store.reply("PUT", "/api/app/100/cart/update.json", ok(nullptr));
  ui_.tap(page->rightButton);
  waitForReplies(2, *page);
  auto puts = sent("PUT");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].rawQuery, "productIds=501&numbers=99&productIds=502&numbers=2");
  EXPECT_EQ(stored(), (std::vector<std::string>{"501:99", "502:2"}));
  EXPECT_TRUE(page->tempNumberProductDic.empty());

  // Leaving edit mode without a step sends nothing.
  ui_.tap(page->rightButton);
  ui_.tap(page->rightButton);
  EXPECT_EQ(sent("PUT").size(), 1u);

  // A refused update: the list falls back to the stored quantities and the steps are dropped.
  store.reply("PUT", "/api/app/100/cart/update.json", refused("库存不足"));
  ui_.tap(page->rightButton);
  ui_.tap(row(*page, 1)->plusButton);
  ui_.tap(page->rightButton);
  waitForReplies(3, *page);
  EXPECT_EQ(listed(*page), (std::vector<std::string>{"501:99", "502:2"}));
  EXPECT_TRUE(page->tempNumberProductDic.empty());
  ui_.tap(page->rightButton);
  ui_.tap(page->rightButton);
  EXPECT_EQ(sent("PUT").size(), 2u) << "nothing is sent again silently";
}

// A refresh still out when a quantity change is confirmed: its answer predates the change, so the
// list is asked for again, and neither the rows nor the local cart fall back to the old quantity.
TEST_F(CartPageTest, AListAskedBeforeAQuantityChangeDoesNotUndoIt) {
  store.reply("GET", kListPath, ok(fnd::Value::array({line("501", "10", "1")})));
  auto page = open();
  StoreReply late;
  late.body = ok(fnd::Value::array({line("501", "10", "1")}));
  late.held = true;  // answered once the change is confirmed
  store.reply("GET", kListPath, late);
  const std::size_t before = store.count("GET", kListPath);
  page->refreshHeader->beginRefreshing();
  ASSERT_TRUE(pollFor([&] { return store.count("GET", kListPath) == before + 1; }));
  store.reply("GET", kListPath, ok(fnd::Value::array({line("501", "10", "2")})));  // the store once the change is in
  store.reply("PUT", "/api/app/100/cart/update.json", ok(nullptr));
  ui_.tap(page->rightButton);
  ui_.tap(row(*page, 0)->plusButton);
  ui_.tap(page->rightButton);
  ASSERT_TRUE(waitFor([&] { return stored() == std::vector<std::string>{"501:2"}; }));
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
  waitLoaded(*page);
  EXPECT_EQ(listed(*page), (std::vector<std::string>{"501:2"}));
  EXPECT_EQ(stored(), (std::vector<std::string>{"501:2"}));
  EXPECT_EQ(row(*page, 0)->countLabel->text(), "2");
  EXPECT_FALSE(page->refreshHeader->isRefreshing());
}

TEST_F(CartPageTest, DeletingOneOrTheChosenProductsAsksFirstAndChangesTheLocalCartOnlyAfterTheServer) {
  store.reply("GET", kListPath, ok({line("501", "10", "1"), line("502", "20", "2"), line("503", "30", "3")}));
  store.reply("DELETE", "/api/app/100/cart/delete.json", ok(nullptr));
  auto page = open();
  choose({"501", "503"});

  // Swipe on the second product, then "取消": nothing happens.
  ASSERT_EQ(page->tableView->swipeToDelete(ui::IndexPath{1, 0}), "删除");
  ASSERT_TRUE(page->tableView->confirmDelete());
  ASSERT_TRUE(ui_.visibleAlert());
  EXPECT_EQ(ui_.visibleAlert()->alertMessage(), "确认将这个宝贝删除？");
  ui_.pressAlert("取消");
  EXPECT_EQ(sent("DELETE").size(), 0u);
  page->tableView->swipeToDelete(ui::IndexPath{1, 0});
  page->tableView->confirmDelete();
  ui_.pressAlert("确定");
  waitForReplies(2, *page);
  ASSERT_EQ(sent("DELETE").size(), 1u);
  EXPECT_EQ(sent("DELETE")[0].rawQuery, "productIds=502");
  EXPECT_EQ(stored(), (std::vector<std::string>{"501:1", "503:3"}));
  EXPECT_EQ(listed(*page), (std::vector<std::string>{"501:1", "503:3"}));

  // In edit mode no row can be swiped; "删除" of the footer deletes the chosen ones.
  ui_.tap(page->rightButton);
  EXPECT_EQ(page->tableView->swipeToDelete(ui::IndexPath{0, 0}), std::nullopt);
  EXPECT_TRUE(page->shoppingCartFooter->delAllButton->isEnabled());
  ui_.tap(page->shoppingCartFooter->delAllButton);
  EXPECT_EQ(ui_.visibleAlert()->alertMessage(), "确认将这些宝贝删除？");
  ui_.pressAlert("确定");
  waitForReplies(3, *page);
  EXPECT_EQ(sent("DELETE")[1].rawQuery, "productIds=501&productIds=503");
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(TZProductSelectStatus::getSelectedStatusTotal(), 0);
  EXPECT_FALSE(page->isEditStatus) << "the last products went";
  EXPECT_FALSE(page->emptyView->isHidden());
}

// Once a change has replaced the list, the rows show the new list at once: a tap on a row acts on the
// product that row shows. (The rows were redrawn only with the totals, half a second later, and a
// "+" tapped meanwhile stepped up the product the list held at that place.)
TEST_F(CartPageTest, AfterADeleteARowsTapActsOnTheProductItShows) {
  // The local rows (added on this phone one after another) keep another order than the store lists.
  TZShoppingCartProduct::Rows local;
  for (const char* id : {"501", "502", "503"}) {
    local.push_back(std::make_shared<TZShoppingCartProduct>());
    local.back()->productId = id;
    local.back()->number = "1";
  }
  TZShoppingCartProduct::saveCartProductInArray(local, [](bool) {});
  store.reply("GET", kListPath, ok({line("503", "30", "3"), line("502", "20", "2"), line("501", "10", "1")}));
  store.reply("DELETE", "/api/app/100/cart/delete.json", ok(nullptr));
  auto page = open();
  ui_.tap(page->rightButton);  // editing: each row's own "删除"
  ui_.tap(row(*page, 2)->removeButton);
  ui_.pressAlert("确定");
  waitForReplies(2, *page);  // the totals' delay has not passed
  ASSERT_EQ(listed(*page), (std::vector<std::string>{"502:2", "503:3"})) << "now in the local rows' order";
  // The rows on the screen, as a finger finds them.
  std::vector<std::shared_ptr<ShoppingCartCell>> shown;
  for (std::size_t n = 0; auto cell = ui_.byClass<ShoppingCartCell>(page->tableView.get(), n); ++n)
    if (!cell->isHidden()) shown.push_back(cell);
  std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a->frame().y() < b->frame().y(); });
  std::vector<std::string> titles;
  for (const auto& cell : shown) titles.push_back(cell->contentLabel->text());
  ASSERT_EQ(titles, (std::vector<std::string>{"三门风冷 502", "三门风冷 503"}));
  ui_.tap(shown[1]->plusButton);
  EXPECT_EQ(listed(*page), (std::vector<std::string>{"502:2", "503:4"}));
}

// A change answered after its member logged out and another logged in, with the same product in
// their cart: the other's cart stays as it is, and no order page opens. (The change was written
// into it: the quantity set, the row deleted; the shelf check opened the order page with the
// first member's goods.)
TEST_F(CartPageTest, ChangesAnsweredAfterTheMemberChangedLeaveTheNextMembersCart) {
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    std::function<void(ShoppingCartViewController&)> start;
  };
  const Case cases[] = {
      {"quantity", "PUT", "/api/app/100/cart/update.json",
       [&](ShoppingCartViewController& page) {
         ui_.tap(page.rightButton);
         ui_.tap(row(page, 0)->plusButton);
         ui_.tap(page.rightButton);
       }},
      {"one deleted", "DELETE", "/api/app/100/cart/delete.json",
       [&](ShoppingCartViewController& page) {
         ui_.tap(page.rightButton);
         ui_.tap(row(page, 0)->removeButton);
         ui_.pressAlert("确定");
       }},
      {"chosen deleted", "DELETE", "/api/app/100/cart/delete.json",
       [&](ShoppingCartViewController& page) {
         choose({"501"});
         ui_.tap(page.rightButton);
         ui_.tap(page.shoppingCartFooter->delAllButton);
         ui_.pressAlert("确定");
       }},
      {"settled", "POST", "/api/app/100/cart/onsale.json",
       [&](ShoppingCartViewController& page) {
         choose({"501"});
         ui_.tap(page.shoppingCartFooter->settlementBtn);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZLoginUser::removeUserInfoFromDataBase();
    storeMember("tok-cart");
    TZShoppingCartProduct::removeShoppingCartInfoFromDataBase();
    store.reply("GET", kListPath, ok(fnd::Value::array({line("501", "10", "1")})));
    auto page = open();
    StoreReply held;
    held.body = ok(nullptr);
    held.held = true;
    store.reply(c.method, c.path, held);
    c.start(*page);
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    // The member logs out (the local cart goes with them); the next one has three of the product.
    TZLoginUser::removeUserInfoFromDataBase();
    TZShoppingCartProduct::removeShoppingCartInfoFromDataBase();
    fnd::NotificationCenter::defaultCenter().post(kLogOutSuccess);
    storeMember("tok-next", "91");
    auto next = std::make_shared<TZShoppingCartProduct>();
    next->productId = "501";
    next->number = "3";
    TZShoppingCartProduct::saveCartProductInArray({next}, [](bool) {});
    store.release();
    ASSERT_TRUE(waitFor([&] {
      ui_.settle();
      return fnd::HttpClient::shared().inFlight() == 0 && sdk::ProgressHUD::HUDsForView(*page->view()).empty();
    }));
    EXPECT_EQ(stored(), std::vector<std::string>{"501:3"});
    EXPECT_EQ(opened<ShoppingOrderRoute>(), nullptr);
  }
}

TEST_F(CartPageTest, ARefusedDeleteChangesNothing) {
  store.reply("GET", kListPath, ok(fnd::Value::array({line("501", "10", "1")})));
  store.reply("DELETE", "/api/app/100/cart/delete.json", refused("删除失败"));
  auto page = open();
  ui_.tap(page->rightButton);
  ui_.tap(row(*page, 0)->removeButton);
  ui_.pressAlert("确定");
  waitForReplies(2, *page);
  EXPECT_EQ(stored(), std::vector<std::string>{"501:1"});
  EXPECT_EQ(listed(*page), std::vector<std::string>{"501:1"});
  EXPECT_TRUE(page->isEditStatus);
}

TEST_F(CartPageTest, SettlingChecksTheShelfFirst) {
  store.reply("GET", kListPath, ok({line("501", "10", "1"), line("502", "20", "2")}));
  auto page = open();
  ui_.tap(page->shoppingCartFooter->settlementBtn);
  EXPECT_EQ(posted(), std::vector<std::string>{"请至少选中一件商品"});
  EXPECT_EQ(store.count(), 1u) << "nothing is sent without a chosen product";

  // One of two chosen products is off the shelf: "刷新" takes it out of the local cart only.
  choose({"501", "502"});
  store.reply("POST", "/api/app/100/cart/onsale.json",
              ok(fnd::Value::array({{{"productId", "502"}, {"productNme", "澜川 冰箱 502"}}})));
  page->clickSettlementBtn();
  EXPECT_FALSE(page->shoppingCartFooter->settlementBtn->isUserInteractionEnabled()) << "one settle at a time";
  waitForReplies(2, *page);
  EXPECT_TRUE(waitFor([&] { return ui_.visibleAlert() != nullptr; }));
  EXPECT_EQ(sent("POST")[0].rawQuery, "productIds=501&productIds=502");
  EXPECT_EQ(ui_.visibleAlert()->alertTitle(), "提示");
  EXPECT_EQ(ui_.visibleAlert()->alertMessage(), "澜川 冰箱 502\n已下架");
  ui_.pressAlert("刷新");
  EXPECT_EQ(stored(), std::vector<std::string>{"501:1"});
  EXPECT_EQ(flag("502"), "none");
  EXPECT_EQ(sent("DELETE").size(), 0u);
  EXPECT_TRUE(page->shoppingCartFooter->settlementBtn->isUserInteractionEnabled());

  // A failed check: "知道了" and no order page.
  store.reply("POST", "/api/app/100/cart/onsale.json", refused("系统繁忙"));
  ui_.tap(page->shoppingCartFooter->settlementBtn);
  EXPECT_TRUE(waitFor([&] { return ui_.visibleAlert() != nullptr; }));
  EXPECT_EQ(ui_.visibleAlert()->alertMessage(), "请下拉刷新购物车后，重新选择");
  ui_.pressAlert("知道了");

  // All on sale: the order page gets the chosen local rows with their stored quantities.
  store.reply("POST", "/api/app/100/cart/onsale.json", ok(fnd::Value::array()));
  ui_.tap(page->shoppingCartFooter->settlementBtn);
  EXPECT_TRUE(waitFor([&] {
    ui_.settle();
    return opened<ShoppingOrderRoute>() != nullptr;
  }));
  auto* order = opened<ShoppingOrderRoute>();
  ASSERT_TRUE(order);
  ASSERT_EQ(order->goodsInfoArray.size(), 1u);
  EXPECT_EQ(order->goodsInfoArray[0]->productId + ":" + order->goodsInfoArray[0]->number, "501:1");
}

TEST_F(CartPageTest, LoggedOutTheLoginPageCoversTheCartAndALoginLoadsIt) {
  TZLoginUser::removeUserInfoFromDataBase();
  replyTwo();
  auto page = std::dynamic_pointer_cast<ShoppingCartViewController>(ScreenRegistry::make("ShoppingCartViewController"));
  ui_.show(ui::make<ui::NavigationController>(page));
  ui_.settle();
  ASSERT_TRUE(opened<LoginRoute>());
  EXPECT_TRUE(opened<LoginRoute>()->hiddenBack);
  EXPECT_EQ(store.count(), 0u);
  storeMember("tok-cart");
  ui_.navigation()->popViewControllerAnimated(false);
  fnd::NotificationCenter::defaultCenter().post(BROADCAST_LGOIN_SUCCESS);
  waitLoaded(*page);
  EXPECT_EQ(listed(*page).size(), 2u);
}

// A list asked for the member who then logged out is theirs when it comes: neither their goods
// go into the local cart nor the store's refusal onto the page.
TEST_F(CartPageTest, AListAnsweredAfterTheLogoutIsDropped) {
  for (const std::string& answer : {ok(fnd::Value::array({line("501", "10", "1")})), refused("请先登录")}) {
    SCOPED_TRACE(answer);
    StoreReply held;
    held.body = answer;
    held.held = true;
    store.reply("GET", kListPath, held);
    auto page = std::dynamic_pointer_cast<ShoppingCartViewController>(Router::make(ShoppingCartRoute{}));
    ui_.show(ui::make<ui::NavigationController>(page));
    ui_.settle();
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    TZLoginUser::removeUserInfoFromDataBase();
    fnd::NotificationCenter::defaultCenter().post(kLogOutSuccess);
    store.release();
    ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
    waitLoaded(*page);
    EXPECT_EQ(stored(), std::vector<std::string>{});
    EXPECT_TRUE(page->cartListArray.empty());
    EXPECT_FALSE(page->refreshHeader->isRefreshing());
    EXPECT_FALSE(ui_.exists("服务器请求出错"));
    EXPECT_EQ(toasts(), std::vector<std::string>{});
    storeMember("tok-cart");
  }
}

TEST_F(CartPageTest, APictureOpensItsProductAndTheEmptyViewLeadsBackToShopping) {
  store.reply("GET", kListPath, ok(fnd::Value::array({line("501", "10", "1")})));
  auto root = ui::make<BaseViewController>();
  auto tabs = ui::make<ui::TabBarController>();
  auto stack = ui::make<ui::NavigationController>(root);
  tabs->setViewControllers({ui::make<ui::NavigationController>(ui::make<BaseViewController>()), stack});
  tabs->setSelectedIndex(1);
  ui_.show(tabs);
  auto page = std::dynamic_pointer_cast<ShoppingCartViewController>(Router::make(ShoppingCartRoute{.fromItem = 1}));
  stack->pushViewController(page, false);
  ui_.settle();
  waitLoaded(*page);
  ui_.tap(row(*page, 0)->titleImageView);
  ASSERT_TRUE(opened<ProductRoute>());
  EXPECT_EQ(opened<ProductRoute>()->goodsId, "501");
  EXPECT_TRUE(ui_.top()->hidesBottomBarWhenPushed);
  const std::size_t before = store.count();
  stack->popViewControllerAnimated(false);
  ui_.settle();
  waitLoaded(*page);
  EXPECT_EQ(store.count(), before + 1) << "back from the product, the cart loads again";

  // Logged out elsewhere: the list empties; an empty cart offers "去逛逛".
  fnd::NotificationCenter::defaultCenter().post("LogOutSuccess");
  EXPECT_TRUE(page->cartListArray.empty());
  store.reply("GET", kListPath, ok(fnd::Value::array()));
  refresh(*page);
  ui_.tap("去逛逛");
  EXPECT_EQ(ui_.top(), root.get()) << "opened from a product page: back to the stack's root";

  // The tab's own cart goes to the Home tab.
  auto tabPage =
      std::dynamic_pointer_cast<ShoppingCartViewController>(ScreenRegistry::make("ShoppingCartViewController"));
  stack->pushViewController(tabPage, false);
  ui_.settle();
  waitLoaded(*tabPage);
  ui_.tap(tabPage->emptyView->goToHomePageButton);
  EXPECT_EQ(tabs->selectedIndex(), 0);
}

}  // namespace cart_page_test
