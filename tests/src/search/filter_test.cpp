// The filter panel and its value lists: loading, the completed conditions, the attribute pairs,
// the marks, the two-page area choice, clearing, and "确定" with and without a new region.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/UserManager.h"
#include "region/AreaAddresses.h"
#include "search/FilterViewController.h"
#include "src/search/search_fixture.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace filter_test {

using mall::FilterAttributeViewController;
using mall::FilterViewController;
using mall::ProductListViewController;
using search_fixture::categoryPage;
using search_fixture::kCategoryPath;
using search_fixture::keywordPage;
using search_fixture::kKeywordPath;

// A category list's panel asks for both paths. A keyword list's panel asks for brands alone, which
// is why the first test expects this path to be the last one requested.
constexpr const char* kBrandPath = "/community/mobileApp/data/getBrand";
constexpr const char* kAttributePath = "/community/mobile/getFilterAttributesByCategory";

// Tests pick a brand by its name and then expect its id as text: "北岳" ends up as brandId "102".
const char* kBrands = R"({"success":1,"data":[
  {"id":101,"siteId":1,"brandName":"澜川","brandCode":"LC","brandLogo":"","brandUrl":"","isBest":1},
  {"id":102,"siteId":1,"brandName":"北岳","brandCode":"BY","brandLogo":"","brandUrl":"","isBest":0}]})";
// Attribute ids become the left side of the pairs in otherFilter and option ids the right side, so
// choosing "一级" under "能效" gives "15:33".
const char* kAttributes = R"({"success":1,"data":{"lstAttributes":[
  {"id":12,"attrCateId":1,"attrName":"容量","lstAttributeOptions":[{"id":31,"attrId":12,"optionValue":"大","sortNum":1}]},
  {"id":15,"attrCateId":1,"attrName":"能效","lstAttributeOptions":[
    {"id":32,"attrId":15,"optionValue":"二级","sortNum":2},{"id":33,"attrId":15,"optionValue":"一级","sortNum":1}]}]}})";

class FilterTest : public search_fixture::SearchTest {
 protected:
  // The base fixture has to be up first, since the store belongs to it. A test may answer either
  // path again to replace the reply given here, as the failed request test does for brands.
  void SetUp() override {
    SearchTest::SetUp();
    auto tree = mall::arrayOfModelsFromDictionaries<mall::AreaModel>(*fnd::parseJson(region_test::kSampleRegionTree));
    mall::AreaAddresses::saveAreaAddressData(*tree);
    // Saving the tree leaves work in the background. Opening a panel before that work is done
    // could send it to the server for regions, and the checks on the last request and the request
    // count would no longer hold.
    ASSERT_TRUE(waitFor([] { return fnd::dispatch::pendingBackground() == 0; }));
    store.reply("GET", kBrandPath, kBrands);
    store.reply("GET", kAttributePath, kAttributes);
  }
  void TearDown() override {
    // The manager is shared by the whole process, so a position set by one test would outlive it.
    // The clearing test counts on starting with none: its first clear has to leave the province
    // empty.
    mall::UserManager::shareManager().currentPosition = nullptr;
    SearchTest::TearDown();
  }
  // Opens the list's panel and waits until its rows are there.
  std::shared_ptr<FilterViewController> openPanel(ProductListViewController& list) {
    // The tap has to come before filterViewController is read. The row count stays 0 until the
    // panel's conditions are complete, so a count above 0 means the replies are in; the 0.3
    // seconds then let the slide finish. EXPECT is used because gtest's ASSERT cannot return from
    // a function with a result.
    ui_.tap(list.tabButtons[ProductListViewController::kFilterTab]);
    auto panel = list.filterViewController;
    EXPECT_TRUE(waitFor([&] { return panel->filterAttributeRowCount > 0; }));
    ui_.settle();
    advance(0.3);
    return panel;
  }
  // Taps a row of the value list on top of the panel's stack by its text.
  void choose(const std::string& text) {
    // Choosing a value also leaves the value list, so the clock is moved past the transition
    // before a caller looks at the top of the stack.
    ui_.tap(text);
    advance(1);
    ui_.settle();
  }
  // Section 0 holds the area. Section 1 holds stock at row 0 and brand at row 1; a category list
  // adds price at row 2 and its attributes from row 3, so "能效", the second attribute, is at {1,
  // 4}.
  std::string detail(FilterViewController& panel, int section, int row) { return panel.detailText({section, row}); }
  // Cities of the region changes announced so far, in order; empty means that no region was saved.
  // The cast throws, and so fails the test, if a notification carries anything but a std::string.
  std::vector<std::string> changes() {
    std::vector<std::string> cities;
    for (const auto& n : notes().named(mall::kAddressChangeSuccess)) cities.push_back(std::any_cast<std::string>(n.object));
    return cities;
  }
  std::string lastSent(const std::string& key) {
    const auto request = store.last();
    for (const auto& [name, value] : request.method == "GET" ? request.queryPairs : request.formPairs)
      if (name == key) return value;
    return "<none>";
  }
};

