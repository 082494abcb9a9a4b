// The channel home against the loopback store: the channels after the guide page, switching by
// swipe and by title, the region and filter buttons, the filter's conditions and district changes.
#include <memory>
#include <string>
#include <vector>

#include "client_support/session_fixture.h"
#include "home/HomePageViewController.h"
#include "home/MallHomeCtr.h"
#include "region/HomePageModel.h"
#include "services/analytics.h"
#include "storage/LocalResourceModel.h"
#include "ui/navigation.h"

using fnd::Value;
using namespace mall;

namespace {

// A province, a city and two districts, each child's parentId being the id it hangs under. Fixture
// and store both use this one text, so the local copy and the served list agree. The tests expect
// 即墨 (2446) as the default district, which leaves 市南 (2440) as the one to change to.
const char* kTree = R"([
  {"id":16,"regionName":"山东","parentId":0,"childs":[
    {"id":173,"regionName":"青岛","parentId":16,"childs":[
      {"id":2440,"regionName":"市南","parentId":173,"childs":[]},
      {"id":2446,"regionName":"即墨","parentId":173,"childs":[]}]}]}
])";

// Three goods with ids 5001 to 5003, their prices in neither rising nor falling order. A list
// sorted by price from the top reads 4299, 2199, 1299 and so can be told from the order the store
// sent.
std::string goodsReply() {
  Value data = Value::array();
  const char* prices[] = {"2199", "1299", "4299"};
  for (int i = 0; i < 3; ++i)
    data.push_back({{"productId", std::to_string(5001 + i)},
                    {"productNameFirst", "澜川"},
                    {"productNameSecond", "冰箱"},
                    {"price", prices[i]},
                    {"stock", "1"},
                    {"saleNumber", std::to_string(100 * (i + 1))}});
  return Value{{"success", 1}, {"message", ""}, {"data", data}}.dump();
}

// The fixture prepares the regions locally and stubs the replies before a page exists, because
// pushing the page starts the first channel's request. Tests then switch channels and judge the
// result by the page's fields and by the requests the loopback store has recorded.
class ChannelHomeTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    LocalResourceModel::sharedLocalResourceModel().initWithCommonFile();
    // The tree is written before the default regions are created; the tests count on 2446 with its
    // city 173 as the result.
    ASSERT_TRUE(HomePageModel::writeRegionsToLocal(*fnd::parseJson(kTree)));
    HomePageModel::createDefaultRegions();
    store.reply("GET", "/api/app/100/region/list.json", Value{{"success", 1}, {"data", Value::parse(kTree)}}.dump());
    store.reply("GET", "/api/app/100/item/homePage.json",
                R"({"success":1,"data":{"sliderList":[],"latest":[],"productList":[]}})");
    // Goods are stubbed for three categories. Channel 1 asks for 2723 and channel 3 for 2729, so a
    // test that shows a further channel needs a reply added here.
    for (const char* id : {"2723", "2725", "2729"})
      store.reply("GET", std::string("/api/app/100/item/list/") + id + ".json", goodsReply());
  }
  void TearDown() override {
    LocalResourceModel::attemptDealloc();
    SessionTest::TearDown();
  }
  // Returns once the first channel's request has ended, so request counts in the tests start from
  // a loaded home. The checks are EXPECT because ASSERT cannot be used in a function that returns
  // a value.
  std::shared_ptr<HomePageViewController> open() {
    auto page = ui_.push<HomePageViewController>();
    ui_.settle();
    EXPECT_EQ(page->categoryCtrArray.size(), 8u);
    EXPECT_TRUE(waitFor([&] { return !page->channelAt(0)->dataRequesting; }));
    return page;
  }
  // Requests of a path so far.
  std::vector<StoreRequest> requestsOf(const std::string& path) {
    std::vector<StoreRequest> found;
    for (const auto& r : store.all())
      if (r.path == path) found.push_back(r);
    return found;
  }
  // Waits for the request flag to fall. It passes at once when no request is running, so call it
  // after the switch or district change that starts one.
  void waitForChannel(HomePageViewController& page, int index) {
    EXPECT_TRUE(waitFor([&] { return !page.channelAt(index)->dataRequesting; }));
  }
};

