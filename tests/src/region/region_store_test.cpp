// The current delivery region with its history, the region file and the look-ups by ids and by
// names.
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "region/AreaAddresses.h"
#include "core/AreaModel.h"
#include "foundation/bundle.h"
#include "foundation/file_writer.h"
#include "foundation/plist.h"
#include "foundation/run_loop.h"
#include "foundation/sandbox.h"
#include "foundation/user_defaults.h"
#include "region/HomePageModel.h"
#include "storage/LocalResourceModel.h"

namespace {

using mall::HomePageModel;
namespace Key = mall::UserDefaultsKey;

// areaId is a Value so that a test can give the same district as text or as number. The other two
// ids are fixed at "1" and "2": the district id decides whether a save is a change.
fnd::Value region(const std::string& province, const fnd::Value& areaId, const std::string& city,
                  const std::string& area) {
  return {{"province", province}, {"provinceId", "1"}, {"city", city},
          {"cityId", "2"},        {"area", area},      {"areaId", areaId}};
}

// Two provinces; 青岛 has districts, 东营 none; the second 山东 repeats the first's id.
const char* kStoredTree = R"([
  {"id":16,"regionName":"山东","parentId":0,"childs":[
    {"id":3705,"regionName":"东营","parentId":16,"childs":[]},
    {"id":173,"regionName":"青岛","parentId":16,"childs":[
      {"id":2446,"regionName":"即墨","parentId":173,"childs":[]},
      {"id":370281,"regionName":"胶州","parentId":173,"childs":[]}]}]},
  {"id":"11","regionName":"北京","parentId":0,"childs":[
    {"id":"1101","regionName":"北京","parentId":"11","childs":[{"id":"110101","regionName":"东城区","parentId":"1101","childs":[]}]}]}
])";

// No region file is written here; each test builds the state it needs, starting from none.
class RegionStoreTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    mall::LocalResourceModel::sharedLocalResourceModel().initWithCommonFile();
  }
  void TearDown() override {
    mall::LocalResourceModel::attemptDealloc();
    SessionTest::TearDown();
  }
  // One city for each posted change, oldest first. The cast expects a std::string and throws
  // std::bad_any_cast on another type.
  std::vector<std::string> changes() {
    std::vector<std::string> cities;
    for (const auto& n : notes().named(mall::kAddressChangeSuccess))
      cities.push_back(std::any_cast<std::string>(n.object));
    return cities;
  }
  // A missing key becomes a null Value, so is_null() in the tests means that nothing is stored
  // there.
  static fnd::Value stored(std::string_view key) {
    return mall::VTUserDefaults::getValueWithKey(key).value_or(fnd::Value());
  }
};

TEST_F(RegionStoreTest, CurrentRegionAndHistoryFollowEachSave) {
  HomePageModel::createDefaultRegions();
  EXPECT_EQ(stored(Key::kUserHistoryRegionsFirst), HomePageModel::defaultRegion());
  EXPECT_TRUE(stored(Key::kUserHistoryRegionsSecond).is_null());
  EXPECT_EQ(HomePageModel::getUserSelectedRegionAllName(), "山东 青岛 即墨");

  const fnd::Value beijing = region("北京", "110101", "北京", "东城区");
  // Saving another district moves the former first entry to second place. Going back to the
  // default swaps the two: a history of (北京, 青岛) becomes (青岛, 北京).
  HomePageModel::saveUserRegions(beijing);
  EXPECT_EQ(stored(Key::kUserHistoryRegionsSecond), HomePageModel::defaultRegion());
  HomePageModel::createDefaultRegions();  // back: 北京 moves to second place
  EXPECT_EQ(stored(Key::kUserHistoryRegionsSecond), beijing);
  EXPECT_EQ(stored(Key::kUserHistoryRegionsFirst), HomePageModel::defaultRegion());

  // The same district as a number, other names: current replaced, history kept, nothing posted.
  const fnd::Value renamed = region("山东省", 2446, "青岛市", "即墨区");
  HomePageModel::saveUserRegions(renamed);
  EXPECT_EQ(stored(Key::userLocationKey), renamed);
  EXPECT_EQ(stored(Key::kUserHistoryRegionsFirst), HomePageModel::defaultRegion());
  EXPECT_EQ(changes(), (std::vector<std::string>{"青岛", "北京", "青岛"}));

  // The getters give texts, numbers included.
  EXPECT_EQ(HomePageModel::getUserRegionsID(), "2446");
  EXPECT_EQ(HomePageModel::getUserProvinceID(), "1");
  EXPECT_EQ(HomePageModel::getUserCityName(), "青岛市");
  // Numbers are accepted as ids and read back as texts. 东营区 is a new district, so the first entry
  // moves down, and it still has the default region's "山东", not "山东省", because the renaming save
  // left the history alone.
  HomePageModel::saveUserRegions({{"province", "山东"},
                                  {"provinceId", 16},
                                  {"city", "东营"},
                                  {"cityId", 3705},
                                  {"area", "东营区"},
                                  {"areaId", 370502}});
  EXPECT_EQ(HomePageModel::getUserRegionsID(), "370502");
  EXPECT_EQ(HomePageModel::getUserSelectedRegionAllName(), "山东 东营 东营区");
  EXPECT_EQ(HomePageModel::getUserFirstHistoryRegionAllName(), "山东 东营 东营区");
  EXPECT_EQ(HomePageModel::getUserSecondHistoryRegionAllName(), "山东 青岛 即墨");
}