TEST_F(FilterTest, AKeywordListsPanelSlidesInWithAreaStockAndBrandOnly) {
  store.reply("POST", kKeywordPath, keywordPage(1, 10));
  auto list = openList(0, "冰箱");
  list->filterSearchKey->price = "0 ~ 1000";  // left over from nowhere: a keyword list has none
  auto panel = openPanel(*list);
  auto window = ui::Application::shared().windows().front();
  auto* dimming = window->viewWithTag(FilterViewController::kDimmingViewTag);
  ASSERT_TRUE(dimming);
  EXPECT_EQ(dimming->backgroundColor(), ui::Color::blackColor().withAlpha(0.6));
  EXPECT_EQ(panel->navigationController()->view()->frame(), ui::Rect(40, 0, 335, 667));
  EXPECT_EQ(panel->tableView()->numberOfRowsInSection(1), 2);
  EXPECT_EQ(detail(*panel, 0, 0), "山东省青岛市");
  EXPECT_EQ(detail(*panel, 1, 0), "全部显示");
  EXPECT_EQ(detail(*panel, 1, 1), "全部品牌");
  // Empty text means this kind of list has no such condition. A condition that exists but has
  // nothing chosen reads "-1", as price does in the category test.
  EXPECT_EQ(list->filterSearchKey->price, "");
  EXPECT_EQ(list->filterSearchKey->otherFilter, "");
  EXPECT_EQ(store.last().path, kBrandPath) << "the region tree was at hand; no attributes for keywords";

  ui_.tap("取消");
  advance(0.3);
  EXPECT_FALSE(window->viewWithTag(FilterViewController::kDimmingViewTag));
}

TEST_F(FilterTest, CategoryAttributesGetOnePairEachAndAChoiceReplacesItsPair) {
  store.reply("GET", kCategoryPath, categoryPage(1, 10));
  auto list = openList(1, "1");
  auto panel = openPanel(*list);
  // Stock, brand and price, plus one row for each of the two attributes: 3 + 2 = 5.
  EXPECT_EQ(panel->tableView()->numberOfRowsInSection(1), 5);
  EXPECT_EQ(list->filterSearchKey->otherFilter, "12:-1;15:-1");
  EXPECT_EQ(list->filterSearchKey->price, "-1");

  ui_.tap("能效");
  auto values = std::dynamic_pointer_cast<FilterAttributeViewController>(panel->navigationController()->topViewController());
  ASSERT_TRUE(values);
  EXPECT_EQ(values->selectedIndex, -1) << "no option chosen yet";
  choose("一级");
  EXPECT_EQ(panel->navigationController()->topViewController(), panel);
  // Only the pair with the chosen attribute's id changes: "15:-1" becomes "15:33", while "12:-1"
  // keeps its place in front.
  EXPECT_EQ(list->filterSearchKey->otherFilter, "12:-1;15:33");
  EXPECT_EQ(detail(*panel, 1, 4), "一级");

  ui_.tap("价格区间");
  choose("5001以上");
  // The open-ended range is still sent with two bounds, so 1000000 serves as its upper end.
  EXPECT_EQ(list->filterSearchKey->price, "5001 ~ 1000000");
  EXPECT_EQ(detail(*panel, 1, 2), "5001以上");

  // "确定" in the same region: one refresh with the choices, no region saved.
  store.reply("GET", kCategoryPath, categoryPage(1, 10));
  // Counted before the tap, so that a second refresh caused by the same "确定" would show up as
  // before + 2.
  const auto before = store.count();
  ui_.tap("确定");
  // While the panel slides away a tap already reaches the list below it.
  const ui::Rect listFrame = list->view()->frameInWindow();
  auto hit = ui_.window()->hitTest({listFrame.midX(), listFrame.midY()});
  EXPECT_TRUE(hit && hit->isDescendantOf(list->view().get()));
  waitForList(*list);
  EXPECT_EQ(store.count(), before + 1);
  // The request closes the last pair with ";" as well, which the text kept in filterSearchKey does
  // not.
  EXPECT_EQ(lastSent("otherFilter"), "12:-1;15:33;");
  EXPECT_EQ(lastSent("price"), "5001 ~ 1000000");
  EXPECT_EQ(list->filterSearchKey->otherFilter, "12:-1;15:33") << "the list keeps its own text";
  EXPECT_TRUE(changes().empty());
  EXPECT_EQ(mall::HomePageModel::getUserRegionsID(), "2446") << "the shopper's district stays";
}

