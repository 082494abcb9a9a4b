#pragma once
// The single-choice list the filter panel pushes for one condition: its values, the current one
// marked, and a tapped value handed back as text before the list returns to the panel. The
// delivery area takes two pages: the provinces, then the cities of the tapped province.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/AreaModel.h"
#include "core/JsonModel.h"
#include "core/SearchModels.h"
#include "kit/BaseTableViewController.h"

namespace mall {

// An entry of the panel's fixed lists (price ranges, stock states), or a whole list with its
// name as title and the entries as attributes.
class FilterAttributeModel : public JSONModel {
 public:
  std::string title, value;
  std::vector<std::shared_ptr<FilterAttributeModel>> attributes;
  MALL_FIELDS(FilterAttributeModel, title, value, attributes)
  MALL_OPTIONAL_FIELDS(FilterAttributeModel, value, attributes)
};

using FilterAttributeElement = std::variant<std::shared_ptr<AreaModel>, std::shared_ptr<BrandModel>,
                                            std::shared_ptr<FilterAttributeModel>, std::shared_ptr<AttributeOptionModel>>;

class FilterAttributeViewController : public BaseTableViewController {
 public:
  // The kinds of list.
  static constexpr std::int64_t kProvinces = 0, kCities = 1, kBrands = 2, kStockStates = 3, kPriceRanges = 4,
                                kAttributeOptions = 5;
  static constexpr const char* kMarkColour = "82D1F9";

  using ReturnBlock = std::function<void(const std::string& value)>;

  std::int64_t type = 0;
  std::vector<FilterAttributeElement> attributeArrary;
  std::string filterValue;
  int selectedIndex = -1;

  void confirmFilterAttributeReturnBlock(ReturnBlock block) { confirmFilterBlock_ = std::move(block); }
  void viewDidLoad() override;
  // The marked row on entry: the first element that matches the value, or −1.
  void configSeletedRowsIndex();
  void showChooseCityAttributePage(const std::vector<std::shared_ptr<AreaModel>>& cities);
  // The text a row shows for an element.
  static std::string rowText(const FilterAttributeElement& element);

  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(attributeArrary.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

 private:
  ReturnBlock confirmFilterBlock_;
};

}  // namespace mall