// A region lacking its province, city or district id is refused, on the main loop or off it: the
// current region and its history stay and nothing is posted.
TEST_F(RegionStoreTest, ARegionWithoutItsThreeIdsIsNeverSaved) {
  HomePageModel::createDefaultRegions();
  // Begins valid so that each bad copy fails for one reason. With three values that are no usable
  // region, and four faults for each of three keys, 15 regions are tried.
  const fnd::Value full = region("北京", "110101", "北京", "东城区");
  std::vector<fnd::Value> refused = {fnd::Value::object(), fnd::Value(), fnd::Value("北京")};
  for (const char* key : {"provinceId", "cityId", "areaId"}) {
    for (const fnd::Value& bad : {fnd::Value(), fnd::Value(""), fnd::Value::object()}) {
      fnd::Value r = full;
      r[key] = bad;
      refused.push_back(r);
    }
    fnd::Value r = full;
    r.erase(key);
    refused.push_back(r);
  }
  for (const fnd::Value& r : refused) HomePageModel::saveUserRegions(r);
  // Written by the background job and read by the main thread, hence atomic. The lambda holds it
  // by reference, so the test must not leave before the flag is set.
  std::atomic<bool> tried{false};
  fnd::dispatch::global([&] {
    HomePageModel::saveUserRegions(fnd::Value::object());
    tried = true;
  });
  ASSERT_TRUE(waitFor([&] { return tried.load(); }));
  // A save off the main loop posts on it later. Running what is queued first gives the check for
  // no further posts its meaning.
  loop().runPending();
  EXPECT_EQ(stored(Key::userLocationKey), HomePageModel::defaultRegion());
  EXPECT_EQ(stored(Key::kUserHistoryRegionsFirst), HomePageModel::defaultRegion());
  EXPECT_TRUE(stored(Key::kUserHistoryRegionsSecond).is_null());
  EXPECT_EQ(changes(), std::vector<std::string>{"青岛"});
}

TEST_F(RegionStoreTest, ASaveOffTheMainLoopStoresThenPostsOnIt) {
  std::atomic<bool> saved{false};
  fnd::dispatch::global([&] {
    HomePageModel::saveUserRegions(region("北京", "110101", "北京", "东城区"));
    saved = true;
  });
  // The flag alone is not enough: the save returns on the background thread, and its post comes in
  // a later turn of the main loop.
  ASSERT_TRUE(waitFor([&] { return saved && !changes().empty(); }));
  EXPECT_EQ(changes(), std::vector<std::string>{"北京"});
  EXPECT_EQ(HomePageModel::getUserRegionsID(), "110101");
}

