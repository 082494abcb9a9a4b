#include "ui/table_view.h"
#include "ui/collection_view.h"
#include "ui/gesture.h"
#include "ui/render.h"
#include "ui_fixture.h"

using namespace ui;

namespace ui {
// Index paths print as section.row in failure messages.
inline void PrintTo(const IndexPath& p, std::ostream* os) { *os << p.section << "." << p.row; }
}  // namespace ui

namespace {

// A data source and delegate that counts what it is asked.
class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<int> counts{30};
  std::map<std::string, int> asked;
  std::vector<IndexPath> cellsAsked, selected;
  std::vector<std::shared_ptr<TableViewCell>> made;
  bool editable = false;
  std::vector<IndexPath> committed;

  int numberOfSectionsInTableView(TableView&) override {
    ++asked["sections"];
    return static_cast<int>(counts.size());
  }
  int numberOfRowsInSection(TableView&, int s) override {
    ++asked["rows"];
    return counts[static_cast<std::size_t>(s)];
  }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath p) override {
    cellsAsked.push_back(p);
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    if (!cell) {
      cell = make<TableViewCell>(TableViewCellStyle::Value1, "row");
      made.push_back(cell);
    }
    cell->textLabel()->setText("row " + std::to_string(p.section) + "." + std::to_string(p.row));
    return cell;
  }
  std::optional<std::string> titleForHeaderInSection(TableView&, int s) override {
    ++asked["title"];
    return "Section " + std::to_string(s);
  }
  std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath) override {
    ++asked["height"];
    return 50;
  }
  void didSelectRowAtIndexPath(TableView&, IndexPath p) override { selected.push_back(p); }
  bool canEditRowAtIndexPath(TableView&, IndexPath) override { return editable; }
  std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, IndexPath) override {
    return "移除";
  }
  void commitEditingStyle(TableView& t, TableViewCellEditingStyle, IndexPath p) override {
    committed.push_back(p);
    --counts[static_cast<std::size_t>(p.section)];
    t.deleteRowsAtIndexPaths({p});
  }
};

}  // namespace

class Tables : public UiTest {
 protected:
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<TableView> table;
  void SetUp() override {
    UiTest::SetUp();
    auto vc = make<ViewController>();
    ui_.show(vc);
    table = make<TableView>(Rect(0, 0, 375, 667));
    table->setDataSource(rows);
    table->setDelegate(rows);
    vc->view()->addSubview(table);
  }
};

TEST_F(Tables, MaterialisesOnlyVisibleRowsAndAsksCountsAndHeightsOncePerLoad) {
  auto cells = table->visibleCells();
  // Below the 22-point header, rows 0..12 reach into the 667 points.
  EXPECT_EQ(cells.size(), 13u);
  EXPECT_EQ(rows->cellsAsked.size(), 13u);
  EXPECT_EQ(rows->asked["sections"], 1);
  EXPECT_EQ(rows->asked["rows"], 1);
  EXPECT_EQ(rows->asked["height"], 30);
  EXPECT_EQ(table->contentSize().height, 22 + 30 * 50);
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), Rect(0, 22 + 100, 375, 50));
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 22 + 125}), (IndexPath{0, 2}));
  EXPECT_EQ(table->indexPathForCell(*cells[2]), (IndexPath{0, 2}));

  // Scrolling materialises the new rows with parked cells: 14 rows show now, so one more cell.
  rows->cellsAsked.clear();
  table->setContentOffset({0, 500});
  table->layoutIfNeeded();
  EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 9}));
  EXPECT_EQ(rows->made.size(), 14u);
  EXPECT_EQ(rows->asked["rows"], 1);
}

