// The favourites page against the loopback store: paging to the end with the load-more footer,
// removal by swipe, the member taken from the stored row after a relaunch.
#include <string>

#include <gtest/gtest.h>

#include "account/CollectProductsViewController.h"
#include "foundation/http_client.h"
#include "core/NotificationNames.h"
#include "client_support/session_fixture.h"
#include "search/ProductListTableViewCell.h"

namespace {

using mall::CollectProductsViewController;

constexpr const char* kListPath = "/community/mobileApp/item/productCollectionList.html";

// A page of `count` favourites numbered from `first`.
std::string page(int first, int count) {
  fnd::Value items = fnd::Value::array();
  for (int i = first; i < first + count; ++i)
    items.push_back({{"productId", std::to_string(i)},
                     {"productTitle", "t"},
                     {"productFullName", "冰箱" + std::to_string(i)},
                     {"price", "1999.00"},
                     {"imageUrl", ""},
                     {"sku", "s"}});
  return fnd::Value{{"success", 1}, {"message", ""}, {"data", items}}.dump();
}

class FavouritesTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    storeMember("token-1", "501");  // the session mirror stays empty, as after a relaunch
    ui_.push<ui::ViewController>();
  }
  int rows() { return screen->tableView()->numberOfRowsInSection(0); }
  // Scrolls to the end of the list and waits for the page that loads.
  void scrollToEnd() {
    const auto before = store.count();
    ui_.scroll(*screen->tableView(), 100000);
    ASSERT_TRUE(waitFor([&] { return store.count() == before + 1 && !screen->refreshFooter->isRefreshing(); }));
    ui_.settle();
  }
  std::shared_ptr<CollectProductsViewController> screen;
};

TEST_F(FavouritesTest, FortyFiveFavouritesPageToTheEnd) {
  store.reply("POST", kListPath, page(1, 20));
  screen = ui_.push<CollectProductsViewController>();
  ASSERT_TRUE(waitFor([&] { return !screen->refreshHeader->isRefreshing(); }));
  EXPECT_EQ(store.form("memberId"), "501");
  EXPECT_EQ(store.form("pageIndex"), "1");
  EXPECT_EQ(store.form("pageSize"), "20");
  EXPECT_EQ(rows(), 20);
  EXPECT_TRUE(ui_.exists("¥1999.00"));
  // The product list's row, of its kind for favourites, laid out in the 100-point row.
  auto row =
      std::dynamic_pointer_cast<mall::ProductListTableViewCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(row);
  row->layoutIfNeeded();
  EXPECT_EQ(row->type, 2);
  EXPECT_EQ(row->titleLabel->text(), "冰箱1");
  EXPECT_TRUE(row->stockFlagLabel->isHidden());
  EXPECT_EQ(row->productImageView->frame(), ui::Rect(10, 10, 85, 85));
  EXPECT_EQ(row->priceLabel->frame().maxY(), 100 - 10);
  EXPECT_EQ(row->priceLabel->frame().x(), row->titleLabel->frame().x());

  store.reply("POST", kListPath, page(21, 20));
  scrollToEnd();
  EXPECT_EQ(store.form("pageIndex"), "2");
  EXPECT_EQ(rows(), 40);

  // Removing one keeps the page number reached.
  store.reply("POST", "/community/mobileApp/item/cancelProductCollection.html",
              R"({"success":1,"data":"UNCOLLECTED"})");
  ASSERT_EQ(screen->tableView()->swipeToDelete({0, 0}), std::optional<std::string>("删除"));
  ASSERT_TRUE(screen->tableView()->confirmDelete());
  ASSERT_TRUE(waitFor([&] { return rows() == 39; }));
  EXPECT_EQ(store.form("productId"), "1");
  EXPECT_EQ(store.form("memberId"), "501");

  // A refused removal keeps the row and tells why.
  store.reply("POST", "/community/mobileApp/item/cancelProductCollection.html",
              R"({"success":0,"message":"收藏夹正忙","data":null})");
  ASSERT_TRUE(screen->tableView()->swipeToDelete({0, 0}));
  ASSERT_TRUE(screen->tableView()->confirmDelete());
  ASSERT_TRUE(waitFor([&] {
    ui_.settle();
    return ui_.exists("收藏夹正忙");
  }));
  EXPECT_EQ(rows(), 39);

  store.reply("POST", kListPath, page(41, 5));
  scrollToEnd();
  EXPECT_EQ(store.form("pageIndex"), "3");
  EXPECT_EQ(rows(), 44);

  store.reply("POST", kListPath, R"({"success":1,"message":"","data":null})");
  scrollToEnd();
  EXPECT_EQ(screen->refreshFooter->state(), sdk::RefreshFooterState::NoMoreData);
  EXPECT_EQ(screen->refreshFooter->stateLabel()->text(), "------没有更多数据------");
  EXPECT_EQ(rows(), 44);
}

