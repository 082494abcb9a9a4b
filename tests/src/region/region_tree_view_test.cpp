// The three-list region tree view (its presets from the current region and the cascade of a
// choice) and the region node records.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sample_region_tree.h"
#include "client_support/session_fixture.h"
#include "core/NSObject_ABJsonConverter.h"
#include "kit/ColorExtensions.h"
#include "kit/LoadingPageViewController.h"
#include "region/AreaTreeView.h"
#include "storage/LocalResourceModel.h"
#include "region/RegionNodes.h"

namespace {

using namespace mall;

using region_test::kSampleRegionTree;

// Puts the three-list region tree on a page and reads back what it shows. A test stores the
// current region first, because the view takes its presets from it when built with nodes or filled
// later; show() then builds and settles the page, and shown() turns a list into names with the red
// one in brackets. The delegate below keeps the reports in order, so a test can check both a
// report and its absence. The last two tests build node records from the same sample tree and
// follow a pick through the guide page to its completion.
struct TreeReports : AreaTreeDelegate {
  std::vector<UserRegionInfo> regions;
  void dynamicTree(AreaTreeView&, const UserRegionInfo& region) override { regions.push_back(region); }
};

// Arguments go id before name, from province down to district, and `area` holds the district's
// name. Ids are text here while the sample tree holds numbers, so comparing a report with this
// also checks their conversion.
fnd::Value sixValues(const char* pid, const char* p, const char* cid, const char* c, const char* aid, const char* a) {
  return {{"areaId", aid}, {"area", a}, {"city", c}, {"cityId", cid}, {"province", p}, {"provinceId", pid}};
}

class AreaTreeTest : public SessionTest {
 protected:
  // The delegate is attached once the view is built, so the reports a test counts come from later
  // fills and choices. The fixture holds the recorder itself, which keeps it alive for the checks.
  std::shared_ptr<AreaTreeView> show(const fnd::Value& nodes) {
    auto page = ui_.push<ui::ViewController>();
    auto tree = AreaTreeView::initWithFrame(ui::Rect(0, 64, 375, 500), nodes);
    tree->delegate = reports;
    page->view()->addSubview(tree);
    ui_.settle();
    return tree;
  }
  // Parsed afresh on each call, so no test sees nodes another one has touched. The dereference
  // relies on the sample text being valid JSON.
  static fnd::Value tree() { return *fnd::parseJson(kSampleRegionTree); }
  // The names a list shows, the chosen one (red) in brackets.
  static std::vector<std::string> shown(ui::TableView& table) {
    std::vector<std::string> names;
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
      auto cell = std::dynamic_pointer_cast<AreaTreeCell>(table.cellForRowAtIndexPath({0, row}));
      // A row whose cell has another class is left out, so the list of names comes out shorter and
      // the comparison fails.
      if (!cell) continue;
      const std::string name = cell->labelTitle->text();
      names.push_back(cell->labelTitle->textColor() == ui::Color::redColor() ? "[" + name + "]" : name);
    }
    return names;
  }
  using Names = std::vector<std::string>;
  // Shared between show(), which attaches it, and the test bodies, which read it.
  std::shared_ptr<TreeReports> reports = std::make_shared<TreeReports>();
};

TEST_F(AreaTreeTest, ANewViewStartsAtTheCurrentRegionAndReportsNothing) {
  // Has to come before show(): the view looks up the current region while it is being built.
  HomePageModel::createDefaultRegions();
  auto view = show(tree());
  EXPECT_EQ(shown(*view->tableView), (Names{"[山东]", "北京", "台湾"}));
  EXPECT_EQ(shown(*view->secondTableView), (Names{"[青岛]", "东营"}));
  EXPECT_EQ(shown(*view->thirdTableView), (Names{"市南", "[即墨]"}));
  for (const char* prompt : {"选择省", "选择市", "选择区"}) EXPECT_TRUE(ui_.exists(prompt)) << prompt;
  // In the third list the background tells the rows apart as well: the chosen row is white, the
  // other one F3F3F3.
  auto row = [&](int i) { return view->thirdTableView->cellForRowAtIndexPath({0, i}); };
  EXPECT_EQ(row(0)->backgroundColor(), colorWithHex("F3F3F3"));
  EXPECT_EQ(row(1)->backgroundColor(), ui::Color::whiteColor());
  EXPECT_TRUE(reports->regions.empty());

  // A district chosen at once reports the whole region, province and city included.
  ui_.selectRow(*view->thirdTableView, {0, 0});
  ASSERT_EQ(reports->regions.size(), 1u);
  EXPECT_EQ(reports->regions[0], sixValues("16", "山东", "173", "青岛", "2440", "市南"));
  EXPECT_EQ(shown(*view->thirdTableView), (Names{"[市南]", "即墨"}));
}

