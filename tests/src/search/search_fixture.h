#pragma once
// What the search tests share: a product list opened as its openers do, against the loopback
// store, with the delivery region 山东 青岛 即墨 and a small region file; pages of products in the
// two reply shapes.
#include <memory>
#include <string>

#include "client_support/session_fixture.h"
#include "region/HomePageModel.h"
#include "search/ProductListViewController.h"
#include "src/region/sample_region_tree.h"
#include "storage/LocalResourceModel.h"

namespace search_fixture {

inline constexpr const char* kKeywordPath = "/community/mobileApp/searchJson.html";
inline constexpr const char* kCategoryPath = "/community/mobile/getProductListByCategory";

// `count` products numbered from `first`, as list elements.
inline fnd::Value products(int first, int count) {
  fnd::Value items = fnd::Value::array();
  for (int i = first; i < first + count; ++i)
    items.push_back({{"productId", i},
                     {"price", 1999},
                     {"productTypeId", 1},
                     {"bookable", 0},
                     {"sku", "SKU" + std::to_string(i)},
                     {"productTitle", "产品" + std::to_string(i)},
                     {"defaultImageFileId", "img"},
                     {"title", "产品" + std::to_string(i)},
                     {"stockFlag", "有货"},
                     {"totalCommentCount", "7"}});
  return items;
}

// A keyword page of `count` products.
inline std::string keywordPage(int first, int count) {
  return fnd::Value{{"success", 1}, {"message", ""}, {"data", products(first, count)}}.dump();
}

// A category page: `count` products and the page information after them.
inline std::string categoryPage(int first, int count) {
  fnd::Value data = products(first, count);
  data.push_back({{"pageIndex", 1}});
  return fnd::Value{{"success", 1}, {"message", ""}, {"data", data}}.dump();
}

class SearchTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    mall::LocalResourceModel::sharedLocalResourceModel().initWithCommonFile();
    mall::HomePageModel::writeRegionsToLocal(*fnd::parseJson(region_test::kSampleRegionTree));
    mall::HomePageModel::createDefaultRegions();
    notes().clear();
    ui_.push<ui::ViewController>();
  }
  void TearDown() override {
    mall::LocalResourceModel::attemptDealloc();
    SessionTest::TearDown();
  }
  // Pushes a list of the kind and waits for its first page.
  std::shared_ptr<mall::ProductListViewController> openList(std::int64_t type, const std::string& key) {
    auto page = ui::make<mall::ProductListViewController>();
    page->type = type;
    page->searchKey = key;
    page->hidesBottomBarWhenPushed = true;
    ui_.pushController(page);
    waitForList(*page);
    return page;
  }
  // Waits until the list has its reply (and the store the request).
  void waitForList(mall::ProductListViewController& page) {
    ASSERT_TRUE(waitFor([&] { return !page.refreshHeader->isRefreshing() && !page.refreshFooter->isRefreshing(); }));
    ui_.settle();
  }
  static int rows(mall::ProductListViewController& page) { return page.tableView->numberOfRowsInSection(0); }
};

}  // namespace search_fixture
