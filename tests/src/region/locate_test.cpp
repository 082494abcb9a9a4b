// The city chooser over the location stand-in: the letter index, a located city, picks and failures.
#include "client_support/session_fixture.h"
#include "region/AreaAddresses.h"
#include "core/NSObject_ABJsonConverter.h"
#include "foundation/http_client.h"
#include "foundation/sandbox.h"
#include "foundation/user_defaults.h"
#include "foundation/transliterate.h"
#include "region/HomePageModel.h"
#include "region/LocateViewController.h"
#include "storage/LocalResourceModel.h"
#include "ui/navigation.h"

namespace {

using namespace mall;

// SetUp puts this tree into both the region file and the platform copy. 市南 stands before 即墨, so
// falling back to the first district of 青岛 shows as 市南 and can't be mistaken for the default
// region's 即墨. "3号区" begins with a digit and must drop out of the letter index.
const char* kTree = R"([
  {"id":16,"regionName":"山东","parentId":0,"childs":[
    {"id":173,"regionName":"青岛","parentId":16,"childs":[
      {"id":2440,"regionName":"市南","parentId":173,"childs":[]},
      {"id":2446,"regionName":"即墨","parentId":173,"childs":[]}]},
    {"id":3705,"regionName":"东营","parentId":16,"childs":[]}]},
  {"id":50,"regionName":"重庆","parentId":0,"childs":[
    {"id":5001,"regionName":"重庆","parentId":50,"childs":[{"id":500101,"regionName":"渝中","parentId":5001,"childs":[]}]}]},
  {"id":41,"regionName":"河南","parentId":0,"childs":[
    {"id":4113,"regionName":"驻马店","parentId":41,"childs":[]},
    {"id":4114,"regionName":"吕梁","parentId":41,"childs":[]},
    {"id":4115,"regionName":"3号区","parentId":41,"childs":[]}]}
])";

// Both stores are filled from one tree, so a test can take a city out of one and leave it in the
// other. Pages opened through open() report into the same picked vector.
class LocateTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    LocalResourceModel::sharedLocalResourceModel().initWithCommonFile();
    ASSERT_TRUE(HomePageModel::writeRegionsToLocal(*fnd::parseJson(kTree)));
    auto list = arrayOfModelsFromDictionaries<AreaModel>(*fnd::parseJson(kTree));
    AreaAddresses::saveAreaAddressData(*list);
    // saveAreaAddressData leaves work for the background queue. Waiting until nothing is pending
    // keeps that job from running in the middle of a test.
    ASSERT_TRUE(waitFor([] { return fnd::dispatch::pendingBackground() == 0; }));
  }
  void TearDown() override {
    LocalResourceModel::attemptDealloc();
    SessionTest::TearDown();
  }
  std::shared_ptr<LocateViewController> open() {
    auto page = ui_.push<LocateViewController>();
    page->setChooseCityBlock([this](const std::string& city) { picked.push_back(city); });
    // The letter index is filled after the push returns, so a test reading it at once could find
    // it empty. EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function
    // with a result can't do.
    EXPECT_TRUE(waitFor([&] { return !page->indexCityDic().empty(); }));
    return page;
  }

 public:
  // Public because the lambdas in the failure table call it on a LocateTest reference, and a test
  // class derived from LocateTest has no access to protected members through a reference to its
  // base.
  void wait(double seconds) { advance(seconds); }
  std::vector<std::string> picked;
};