TEST_F(FilterTest, ANewCityIsSavedWithItsFirstDistrictAndTheChoicesSurviveInOneRefresh) {
  store.reply("POST", kKeywordPath, keywordPage(1, 10));
  auto list = openList(0, "冰箱");
  auto panel = openPanel(*list);
  ui_.tap("品牌");
  choose("北岳");
  EXPECT_EQ(list->filterSearchKey->brandId, "102");

  ui_.tap("配送至");
  auto provinces = std::dynamic_pointer_cast<FilterAttributeViewController>(panel->navigationController()->topViewController());
  ASSERT_TRUE(provinces);
  // The current area is "山东" and "青岛", and the province page marks only its first half. A row has
  // to be marked here, because selectedIndex is used directly as a position in the array.
  EXPECT_EQ(FilterAttributeViewController::rowText(provinces->attributeArrary[static_cast<std::size_t>(provinces->selectedIndex)]), "山东");
  choose("北京");
  EXPECT_EQ(panel->navigationController()->topViewController()->title(), "城市");
  choose("北京");
  EXPECT_EQ(panel->navigationController()->topViewController(), panel);
  // The second choice leaves both area pages at once. A province and city of the same name are
  // shown once, not as "北京北京".
  EXPECT_EQ(detail(*panel, 0, 0), "北京");

  // A region saved elsewhere makes the list restart with a fresh panel. Here the panel itself
  // saves the region, so the checks below make sure this neither adds a second refresh nor drops
  // the panel with its brand.
  const auto before = store.count();
  ui_.tap("确定");
  waitForList(*list);
  EXPECT_EQ(store.count(), before + 1) << "exactly one refresh";
  EXPECT_EQ(lastSent("cityId"), "1101");
  EXPECT_EQ(lastSent("brandId"), "102");
  EXPECT_EQ(changes(), (std::vector<std::string>{"北京"}));
  // The panel asks for no district, so city 1101 is saved with 110101.
  EXPECT_EQ(mall::HomePageModel::getUserRegionsID(), "110101");
  EXPECT_EQ(list->filterViewController, panel) << "the panel and its choices stay";
  EXPECT_EQ(list->filterSearchKey->brandId, "102");
}

TEST_F(FilterTest, AFailedRequestShowsItsMessageAndTheConditionsNeverAppear) {
  store.reply("GET", kBrandPath, R"({"success":0,"message":"品牌加载失败"})");
  store.reply("GET", kCategoryPath, categoryPage(1, 10));
  auto list = openList(1, "1");
  // openPanel cannot be used here: it waits for rows, and these never come. The two replies may
  // arrive in either order, so each is waited for separately; only the successful one raises
  // loadCountFromServer, to 1.
  ui_.tap(list->tabButtons[ProductListViewController::kFilterTab]);
  ASSERT_TRUE(waitFor([&] { return ui_.exists("品牌加载失败"); }));
  ASSERT_TRUE(waitFor([&] { return list->filterViewController->loadCountFromServer == 1; })) << "the attributes came";
  EXPECT_EQ(list->filterViewController->tableView()->numberOfRowsInSection(1), 0);
}

