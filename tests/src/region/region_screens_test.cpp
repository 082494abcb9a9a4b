// The region picker and the region alert, the address book and the address editor, driven as a
// shopper would.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sample_region_tree.h"
#include "client_support/session_fixture.h"
#include "kit/Tools.h"
#include "region/AddressBook.h"
#include "region/EditAddressViewController.h"
#include "region/RegionPickers.h"
#include "services/keyboard_manager.h"
#include "storage/LocalResourceModel.h"
#include "ui/gesture.h"

namespace {

using namespace mall;

using region_test::kSampleRegionTree;

// The region file is left out of SetUp because some tests need it missing. Those that need it call
// writeTree first.
class RegionScreensTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    LocalResourceModel::sharedLocalResourceModel().initWithCommonFile();
  }
  void TearDown() override {
    LocalResourceModel::attemptDealloc();
    SessionTest::TearDown();
  }
  // A failed ASSERT ends this function, not its caller: the calling test runs on with the failure
  // recorded.
  static void writeTree() { ASSERT_TRUE(HomePageModel::writeRegionsToLocal(*fnd::parseJson(kSampleRegionTree))); }
  // The store's region list, answered after `delay` seconds.
  static StoreReply treeReply(double delay) {
    return StoreReply{200, std::string(R"({"success":1,"data":)") + kSampleRegionTree + "}", "application/json", {},
                      delay};
  }
};

// Records the index the picker reports on closing: 0 for the cancel button, 1 for the done button.
struct Closing : CustomPickerVDelegate {
  std::vector<int> indexes;
  void actionSheet(CustomPickerV&, int index) override { indexes.push_back(index); }
};

TEST_F(RegionScreensTest, ThePickerCascadesFromItsPreset) {
  writeTree();
  auto delegate = std::make_shared<Closing>();
  // The list argument is empty, so the rows come from the region file. The three texts are the
  // preset province, city and district ids.
  auto picker = CustomPickerV::initWithTitle("省市区选择", delegate, 0, fnd::Value::array(), "16", "173", "2446");
  auto& wheel = *picker->locatePicker;
  EXPECT_EQ(wheel.renderText(), R"("山东" | "青岛" | "即墨")");
  EXPECT_EQ(picker->rName, "即墨");
  EXPECT_EQ(picker->pID, "16") << "the preset id stays until a row is chosen";

  std::vector<std::string> chosen;
  // Null ids are turned into "-" so that a level without a choice can be told from one whose id is
  // an empty text. The names of such levels arrive as empty texts.
  picker->configureBlockPickerRegionBlock([&](const fnd::Value& p, const std::string& pn, const fnd::Value& c,
                                              const std::string& cn, const fnd::Value& r, const std::string& rn) {
    chosen = {fnd::textForm(p), pn, c.is_null() ? "-" : fnd::textForm(c), cn, r.is_null() ? "-" : fnd::textForm(r), rn};
  });
  ASSERT_TRUE(wheel.pick(1, 0));  // 北京: its first city and district
  EXPECT_EQ(wheel.renderText(), R"("北京" | "北京" | "东城")");
  // pick takes the row first and then the column. Back on 山东 the city column starts over, and row
  // 1 of it is 东营.
  ASSERT_TRUE(wheel.pick(0, 0));
  ASSERT_TRUE(wheel.pick(1, 1));  // 东营 has no districts: the district is cleared
  EXPECT_EQ(wheel.numberOfRowsInComponent(2), 0);
  picker->toolBarCanelClick();
  EXPECT_TRUE(chosen.empty()) << "取消 reports no choice";
  picker->toolBarDoneClick();
  EXPECT_EQ(chosen, (std::vector<std::string>{"16", "山东", "3705", "东营", "-", ""}));
  ASSERT_TRUE(wheel.pick(2, 0));  // a province without cities clears both lower levels
  picker->toolBarDoneClick();
  EXPECT_EQ(chosen, (std::vector<std::string>{"71", "台湾", "-", "", "-", ""}));
  EXPECT_EQ(delegate->indexes, (std::vector<int>{0, 1, 1}));

  // Without a delegate nothing is reported.
  auto lone = CustomPickerV::initWithTitle("省市区选择", {}, 0, fnd::Value::array(), "16", "173", "2446");
  bool called = false;
  lone->configureBlockPickerRegionBlock([&](auto&&...) { called = true; });
  lone->toolBarDoneClick();
  EXPECT_FALSE(called);
}

