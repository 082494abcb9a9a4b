// The product list against the loopback store: the parameters and paging bases of both kinds,
// the end of the list, the sort tabs, overlapping refreshes, the product page, a region change,
// a new keyword from the search box, and the status bar style the list and the product page set.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client_support/route_stub.h"
#include "kit/Router.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/ProductListRoute.h"
#include "kit/routes/ProductRoute.h"
#include "kit/TRPromptHUD.h"
#include "search/SearchPageViewController.h"
#include "src/search/search_fixture.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace product_list_test {

using mall::ProductListViewController;
using search_fixture::categoryPage;
using search_fixture::kCategoryPath;
using search_fixture::keywordPage;
using search_fixture::kKeywordPath;

class ProductListTest : public search_fixture::SearchTest {
 protected:
  // The value a list request carried (query of a GET, form of a POST); "<none>" when absent.
  std::string sent(const std::string& key) {
    const auto request = store.last();
    for (const auto& [name, value] : request.method == "GET" ? request.queryPairs : request.formPairs)
      if (name == key) return value;
    return "<none>";
  }
  void tapTab(ProductListViewController& page, int index) {
    ui_.tap(page.tabButtons[static_cast<std::size_t>(index)]);
  }
};

TEST_F(ProductListTest, BothKindsSendTheirConditionsFromTheirOwnFirstPage) {
  struct Case {
    std::int64_t type;
    std::string key, method, path;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  const Case cases[] = {
      {0, "冰箱", "POST", kKeywordPath,
       {{"searchKey", "冰箱"}, {"categoryId", "<none>"}, {"pageIndex", "0"}, {"pageSize", "10"},
        {"sortColumn", "saleDesc"}, {"brandId", "-1"}, {"stockState", "-1"}, {"provinceId", "16"},
        {"provinceName", "山东"}, {"cityId", "173"}, {"cityName", "青岛"}, {"price", "<none>"}}},
      {1, "2723", "GET", kCategoryPath,
       {{"categoryId", "2723"}, {"searchKey", "<none>"}, {"pageIndex", "1"}, {"pageSize", "10"},
        {"sortColumn", "saleDesc"}, {"cityId", "173"}, {"otherFilter", "<none>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    store.reply(c.method, c.path, c.type == 1 ? categoryPage(1, 10) : keywordPage(1, 10));
    auto page = openList(c.type, c.key);
    EXPECT_EQ(store.last().method, c.method);
    EXPECT_EQ(store.last().path, c.path);
    for (const auto& [key, value] : c.expected) EXPECT_EQ(sent(key), value) << key;
    EXPECT_EQ(rows(*page), 10);
    EXPECT_EQ(page->pageIndex, c.type == 1 ? 2 : 1) << "the next page to ask for";
    ui_.navigation()->popViewControllerAnimated(false);
  }
}

TEST_F(ProductListTest, AKeywordListPagesUntilAnEmptyPageWithoutThePrompt) {
  store.reply("POST", kKeywordPath, keywordPage(1, 10));
  auto page = openList(0, "冰箱");
  EXPECT_TRUE(ui_.exists("产品1"));
  EXPECT_TRUE(ui_.exists("¥1999.00"));

  store.reply("POST", kKeywordPath, keywordPage(11, 3));
  ui_.scroll(*page->tableView, 100000);
  waitForList(*page);
  EXPECT_EQ(sent("pageIndex"), "1");
  EXPECT_EQ(rows(*page), 13) << "a short page does not end the list";

  store.reply("POST", kKeywordPath, keywordPage(0, 0));
  ui_.scroll(*page->tableView, 100000);
  waitForList(*page);
  EXPECT_EQ(sent("pageIndex"), "2");
  EXPECT_EQ(page->refreshFooter->state(), sdk::RefreshFooterState::NoMoreData);
  EXPECT_EQ(page->refreshFooter->stateLabel()->text(), ProductListViewController::kNoMoreDataTitle);
  EXPECT_FALSE(ui_.byClass<mall::TRPromptHUD>(page->tableView.get())) << "no prompt after the first page";
  EXPECT_EQ(rows(*page), 13);
}

TEST_F(ProductListTest, ACategoryReplyEndsWithPageInformationNotAProduct) {
  store.reply("GET", kCategoryPath, categoryPage(1, 0));  // the page information alone
  auto page = openList(1, "1");
  EXPECT_EQ(rows(*page), 0);
  EXPECT_TRUE(ui_.byClass<mall::TRPromptHUD>(page->tableView.get())) << "the no-result prompt";
  EXPECT_TRUE(ui_.exists("很抱歉，没有相关数据"));
  EXPECT_EQ(page->refreshFooter->state(), sdk::RefreshFooterState::NoMoreData);

  store.reply("GET", kCategoryPath, categoryPage(1, 10));
  ui_.tap("重新加载");
  waitForList(*page);
  EXPECT_EQ(rows(*page), 10);
  EXPECT_FALSE(ui_.byClass<mall::TRPromptHUD>(page->tableView.get()));

  // An element that is no product: nothing of the page is shown, the page does not advance.
  store.reply("GET", kCategoryPath, R"({"success":1,"data":[{"productId":"x"},{"pageIndex":2}]})");
  ui_.scroll(*page->tableView, 100000);
  waitForList(*page);
  EXPECT_TRUE(ui_.exists("服务器数据处理失败"));
  EXPECT_EQ(page->pageIndex, 2);
  EXPECT_EQ(rows(*page), 10);

  // A product read before the element that failed is kept, unshown, and comes with the next page.
  fnd::Value partial = search_fixture::products(11, 1);
  partial.push_back({{"productId", "x"}});
  partial.push_back({{"pageIndex", 2}});
  store.reply("GET", kCategoryPath, fnd::Value{{"success", 1}, {"data", partial}}.dump());
  ui_.scroll(*page->tableView, -100000);  // the list did not grow: back up, then down again
  ui_.scroll(*page->tableView, 100000);
  waitForList(*page);
  EXPECT_EQ(sent("pageIndex"), "2");
  EXPECT_EQ(rows(*page), 10);
  store.reply("GET", kCategoryPath, categoryPage(12, 10));
  ui_.scroll(*page->tableView, -100000);
  ui_.scroll(*page->tableView, 100000);
  waitForList(*page);
  EXPECT_EQ(rows(*page), 21);
  ui_.scroll(*page->tableView, 100000);
  EXPECT_TRUE(ui_.exists("产品21"));
}

TEST_F(ProductListTest, ThePriceTabTogglesAndTheCurrentTabSendsNothing) {
  store.reply("POST", kKeywordPath, keywordPage(1, 10));
  auto page = openList(0, "冰箱");
  struct Tap {
    int tab;
    std::string sort, arrow;
  };
  const Tap taps[] = {{1, "priceDesc", "sanjiao_down"}, {1, "priceAsc", "sanjiao_up"}, {1, "priceDesc", "sanjiao_down"},
                      {2, "commentDesc", "sanjiao_down"}, {3, "newDesc", "sanjiao_down"}, {0, "saleDesc", "sanjiao_down"}};
  // The bar as the screen reads it: the sort chosen, and the way the price arrow points.
  auto bar = [&] {
    std::string text;
    for (const auto& button : page->tabButtons) text += button->renderText().value_or("") + "|";
    return text;
  };
  auto expectedBar = [](int chosen, const std::string& arrow) {
    const std::string tabs[] = {"\"热销\"", "\"价格\" image " + arrow, "\"热评\"", "\"新品\"",
                                "\"筛选\" image shaixuan_icon"};
    std::string text;
    for (int i = 0; i < 5; ++i) text += tabs[i] + (i == chosen ? " (selected)" : "") + "|";
    return text;
  };
  EXPECT_EQ(bar(), expectedBar(0, "sanjiao_down"));
  for (const Tap& t : taps) {
    tapTab(*page, t.tab);
    waitForList(*page);
    EXPECT_EQ(sent("sortColumn"), t.sort);
    EXPECT_EQ(sent("pageIndex"), "0") << "from the first page";
    EXPECT_EQ(bar(), expectedBar(t.tab, t.arrow));
    EXPECT_EQ(rows(*page), 10);
  }
  EXPECT_NE(ui_.screen().find("Button \"热销\" (selected)"), std::string::npos) << ui_.screen();
  tapTab(*page, 0);
  EXPECT_FALSE(page->refreshHeader->isRefreshing()) << "the current tab again sends nothing";
  // The filter panel chooses no sort.
  tapTab(*page, 4);
  EXPECT_EQ(bar(), expectedBar(0, "sanjiao_down"));
}

TEST_F(ProductListTest, OnlyTheLatestRefreshFillsTheListAndLoadingMoreWaitsForIt) {
  store.reply("POST", kKeywordPath, keywordPage(1, 10));
  auto page = openList(0, "冰箱");
  // Replies held until the taps below are done.
  StoreReply held;
  held.body = keywordPage(1, 10);
  held.held = true;
  store.reply("POST", kKeywordPath, held);
  store.clearRequests();
  // Two sorts one after the other, before either reply: the list holds one first page.
  tapTab(*page, 2);
  tapTab(*page, 3);
  // And the end of the list reached while that refresh is out asks for nothing more.
  page->tableView->scrollBy(100000);
  EXPECT_FALSE(page->refreshFooter->isRefreshing());
  // The second sort's request waits at the store, as does the first one's unless it was called off
  // before it left.
  ASSERT_TRUE(waitFor([&] {
    const auto sent = store.all();
    const bool second = std::any_of(
        sent.begin(), sent.end(), [](const StoreRequest& request) { return request.form("sortColumn") == "newDesc"; });
    return second && store.holding() == sent.size();
  }));
  store.release();
  waitForList(*page);
  EXPECT_EQ(rows(*page), 10);
  EXPECT_EQ(page->pageIndex, 1);
  for (const auto& request : store.all()) EXPECT_EQ(request.form("pageIndex"), "0") << "no second page asked for";
  ASSERT_FALSE(store.all().empty());
}

TEST_F(ProductListTest, ARowOpensTheProductPageWithItsIdAsText) {
  std::string goodsId;
  RouteStub<mall::ProductRoute> productPage([&](const mall::ProductRoute& route) { goodsId = route.goodsId; });
  store.reply("POST", kKeywordPath, keywordPage(1024, 1));
  auto page = openList(0, "冰箱");
  ui_.selectRow(*page->tableView, {0, 0});
  EXPECT_EQ(goodsId, "1024");
  EXPECT_NE(ui_.navigation()->topViewController(), page);
}

// The launch leaves the light style; the pages reached from Home's search set the default one back.
TEST_F(ProductListTest, TheListAndTheProductPageSetTheDefaultStatusBarStyleAsTheirViewsLoad) {
  const std::pair<const char*, std::function<std::shared_ptr<ui::ViewController>()>> pages[] = {
      {"product list", [] { return mall::Router::make(mall::ProductListRoute{"冰箱"}); }},
      {"product page", [] { return mall::Router::make(mall::ProductRoute{"1024"}); }},
  };
  for (const auto& [name, make] : pages) {
    SCOPED_TRACE(name);
    ui::Application::shared().statusBarStyle = ui::StatusBarStyle::LightContent;
    auto page = make();
    ASSERT_TRUE(page);
    page->view();
    EXPECT_EQ(ui::Application::shared().statusBarStyle, ui::StatusBarStyle::Default);
  }
}

TEST_F(ProductListTest, ARegionChangeElsewhereRestartsTheListForTheNewRegionSortedBySales) {
  store.reply("POST", kKeywordPath, keywordPage(1, 10));
  auto page = openList(0, "冰箱");
  tapTab(*page, 2);
  waitForList(*page);
  auto panel = page->filterViewController;
  mall::HomePageModel::saveUserRegions(
      {{"provinceId", 11}, {"province", "北京"}, {"cityId", 1101}, {"city", "北京"}, {"areaId", 110101}, {"area", "东城"}});
  waitForList(*page);
  EXPECT_EQ(sent("cityId"), "1101");
  EXPECT_EQ(sent("cityName"), "北京");
  EXPECT_EQ(sent("sortColumn"), "saleDesc");
  EXPECT_EQ(sent("pageIndex"), "0");
  EXPECT_EQ(page->currentTagIndex, 0);
  EXPECT_NE(page->filterViewController, panel) << "a fresh filter panel";
  EXPECT_TRUE(ui_.exists("北京有货")) << "the rows name the new city";
}

TEST_F(ProductListTest, AKeywordFromTheSearchBoxRestartsACategoryListAsAKeywordList) {
  store.reply("GET", kCategoryPath, categoryPage(1, 10));
  auto page = openList(1, "2723");
  EXPECT_EQ(page->searchTextfeld->text(), "") << "a category list shows no keyword";
  tapTab(*page, 2);
  waitForList(*page);
  // Touching the box opens the search page instead of the keyboard.
  ui_.tap(page->searchTextfeld);
  auto search = std::dynamic_pointer_cast<mall::SearchPageViewController>(ui_.navigation()->topViewController());
  ASSERT_TRUE(search);
  EXPECT_EQ(search->searchTextField->text(), "");
  store.reply("POST", kKeywordPath, keywordPage(1, 10));
  ui_.type(search->searchTextField, "空调");
  ui_.pressReturn(search->searchTextField);
  advance(0.11);
  waitForList(*page);
  EXPECT_EQ(ui_.navigation()->topViewController(), page);
  EXPECT_EQ(page->type, 0);
  EXPECT_EQ(page->searchTextfeld->text(), "空调");
  EXPECT_EQ(store.last().path, kKeywordPath);
  EXPECT_EQ(sent("searchKey"), "空调");
  EXPECT_EQ(sent("sortColumn"), "saleDesc");
  // The tab that was current before the search sorts again.
  tapTab(*page, 2);
  waitForList(*page);
  EXPECT_EQ(sent("sortColumn"), "commentDesc");
}

}  // namespace product_list_test

namespace product_list_top_test {

using product_list_test::ProductListTest;
using search_fixture::keywordPage;
using search_fixture::kKeywordPath;

TEST_F(ProductListTest, TheTopButtonShowsBeyondOneScreenAndScrollsBack) {
  store.reply("POST", kKeywordPath, keywordPage(1, 10));
  auto page = openList(0, "冰箱");
  ui_.scroll(*page->tableView, 600);
  EXPECT_FALSE(page->topButton && page->topButton->superview()) << "within one screen height";
  ui_.scroll(*page->tableView, 100);
  ASSERT_TRUE(page->topButton && page->topButton->superview());
  EXPECT_EQ(page->topButton->frame().maxX(), 375 - 10);
  ui_.tap(page->topButton);
  advance(1);
  ui_.settle();
  EXPECT_LE(page->tableView->contentOffset().y, 0);
  EXPECT_FALSE(page->topButton->superview());
}

}  // namespace product_list_top_test