TEST_F(ChannelHomeTest, TheEightChannelsComeAfterTheGuidePageWithTheMallHomeCurrent) {
  auto page = open();
  EXPECT_EQ(page->presentedViewController(), nullptr) << "the guide page closed without pictures";
  EXPECT_EQ(page->categoryTitleArray,
            (std::vector<std::string>{"首页", "冰箱", "洗衣机", "空调", "电视", "热水器", "厨电", "生活家电"}));
  EXPECT_TRUE(std::dynamic_pointer_cast<MallHomeCtr>(page->channelAt(0)));
  EXPECT_EQ(page->channelAt(4)->categoryId, "2743");
  EXPECT_EQ(page->categoryIndex, 0);
  EXPECT_TRUE(page->screenButton->isHidden());
  EXPECT_EQ(page->getProductType(), "");
  EXPECT_EQ(requestsOf("/api/app/100/item/homePage.json").size(), 1u);
  EXPECT_TRUE(requestsOf("/api/app/100/item/list/2723.json").empty()) << "other channels wait until shown";
  EXPECT_EQ(page->selectRegionBtn->currentTitle(), "即墨");
  EXPECT_EQ(page->regionId, std::optional<std::string>("2446"));
  // The expected channel height is what remains of a 667 point screen: 667 - 157 = 510.
  EXPECT_DOUBLE_EQ(page->channelAt(1)->view()->height(), 667 - 157);
  EXPECT_EQ(sdk::PageAnalytics::calls().front(), "begin 首页及分类页");
  // Any pushed controller covers the page, and that must close the page's analytics record with an
  // "end".
  ui_.push<ui::ViewController>();
  EXPECT_EQ(sdk::PageAnalytics::calls().back(), "end 首页及分类页");
}

TEST_F(ChannelHomeTest, SwipingPastTheHalfPageSwitchesTheChannelBeforeTheFingerLifts) {
  auto page = open();
  auto& area = *page->mulCategoryScrollView->viewScroll;
  const double w = area.width();
  // One point before and one point after the half page bracket the switch: the first offset keeps
  // channel 0, the second selects channel 1.
  area.setContentOffset({w / 2 - 1, 0});
  EXPECT_EQ(page->categoryIndex, 0);
  area.setContentOffset({w / 2 + 1, 0});
  EXPECT_EQ(page->categoryIndex, 1);
  EXPECT_EQ(page->mulCategoryScrollView->segmentView->index(), 1);
  EXPECT_FALSE(page->screenButton->isHidden());
  EXPECT_EQ(page->getProductType(), "2723");
  waitForChannel(*page, 1);
  const auto fridge = requestsOf("/api/app/100/item/list/2723.json");
  ASSERT_EQ(fridge.size(), 1u);
  // The goods request carries the default district 2446 and its parent city 173.
  EXPECT_EQ(fridge[0].query("cityId"), "173");
  EXPECT_EQ(fridge[0].query("regionId"), "2446");
  // Going back over the same threshold undoes the switch, and the filter button hides again with
  // the mall home.
  area.setContentOffset({w / 2 - 1, 0});
  EXPECT_EQ(page->categoryIndex, 0);
  EXPECT_TRUE(page->screenButton->isHidden());
  // A title tap pages the area to its channel.
  ui_.tap(page->mulCategoryScrollView->segmentView->segmentButArray()[3]);
  // The index changes with the tap itself, while the area is still sliding; its offset is checked
  // after the slide's duration has passed.
  EXPECT_EQ(page->categoryIndex, 3);
  advance(MulCategoryScrollView::kTitleTapDuration);
  EXPECT_DOUBLE_EQ(area.contentOffset().x, 3 * w);
  waitForChannel(*page, 3);
  EXPECT_EQ(requestsOf("/api/app/100/item/list/2729.json").size(), 1u);
}