TEST_F(Tables, AReloadedVisibleRowGetsItsOwnCellBack) {
  table->layoutIfNeeded();
  auto before = table->cellForRowAtIndexPath({0, 3});
  rows->cellsAsked.clear();
  table->reloadRowsAtIndexPaths({{0, 3}});
  EXPECT_EQ(rows->cellsAsked, (std::vector<IndexPath>{{0, 3}}));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), before);

  auto row5 = table->cellForRowAtIndexPath({0, 5});
  table->reloadData();
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 5}), row5);
  EXPECT_EQ(rows->asked["sections"], 3);  // first load, the row reload, the full reload
}

TEST_F(Tables, PlainHeadersFloatAndAHeaderOffScreenIsNotThere) {
  rows->counts = {10, 10, 10};
  table->layoutIfNeeded();
  EXPECT_TRUE(table->headerViewForSection(0));
  EXPECT_TRUE(table->headerViewForSection(1));  // 22 + 500 + 22 < 667
  EXPECT_FALSE(table->headerViewForSection(2));
  // Scrolled into section 1: its header sticks to the top, section 0's is gone.
  table->setContentOffset({0, 700});
  EXPECT_FALSE(table->headerViewForSection(0));
  auto h1 = table->headerViewForSection(1);
  ASSERT_TRUE(h1);
  EXPECT_EQ(h1->frame().y(), 700);
  EXPECT_NE(ui_.screen().find("Label \"Section 1\""), std::string::npos) << ui_.screen();
}

namespace {

// Orders as sections: the order number in the header, its goods as rows, the total and a
// "去支付" button in the footer.
class Orders : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<int> paid;
  int numberOfSectionsInTableView(TableView&) override { return 2; }
  int numberOfRowsInSection(TableView&, int) override { return 2; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath p) override {
    auto cell = make<TableViewCell>();
    cell->textLabel()->setText("商品" + std::to_string(p.section + 1) + "." + std::to_string(p.row + 1));
    return cell;
  }
  std::optional<double> heightForHeaderInSection(TableView&, int) override { return 40; }
  std::optional<double> heightForFooterInSection(TableView&, int) override { return 50; }
  std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath) override { return 60; }
  std::shared_ptr<View> viewForHeaderInSection(TableView&, int s) override {
    auto header = make<View>(Rect(0, 0, 375, 40));
    auto number = make<Label>(Rect(15, 0, 200, 40));
    number->setText("订单号:" + std::to_string(s + 1));
    header->addSubview(number);
    return header;
  }
  std::shared_ptr<View> viewForFooterInSection(TableView&, int s) override {
    auto footer = make<View>(Rect(0, 0, 375, 50));
    auto total = make<Label>(Rect(15, 0, 200, 50));
    total->setText("合计" + std::to_string(s + 1));
    footer->addSubview(total);
    auto pay = make<Button>(ButtonType::Custom, Rect(280, 10, 80, 30));
    pay->setTitle("去支付", ControlState::Normal);
    pay->addTarget(nullptr, [this, s](Control&) { paid.push_back(s); }, ControlEvent::TouchUpInside);
    footer->addSubview(pay);
    return footer;
  }
};

}  // namespace

