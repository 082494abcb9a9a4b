// The region operations of the home page's request model.
#include <string>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "foundation/file_writer.h"
#include "foundation/plist.h"
#include "region/HomePageModel.h"
#include "storage/LocalResourceModel.h"
#include "support/nesting.h"

namespace {

using mall::HomePageModel;
namespace Key = mall::UserDefaultsKey;

class RegionTest : public SessionTest {
 protected:
  // The shared resource model outlives a single test, so it is handled here for each one, before
  // the session goes down.
  void TearDown() override {
    mall::LocalResourceModel::attemptDealloc();
    SessionTest::TearDown();
  }
};

TEST_F(RegionTest, TheDefaultRegionBecomesCurrentAndFirstInTheHistory) {
  // Counts the notifications since the test began, so the expected numbers below are totals: 1,
  // still 1, then 2.
  auto posted = [&] { return notes().named(mall::kAddressChangeSuccess).size(); };
  HomePageModel::createDefaultRegions();
  auto current = mall::VTUserDefaults::getValueWithKey(Key::userLocationKey);
  ASSERT_TRUE(current);
  EXPECT_EQ((*current)["city"], "青岛");
  EXPECT_EQ((*current)["areaId"], "2446");
  EXPECT_EQ(mall::VTUserDefaults::getValueWithKey(Key::kUserHistoryRegionsFirst), current);
  ASSERT_EQ(posted(), 1u);
  // The notification's object is the city name alone, not the whole region.
  EXPECT_EQ(std::any_cast<std::string>(notes().named(mall::kAddressChangeSuccess)[0].object), "青岛");

  HomePageModel::createDefaultRegions();  // already first: no notification
  EXPECT_EQ(posted(), 1u);

  const fnd::Value beijing = {{"city", "北京"}, {"areaId", "72"}};
  // Putting another region first means the default no longer leads. The next call then moves 北京 to
  // second place, puts the default back in front and posts again.
  mall::VTUserDefaults::setValue(beijing, Key::kUserHistoryRegionsFirst);
  HomePageModel::createDefaultRegions();
  EXPECT_EQ(mall::VTUserDefaults::getValueWithKey(Key::kUserHistoryRegionsSecond), beijing);
  EXPECT_EQ((*mall::VTUserDefaults::getValueWithKey(Key::kUserHistoryRegionsFirst))["areaId"], "2446");
  EXPECT_EQ(posted(), 2u);
}

TEST_F(RegionTest, TheRegionListIsStoredInTheRegionFile) {
  // The model is set up before its region file path is asked for.
  mall::LocalResourceModel::sharedLocalResourceModel().initWithCommonFile();
  const std::string file = mall::LocalResourceModel::getLocalRegionsFile();
  store.reply("GET", "/api/app/100/region/list.json",
              R"({"success":1,"data":[{"id":16,"regionName":"山东","parentId":0,"childs":[]}]})");
  std::optional<bool> ok;
  std::optional<fnd::Value> regions;
  // The list comes as a pointer that is null on failure. It is copied inside the block, so the
  // checks do not depend on how long the original lives.
  HomePageModel::getRegionInfo([&](bool success, const fnd::Value* list) {
    ok = success;
    regions = list ? std::optional<fnd::Value>(*list) : std::nullopt;
  });
  ASSERT_TRUE(waitFor([&] { return ok.has_value(); }));
  EXPECT_TRUE(*ok);
  EXPECT_EQ((*regions)[0]["regionName"], "山东");
  EXPECT_EQ(store.last().target(), "/api/app/100/region/list.json?");
  // Without the flush the read below could run before the write has finished.
  fnd::FileWriter::flushAll();  // the file is written behind
  auto stored = fnd::plist::readFile(file);
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)[0]["regionName"], "山东");

  // A failure completes without a list and leaves the file.
  store.reply("GET", "/api/app/100/region/list.json", R"({"success":0,"message":"维护中"})");
  ok.reset();
  HomePageModel::getRegionInfo([&](bool success, const fnd::Value* list) {
    ok = success;
    regions = list ? std::optional<fnd::Value>(*list) : std::nullopt;
  });
  ASSERT_TRUE(waitFor([&] { return ok.has_value(); }));
  EXPECT_FALSE(*ok);
  // The earlier list was still in this variable, so the failing completion must have passed null
  // to clear it.
  EXPECT_FALSE(regions);
  EXPECT_EQ(toasts(), std::vector<std::string>{"维护中"});
  EXPECT_TRUE(fnd::plist::readFile(file));
}

}  // namespace