TEST_F(RegionScreensTest, TheAlertHandsOverAChangedRegionOnly) {
  writeTree();
  HomePageModel::createDefaultRegions();
  auto page = ui_.push<ui::ViewController>();
  std::vector<fnd::Value> handed;
  // Each call builds a new alert on the same page, and they all report into handed. The clock
  // moves by kDuration so that the opening animation is over before a button is tapped.
  auto open = [&] {
    auto alert = AreaSelectedAlertView::tableAlertWithContent(*fnd::parseJson(kSampleRegionTree), page->view());
    alert->configureSelectionBlock([&](const UserRegionInfo& r) { handed.push_back(r); });
    alert->show();
    advance(AreaSelectedAlertView::kDuration);
    return alert;
  };
  auto alert = open();
  EXPECT_TRUE(alert->isOpen);
  EXPECT_TRUE(ui_.exists("山东 青岛 即墨"));
  ui_.tap("确定");  // the preset is the current region: only closes
  EXPECT_TRUE(handed.empty());
  // isOpen drops at once, but the view stays on its parent until the closing animation has run for
  // kDuration.
  EXPECT_FALSE(alert->isOpen);
  advance(AreaSelectedAlertView::kDuration);
  EXPECT_EQ(alert->superview(), nullptr);

  alert = open();
  alert->screenTableView->pickerV->locatePicker->pick(1, 0);
  ui_.tap("确定");
  ASSERT_EQ(handed.size(), 1u);
  // Row 1 of the first column also sets the first city and district below it, so all six fields
  // differ from the preset. Ids are handed over as texts.
  EXPECT_EQ(handed[0], (fnd::Value{{"province", "北京"},
                                   {"city", "北京"},
                                   {"area", "东城"},
                                   {"provinceId", "11"},
                                   {"cityId", "1101"},
                                   {"areaId", "110101"}}));
  // This save puts 北京 first in the history and moves the default region to second place, where the
  // next alert's history button finds it. That button hands its region over without 确定.
  HomePageModel::saveUserRegions(handed[0]);
  alert = open();
  alert->clickHistoryTwoButton();  // history 2 is the default region
  EXPECT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[1]["areaId"], "2446");
}

// Without a region file (the launch could not load the tree) the alert asks the store for it: the
// wheel shows in the open alert when it comes; while the store has none, the alert offers nothing.
TEST_F(RegionScreensTest, WithoutARegionFileTheAlertAsksForTheTree) {
  setApiToken("app");
  constexpr const char* kRegions = "/api/app/100/region/list.json";
  auto page = ui_.push<ui::ViewController>();
  bool handed = false;
  auto open = [&] {
    // An empty list as content leaves the alert without a wheel, which is what makes it ask the
    // store.
    auto alert = AreaSelectedAlertView::tableAlertWithContent(fnd::Value::array(), page->view());
    alert->configureSelectionBlock([&](const UserRegionInfo&) { handed = true; });
    alert->show();
    return alert;
  };
  store.reply("GET", kRegions, R"({"success":0,"message":"请稍后再试"})");
  auto alert = open();
  EXPECT_FALSE(alert->screenTableView->pickerV);
  ASSERT_TRUE(waitFor([&] { return store.count("GET", kRegions) == 1; }));
  // With no wheel there is nothing to confirm: the button neither reports nor closes, so the
  // person can wait for the tree.
  alert->clickFinishButton();
  EXPECT_FALSE(handed);
  EXPECT_TRUE(alert->isOpen);
  ASSERT_TRUE(waitFor([&] { return !ui_.toasts().empty(); }));
  EXPECT_FALSE(alert->screenTableView->pickerV);
  alert->removeSelectedAlertView();

  // The 0.2 seconds keep the request open while the second alert appears, so both wait for one
  // answer. The count of 2 below is the refused request plus this shared one.
  store.reply("GET", kRegions, treeReply(0.2));
  alert = open();
  auto second = open();  // one request serves both
  ASSERT_TRUE(waitFor([&] { return alert->screenTableView->pickerV && second->screenTableView->pickerV; }));
  EXPECT_EQ(store.count("GET", kRegions), 2u);
  alert->screenTableView->pickerV->locatePicker->pick(0, 2);
  alert->clickFinishButton();
  EXPECT_TRUE(handed);
}

// ---- The address book ----