// The text reads a table as it looks, section by section: header, rows, footer. The table still
// draws its headers and footers over its rows, and each number taps what its line shows.
TEST_F(Tables, TheTextReadsEachSectionsHeaderRowsAndFooterInTurn) {
  auto orders = std::make_shared<Orders>();
  auto grouped = make<TableView>(Rect(0, 0, 375, 667), TableViewStyle::Grouped);
  grouped->setDataSource(orders);
  grouped->setDelegate(orders);
  table->superview()->addSubview(grouped);
  const RenderedScreen shown = renderTree(*ui_.window());
  const std::string expected =
      "Label \"订单号:1\"\n"
      "[1] Cell\n"
      "  Label \"商品1.1\"\n"
      "[2] Cell\n"
      "  Label \"商品1.2\"\n"
      "Label \"合计1\"\n"
      "[3] Button \"去支付\"\n"
      "Label \"订单号:2\"\n"
      "[4] Cell\n"
      "  Label \"商品2.1\"\n"
      "[5] Cell\n"
      "  Label \"商品2.2\"\n"
      "Label \"合计2\"\n"
      "[6] Button \"去支付\"\n";
  EXPECT_NE(shown.text.find(expected), std::string::npos) << shown.text;
  auto drawnAt = [&](const std::shared_ptr<View>& v) {
    const auto& drawn = grouped->subviews();
    return std::find(drawn.begin(), drawn.end(), v) - drawn.begin();
  };
  EXPECT_LT(drawnAt(grouped->cellForRowAtIndexPath({1, 1})), drawnAt(grouped->headerViewForSection(0)));
  ASSERT_GE(shown.tappable.size(), 6u);
  ui_.tap(shown.tappable[5].lock());
  ui_.tap(shown.tappable[2].lock());
  EXPECT_EQ(orders->paid, (std::vector<int>{1, 0}));

  // A plain table's header floating over the top rows of its section still reads before them.
  grouped->removeFromSuperview();
  rows->counts = {10, 10};
  table->reloadData();
  table->setContentOffset({0, 22 + 500 + 32});
  const std::string plain = renderTree(*ui_.window()).text;
  ASSERT_NE(plain.find("Label \"Section 1\""), std::string::npos) << plain;
  EXPECT_LT(plain.find("Label \"Section 1\""), plain.find("Label \"row 1.0\"")) << plain;
}

TEST_F(Tables, InsertAndDeleteAreCheckedAgainstTheDataSource) {
  table->layoutIfNeeded();
  auto row4 = table->cellForRowAtIndexPath({0, 4});
  rows->counts[0] = 31;
  table->insertRowsAtIndexPaths({{0, 1}});
  // Row 4 moved down to 5 with its cell.
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 5}), row4);
  EXPECT_EQ(table->numberOfRowsInSection(0), 31);

  // The data source forgot to drop a row: refused, the table keeps its rows.
  try {
    table->deleteRowsAtIndexPaths({{0, 0}});
    ADD_FAILURE() << "no error";
  } catch (const InconsistencyError& e) {
    EXPECT_NE(std::string(e.what()).find("invalid number of rows in section 0"), std::string::npos) << e.what();
  }
  EXPECT_EQ(table->numberOfRowsInSection(0), 31);

  rows->counts = {31, 2};
  table->beginUpdates();
  table->insertSections({1});
  table->endUpdates();
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_THROW(table->deleteSections({1}), InconsistencyError);
}

TEST_F(Tables, SectionsAppendedAfterTheLastAreTheOnlyOnesAskedForAndLieAsAfterAReload) {
  rows->counts = {3, 2};
  table->reloadData();
  table->layoutIfNeeded();
  table->setContentOffset({0, 40});
  rows->asked.clear();
  rows->counts = {3, 2, 4, 1};
  table->insertSections({2, 3});
  EXPECT_EQ(rows->asked["rows"], 2);
  EXPECT_EQ(rows->asked["height"], 5);
  EXPECT_EQ(table->contentOffset().y, 40);
  const Rect appended = table->rectForRowAtIndexPath({3, 0});
  const double height = table->contentSize().height;
  table->reloadData();
  EXPECT_EQ(table->rectForRowAtIndexPath({3, 0}), appended);
  EXPECT_EQ(table->contentSize().height, height);
}