// 重 can be read zhong or chong; as a city name 重庆 must land under c. The ü of 吕 is written v. 3号区
// yields no letter, and comparing the whole map proves that no extra section is made for it.
TEST_F(LocateTest, CitiesAreIndexedByTheirPinyinWithoutToneMarks) {
  EXPECT_EQ(fnd::hanToLatin("吕梁"), "lv liang");
  EXPECT_EQ(fnd::hanToLatin("青岛"), "qing dao");
  auto page = open();
  EXPECT_EQ(store.count(), 0u) << "the platform copy serves";
  const std::map<std::string, std::vector<std::string>> expected = {
      {"c", {"重庆"}}, {"d", {"东营"}}, {"l", {"吕梁"}}, {"q", {"青岛"}}, {"z", {"驻马店"}}};
  EXPECT_EQ(page->indexCityDic(), expected);
  auto table = page->tableView();
  EXPECT_EQ(page->sectionIndexTitlesForTableView(*table),
            (std::vector<std::string>{"当前", "热门", "C", "D", "L", "Q", "Z"}));
  EXPECT_EQ(*page->heightForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 1)), 176);
}

// The geocoder's "青岛市" is shown, announced and looked up as "青岛", without the 市. The district name
// then chooses among the city's children: "即墨" is the second one, so the result can't come from
// taking the first.
TEST_F(LocateTest, ALocatedCityBecomesTheCurrentRegionWithItsDistrict) {
  auto page = open();
  ASSERT_TRUE(sdk::LocationManager::deliverLocation({36.07, 120.38}));
  ASSERT_TRUE(sdk::Geocoder::answer({{std::string("青岛市"), std::string("即墨")}}));
  EXPECT_EQ(page->currentCity(), "青岛");
  ASSERT_EQ(notes().named("currentCityName").size(), 1u);
  EXPECT_EQ(std::any_cast<std::string>(notes().named("currentCityName")[0].object), "青岛");
  EXPECT_EQ(HomePageModel::getUserRegionsName(), "即墨");
  EXPECT_TRUE(picked.empty()) << "locating does not pick";
  // The located tag picks like a hot city.
  page->selectedTag("青岛");
  EXPECT_EQ(picked, (std::vector<std::string>{"青岛"}));
  // A district the city does not have: the city's first one.
  open();
  ASSERT_TRUE(sdk::LocationManager::deliverLocation({36.1, 120.47}));
  ASSERT_TRUE(sdk::Geocoder::answer({{std::string("青岛市"), std::string("崂山区")}}));
  // 崂山区 is not among the children of 青岛 in kTree, so 市南, the first, replaces the 即墨 stored above.
  EXPECT_EQ(HomePageModel::getUserSelectedRegionAllName(), "山东 青岛 市南");
}

TEST_F(LocateTest, PickingAHotCityStoresItsFirstDistrict) {
  // Set to the other style first; otherwise the check after opening could pass on a value that was
  // there before.
  ui::Application::shared().statusBarStyle = ui::StatusBarStyle::LightContent;
  auto page = open();
  EXPECT_EQ(ui::Application::shared().statusBarStyle, ui::StatusBarStyle::Default) << "set as the chooser appears";
  page->selectedTag("重庆");
  EXPECT_EQ(picked, (std::vector<std::string>{"重庆"}));
  EXPECT_EQ(HomePageModel::getUserCityName(), "重庆");
  EXPECT_EQ(HomePageModel::getUserRegionsName(), "渝中");
}

// Opening the chooser is enough: a place found after "关闭" still becomes the current region.
TEST_F(LocateTest, APlaceFoundAfterTheChooserClosedStillBecomesTheCurrentRegion) {
  // The current region starts in 青岛, so moving to 重庆 is a change of district and must post
  // kAddressChangeSuccess.
  HomePageModel::createDefaultRegions();
  // A weak pointer lets the test see the page go. The block below ends the test's own strong
  // references, and the second of waiting after it lets the closing finish before expired() is
  // checked.
  std::weak_ptr<LocateViewController> closed;
  {
    auto home = ui_.push<ui::ViewController>();
    auto page = ui::make<LocateViewController>();
    closed = page;
    home->presentViewController(ui::make<ui::NavigationController>(page), false);
    ui_.tap("关闭");
  }
  advance(1);
  ASSERT_TRUE(waitFor([&] { return closed.expired(); }));
  // Storing the default region posts a change of its own; clearing here leaves the counts below to
  // the located city alone.
  notes().clear();
  ASSERT_TRUE(sdk::LocationManager::deliverLocation({29.56, 106.55}));
  ASSERT_TRUE(sdk::Geocoder::answer({{std::string("重庆市"), std::string("渝中")}}));
  ASSERT_EQ(notes().named("currentCityName").size(), 1u);
  EXPECT_EQ(std::any_cast<std::string>(notes().named("currentCityName")[0].object), "重庆");
  EXPECT_EQ(HomePageModel::getUserSelectedRegionAllName(), "重庆 重庆 渝中");
  EXPECT_EQ(notes().named(kAddressChangeSuccess).size(), 1u);
}