TEST_F(FilterTest, ClearingAndAnAreaTheTreeCannotPlace) {
  store.reply("GET", kCategoryPath, categoryPage(1, 10));
  auto list = openList(1, "1");
  auto panel = openPanel(*list);
  // An area is passed as "province,city". When the tree has no match, the names and ids already
  // held are left alone.
  panel->setFilterAttributeInIndexPath({0, 0}, "火星,某市");
  EXPECT_EQ(list->filterSearchKey->provinceName, "山东") << "the area chosen before stays";
  EXPECT_EQ(list->filterSearchKey->cityId, 173);

  panel->setFilterAttributeInIndexPath({1, 1}, "101");
  panel->setFilterAttributeInIndexPath({1, 3}, "31");
  ui_.tap("清空筛选条件");
  EXPECT_TRUE(ui_.exists("已清空筛选"));
  // A reference to the list's own conditions, so the checks after the later clear() read the
  // updated values.
  const auto& c = *list->filterSearchKey;
  EXPECT_EQ(c.brandId, "-1");
  EXPECT_EQ(c.otherFilter, "12:-1;15:-1");
  EXPECT_EQ(c.provinceName, "") << "no located position to fall back on";
  EXPECT_EQ(c.cityId, 173) << "the ids stay";
  EXPECT_EQ(detail(*panel, 0, 0), "");

  auto located = mall::AreaAddresses::getAreaAddressInfoByProvinceName("北京", "北京", "");
  ASSERT_TRUE(located);
  // With a located position, clearing takes over its names and its ids, so cityId moves from 173
  // to 1101.
  mall::UserManager::shareManager().currentPosition = located;
  panel->clear();
  EXPECT_EQ(c.cityName, "北京");
  EXPECT_EQ(c.cityId, 1101);
}

TEST_F(FilterTest, ValueListsMarkTheCurrentValue) {
  auto stock = std::make_shared<mall::FilterAttributeModel>();
  auto entry = [](const char* title, const char* value) {
    auto e = std::make_shared<mall::FilterAttributeModel>();
    e->title = title;
    e->value = value;
    return e;
  };
  auto brand = std::make_shared<mall::BrandModel>();
  brand->id = 101;
  auto option = std::make_shared<mall::AttributeOptionModel>();
  option->id = 33;
  auto shandong = std::make_shared<mall::AreaModel>();
  shandong->regionName = "山东";
  auto beijing = std::make_shared<mall::AreaModel>();
  beijing->regionName = "北京";
  struct Case {
    std::int64_t type;
    std::vector<mall::FilterAttributeElement> elements;
    std::string value;
    int marked;
  };
  const std::vector<mall::FilterAttributeElement> stocks = {entry("显示全部", "-1"), entry("有货", "true")};
  // Stock entries match by value, so "-1" marks "显示全部" but an empty value marks nothing. Brands
  // and options match by id as text, and "-1" is no brand's id. Provinces match the part before
  // the comma, so "山东,青岛" marks index 1; a city needs the part after it, so plain "北京" marks none.
  const Case cases[] = {
      {FilterAttributeViewController::kStockStates, stocks, "-1", 0},
      {FilterAttributeViewController::kStockStates, stocks, "true", 1},
      {FilterAttributeViewController::kStockStates, stocks, "", -1},
      {FilterAttributeViewController::kBrands, {brand}, "-1", -1},
      {FilterAttributeViewController::kBrands, {brand}, "101", 0},
      {FilterAttributeViewController::kAttributeOptions, {option}, "33", 0},
      {FilterAttributeViewController::kProvinces, {beijing, shandong}, "山东,青岛", 1},
      {FilterAttributeViewController::kCities, {beijing}, "北京", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A new page for each case keeps an earlier mark from passing as the result. Type, elements
    // and value are set first because the mark is worked out from them.
    auto page = ui::make<FilterAttributeViewController>();
    page->type = c.type;
    page->attributeArrary = c.elements;
    page->filterValue = c.value;
    page->configSeletedRowsIndex();
    EXPECT_EQ(page->selectedIndex, c.marked);
  }
}

}  // namespace filter_test