TEST_F(Tables, RowsAppendedAfterTheLastOfTheirSectionsAreTheOnlyOnesAskedForAndLieAsAfterAReload) {
  rows->counts = {3, 2};
  table->reloadData();
  table->layoutIfNeeded();
  table->setContentOffset({0, 40});
  const auto shownBelow = table->cellForRowAtIndexPath({1, 0});
  ASSERT_TRUE(shownBelow);
  rows->asked.clear();
  rows->cellsAsked.clear();
  rows->counts = {5, 3};
  table->insertRowsAtIndexPaths({{0, 3}, {0, 4}, {1, 2}});
  EXPECT_EQ(rows->asked["height"], 3) << "only the new rows";
  EXPECT_EQ(rows->asked["title"], 2) << "the touched sections' headers, asked again";
  EXPECT_EQ(table->contentOffset().y, 40);
  // The rows shown before keep their cells (section 1 moved down); only new rows are asked for.
  EXPECT_EQ(table->cellForRowAtIndexPath({1, 0}), shownBelow);
  EXPECT_EQ(std::set<IndexPath>(rows->cellsAsked.begin(), rows->cellsAsked.end()),
            (std::set<IndexPath>{{0, 3}, {0, 4}, {1, 2}}));
  const Rect appended = table->rectForRowAtIndexPath({1, 2});
  const double height = table->contentSize().height;
  table->reloadData();
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 2}), appended);
  EXPECT_EQ(table->contentSize().height, height);

  // Rows the data source does not have are refused as any other update; the table keeps its rows.
  EXPECT_THROW(table->insertRowsAtIndexPaths({{1, 3}}), InconsistencyError);
  EXPECT_EQ(table->numberOfRowsInSection(1), 3);
}

TEST_F(Tables, UserSelectionAndSwipeToDelete) {
  table->layoutIfNeeded();
  ui_.tap(table->cellForRowAtIndexPath({0, 2}));
  ui_.selectRow(*table, {0, 20});  // scrolled into view first
  EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 2}, {0, 20}}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 20}));
  table->selectRowAtIndexPath(IndexPath{0, 1}, false, TableViewScrollPosition::None);  // from code: no delegate
  EXPECT_EQ(rows->selected.size(), 2u);
  // A row half under a bar is tapped where it shows.
  auto bar = make<View>(Rect(0, 0, 375, 40));
  bar->setBackgroundColor(Color::whiteColor());
  ui_.window()->addSubview(bar);
  std::shared_ptr<TableViewCell> straddling;
  for (auto& c : table->visibleCells())
    if (c->frameInWindow().minY() < 40 && c->frameInWindow().maxY() > 40) straddling = c;
  ASSERT_TRUE(straddling);
  ui_.tap(straddling);
  EXPECT_EQ(rows->selected.back(), table->indexPathForCell(*straddling));
  rows->selected.pop_back();
  bar->removeFromSuperview();

  EXPECT_FALSE(table->swipeToDelete({0, 3}));
  rows->editable = true;
  EXPECT_EQ(table->swipeToDelete({0, 3}), "移除");
  EXPECT_TRUE(table->confirmDelete());
  EXPECT_EQ(rows->committed, (std::vector<IndexPath>{{0, 3}}));
  EXPECT_EQ(table->numberOfRowsInSection(0), 29);
}

// A finger swiping an editable row to the left shows the confirmation at the row's right end, in
// its cell; a tap elsewhere on the table or a swipe to the right only closes it, and a tap on it
// deletes the row. An upward drag or a row that cannot be edited shows nothing.
TEST_F(Tables, AFingerSwipeShowsTheRowsDeleteConfirmation) {
  table->layoutIfNeeded();
  auto swipe = [&](IndexPath path, double dx, double dy = 0) {
    const Rect r = table->cellForRowAtIndexPath(path)->frameInWindow();
    drag(*ui_.window(), {r.midX(), r.midY()}, {r.midX() + dx, r.midY() + dy}, 6, 0.1);
  };
  swipe({0, 2}, -150);
  EXPECT_FALSE(table->deleteConfirmationButton()) << "the row cannot be edited";
  rows->editable = true;
  swipe({0, 2}, -20, -150);
  EXPECT_FALSE(table->deleteConfirmationButton()) << "an upward drag scrolls";
  table->setContentOffset({0, 0});

  swipe({0, 2}, -150);
  auto button = table->deleteConfirmationButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->currentTitle(), "移除");
  EXPECT_EQ(button->superview(), table->cellForRowAtIndexPath({0, 2}).get());
  EXPECT_EQ(button->frameInWindow().maxX(), 375);
  ui_.tap(table->cellForRowAtIndexPath({0, 5}));
  EXPECT_FALSE(table->deleteConfirmationButton());
  EXPECT_TRUE(rows->selected.empty()) << "the tap only closed the confirmation";
  swipe({0, 2}, -150);
  swipe({0, 2}, 150);
  EXPECT_FALSE(table->deleteConfirmationButton());
  EXPECT_TRUE(rows->committed.empty());

  swipe({0, 4}, -150);
  ASSERT_TRUE(table->deleteConfirmationButton());
  ui_.tap(table->deleteConfirmationButton());
  EXPECT_EQ(rows->committed, (std::vector<IndexPath>{{0, 4}}));
  EXPECT_FALSE(table->deleteConfirmationButton());
}

