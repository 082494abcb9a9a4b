/*
 * Keeps three linked lists in step, where each column's nodes are the children of the row chosen
 * in the column before. The presets are found by id from the stored region, going down level by
 * level. A tap then runs from didSelectRowAtIndexPath through chooseCity to chooseDistrict, each
 * step refilling what lies below it. The lists share one data source and delegate, this view, so
 * the callbacks tell them apart by address. The rows, names and ids chosen are members that
 * passRegionsAllInfo hands to the delegate.
 */
#include "region/AreaTreeView.h"

#include <utility>

#include "kit/ColorExtensions.h"
#include "region/RegionTreeNodes.h"
#include "ui/application.h"

namespace mall {

// ---- AreaTreeCell ----

AreaTreeCell::AreaTreeCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  labelTitle = ui::make<ui::Label>(ui::Rect(10, 0, ui::Screen::main().bounds().width() / 3, kHeight));
  labelTitle->setTextColor(ui::Color::darkGrayColor());
  contentView().addSubview(labelTitle);
  lineLabel = ui::make<ui::View>(ui::Rect());
  lineLabel->setBackgroundColor(ui::Color::lightGrayColor());
  contentView().addSubview(lineLabel);
}

void AreaTreeCell::fillWithNode(const fnd::Value& node, std::int32_t cellType) {
  if (!node.is_object()) return;
  setCellStypeWithType(cellType, 0);
  labelTitle->setText(regionNodeName(node));
}

// Both arguments are ignored: a cell of any level shows no accessory.
void AreaTreeCell::setCellStypeWithType(std::int32_t, double) { accessoryType = ui::TableViewCellAccessoryType::None; }

// ---- AreaTreeView ----

AreaTreeView::AreaTreeView(const ui::Rect& frame) : ui::View(frame) {}

// Filling is a second step because build calls shared(), which needs a view already owned by a
// shared pointer; the constructor is too early for that.
std::shared_ptr<AreaTreeView> AreaTreeView::initWithFrame(const ui::Rect& frame, const fnd::Value& nodes) {
  auto view = ui::make<AreaTreeView>(frame);
  view->build(nodes);
  return view;
}

// The columns are filled before the lists are created, so the lists find their rows at first load.
// An empty tree still gets its three lists, which updateDataForRegions can fill later.
void AreaTreeView::build(const fnd::Value& nodes) {
  userSelectedRegion = HomePageModel::isUserHasRegionsInfo();
  if (nodes.is_array() && !nodes.empty()) {
    nodesArray = nodes;
    if (userSelectedRegion) {
      // The current region's levels as far as the tree has them, names from the tree. The ids
      // found are kept too, so that a district chosen next reports a whole region.
      const std::string province = HomePageModel::getUserProvinceID().value_or("");
      const std::string city = HomePageModel::getUserCityID().value_or("");
      const std::string district = HomePageModel::getUserRegionsID().value_or("");
      const auto found = findPresets(province, city, district);
      // The row alone does not tell whether a level was found, since it stays 0 on a miss; without
      // these checks the first entry's name would pass for the user's choice.
      if (found[0]) {
        pName = regionNodeName(nodesArray[static_cast<std::size_t>(pIndexRow)]);
        pID = province;
      }
      if (found[1]) {
        cName = regionNodeName(cityArray[static_cast<std::size_t>(cIndexRow)]);
        cID = city;
      }
      if (found[2]) {
        rName = regionNodeName(dataSource[static_cast<std::size_t>(rIndexRow)]);
        rID = district;
      }
    } else {
      // Comes before updateSubStr, whose search replaces only the columns it finds; the first
      // province's columns remain as the fallback.
      showFirstProvince();
      updateSubStr();
    }
  }
  auto self = std::static_pointer_cast<AreaTreeView>(shared());
  for (auto* table : {&tableView, &secondTableView, &thirdTableView}) {
    *table = ui::make<ui::TableView>(ui::Rect(), ui::TableViewStyle::Plain);
    (*table)->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    (*table)->setDataSource(self);
    (*table)->setDelegate(self);
    addSubview(*table);
  }
  // The lists were made with empty frames; this places them at once instead of at the next layout
  // pass.
  layoutSubviews();
}