// A city that does not resolve into a province, city and district keeps the current region: the
// chooser says so and stays open for another pick; a located one is shown but neither announced
// nor stored.
TEST_F(LocateTest, ACityWithoutARegionKeepsTheCurrentRegion) {
  struct Case {
    const char* what;
    const char* city;
    std::function<void()> arrange;
  };
  // The cases run in order on one fixture and the region file is not restored between them: the
  // third still has the file with 河南 alone, and 上海 is in neither store. In the first two the
  // platform copy still knows 青岛, so the refusal comes from the region file.
  const Case cases[] = {
      {"no region file", "青岛", [] { fnd::Sandbox::remove(LocalResourceModel::getLocalRegionsFile()); }},
      {"the region file lacks the city", "青岛",
       [] { HomePageModel::writeRegionsToLocal(fnd::Value::array({(*fnd::parseJson(kTree))[2]})); }},
      {"a city nobody knows", "上海", [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HomePageModel::createDefaultRegions();
    c.arrange();
    auto page = open();
    notes().clear();
    page->selectedTag(c.city);
    EXPECT_EQ(HomePageModel::getUserSelectedRegionAllName(), "山东 青岛 即墨");
    EXPECT_TRUE(notes().named(kAddressChangeSuccess).empty());
    EXPECT_TRUE(picked.empty());
    EXPECT_TRUE(ui_.exists("未找到该城市的区域信息,当前区域未改变"));
    EXPECT_EQ(ui_.top(), page.get());
  }
  auto page = open();
  notes().clear();
  ASSERT_TRUE(sdk::LocationManager::deliverLocation({31.23, 121.47}));
  ASSERT_TRUE(sdk::Geocoder::answer({{std::string("上海市"), std::string("黄浦区")}}));
  EXPECT_EQ(page->currentCity(), "上海");
  EXPECT_TRUE(notes().named("currentCityName").empty());
  EXPECT_TRUE(notes().named(kAddressChangeSuccess).empty());
  EXPECT_EQ(HomePageModel::getUserSelectedRegionAllName(), "山东 青岛 即墨");
}

TEST_F(LocateTest, FailuresShowLocateFailedAndATapLocatesAgain) {
  struct Case {
    const char* what;
    std::function<void(LocateTest&)> fail;
  };
  // Two cases fail before a position is known, two after it. An answer without places counts as a
  // failure just like a network error. The coordinates {1, 2} don't matter, as the test itself
  // sets the geocoder's reply.
  const Case cases[] = {
      {"refused", [](LocateTest&) { sdk::LocationManager::deliverError(sdk::LocationError::Denied); }},
      {"time-out", [](LocateTest& t) { t.wait(LocateManager::kTimeoutSeconds); }},
      {"geocoding",
       [](LocateTest&) {
         sdk::LocationManager::deliverLocation({1, 2});
         sdk::Geocoder::fail(sdk::LocationError::Network);
       }},
      {"no place",
       [](LocateTest&) {
         sdk::LocationManager::deliverLocation({1, 2});
         sdk::Geocoder::answer({});
       }},
  };
  for (const auto& c : cases) {
    auto page = open();
    EXPECT_EQ(page->currentCity(), "正在定位") << c.what;
    c.fail(*this);
    EXPECT_EQ(page->currentCity(), "定位失败") << c.what;
    page->selectedTag("定位失败");
    EXPECT_EQ(page->currentCity(), "正在定位") << c.what;
    // The label alone could change without a new request; an active manager shows that the tap
    // really started locating.
    EXPECT_NE(sdk::LocationManager::active(), nullptr) << c.what;
  }
  // Services off: the toast, and the tag offers another try.
  sdk::LocationManager::setLocationServicesEnabled(false);
  auto page = open();
  EXPECT_EQ(page->currentCity(), "定位失败");
  EXPECT_TRUE(ui_.exists("定位失败,请检查定位服务是否开启"));
}

// The chooser of a first launch fetches the platform tree. The tree is in memory as soon as it
// arrives, though the background job that stores it in the user defaults waits its turn on a busy
// machine: "北京" picked right away becomes the current region.
class LocateFetchTest : public SessionTest {
 protected:
  // The region file and the store's reply carry the same provinces, so the file can't be the
  // reason for a failed pick; what matters here is when the platform copy arrives.
  static constexpr const char* kBeijing = R"([
    {"id":11,"regionName":"北京","parentId":0,"childs":[
      {"id":1101,"regionName":"北京","parentId":11,"childs":[{"id":110101,"regionName":"东城区","parentId":1101,"childs":[]}]}]},
    {"id":16,"regionName":"山东","parentId":0,"childs":[
      {"id":173,"regionName":"青岛","parentId":16,"childs":[{"id":2446,"regionName":"即墨","parentId":173,"childs":[]}]}]}
  ])";
  void SetUp() override {
    SessionTest::SetUp();
    LocalResourceModel::sharedLocalResourceModel().initWithCommonFile();
    ASSERT_TRUE(HomePageModel::writeRegionsToLocal(*fnd::parseJson(kBeijing)));
    HomePageModel::createDefaultRegions();
    store.reply("GET", "/v2/platform/web/region/list.json", std::string(R"({"success":1,"data":)") + kBeijing + "}");
  }
  void TearDown() override {
    LocalResourceModel::attemptDealloc();
    SessionTest::TearDown();
  }
};