namespace {

class Items : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  int count = 7;
  std::vector<IndexPath> selected;
  int numberOfItemsInSection(CollectionView&, int) override { return count; }
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& c, IndexPath p) override {
    return c.dequeueReusableCellWithReuseIdentifier("item", p);
  }
  std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& c, const std::string& kind,
                                                                            IndexPath p) override {
    return c.dequeueReusableSupplementaryViewOfKind(kind, "head", p);
  }
  void didSelectItemAtIndexPath(CollectionView&, IndexPath p) override { selected.push_back(p); }
};

}  // namespace

TEST_F(Tables, FlowLayoutPlacesItemsInLinesWithInsetsAndHeaders) {
  auto layout = std::make_shared<CollectionViewFlowLayout>();
  layout->itemSize = {100, 80};
  layout->minimumInteritemSpacing = 10;
  layout->minimumLineSpacing = 5;
  layout->sectionInset = {10, -5, 10, -5};
  layout->headerReferenceSize = {0, 40};
  auto items = std::make_shared<Items>();
  auto c = make<CollectionView>(Rect(0, 0, 320, 400), layout);
  c->registerClass<CollectionViewCell>("item");
  c->registerSupplementaryClass<CollectionReusableView>(CollectionElementKindSectionHeader, "head");
  c->setDataSource(items);
  c->setDelegate(items);
  ui_.window()->addSubview(c);
  // Width 330 inside the negative insets: three items a line, the spare 10 spread between them.
  EXPECT_EQ(*c->frameForItemAtIndexPath({0, 0}), Rect(-5, 50, 100, 80));
  EXPECT_EQ(*c->frameForItemAtIndexPath({0, 1}), Rect(110, 50, 100, 80));
  EXPECT_EQ(*c->frameForItemAtIndexPath({0, 3}), Rect(-5, 135, 100, 80));
  // The last line keeps the minimum spacing.
  EXPECT_EQ(*c->frameForItemAtIndexPath({0, 6}), Rect(-5, 220, 100, 80));
  EXPECT_EQ(c->contentSize().height, 40 + 10 + 3 * 80 + 2 * 5 + 10);
  EXPECT_TRUE(c->supplementaryViewForElementKind(CollectionElementKindSectionHeader, 0));
  EXPECT_EQ(c->visibleCells().size(), 7u);

  ui_.tap(c->cellForItemAtIndexPath({0, 4}));
  EXPECT_EQ(items->selected, (std::vector<IndexPath>{{0, 4}}));

  layout->scrollDirection = ScrollDirection::Horizontal;
  layout->sectionInset = {};
  layout->headerReferenceSize = {};
  c->setCollectionViewLayout(layout);
  // Columns of four (4 × 80 + 3 × 5 < 400), then the next column.
  EXPECT_EQ(*c->frameForItemAtIndexPath({0, 4}), Rect(105, 0, 100, 80));
}