void AreaTreeView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double third = bounds().width() / 3, height = bounds().height();
  double x = 0;
  for (const auto& table : {tableView, secondTableView, thirdTableView}) {
    // Layout can run before build has made the lists. With a width of 375 they start at 0, 125 and
    // 250.
    if (table) table->setFrame(ui::Rect(x, 0, third, height));
    x += third;
  }
}

// Needs at least one province; both callers check that first.
void AreaTreeView::showFirstProvince() {
  cityArray = regionChilds(nodesArray[0]);
  dataSource = cityArray.empty() ? fnd::Value::array() : regionChilds(cityArray[0]);
}

// The order matters, as each search runs on the column the step before may have replaced. If the
// province is in row 2 and the city is missing, pIndexRow becomes 2 and cityArray its cities,
// while cIndexRow and dataSource stay as they were and the result starts with true, false.
std::array<bool, 3> AreaTreeView::findPresets(const std::string& province, const std::string& city,
                                              const std::string& district) {
  const auto p = rowWithRegionId(nodesArray, province);
  if (p) {
    pIndexRow = *p;
    cityArray = regionChilds(nodesArray[static_cast<std::size_t>(*p)]);
  }
  const auto c = rowWithRegionId(cityArray, city);
  if (c) {
    cIndexRow = *c;
    dataSource = regionChilds(cityArray[static_cast<std::size_t>(*c)]);
  }
  const auto r = rowWithRegionId(dataSource, district);
  if (r) rIndexRow = *r;
  return {p.has_value(), c.has_value(), r.has_value()};
}

void AreaTreeView::updateDataForRegions(const fnd::Value& provinces) {
  if (!provinces.is_array() || provinces.empty()) return;
  nodesArray = provinces;
  showFirstProvince();
  updateSubStr();
  passRegionsAllInfo();
}

// Call only on a view made through initWithFrame, since the lists do not exist before build.
void AreaTreeView::refreshDataForUI() {
  for (const auto& table : {tableView, secondTableView, thirdTableView}) table->reloadData();
}

// Names come from the stored region here, not from the tree, and are kept even when the tree lacks
// the id; a missing value becomes empty text.
void AreaTreeView::updateSubStr() {
  pName = HomePageModel::getUserProvinceName().value_or("");
  pID = HomePageModel::getUserProvinceID().value_or("");
  cName = HomePageModel::getUserCityName().value_or("");
  cID = HomePageModel::getUserCityID().value_or("");
  rName = HomePageModel::getUserRegionsName().value_or("");
  rID = HomePageModel::getUserRegionsID().value_or("");
  initDefaultIndex();
}

void AreaTreeView::initDefaultIndex() { findPresets(pID, cID, rID); }

void AreaTreeView::passRegionsAllInfo() {
  const UserRegionInfo region{{RegionKey::areaId, rID}, {RegionKey::area, rName},     {RegionKey::city, cName},
                              {RegionKey::cityId, cID}, {RegionKey::province, pName}, {RegionKey::provinceId, pID}};
  auto d = delegate.lock();
  if (!d) return;
  // The delegate may let go of this view while handling the call; this reference keeps it alive
  // until the call returns.
  auto keep = shared();
  d->dynamicTree(*this, region);
}

// A row without a visible cell is skipped and gets its colour in cellForRowAtIndexPath when it
// appears. Red is painted last, so choosing the same row again leaves it red.
void AreaTreeView::changeCellLabTitleBackgroundColor(std::int64_t oldRow, std::int64_t newRow, ui::TableView& table) {
  auto paint = [&table](std::int64_t row, const ui::Color& colour) {
    if (auto cell = std::dynamic_pointer_cast<AreaTreeCell>(table.cellForRowAtIndexPath({0, static_cast<int>(row)})))
      cell->labelTitle->setTextColor(colour);
  };
  paint(oldRow, ui::Color::lightGrayColor());
  paint(newRow, ui::Color::redColor());
}

const fnd::Value& AreaTreeView::column(const ui::TableView& table) const {
  if (&table == tableView.get()) return nodesArray;
  return &table == secondTableView.get() ? cityArray : dataSource;
}

std::int64_t AreaTreeView::chosenRow(const ui::TableView& table) const {
  if (&table == tableView.get()) return pIndexRow;
  return &table == secondTableView.get() ? cIndexRow : rIndexRow;
}