TEST_F(RegionStoreTest, RegionsFromIdsKeepTheFilesValues) {
  EXPECT_EQ(HomePageModel::obtainAreaInfoWithProvince(16, 173), fnd::Value::object()) << "no file yet";
  ASSERT_TRUE(HomePageModel::writeRegionsToLocal(*fnd::parseJson(kStoredTree)));
  // No district is given, so the first child of 青岛 in the file, 即墨, is taken. The ids stay numbers
  // as in the file.
  const fnd::Value qingdao = HomePageModel::obtainAreaInfoWithProvince(16, 173);
  EXPECT_EQ(qingdao, (fnd::Value{{"provinceId", 16},
                                 {"province", "山东"},
                                 {"cityId", 173},
                                 {"city", "青岛"},
                                 {"areaId", 2446},
                                 {"area", "即墨"}}));
  // The four entries are the id and name of the province and of the city; the district keys are
  // left out, not set to null.
  EXPECT_EQ(HomePageModel::obtainAreaInfoWithProvince(16, 3705).size(), 4u) << "a city without districts";
  EXPECT_EQ(HomePageModel::obtainAreaInfoWithProvince(11, 1101)["areaId"], "110101") << "ids as texts";
  EXPECT_EQ(HomePageModel::obtainAreaInfoWithProvince(99, 173), fnd::Value::object());

  // Every call reads the file's current content.
  ASSERT_TRUE(HomePageModel::writeRegionsToLocal(fnd::Value::array({(*fnd::parseJson(kStoredTree))[1]})));
  EXPECT_EQ(HomePageModel::obtainAreaInfoWithProvince(16, 173), fnd::Value::object());
  const auto file = mall::LocalResourceModel::getLocalRegionsFile();
  // Writes past HomePageModel, so a tree it keeps in memory is out of date and the file has to be
  // read again.
  ASSERT_TRUE(fnd::plist::writeFile(file, *fnd::parseJson(kStoredTree)));  // written by someone else
  EXPECT_EQ(HomePageModel::obtainAreaInfoWithProvince(16, 173)["area"], "即墨");
  EXPECT_FALSE(HomePageModel::writeRegionsToLocal(fnd::Value()));
}

// The fetched tree is read from memory at once while its file is written behind; once written, the
// file holds it and reads go on without parsing the file again. A direct write afterwards is not
// overwritten by it.
TEST_F(RegionStoreTest, AFetchedTreeIsReadAtOnceAndItsFileWrittenBehind) {
  store.reply("GET", "/api/app/100/region/list.json", std::string(R"({"success":1,"data":)") + kStoredTree + "}");
  const auto file = mall::LocalResourceModel::getLocalRegionsFile();
  // Taken inside the callback, the earliest moment a caller can ask, and compared later to see
  // that the same object is still served.
  HomePageModel::Regions first;
  std::optional<bool> ok;
  HomePageModel::getRegionInfo([&](bool success, const fnd::Value*) {
    ok = success;
    first = HomePageModel::getRegionsFromLocal();
  });
  ASSERT_TRUE(waitFor([&] { return ok.has_value(); }));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 2u);
  ASSERT_TRUE(pollFor([&] { return fnd::Sandbox::exists(file); }));
  // The file may exist before the writer is done with it, so flushing comes before its content is
  // compared.
  fnd::FileWriter::flushAll();
  EXPECT_EQ(fnd::plist::readFile(file), *first);
  EXPECT_EQ(HomePageModel::getRegionsFromLocal(), first) << "the same tree, not the file parsed again";
  EXPECT_EQ(HomePageModel::obtainAreaInfoWithProvince(16, 173)["area"], "即墨");

  // Leaves a write of two provinces waiting, then writes one province directly. After the flush
  // both memory and file have 1, so the older tree did not win.
  ASSERT_TRUE(HomePageModel::storeRegionsBehind(std::make_shared<const fnd::Value>(*fnd::parseJson(kStoredTree))));
  ASSERT_TRUE(HomePageModel::writeRegionsToLocal(fnd::Value::array({(*fnd::parseJson(kStoredTree))[1]})));
  fnd::FileWriter::flushAll();
  EXPECT_EQ(HomePageModel::getRegionsFromLocal()->size(), 1u);
  EXPECT_EQ(fnd::plist::readFile(file)->size(), 1u);
  EXPECT_FALSE(HomePageModel::storeRegionsBehind(std::make_shared<const fnd::Value>(fnd::Value::object())));
}

