#pragma once
// "筛选": the filter panel of a product list. It slides in from the right over a dimmed screen
// and lists the conditions (delivery area, stock, brand and, for category lists, the price range
// and the category's attributes); a tapped condition opens its value list and the value chosen
// there goes into the list's conditions object at once. "确定" hands the conditions to the list,
// "取消" closes the panel (the edits stay), "清空筛选条件" resets them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/AreaModel.h"
#include "core/SearchModels.h"
#include "kit/BaseTableViewController.h"
#include "search/FilterAttributeViewController.h"

namespace mall {

class FilterViewController : public BaseTableViewController {
 public:
  static constexpr long kDimmingViewTag = 1001;
  static constexpr double kSlideDuration = 0.25;
  static constexpr const char* kCellId = "filter_tableview_cell_identifier";

  using ConfirmBlock = std::function<void(const std::shared_ptr<searchModel>& conditions)>;

  FilterViewController() : BaseTableViewController(ui::TableViewStyle::Grouped) {}

  std::shared_ptr<searchModel> filterSearchKey;
  std::int64_t type = 0;
  int loadCountFromServer = 0;
  int filterAttributeRowCount = 0;
  std::shared_ptr<FilterAttributeModel> priceAttributeModel, storeAttributeModel;
  std::vector<std::shared_ptr<BrandModel>> brandAttrArray;
  std::vector<std::shared_ptr<AttributeModel>> otherAttrArray;

  void setType(std::int64_t kind) { type = kind; }
  void setFilterSearchKey(std::shared_ptr<searchModel> conditions) { filterSearchKey = std::move(conditions); }
  void setConfirmFilterOperationBlock(ConfirmBlock block) { confirmBlock_ = std::move(block); }

  void viewDidLoad() override;
  void showFilterController();
  void hideFilterController();
  void confirm();
  void clear();
  void loadFilterAttributeComplete();
  // Fills what the conditions lack: the area from the located position, "-1" for brand and stock
  // (and price), one "-1" pair per attribute for category lists.
  void configFilterConditions();
  void setFilterAttributeInIndexPath(ui::IndexPath path, const std::string& value);
  // The detail text of a row.
  std::string detailText(ui::IndexPath path) const;

  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

 private:
  void buildFixedLists();
  void requestDone();
  std::string rowTitle(ui::IndexPath path) const;
  ConfirmBlock confirmBlock_;
};

}  // namespace mall