TEST_F(ChannelHomeTest, TheRegionButtonOnlyClosesAnOpenPanelAndTheFilterButtonAnOpenAlert) {
  auto page = open();
  page->mulCategoryScrollView->clickIndex(1);
  ui_.tap("筛选");
  ASSERT_TRUE(page->screenView);
  EXPECT_TRUE(page->screenView->isOpen);
  ui_.tap(page->selectRegionBtn);
  // Closing is animated, so the open flag is read after the full duration.
  advance(ScreenView::kDuration);
  EXPECT_FALSE(page->screenView->isOpen);
  // No alert may exist yet: the first tap was spent on closing the panel, and the second tap below
  // makes the alert.
  EXPECT_FALSE(page->areaAltV);
  ui_.tap(page->selectRegionBtn);
  ASSERT_TRUE(page->areaAltV);
  EXPECT_TRUE(page->areaAltV->isOpen);
  // One entry, because the tree has a single province at its top level.
  EXPECT_EQ(page->areaAltV->regionArray.size(), 1u) << "the tree of the region file";
  ui_.tap(page->screenButton);
  advance(AreaSelectedAlertView::kDuration);
  EXPECT_FALSE(page->areaAltV->isOpen);
  EXPECT_FALSE(page->screenView->isOpen) << "closing the alert opens nothing";
}

TEST_F(ChannelHomeTest, ConfirmedConditionsReachTheCurrentChannelAndASwitchClearsThem) {
  auto page = open();
  page->mulCategoryScrollView->clickIndex(1);
  waitForChannel(*page, 1);
  ui_.tap("筛选");
  // Both tags belong to the same sort group, so 101 replaces 103 and "2" is the one condition
  // left. It sorts the prices downwards. The search is limited to the panel's own views.
  ui_.tap(std::dynamic_pointer_cast<ui::View>(ui_.byTag(103, page->screenView.get())));
  ui_.tap(std::dynamic_pointer_cast<ui::View>(ui_.byTag(101, page->screenView.get())));
  ui_.tap("确定");
  advance(ScreenView::kDuration);
  auto fridge = page->channelAt(1);
  EXPECT_EQ(fridge->screenCondictions, (std::vector<std::string>{"2"}));
  std::vector<std::string> prices;
  for (const auto& goods : fridge->goodsList) prices.push_back(goods->price.text());
  EXPECT_EQ(prices, (std::vector<std::string>{"4299", "2199", "1299"}));

  // Leaving the channel drops the panel, and after the return the channel has no conditions and
  // lists the goods in the store's order again.
  page->mulCategoryScrollView->clickIndex(2);
  EXPECT_FALSE(page->screenView) << "the panel belongs to the channel it was made for";
  page->mulCategoryScrollView->clickIndex(1);
  EXPECT_TRUE(fridge->screenCondictions.empty());
  prices.clear();
  for (const auto& goods : fridge->goodsList) prices.push_back(goods->price.text());
  EXPECT_EQ(prices, (std::vector<std::string>{"2199", "1299", "4299"}));
}

TEST_F(ChannelHomeTest, AnotherDistrictRefreshesTheCurrentChannelAtOnce) {
  auto page = open();
  page->mulCategoryScrollView->clickIndex(1);
  waitForChannel(*page, 1);
  ui_.tap(page->selectRegionBtn);
  ASSERT_TRUE(page->areaAltV);
  // The callback is called directly with numeric ids, while the stored district id is read back as
  // text.
  page->areaAltV->callBackRegion(Value{
      {"provinceId", 16}, {"province", "山东"}, {"cityId", 173}, {"city", "青岛"}, {"areaId", 2440}, {"area", "市南"}});
  EXPECT_EQ(page->selectRegionBtn->currentTitle(), "市南");
  EXPECT_EQ(HomePageModel::getUserRegionsID(), std::optional<std::string>("2440"));
  waitForChannel(*page, 1);
  const auto fridge = requestsOf("/api/app/100/item/list/2723.json");
  // The first request came from showing the channel, the second from the district change.
  ASSERT_EQ(fridge.size(), 2u);
  EXPECT_EQ(fridge[1].query("regionId"), "2440");
  EXPECT_EQ(page->regionId, std::optional<std::string>("2446")) << "caught up at the next appearance";
  // The next appearance takes the district and asks the channel again, which has it already.
  ui_.push<ui::ViewController>();
  ui_.back();
  EXPECT_EQ(page->regionId, std::optional<std::string>("2440"));
  // The condition is never true, so this waits the whole 0.2 s and gives an unwanted third request
  // time to arrive before the count is checked.
  waitFor([] { return false; }, 0.2);
  EXPECT_EQ(requestsOf("/api/app/100/item/list/2723.json").size(), 2u);
}

}  // namespace