TEST_F(LocateFetchTest, ACityPickedRightAfterTheTreeArrivesIsFoundWhileItsSaveWaits) {
  ASSERT_TRUE(AreaAddresses::getAreaAddresses().empty());
  BusyPool busy;
  // The page is pushed by hand: a helper that waits for the index would wait in vain while the
  // pool is held busy.
  auto page = ui_.push<LocateViewController>();
  std::vector<std::string> picked;
  page->setChooseCityBlock([&picked](const std::string& city) { picked.push_back(city); });
  ASSERT_TRUE(waitFor([&] { return store.count() == 1 && fnd::HttpClient::shared().inFlight() == 0; }));
  // No request in flight does not yet mean that the work queued on the main loop has run; this
  // runs it before the pick.
  loop().runPending();

  page->selectedTag("北京");
  EXPECT_FALSE(ui_.exists("未找到该城市的区域信息,当前区域未改变"));
  EXPECT_EQ(picked, std::vector<std::string>{"北京"});
  EXPECT_EQ(HomePageModel::getUserSelectedRegionAllName(), "北京 北京 东城区");

  // Once the queue moves, the index is built and the tree reaches the user defaults.
  busy.release();
  ASSERT_TRUE(waitFor([&] { return !page->indexCityDic().empty(); }));
  EXPECT_EQ(page->indexCityDic().at("b"), std::vector<std::string>{"北京"});
  ASSERT_TRUE(pollFor([] { return fnd::dispatch::pendingBackground() == 0; }));
  EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().arrayForKey(UserDefaultsKey::key_address_area)->size(), 2u);
  EXPECT_EQ(store.count(), 1u);
}

}  // namespace