TEST_F(FavouritesTest, AnEmptyFirstPageShowsNothingMoreAndAFailureKeepsTheList) {
  store.reply("POST", kListPath, R"({"success":1,"message":"","data":null})");
  screen = ui_.push<CollectProductsViewController>();
  ASSERT_TRUE(waitFor([&] { return !screen->refreshHeader->isRefreshing(); }));
  EXPECT_EQ(rows(), 0);
  EXPECT_NE(screen->refreshFooter->state(), sdk::RefreshFooterState::NoMoreData);

  store.reply("POST", kListPath, R"({"success":0,"message":"服务繁忙"})");
  screen->refreshHeader->beginRefreshing();
  ASSERT_TRUE(waitFor([&] { return !screen->refreshHeader->isRefreshing(); }));
  EXPECT_TRUE(ui_.exists("服务繁忙"));
}

TEST_F(FavouritesTest, AFavouriteChangedOnAProductPageLeftMeanwhileIsFetchedAgain) {
  store.reply("POST", kListPath, page(1, 3));
  screen = ui_.push<CollectProductsViewController>();
  ASSERT_TRUE(waitFor([&] { return !screen->refreshHeader->isRefreshing(); }));
  ASSERT_EQ(rows(), 3);
  // Back from the product page: the list's own fetch is still out, with the list as it stood
  // before the store removed the favourite, when the product page hears the store's answer.
  StoreReply before;  // held until the product page's news is in
  before.body = page(1, 3);
  before.held = true;
  store.reply("POST", kListPath, before);
  screen->refreshHeader->beginRefreshing();
  ASSERT_TRUE(pollFor([&] { return store.count("POST", kListPath) == 2 && store.holding() == 1; }));
  store.reply("POST", kListPath, page(2, 2));
  fnd::NotificationCenter::defaultCenter().post(mall::kFavouritesChanged);
  store.release();
  ASSERT_TRUE(waitFor([&] {
    return !screen->refreshHeader->isRefreshing() && rows() == 2 && fnd::HttpClient::shared().inFlight() == 0;
  }));
  EXPECT_FALSE(waitFor([&] { return rows() != 2; }, 0.8));
  EXPECT_EQ(store.count("POST", kListPath), 3u);
  // Under another page nothing is fetched: coming back fetches the list anyway, once. (A fetch
  // made under the other page is counted once every request has ended, however long it took.)
  ui_.push<ui::ViewController>();
  fnd::NotificationCenter::defaultCenter().post(mall::kFavouritesChanged);
  EXPECT_FALSE(waitFor([&] { return store.count("POST", kListPath) > 3; }, 0.3));
  ui_.navigation()->popViewControllerAnimated(false);
  ASSERT_TRUE(
      waitFor([&] { return !screen->refreshHeader->isRefreshing() && fnd::HttpClient::shared().inFlight() == 0; }));
  EXPECT_EQ(store.count("POST", kListPath), 4u);
}

// A favourite removed from a list left before the store answered: the list opened again, fetched
// before the store took the removal, is fetched again once it has.
TEST_F(FavouritesTest, AFavouriteRemovedFromAListLeftMeanwhileGoesFromTheListOpenedAgain) {
  store.reply("POST", kListPath, page(1, 3));
  screen = ui_.push<CollectProductsViewController>();
  ASSERT_TRUE(waitFor([&] { return !screen->refreshHeader->isRefreshing() && rows() == 3; }));
  StoreReply held;
  held.body = R"({"success":1,"data":"UNCOLLECTED"})";
  held.held = true;
  store.reply("POST", "/community/mobileApp/item/cancelProductCollection.html", held);
  ASSERT_TRUE(screen->tableView()->swipeToDelete({0, 0}));
  ASSERT_TRUE(screen->tableView()->confirmDelete());
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  ui_.navigation()->popViewControllerAnimated(false);
  screen.reset();
  ui_.settle();
  screen = ui_.push<CollectProductsViewController>();
  ASSERT_TRUE(waitFor([&] { return !screen->refreshHeader->isRefreshing() && rows() == 3; }));
  store.reply("POST", kListPath, page(2, 2));
  store.release();
  ASSERT_TRUE(waitFor([&] { return !screen->refreshHeader->isRefreshing() && rows() == 2; }));
}

}  // namespace
