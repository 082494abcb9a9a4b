#pragma once
// Choosing a region in three lists side by side: the provinces, the cities of the chosen province
// and the districts of the chosen city, each under its prompt ("选择省", "选择市", "选择区"). The
// view starts at the current delivery region; choosing a province or a city moves the lower
// levels to their first entries, choosing a district reports the six values to the delegate.
// Nodes are the dictionaries of the region file.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/value.h"
#include "region/HomePageModel.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

class AreaTreeView;

// Told the chosen region ("areaId", "area", "city", "cityId", "province", "provinceId"; ids and
// names as text). A delegate that does not override it hears nothing.
class AreaTreeDelegate {
 public:
  virtual ~AreaTreeDelegate() = default;
  virtual void dynamicTree(AreaTreeView& /*tree*/, const UserRegionInfo& /*region*/) {}
};

// One node's name: dark grey until its list colours it (red in the chosen row, light grey in the
// others).
class AreaTreeCell : public ui::TableViewCell {
 public:
  static constexpr double kHeight = 44;
  AreaTreeCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  // 44 points for every level.
  static double heightForCellWithType(std::int32_t /*cellType*/) { return kHeight; }
  // Shows the node's "regionName"; nothing for a node that is not a dictionary.
  void fillWithNode(const fnd::Value& node, std::int32_t cellType);
  void setCellStypeWithType(std::int32_t cellType, double originX);

  std::shared_ptr<ui::Label> labelTitle;
  std::shared_ptr<ui::View> lineLabel;  // a light-grey line, not laid out
  std::int32_t indexRow = 0;
};

class AreaTreeView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr double kHeaderHeight = 40;

  // A view over the given provinces (may be empty), preset to the current region when one is
  // stored, else showing the first province's cities and the first city's districts.
  static std::shared_ptr<AreaTreeView> initWithFrame(const ui::Rect& frame, const fnd::Value& nodes);
  explicit AreaTreeView(const ui::Rect& frame);

  // Fills the columns from `provinces` (nothing for an empty or missing list), takes the current
  // region as the presets and reports them. Redraw with refreshDataForUI afterwards.
  void updateDataForRegions(const fnd::Value& provinces);
  void refreshDataForUI();
  // The current region's names and ids become the chosen values; then initDefaultIndex.
  void updateSubStr();
  // Finds the chosen ids level by level: each found level's row is chosen and its children become
  // the next column; a level not found keeps its column and row.
  void initDefaultIndex();
  // Reports the chosen values to the delegate.
  void passRegionsAllInfo();
  // The old row's name turns light grey, the new row's red.
  void changeCellLabTitleBackgroundColor(std::int64_t oldRow, std::int64_t newRow, ui::TableView& table);

  int numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override {
    return AreaTreeCell::kHeight;
  }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return kHeaderHeight; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  void layoutSubviews() override;

  std::shared_ptr<ui::TableView> tableView, secondTableView, thirdTableView;
  fnd::Value nodesArray = fnd::Value::array();  // the provinces
  fnd::Value cityArray = fnd::Value::array();   // the cities of the chosen province
  fnd::Value dataSource = fnd::Value::array();  // the districts of the chosen city
  std::int64_t pIndexRow = 0, cIndexRow = 0, rIndexRow = 0;
  std::string pName, pID, cName, cID, rName, rID;
  bool userSelectedRegion = false;
  std::weak_ptr<AreaTreeDelegate> delegate;

 private:
  void build(const fnd::Value& nodes);
  // The first province's cities and their first city's districts become the lower columns.
  void showFirstProvince();
  // Chooses the rows of these ids level by level, each found level's children becoming the next
  // column; a level not found keeps its column and row, and the search below runs on the column
  // kept. Whether the province, the city and the district were found.
  std::array<bool, 3> findPresets(const std::string& province, const std::string& city, const std::string& district);
  // The column a list shows and its chosen row.
  const fnd::Value& column(const ui::TableView& table) const;
  std::int64_t chosenRow(const ui::TableView& table) const;
  // Chooses the city in `row` (its districts become the district column, the first chosen) or
  // the district in `row`; a row outside its column leaves that level's name and id empty.
  void chooseCity(std::int64_t row);
  void chooseDistrict(std::int64_t row);
};

}  // namespace mall