namespace {

// The guide pictures come on the loop's HTTP client: the block runs later, on the main loop, and
// the list is kept only when one came.
TEST_F(RegionTest, TheGuidePicturesAreFetchedOnTheLoopAndKeptOnlyWhenAListCame) {
  const std::string path = "/api/app/100/item/navigation.json";
  // Opened before the member is stored, whose token is expected in the header below.
  openDatabase();
  storeMember("member-7");
  setApiToken("api-7");
  // Success and list are separate because a reply can succeed without carrying a list.
  struct Case {
    std::string body;
    int status;
    bool success;
    bool list;
  };
  const fnd::Value pictures = fnd::Value::array({{{"bannerImageUrl", "http://127.0.0.1/1.png"}}});
  // Four failures: a refusal that still has data, a body that is not JSON, nesting one level over
  // the limit, and status 500 with a body that claims success. Then a success without data, and
  // last the one that brings pictures, so that the stored list can be checked after the loop.
  for (const Case& c :
       {Case{R"({"success":0,"data":[]})", 200, false, false}, Case{"<html>", 200, false, false},
        Case{nesting::deepReply(nesting::kLimit + 1), 200, false, false},
        Case{R"({"success":1,"data":[]})", 500, false, false}, Case{R"({"success":1})", 200, true, false},
        Case{R"({"success":1,"data":)" + pictures.dump() + "}", 200, true, true}}) {
    SCOPED_TRACE(c.body.substr(0, 80));
    store.reply("GET", path, c.body, c.status);
    std::optional<bool> success;
    std::optional<fnd::Value> got;
    const auto handle = HomePageModel::getLoadingPageInfo([&](bool ok, const std::optional<fnd::Value>& list) {
      success = ok;
      got = list;
    });
    EXPECT_NE(handle, 0u);
    // The block must not run inside the call, even for a reply that fails. The optional is still
    // empty here because the main loop has not run since.
    EXPECT_FALSE(success) << "not before the call returns";
    ASSERT_TRUE(waitFor([&] { return success.has_value(); }));
    EXPECT_EQ(*success, c.success);
    EXPECT_EQ(got.has_value(), c.list);
  }
  const auto sent = store.last();
  EXPECT_EQ(sent.method, "GET");
  // Unlike the region list, this target has no trailing question mark.
  EXPECT_EQ(sent.target(), path);
  EXPECT_EQ(sent.header("Authorization"), "Bearer api-7 member-7");
  // The stored value equals the list from the last reply.
  EXPECT_EQ(mall::VTUserDefaults::getMutArrayWithKey(Key::LoadingPage_Info), pictures);

  // No server: a failure, without a list, and the stored list stays.
  store.stop();
  std::optional<bool> offline;
  HomePageModel::getLoadingPageInfo([&](bool ok, const std::optional<fnd::Value>& list) {
    offline = ok;
    // Checked inside the block because only the success flag is kept for later.
    EXPECT_FALSE(list);
  });
  ASSERT_TRUE(waitFor([&] { return offline.has_value(); }));
  EXPECT_FALSE(*offline);
  // The same list as before the store stopped, so a failed request neither clears nor replaces it.
  EXPECT_EQ(mall::VTUserDefaults::getMutArrayWithKey(Key::LoadingPage_Info), pictures);
}

}  // namespace