TEST_F(RegionStoreTest, TheFetchWritesOnlyANonEmptyList) {
  ASSERT_TRUE(HomePageModel::writeRegionsToLocal(*fnd::parseJson(kStoredTree)));
  struct Case {
    const char* reply;
    bool success;
  };
  // An empty list and a missing data field are reported as success, a null as failure; none of the
  // three may replace the two provinces in the file.
  for (const Case& c : {Case{R"({"success":1,"data":[]})", true}, Case{R"({"success":1,"data":null})", false},
                        Case{R"({"success":1})", true}}) {
    store.reply("GET", "/api/app/100/region/list.json", c.reply);
    std::optional<bool> ok;
    HomePageModel::getRegionInfo([&](bool success, const fnd::Value*) { ok = success; });
    ASSERT_TRUE(waitFor([&] { return ok.has_value(); }));
    EXPECT_EQ(*ok, c.success) << c.reply;
    EXPECT_EQ(HomePageModel::getRegionsFromLocal()->size(), 2u) << c.reply << ": the file stays";
  }
}

TEST_F(RegionStoreTest, TheBundleSeedsAMissingOrEmptyRegionFile) {
  // An empty list is a file without regions and is treated as missing, so the seed is taken.
  ASSERT_TRUE(HomePageModel::writeRegionsToLocal(fnd::Value::array()));
  ASSERT_TRUE(HomePageModel::seedRegionsFromBundleIfNeeded());
  auto national = HomePageModel::getRegionsFromLocal();
  ASSERT_TRUE(national);
  EXPECT_EQ(national->size(), 31u);
  // The national tree keeps the default region's ids.
  EXPECT_EQ(HomePageModel::obtainAreaInfoWithProvince(16, 173), (fnd::Value{{"provinceId", 16},
                                                                            {"province", "山东"},
                                                                            {"cityId", 173},
                                                                            {"city", "青岛"},
                                                                            {"areaId", 370202},
                                                                            {"area", "市南"}}));
  // [14] is 山东, its child 1 is 青岛 and that one's child 6 is 即墨. It keeps 2446, the id in the
  // default region, though the first district of the city is 市南 here.
  EXPECT_EQ((*national)[14]["childs"][1]["childs"][6],
            (fnd::Value{{"id", 2446}, {"regionName", "即墨"}, {"parentId", 173}, {"childs", fnd::Value::array()}}));
  EXPECT_FALSE(HomePageModel::seedRegionsFromBundleIfNeeded()) << "a file with regions stays";
}

// The platform copy: the tree of the platform interface, kept in the user defaults.
class PlatformCopyTest : public RegionStoreTest {
 protected:
  // Returns when the background job has finished, so a test may read the user defaults straight
  // after. The ASSERT on list guards the dereference.
  void save(const char* json) {
    auto list = mall::arrayOfModelsFromDictionaries<mall::AreaModel>(*fnd::parseJson(json));
    ASSERT_TRUE(list);
    mall::AreaAddresses::saveAreaAddressData(*list);
    ASSERT_TRUE(waitFor([] { return fnd::dispatch::pendingBackground() == 0; }));
  }
  // Follows the tree down as long as a node has exactly one child, and so gives the path of a
  // narrowed result. At a city with two districts it stops after naming the city.
  static std::vector<std::string> names(const std::shared_ptr<mall::AreaModel>& node) {
    std::vector<std::string> out;
    for (auto n = node; n; n = n->childs.size() == 1 ? n->childs[0] : nullptr) out.push_back(n->regionName);
    return out;
  }
};