namespace {

// Two sections of three items each, two a line, the second item of a line taller than the first
// (so that it starts higher, the line's items centred on it); labelled headers and footers.
class Shelves : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  int numberOfSectionsInCollectionView(CollectionView&) override { return 2; }
  int numberOfItemsInSection(CollectionView&, int) override { return 3; }
  std::optional<Size> sizeForItemAtIndexPath(CollectionView&, IndexPath p) override {
    return Size{150, p.row % 2 ? 60.0 : 40.0};
  }
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& c, IndexPath p) override {
    auto cell = c.dequeueReusableCellWithReuseIdentifier("item", p);
    auto name = make<Label>(Rect(0, 0, 150, 20));
    name->setText("物" + std::to_string(p.section + 1) + "." + std::to_string(p.row + 1));
    cell->contentView().addSubview(name);
    return cell;
  }
  std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& c, const std::string& kind,
                                                                            IndexPath p) override {
    auto v = c.dequeueReusableSupplementaryViewOfKind(kind, "edge", p);
    auto name = make<Label>(Rect(0, 0, 150, 20));
    name->setText((kind == CollectionElementKindSectionHeader ? "区" : "尾") + std::to_string(p.section + 1));
    v->addSubview(name);
    return v;
  }
};

}  // namespace

// A collection reads as it looks too: each section's header, its items line by line, its footer.
TEST_F(Tables, ACollectionReadsEachSectionsHeaderItemsAndFooterInTurn) {
  auto layout = std::make_shared<CollectionViewFlowLayout>();
  layout->headerReferenceSize = {0, 30};
  layout->footerReferenceSize = {0, 30};
  auto shelves = std::make_shared<Shelves>();
  auto c = make<CollectionView>(Rect(0, 0, 320, 600), layout);
  c->registerClass<CollectionViewCell>("item");
  for (const char* kind : {CollectionElementKindSectionHeader, CollectionElementKindSectionFooter})
    c->registerSupplementaryClass<CollectionReusableView>(kind, "edge");
  c->setDataSource(shelves);
  c->setDelegate(shelves);
  ui_.window()->addSubview(c);
  const std::string text = renderTree(*ui_.window()).text;
  std::size_t at = 0;
  for (const char* name : {"区1", "物1.1", "物1.2", "物1.3", "尾1", "区2", "物2.1", "物2.2", "物2.3", "尾2"}) {
    const std::size_t found = text.find("Label \"" + std::string(name) + "\"");
    ASSERT_NE(found, std::string::npos) << name << "\n" << text;
    EXPECT_GT(found, at) << name << "\n" << text;
    at = found;
  }
}

namespace {

// Sections of items, optionally of sizes that vary by item (small ones in section 1, whose lines
// then step backwards under a negative line spacing), with headers and footers; records the cells
// it is asked for.
class Grid : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  std::vector<int> counts{120, 40, 120};
  bool varied = false;
  double lineSpacing = 10;
  std::vector<IndexPath> cellsAsked;
  int numberOfSectionsInCollectionView(CollectionView&) override { return static_cast<int>(counts.size()); }
  int numberOfItemsInSection(CollectionView&, int s) override { return counts[static_cast<std::size_t>(s)]; }
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& c, IndexPath p) override {
    cellsAsked.push_back(p);
    return c.dequeueReusableCellWithReuseIdentifier("item", p);
  }
  std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& c, const std::string& kind,
                                                                            IndexPath p) override {
    return c.dequeueReusableSupplementaryViewOfKind(kind, "edge", p);
  }
  std::optional<Size> sizeForItemAtIndexPath(CollectionView&, IndexPath p) override {
    if (!varied) return std::nullopt;
    double side = p.section == 1 ? 20 + p.row % 10 : 30 + (p.row * 37) % 70;
    return Size{side, side};
  }
  std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, int) override { return lineSpacing; }
};

struct GridCase {
  const char* name;
  ScrollDirection direction;
  bool varied;
  double lineSpacing;
};

}  // namespace