// The address book of member 501, logged in.
class AddressBookTest : public RegionScreensTest {
 protected:
  void SetUp() override {
    RegionScreensTest::SetUp();
    setApiToken("app");
    openDatabase();
    storeMember("member-7");
  }
  // data is raw JSON and goes into the envelope unquoted, so it has to be a complete JSON value. A
  // later call replaces the earlier answer for the same path.
  void listReply(const std::string& data) {
    store.reply("GET", "/api/app/100/memberAddress/showAddrList.json", R"({"success":1,"data":)" + data + "}");
  }
  std::shared_ptr<AddressInfoCtr> open() {
    auto page = ui_.push<AddressInfoCtr>();
    EXPECT_TRUE(waitFor([&] { return store.count() > 0; }));
    // The header goes on refreshing until kReloadDelay has passed on the test clock, so each try
    // moves the clock. Rows are read after settle, when the table has been laid out.
    EXPECT_TRUE(waitFor([&] {
      advance(AddressInfoCtr::kReloadDelay);
      return !page->refreshHeader->isRefreshing();
    }));
    ui_.settle();
    return page;
  }
  // The index path is section 0, row i. The cast gives null for a cell of another type. Tests
  // fetch the cell again after a reload, since the table may then show a different object.
  std::shared_ptr<AddressInfoCell> row(AddressInfoCtr& page, int i) {
    return std::dynamic_pointer_cast<AddressInfoCell>(page.tableView->cellForRowAtIndexPath({0, i}));
  }
  // A finger swipe along a row from x0 to x1 (window points) over `seconds`.
  void swipe(AddressInfoCell& cell, double x0, double x1, double seconds) {
    // 38 points below the top edge puts the finger inside the row. After the drag the clock moves
    // 0.3 seconds for the card to slide to its resting place.
    const double y = cell.frameInWindow().y() + 38;
    ui::drag(*ui_.window(), {x0, y}, {x1, y}, 10, seconds);
    ui_.settle();
    advance(0.3);
  }
  // The first record is the default, the second is not; the tap, swipe and delete tests rely on
  // that order.
  static constexpr const char* kTwo =
      R"([{"id":1,"consignee":"张三","mobile":"13800138000","address":"青岛路一号","isDefault":"1"},
          {"id":2,"consignee":"李四","mobile":"13900139000","address":"济南路二号","isDefault":"0"}])";
};

TEST_F(AddressBookTest, TheListComesFromTheServerOrFromTheOpener) {
  listReply("[]");
  open();
  EXPECT_TRUE(ui_.exists("您还没有收货地址"));
  EXPECT_TRUE(ui_.exists("请添加新地址"));

  listReply(kTwo);
  auto page = open();
  EXPECT_FALSE(ui_.exists("您还没有收货地址"));
  EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 2);
  EXPECT_EQ(row(*page, 0)->selectedImageView->image()->name(), "goods_selected");
  EXPECT_EQ(row(*page, 1)->telLabel->text(), "13900139000");

  // An empty list after a pull clears the rows under the empty state.
  listReply("[]");
  page->refreshHeader->beginRefreshing();
  ASSERT_TRUE(waitFor([&] {
    advance(AddressInfoCtr::kReloadDelay);
    return !page->refreshHeader->isRefreshing();
  }));
  EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 0);
  EXPECT_TRUE(ui_.exists("您还没有收货地址"));

  // Handed-in records show at once; the first pull asks the server.
  store.clearRequests();
  auto handed = ui::make<AddressInfoCtr>();
  handed->setAddressList(Tools::arrayToClass<AddressSingleData>(*fnd::parseJson(kTwo)));
  handed->setDefaultID("");
  ui_.pushController(handed);
  advance(0.5);
  EXPECT_EQ(handed->tableView->numberOfRowsInSection(0), 2);
  EXPECT_EQ(store.count(), 0u);
  EXPECT_FALSE(handed->refreshHeader->isRefreshing());
}

TEST_F(AddressBookTest, ATapMakesAnotherAddressTheDefault) {
  listReply(kTwo);
  auto page = open();
  store.reply("POST", "/api/app/100/memberAddress/setDefaultAddr.json", R"({"success":1})");
  store.clearRequests();
  ui_.tap(row(*page, 0));
  EXPECT_EQ(store.count(), 0u) << "already the default";
  ui_.tap(row(*page, 1));
  // The flag is expected to change once the store has answered, which is why the test waits on
  // isDefault instead of reading it right after the tap.
  ASSERT_TRUE(waitFor([&] { return page->userAddressInfoArray[1]->isDefault == "1"; }));
  EXPECT_EQ(store.form("addrId"), "2");
  EXPECT_EQ(page->userAddressInfoArray[0]->isDefault, "0");
  EXPECT_EQ(page->selectedObj, page->userAddressInfoArray[1]);
  ui_.settle();
  EXPECT_EQ(row(*page, 1)->selectedImageView->image()->name(), "goods_selected");
  EXPECT_EQ(row(*page, 0)->selectedImageView->image()->name(), "goods_normal");
}