int AreaTreeView::numberOfRowsInSection(ui::TableView& table, int) { return static_cast<int>(column(table).size()); }

std::shared_ptr<ui::TableViewCell> AreaTreeView::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  const std::int32_t level = &table == tableView.get() ? 1 : &table == secondTableView.get() ? 2 : 3;
  // Each level has its own reuse identifier, from "AreaTreeCell1" to "AreaTreeCell3".
  const std::string identifier = "AreaTreeCell" + std::to_string(level);
  auto cell = std::dynamic_pointer_cast<AreaTreeCell>(table.dequeueReusableCellWithIdentifier(identifier));
  if (!cell) cell = ui::make<AreaTreeCell>(ui::TableViewCellStyle::Value1, identifier);
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  const fnd::Value& nodes = column(table);
  if (isRegionRow(nodes, path.row)) cell->fillWithNode(nodes[static_cast<std::size_t>(path.row)], level);
  cell->indexRow = path.row;
  // Set on each pass, because a reused cell still carries the colour of its former row.
  cell->labelTitle->setTextColor(path.row == chosenRow(table) ? ui::Color::redColor() : ui::Color::lightGrayColor());
  cell->setBackgroundColor(path.row % 2 == 1 ? ui::Color::whiteColor() : colorWithHex("F3F3F3"));
  return cell;
}

std::shared_ptr<ui::View> AreaTreeView::viewForHeaderInSection(ui::TableView& table, int) {
  const char* prompt = &table == tableView.get() ? "选择省" : &table == secondTableView.get() ? "选择市" : "选择区";
  auto header = ui::make<ui::View>(ui::Rect(0, 0, table.width(), kHeaderHeight));
  header->setBackgroundColor(ui::Color::whiteColor());
  auto label = ui::make<ui::Label>(header->bounds());
  label->setTextAlignment(ui::TextAlignment::Left);
  label->setTextColor(ui::Color::grayColor());
  label->setBackgroundColor(ui::Color::clearColor());
  label->setText(prompt);
  header->addSubview(label);
  return header;
}

void AreaTreeView::chooseCity(std::int64_t row) {
  cIndexRow = row;
  // Stands in for a missing city so that `city` can be a reference either way; being static, it
  // outlives the call.
  static const fnd::Value none;
  const bool any = isRegionRow(cityArray, row);
  const fnd::Value& city = any ? cityArray[static_cast<std::size_t>(row)] : none;
  cName = any ? regionNodeName(city) : std::string();
  cID = any ? fnd::textForm(regionNodeId(city)) : std::string();
  dataSource = regionChilds(city);
  // Must follow the new dataSource, from which the first district's name and id are read. A city
  // without districts leaves both empty.
  chooseDistrict(0);
  thirdTableView->reloadData();
}

// Changes only the chosen values; redrawing and reporting are left to the callers.
void AreaTreeView::chooseDistrict(std::int64_t row) {
  rIndexRow = row;
  const bool any = isRegionRow(dataSource, row);
  rName = any ? regionNodeName(dataSource[static_cast<std::size_t>(row)]) : std::string();
  rID = any ? fnd::textForm(regionNodeId(dataSource[static_cast<std::size_t>(row)])) : std::string();
}

void AreaTreeView::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  const fnd::Value& nodes = column(table);
  if (!isRegionRow(nodes, path.row)) return;
  const std::int64_t row = path.row;
  // Has to run before the branches below, while chosenRow still returns the old row.
  changeCellLabTitleBackgroundColor(chosenRow(table), row, table);
  if (&table == tableView.get()) {
    pIndexRow = row;
    pName = regionNodeName(nodes[static_cast<std::size_t>(row)]);
    pID = fnd::textForm(regionNodeId(nodes[static_cast<std::size_t>(row)]));
    cityArray = regionChilds(nodes[static_cast<std::size_t>(row)]);
    secondTableView->reloadData();
    // Resets both lower levels: tapping province row 4 gives the rows 4, 0 and 0, with names and
    // ids to match.
    chooseCity(0);
  } else if (&table == secondTableView.get()) {
    chooseCity(row);
  } else {
    chooseDistrict(row);
    // Only a district tap reports, so the delegate does not hear of a choice still being narrowed
    // down.
    passRegionsAllInfo();
  }
}

}  // namespace mall