TEST_F(PlatformCopyTest, LookUpsByCityNameAndByTheThreeNames) {
  EXPECT_TRUE(mall::AreaAddresses::getAreaAddresses().empty());
  EXPECT_FALSE(mall::AreaAddresses::getAreaAddresInfoByCityName("青岛"));
  mall::AreaAddresses::saveAreaAddressData({});
  save(R"([{"id":16,"regionName":"山东","parentId":0,"childs":[
             {"id":173,"regionName":"青岛市","parentId":16,"childs":[
               {"id":2446,"regionName":"即墨区","parentId":173,"childs":[]},
               {"id":370281,"regionName":"胶州市","parentId":173,"childs":[]}]},
             {"id":3705,"regionName":"东营市","parentId":16,"childs":[]}]},
           {"id":32,"regionName":"江苏","parentId":0,"childs":[
             {"id":3201,"regionName":"南京市","parentId":32,"childs":[]},
             {"id":3299,"regionName":"青岛新区","parentId":32,"childs":[]}]}])");
  EXPECT_EQ(mall::AreaAddresses::getAreaAddresses().size(), 2u);

  // Both 青岛市 in 山东 and 青岛新区 in 江苏 contain "青岛"; the later one is returned. The full name below
  // matches 青岛市 alone and leads to id 16.
  EXPECT_EQ(names(mall::AreaAddresses::getAreaAddresInfoByCityName("青岛")), (std::vector<std::string>{"江苏", "青岛新区"}))
      << "the last matching city wins";
  auto jimo = mall::AreaAddresses::getAreaAddresInfoByCityName("青岛市");
  ASSERT_TRUE(jimo);
  EXPECT_EQ(jimo->id, 16);
  EXPECT_EQ(jimo->childs.at(0)->childs.size(), 2u) << "the city keeps its districts";

  // The stored name is 山东, without 省, and still matches. An empty district name leaves both
  // districts, a given one cuts the city down to it.
  auto narrowed = mall::AreaAddresses::getAreaAddressInfoByProvinceName("山东省", "青岛市", "");
  ASSERT_TRUE(narrowed);
  EXPECT_EQ(narrowed->childs.size(), 1u);
  EXPECT_EQ(narrowed->childs[0]->childs.size(), 2u);
  EXPECT_EQ(names(mall::AreaAddresses::getAreaAddressInfoByProvinceName("山东省", "青岛市", "即墨区")),
            (std::vector<std::string>{"山东", "青岛市", "即墨区"}));
  // A city that is not found leaves the province whole, with its two cities; a province that is
  // not found, or an empty province name, gives null.
  EXPECT_EQ(mall::AreaAddresses::getAreaAddressInfoByProvinceName("山东省", "烟台市", "")->childs.size(), 2u) << "no city matched";
  EXPECT_FALSE(mall::AreaAddresses::getAreaAddressInfoByProvinceName("河北省", "", ""));
  EXPECT_FALSE(mall::AreaAddresses::getAreaAddressInfoByProvinceName("", "青岛市", ""));

  // What the background job stored in the user defaults is the tree, for the next launch.
  const auto stored = fnd::UserDefaults::standardUserDefaults().arrayForKey(Key::key_address_area);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 2u);
  EXPECT_EQ((*stored)[0]["childs"][0]["regionName"], "青岛市");

  // Results are copies: changing one changes nothing stored.
  narrowed->childs[0]->regionName = "changed";
  EXPECT_EQ(mall::AreaAddresses::getAreaAddressInfoByProvinceName("山东省", "青岛市", "")->childs[0]->regionName, "青岛市");
}

// A launch reads the tree an earlier one stored in the user defaults; a node the mapper rejects is
// skipped with a console line.
TEST_F(PlatformCopyTest, ALaunchReadsTheTreeAnEarlierOneStored) {
  // Put straight into the user defaults, past saveAreaAddressData, so that the read has to start
  // from them. The second node's id is a text that is no number; the first must survive it.
  fnd::UserDefaults::standardUserDefaults().setObject(
      Key::key_address_area,
      fnd::Value::array({{{"id", 16}, {"regionName", "山东"}, {"parentId", 0}, {"childs", fnd::Value::array()}},
                         {{"id", "x"}, {"regionName", "坏数据"}}}));
  ASSERT_EQ(mall::AreaAddresses::getAreaAddresses().size(), 1u);
  EXPECT_EQ(mall::AreaAddresses::getAreaAddresses()[0]->regionName, "山东");
  EXPECT_TRUE(console().contains("从plist获取区域数据失败"));
}

}  // namespace