TEST_F(AddressBookTest, TheSwipeOpensPastItsThresholds) {
  listReply(kTwo);
  auto page = open();
  auto cell = row(*page, 0);
  struct Case {
    double from, to, seconds;
    bool open;
    const char* what;
  };
  // 50 points in 2 seconds pass the 37, half of the open width of 74; 30 points do not. The flick
  // covers 20 points, fewer still, but at 200 points a second, so speed decides there.
  for (const Case& c :
       {Case{300, 250, 2.0, true, "slowly past 37 points"}, Case{300, 270, 2.0, false, "slowly short of 37 points"},
        Case{300, 280, 0.1, true, "a quick flick, however short"}}) {
    swipe(*cell, c.from, c.to, c.seconds);
    EXPECT_EQ(!cell->isContextMenuHidden(), c.open) << c.what;
    EXPECT_EQ(cell->actualContentView->x(), c.open ? -74 : 0) << c.what;
    page->hideMenuOptionsAnimated(false);
    advance(0.1);
  }
  // The card never moves right of its rest nor more than 104 points left.
  ui::TouchDriver finger(*ui_.window());
  const double y = cell->frameInWindow().y() + 38;
  finger.begin({300, y});
  // The finger travels 200 points left but the card stops at -104, 30 past its open place. On the
  // way back the finger ends 70 points right of its start and the card stays at 0.
  for (double x = 290; x >= 100; x -= 10) finger.move({x, y}, 0.05);
  EXPECT_EQ(cell->actualContentView->x(), -104);
  for (double x = 110; x <= 370; x += 10) finger.move({x, y}, 0.05);
  EXPECT_EQ(cell->actualContentView->x(), 0);
  finger.end();
  advance(0.3);
  EXPECT_TRUE(cell->isContextMenuHidden());
}

// A reload closes every row at once, its end coming on the loop's next turn; a finger that opens a
// row before that end has come still finds the row's delete button.
TEST_F(AddressBookTest, ARowOpenedJustAfterAReloadShowsItsDeleteButton) {
  listReply(kTwo);
  auto page = open();
  page->reloadTableCart();
  // Lays the rows out without turning the loop, so the end of the reload's closing is still to
  // come when the finger goes down.
  page->tableView->layoutIfNeeded();
  auto cell = row(*page, 0);
  const double y = cell->frameInWindow().y() + 38;
  ui::drag(*ui_.window(), {300, y}, {200, y}, 10, 0.3);
  ui_.settle();
  advance(0.3);
  EXPECT_FALSE(cell->isContextMenuHidden());
  EXPECT_EQ(cell->actualContentView->x(), -74);
  EXPECT_FALSE(cell->contextMenuView->isHidden());
}

TEST_F(AddressBookTest, OneOpenRowAtATimeAndDelete) {
  listReply(kTwo);
  auto page = open();
  auto first = row(*page, 0), second = row(*page, 1);
  swipe(*first, 300, 200, 0.3);
  ASSERT_FALSE(first->isContextMenuHidden());
  EXPECT_FALSE(page->tableView->isScrollEnabled());
  swipe(*second, 300, 200, 0.3);  // only closes the open row
  EXPECT_TRUE(first->isContextMenuHidden());
  EXPECT_TRUE(second->isContextMenuHidden());
  EXPECT_TRUE(page->tableView->isScrollEnabled());

  store.reply("DELETE", "/api/app/100/memberAddress/deleteAddr.json", R"({"success":1})");
  auto remove = [&](AddressInfoCtr& on, std::size_t left) {
    auto cell = row(on, 0);
    swipe(*cell, 300, 200, 0.3);
    ASSERT_FALSE(cell->isContextMenuHidden());
    ui_.tap(cell->deleteButton);
    ASSERT_TRUE(waitFor([&] { return on.userAddressInfoArray.size() == left; }));
    advance(0.5);  // the row fades out
    ui_.settle();
  };
  remove(*page, 1);
  // The id travels in the query of the DELETE, unlike the form field used for changing the
  // default.
  EXPECT_EQ(store.last().target(), "/api/app/100/memberAddress/deleteAddr.json?addrId=1");
  EXPECT_FALSE(ui_.exists("您还没有收货地址"));
  // Deleting the last address shows the empty state.
  listReply(R"([{"id":2,"consignee":"李四","mobile":"13900139000","address":"济南路二号","isDefault":"1"}])");
  auto last = open();
  remove(*last, 0);
  EXPECT_TRUE(ui_.exists("您还没有收货地址"));
}