TEST_F(AreaTreeTest, ALaterFillTakesTheCurrentRegionAndReportsItOnce) {
  HomePageModel::saveUserRegions(sixValues("11", "北京", "1101", "北京", "110101", "东城"));
  // Built without nodes, as when the tree arrives after the page; the region saved above waits for
  // the fill.
  auto view = show(fnd::Value::array());
  EXPECT_EQ(view->tableView->numberOfRowsInSection(0), 0);
  view->updateDataForRegions(fnd::Value::array());
  EXPECT_TRUE(reports->regions.empty()) << "an empty tree changes nothing";

  view->updateDataForRegions(tree());
  view->refreshDataForUI();
  ui_.settle();
  // The fill and the refresh together give one report, not one for each call.
  ASSERT_EQ(reports->regions.size(), 1u);
  EXPECT_EQ(reports->regions[0], sixValues("11", "北京", "1101", "北京", "110101", "东城"));
  EXPECT_EQ(shown(*view->tableView), (Names{"山东", "[北京]", "台湾"}));
  EXPECT_EQ(shown(*view->secondTableView), (Names{"[北京]"}));
  EXPECT_EQ(shown(*view->thirdTableView), (Names{"[东城]"}));
}

// A level of the current region that the tree lacks keeps its column, and the levels below are
// sought in that column.
TEST_F(AreaTreeTest, APresetLevelNotInTheTreeKeepsItsColumnForTheLevelsBelow) {
  // Province 99 is not in the tree, so the first column stays on 山东; city 3705 is found among its
  // cities at row 1, and district 999 has no list to be found in because 东营 has no districts.
  HomePageModel::saveUserRegions(sixValues("99", "外省", "3705", "东营", "999", "外区"));
  auto view = show(fnd::Value::array());
  view->updateDataForRegions(tree());
  view->refreshDataForUI();
  ui_.settle();
  EXPECT_EQ(shown(*view->tableView), (Names{"[山东]", "北京", "台湾"}));
  EXPECT_EQ(shown(*view->secondTableView), (Names{"青岛", "[东营]"}));
  EXPECT_EQ(view->thirdTableView->numberOfRowsInSection(0), 0);
}

TEST_F(AreaTreeTest, WithoutACurrentRegionTheFirstProvinceShowsAndNothingIsChosen) {
  auto view = show(tree());
  EXPECT_FALSE(view->userSelectedRegion);
  // The first rows are red although nothing is chosen, so the colour alone does not prove a
  // choice; the empty ids below do.
  EXPECT_EQ(shown(*view->secondTableView), (Names{"[青岛]", "东营"}));
  EXPECT_EQ(shown(*view->thirdTableView), (Names{"[市南]", "即墨"}));
  // The joined text is empty only if each of the four fields is.
  EXPECT_EQ(view->pID + view->cID + view->rID + view->pName, "");
}

TEST_F(AreaTreeTest, AChoiceMovesTheLowerLevelsToTheirFirstEntries) {
  HomePageModel::createDefaultRegions();
  auto view = show(tree());
  // Reads the view's fields as id and name pairs, from province to district.
  auto chosen = [&] {
    return std::vector<std::string>{view->pID, view->pName, view->cID, view->cName, view->rID, view->rName};
  };
  ui_.selectRow(*view->tableView, {0, 1});  // 北京
  EXPECT_EQ(chosen(), (Names{"11", "北京", "1101", "北京", "110101", "东城"}));
  EXPECT_EQ(shown(*view->tableView), (Names{"山东", "[北京]", "台湾"}));
  EXPECT_EQ(shown(*view->secondTableView), (Names{"[北京]"}));
  EXPECT_EQ(shown(*view->thirdTableView), (Names{"[东城]"}));

  ui_.selectRow(*view->tableView, {0, 2});  // 台湾 has no cities
  // The city and district of 北京 are cleared, not left behind under the new province.
  EXPECT_EQ(chosen(), (Names{"71", "台湾", "", "", "", ""}));
  EXPECT_EQ(view->secondTableView->numberOfRowsInSection(0), 0);
  EXPECT_EQ(view->thirdTableView->numberOfRowsInSection(0), 0);

  // Going back to 山东 refills the second list, which 台湾 had emptied; without it there would be no
  // row 1 to select next.
  ui_.selectRow(*view->tableView, {0, 0});
  ui_.selectRow(*view->secondTableView, {0, 1});  // 东营 has no districts
  EXPECT_EQ(chosen(), (Names{"16", "山东", "3705", "东营", "", ""}));
  ui_.selectRow(*view->secondTableView, {0, 0});
  EXPECT_EQ(shown(*view->secondTableView), (Names{"[青岛]", "东营"}));
  EXPECT_EQ(shown(*view->thirdTableView), (Names{"[市南]", "即墨"}));
  EXPECT_TRUE(reports->regions.empty()) << "provinces and cities report nothing";

  // Called directly because the list has just two rows and row 5 cannot be selected through the
  // screen. An index past the end must neither report nor fail.
  view->didSelectRowAtIndexPath(*view->thirdTableView, {0, 5});  // outside the list
  EXPECT_TRUE(reports->regions.empty());
  ui_.selectRow(*view->thirdTableView, {0, 1});
  ASSERT_EQ(reports->regions.size(), 1u);
  // The province and city come from the earlier silent choices, so the one report is complete.
  EXPECT_EQ(reports->regions[0], sixValues("16", "山东", "173", "青岛", "2446", "即墨"));
}