// What scrolling materialises, and which item a point hits, agree with every item's frame tested
// one by one: across whole grids, in both directions, with overlapping lines too.
TEST_F(Tables, CollectionMaterialisesExactlyTheItemsInViewWhereverItIsScrolled) {
  const GridCase cases[] = {{"vertical", ScrollDirection::Vertical, false, 10},
                            {"horizontal", ScrollDirection::Horizontal, false, 10},
                            {"varied sizes, overlapping lines", ScrollDirection::Vertical, true, -50}};
  for (const auto& gc : cases) {
    SCOPED_TRACE(gc.name);
    const bool vertical = gc.direction == ScrollDirection::Vertical;
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->scrollDirection = gc.direction;
    layout->itemSize = {100, 80};
    layout->headerReferenceSize = {40, 40};
    layout->footerReferenceSize = {20, 20};
    layout->sectionInset = {5, 5, 5, 5};
    auto grid = std::make_shared<Grid>();
    grid->varied = gc.varied;
    grid->lineSpacing = gc.lineSpacing;
    const Rect frame(0, 0, 320, 400);
    auto c = make<CollectionView>(frame, layout);
    c->registerClass<CollectionViewCell>("item");
    c->registerSupplementaryClass<CollectionReusableView>(CollectionElementKindSectionHeader, "edge");
    c->registerSupplementaryClass<CollectionReusableView>(CollectionElementKindSectionFooter, "edge");
    c->setDataSource(grid);
    c->setDelegate(grid);
    ui_.window()->addSubview(c);
    c->layoutIfNeeded();
    const double length = vertical ? c->contentSize().height : c->contentSize().width;
    ASSERT_GT(length, 1500);

    // Every header and footer where it lies, from a view long enough to show them all (the lines
    // across the scrolling axis stay as they are).
    std::map<std::pair<std::string, int>, Rect> edges;
    c->setFrame(vertical ? Rect(0, 0, 320, length) : Rect(0, 0, length, 400));
    for (int s = 0; s < 3; ++s)
      for (const char* kind : {CollectionElementKindSectionHeader, CollectionElementKindSectionFooter})
        if (auto v = c->supplementaryViewForElementKind(kind, s)) edges[{kind, s}] = v->frame();
    ASSERT_EQ(edges.size(), 6u);
    c->setFrame(frame);

    std::vector<IndexPath> shown = c->indexPathsForVisibleItems();
    for (double at = 0; at < length; at += 173) {
      c->setContentOffset(vertical ? Point{0, at} : Point{at, 0});
      grid->cellsAsked.clear();
      c->layoutIfNeeded();
      const Rect vis = c->bounds();
      std::vector<IndexPath> expected, fresh;
      for (int s = 0; s < 3; ++s)
        for (int i = 0; i < grid->counts[static_cast<std::size_t>(s)]; ++i)
          if (c->frameForItemAtIndexPath({s, i})->intersects(vis)) {
            expected.push_back({s, i});
            if (!std::count(shown.begin(), shown.end(), IndexPath{s, i})) fresh.push_back({s, i});
          }
      ASSERT_EQ(c->indexPathsForVisibleItems(), expected) << "at " << at;
      EXPECT_EQ(grid->cellsAsked, fresh) << "only the items that came into view are asked for, at " << at;
      for (auto& [key, place] : edges)
        EXPECT_EQ(c->supplementaryViewForElementKind(key.first, key.second) != nullptr, place.intersects(vis))
            << key.first << " " << key.second << " at " << at;
      shown = expected;

      // A point hits the first item, in section and item order, whose frame holds it.
      for (double dx = 0; dx < vis.width(); dx += 29)
        for (double dy = 0; dy < vis.height(); dy += 31) {
          const Point p{vis.minX() + dx, vis.minY() + dy};
          std::optional<IndexPath> hit;
          for (int s = 0; s < 3 && !hit; ++s)
            for (int i = 0; i < grid->counts[static_cast<std::size_t>(s)] && !hit; ++i)
              if (c->frameForItemAtIndexPath({s, i})->contains(p)) hit = IndexPath{s, i};
          ASSERT_EQ(c->indexPathForItemAtPoint(p), hit) << p.x << "," << p.y;
        }
    }
    c->removeFromSuperview();
  }
}