// A change of the member's addresses goes on when the book is left before the store answers: the
// store hears it and "OperatingAddressSuccess" is still posted (checkout follows the default by it).
TEST_F(AddressBookTest, AChangeOutlivesTheBookLeftBeforeTheAnswer) {
  struct Case {
    const char* method;
    const char* path;
    const char* operation;  // the broadcast's "addressType"
  };
  const Case cases[] = {{"POST", "/api/app/100/memberAddress/setDefaultAddr.json", "0"},
                        {"DELETE", "/api/app/100/memberAddress/deleteAddr.json", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    listReply(kTwo);
    auto page = open();
    // The answer takes 0.3 seconds, long enough for the page to be popped and released before it
    // comes.
    store.reply(c.method, c.path, StoreReply{200, R"({"success":1})", "application/json", {}, 0.3});
    notes().clear();
    // Row 1 is not the default; a tap on row 0 would send nothing.
    auto cell = row(*page, 1);
    // Compared as std::string, because == on two char pointers compares addresses.
    if (std::string(c.method) == "POST") {
      ui_.tap(cell);
    } else {
      swipe(*cell, 300, 200, 0.3);
      ui_.tap(cell->deleteButton);
    }
    ui_.navigation()->popViewControllerAnimated(false);
    page.reset();
    ASSERT_TRUE(waitFor([&] { return !notes().named(kOperatingAddressSuccess).empty(); }));
    EXPECT_EQ(store.count(c.method, c.path), 1u);
    const auto heard = notes().named(kOperatingAddressSuccess);
    EXPECT_EQ(heard.front().userInfo.get<std::string>(kAddressTypeKey), c.operation);
  }
}

TEST_F(AddressBookTest, AnAddressAddedInTheEditorJoinsTheList) {
  writeTree();
  listReply("[]");
  auto page = open();
  EXPECT_TRUE(sdk::KeyboardManager::sharedManager().enable);
  ui_.tap("新建地址");
  // A plain pointer to the page on top; it does not keep the editor alive, so it must not be used
  // once the editor has closed.
  auto* editor = dynamic_cast<EditAddressViewController*>(ui_.top());
  ASSERT_TRUE(editor);
  EXPECT_FALSE(editor->isHaveAddress);
  EXPECT_FALSE(sdk::KeyboardManager::sharedManager().enable);

  auto table = editor->addressTableView;
  // Row 0 is the name, 1 the phone, 2 the region and 3 the address text. A lambda, so that each
  // use fetches the cell the table shows at that moment.
  auto field = [&](int row) {
    return std::dynamic_pointer_cast<EditAddressCell>(table->cellForRowAtIndexPath({0, row}));
  };
  ui_.type(field(0)->inputTField, "王五");
  ui_.type(field(1)->inputTField, "13700137000");
  ui_.tap("完成");
  EXPECT_EQ(ui_.toasts().back(), "请选择省市区");
  ui_.selectRow(*table, {0, 2});
  ASSERT_TRUE(editor->pickerV);
  EXPECT_EQ(editor->pickerV->locatePicker->renderText(), R"("山东" | "青岛" | "即墨")");
  editor->pickerV->locatePicker->pick(0, 2);
  editor->pickerV->toolBarDoneClick();
  ui_.settle();
  EXPECT_TRUE(ui_.exists("山东 青岛 市南"));
  EXPECT_EQ(field(0)->inputTField->text(), "王五") << "typed texts stay";
  ui_.type(field(3)->addressTextView, "香港中路八号");

  store.reply("POST", "/api/app/100/memberAddress/addAddr.json", R"({"success":1,"data":"88"})");
  ui_.tap("完成");
  // The store's list is still answered with "[]", so this record can only come from the editor
  // passing it on, not from a reload.
  ASSERT_TRUE(waitFor([&] { return page->userAddressInfoArray.size() == 1; }));
  EXPECT_EQ(store.form("regionId"), "2440");
  EXPECT_EQ(store.form("regionName"), "山东 青岛 市南");
  ui_.settle();
  EXPECT_EQ(ui_.top(), page.get()) << "the editor closed";
  EXPECT_TRUE(sdk::KeyboardManager::sharedManager().enable) << "the keyboard manager is back on";
  EXPECT_FALSE(ui_.exists("您还没有收货地址"));
  EXPECT_EQ(page->userAddressInfoArray[0]->isDefault, "1");
}

// The region row tapped before the tree is there: the tree is asked for and the wheel opens when
// it comes, unless the person has gone on to another row meanwhile.
class EditorWithoutTreeTest : public AddressBookTest {
 protected:
  static constexpr const char* kRegions = "/api/app/100/region/list.json";
  std::shared_ptr<EditAddressViewController> editor;
  // The delay of 0.3 seconds leaves room for another tap before the tree arrives. The null check
  // proves that no region file is there yet, and the first tap on row 2 sends the request.
  void SetUp() override {
    AddressBookTest::SetUp();
    store.reply("GET", kRegions, treeReply(0.3));
    editor = ui_.push<EditAddressViewController>();
    ASSERT_EQ(HomePageModel::getRegionsFromLocal(), nullptr);
    ui_.selectRow(*editor->addressTableView, {0, 2});
    EXPECT_FALSE(editor->pickerV);
  }
};

TEST_F(EditorWithoutTreeTest, TheWheelOpensWhenTheTreeComes) {
  ui_.selectRow(*editor->addressTableView, {0, 2});  // tapped again meanwhile: one request
  ASSERT_TRUE(waitFor([&] { return editor->pickerV != nullptr; }));
  EXPECT_EQ(store.count("GET", kRegions), 1u);
  EXPECT_EQ(editor->pickerV->locatePicker->renderText(), R"("山东" | "青岛" | "即墨")");
}

TEST_F(EditorWithoutTreeTest, AnotherRowTappedMeanwhileKeepsTheWheelClosed) {
  ui_.selectRow(*editor->addressTableView, {0, 0});
  // The tree must be in before the wheel's absence says anything; settle then gives a wheel that
  // would open late its chance.
  ASSERT_TRUE(waitFor([&] { return HomePageModel::getRegionsFromLocal() != nullptr; }));
  ui_.settle();
  EXPECT_FALSE(editor->pickerV);
  ui_.selectRow(*editor->addressTableView, {0, 2});  // now at once
  EXPECT_TRUE(editor->pickerV);
}

TEST_F(AddressBookTest, TheEditorMovesOnSmallScreensAndDefaultsEmptyIds) {
  writeTree();
  // Set before the editor is made, and reset at the end because the main screen is shared with the
  // other tests of the process.
  ui::Screen::main().setSize({320, 480});
  auto record = std::make_shared<AddressSingleData>();
  record->id = "5";
  // The province is given, while "0" and an empty text both count as no id; the editor fills these
  // two with 173 and 2446.
  record->provinceId = "16";
  record->cityId = "0";
  record->regionId = "";
  auto editor = ui::make<EditAddressViewController>();
  editor->setIsEditAddress(true);
  editor->setAddressData(record);
  ui_.pushController(editor);
  EXPECT_EQ(editor->cityID, "173");
  EXPECT_EQ(editor->regionID, "2446");
  const double y = editor->view()->y();
  auto address = std::dynamic_pointer_cast<EditAddressCell>(editor->addressTableView->cellForRowAtIndexPath({0, 3}));
  // Editing the address moves the page up by 120 points. The first viewTapped brings it back; the
  // second has to leave it there, or the page would sink 120 points too low.
  ui_.tap(address->addressTextView);
  advance(0.3);
  EXPECT_EQ(editor->view()->y(), y - 120);
  editor->viewTapped();
  advance(0.3);
  EXPECT_EQ(editor->view()->y(), y);
  editor->viewTapped();
  advance(0.3);
  EXPECT_EQ(editor->view()->y(), y) << "a page that is not up stays";
  // The band the page could put above its rows: as wide as its table.
  auto band = editor->createHeadViewForTable();
  EXPECT_EQ(band->frame(), (ui::Rect{0, 0, 320, 16}));
  EXPECT_EQ(band->backgroundColor(), ui::Color::hex("f2f2f2"));
  ui::Screen::main().reset();
}

}  // namespace