TEST_F(AreaTreeTest, NodeRecordsCarryTheirLevelsAndTextIds) {
  const fnd::Value nodes = tree();
  auto province = customClassWithProperties<ProvinceDataNode>(nodes[0]);
  ASSERT_TRUE(province);
  EXPECT_EQ(province->id, "16");
  // The JSON has no cell type; it follows from the depth of the node: 1 for a province, 2 for a
  // city, 3 for a district.
  EXPECT_EQ(province->cellType, 1);
  EXPECT_FALSE(province->isOpen);
  ASSERT_EQ(province->childs.size(), 2u);
  const auto& city = province->childs[0];
  EXPECT_EQ(city->regionName, "青岛");
  EXPECT_EQ(city->cellType, 2);
  ASSERT_EQ(city->childs.size(), 2u);
  EXPECT_EQ(city->childs[1]->id, "2446");
  EXPECT_EQ(city->childs[1]->parentId, "173");
  EXPECT_EQ(city->childs[1]->cellType, 3);
  province->setResponseModelFromDic({{"success", 0}, {"message", "失败"}});
  EXPECT_TRUE(toasts().empty()) << "the node leaves the reply aside";

  RegionsDataNode reply;
  // Wraps the districts of 青岛 in a reply with `success` and `data`, the form in which this record
  // takes its list.
  reply.setResponseModelFromDic({{"success", 1}, {"data", {{"regions", nodes[0]["childs"][0]["childs"]}}}});
  EXPECT_EQ(reply.responseStatusCode, ResponseStatusSuccess);
  ASSERT_EQ(reply.regions.size(), 2u);
  EXPECT_EQ(reply.regions[0]->regionName, "市南");

  // A city row turns its children into records, whereas the province row further down keeps them
  // as plain JSON.
  auto row = customClassWithProperties<VTDaoModelCity>(nodes[0]["childs"][0]);
  ASSERT_EQ(row->childs.size(), 2u);
  EXPECT_EQ(row->childs[0]->regionName, "市南");
  auto provinceRow = customClassWithProperties<VTDaoModelProvince>(nodes[0]);
  EXPECT_EQ(provinceRow->primaryArray, (std::vector<std::string>{"id"}));
  EXPECT_TRUE(provinceRow->childs.is_array() && provinceRow->childs[0].is_object()) << "kept as received";
  // Only the id is set, so equality cannot depend on the name. The same id in another class is
  // unequal, and so is 2446 in the same class.
  VTDaoModelRegions same;
  same.id = "2440";
  VTDaoModelCity otherClass;
  otherClass.id = "2440";
  EXPECT_TRUE(row->childs[0]->isEqual(same));
  EXPECT_FALSE(row->childs[0]->isEqual(otherClass));
  EXPECT_FALSE(row->childs[1]->isEqual(same));
}

}  // namespace

namespace {

// The guide page's region choice shows the tree of the local region file; the region picked
// there is the one shown and the one the page hands to its completion.
TEST_F(AreaTreeTest, TheGuidePageChoosesItsRegionInTheTree) {
  // The local file and the current region must both be in place before the guide page is made,
  // since its tree and its label are filled from them.
  LocalResourceModel::sharedLocalResourceModel().initWithCommonFile();
  ASSERT_TRUE(HomePageModel::writeRegionsToLocal(tree()));
  HomePageModel::createDefaultRegions();
  // Stays empty until the completion runs, which tells a missing call from a call with an empty
  // region.
  std::optional<fnd::Value> chosen;
  auto guide = ui::make<LoadingPageViewController>();
  guide->configureSelectionBlock([&](const fnd::Value& region, bool) { chosen = region; });
  ui_.push<ui::ViewController>()->presentViewController(guide, false);
  ui_.settle();
  auto view = std::dynamic_pointer_cast<AreaTreeView>(guide->regionTree);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->superview(), guide->regionView.get());
  EXPECT_EQ(shown(*view->thirdTableView), (Names{"市南", "[即墨]"}));
  EXPECT_EQ(guide->regionLabel->text(), "所选区域：山东青岛即墨");

  // A province alone reports nothing; its district does.
  ui_.selectRow(*view->tableView, {0, 1});
  EXPECT_EQ(guide->regionLabel->text(), "所选区域：山东青岛即墨");
  // Choosing 北京 has already moved the city to its first entry, so the third list holds 东城 and its
  // row 0 can be chosen without touching the second list.
  ui_.selectRow(*view->thirdTableView, {0, 0});
  EXPECT_EQ(guide->regionLabel->text(), "所选区域：北京北京东城");
  ui_.tap("确 定");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, sixValues("11", "北京", "1101", "北京", "110101", "东城"));
  LocalResourceModel::attemptDealloc();
}

}  // namespace
