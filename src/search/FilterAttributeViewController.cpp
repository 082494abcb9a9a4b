/*
 * Shows one list of choices, marks the current one and returns the tapped one as text. On loading,
 * the page compares filterValue with its elements to find the marked row; the type decides how
 * they are compared and what a tap does. A tap on a province opens a second page of the same class
 * with its cities, while other taps call the callback and return to the root page. The caller must
 * set type, filterValue and attributeArrary before the view loads, since the mark is worked out
 * once at that point.
 */
#include "search/FilterAttributeViewController.h"

#include "foundation/text.h"
#include "kit/GlobalUtil.h"
#include "ui/navigation.h"

namespace mall {

namespace {

// The part of a value before the first ",".
std::string firstComponent(const std::string& value) { return value.substr(0, value.find(',')); }

// An element of another kind than the type expects, or a null one, does not match. Brands and
// attribute options compare numeric ids, stock and price entries compare the text itself. For
// provinces the part before the comma counts: "广东,深圳" is tested as "广东".
bool elementMatches(const FilterAttributeElement& element, std::int64_t type, const std::string& value) {
  switch (type) {
    case FilterAttributeViewController::kProvinces: {
      const auto* area = std::get_if<std::shared_ptr<AreaModel>>(&element);
      return area && *area && GlobalUtil::isContainString(firstComponent(value), (*area)->regionName);
    }
    case FilterAttributeViewController::kBrands: {
      const auto* brand = std::get_if<std::shared_ptr<BrandModel>>(&element);
      return brand && *brand && (*brand)->id == fnd::intValue(std::string_view(value));
    }
    case FilterAttributeViewController::kStockStates:
    case FilterAttributeViewController::kPriceRanges: {
      const auto* entry = std::get_if<std::shared_ptr<FilterAttributeModel>>(&element);
      return entry && *entry && (*entry)->value == value;
    }
    case FilterAttributeViewController::kAttributeOptions: {
      const auto* option = std::get_if<std::shared_ptr<AttributeOptionModel>>(&element);
      return option && *option && (*option)->id == fnd::intValue(std::string_view(value));
    }
    default:
      return false;  // a city page's value names only the province
  }
}

// The value a tapped element hands back (cities and provinces are handled by the page).
std::string elementValue(const FilterAttributeElement& element) {
  // Ids are turned into decimal text, which elementMatches reads back as a number when the list is
  // opened again.
  if (const auto* brand = std::get_if<std::shared_ptr<BrandModel>>(&element); brand && *brand)
    return std::to_string((*brand)->id);
  if (const auto* option = std::get_if<std::shared_ptr<AttributeOptionModel>>(&element); option && *option)
    return std::to_string((*option)->id);
  if (const auto* entry = std::get_if<std::shared_ptr<FilterAttributeModel>>(&element); entry && *entry)
    return (*entry)->value;
  // Reached for areas and for null elements.
  return {};
}

}  // namespace

std::string FilterAttributeViewController::rowText(const FilterAttributeElement& element) {
  return std::visit(
      [](const auto& e) -> std::string {
        using T = typename std::decay_t<decltype(e)>::element_type;
        // The variant may hold a null pointer; its row then gets an empty text.
        if (!e) return {};
        if constexpr (std::is_same_v<T, AreaModel>) return e->regionName;
        else if constexpr (std::is_same_v<T, BrandModel>) return e->brandName;
        else if constexpr (std::is_same_v<T, FilterAttributeModel>) return e->title;
        else return e->optionValue;
      },
      element);
}

void FilterAttributeViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  configSeletedRowsIndex();
}

void FilterAttributeViewController::configSeletedRowsIndex() {
  // Reset first, so that no match or an empty value leaves no row marked.
  selectedIndex = -1;
  if (filterValue.empty() || type < kProvinces || type > kAttributeOptions) return;
  for (std::size_t i = 0; i < attributeArrary.size(); ++i)
    if (elementMatches(attributeArrary[i], type, filterValue)) {
      selectedIndex = static_cast<int>(i);
      return;
    }
}

std::shared_ptr<ui::TableViewCell> FilterAttributeViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                       ui::IndexPath path) {
  auto cell = table.dequeueReusableCellWithIdentifier("cellIdentifier");
  if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cellIdentifier");
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  // Colour, tint and checkmark are set for both cases, because a reused cell may still carry the
  // mark of another row.
  const bool marked = path.row == selectedIndex;
  const ui::Color colour = marked ? ui::Color::hex(kMarkColour) : ui::Color::blackColor();
  cell->accessoryType = marked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None;
  cell->setTintColor(colour);
  cell->textLabel()->setTextColor(colour);
  if (static_cast<std::size_t>(path.row) < attributeArrary.size())
    cell->textLabel()->setText(rowText(attributeArrary[static_cast<std::size_t>(path.row)]));
  return cell;
}

void FilterAttributeViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  const auto row = static_cast<std::size_t>(path.row);
  if (row >= attributeArrary.size()) return;
  // The mark moves before the reload, so the tapped row is already checked when the page leaves or
  // the cities open.
  selectedIndex = path.row;
  table.reloadData();
  const FilterAttributeElement& element = attributeArrary[row];
  std::string value;
  if (type == kProvinces) {
    const auto* province = std::get_if<std::shared_ptr<AreaModel>>(&element);
    if (!province || !*province) return;
    // The callback waits for the city. The name is stored now because the city page takes its
    // province from filterValue.
    filterValue = (*province)->regionName;
    showChooseCityAttributePage((*province)->childs);
    return;
  }
  if (type == kCities) {
    // Province and city travel as one text, such as "广东,深圳".
    value = firstComponent(filterValue) + "," + rowText(element);
  } else {
    value = elementValue(element);
  }
  filterValue = value;
  auto keep = self();  // the pop below lets go of this page
  // The callback runs before the pop, so the panel has the new value by the time it shows again.
  if (confirmFilterBlock_) confirmFilterBlock_(value);
  // Popping to the root removes the city page and the province page below it in one step.
  if (auto* navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

void FilterAttributeViewController::showChooseCityAttributePage(const std::vector<std::shared_ptr<AreaModel>>& cities) {
  auto page = ui::make<FilterAttributeViewController>();
  page->setTitle("城市");
  page->type = kCities;
  // Carries just the province, which the city page joins with the tapped city. No city is marked
  // on entry, as elementMatches has no case for this type.
  page->filterValue = firstComponent(filterValue);
  page->attributeArrary.assign(cities.begin(), cities.end());
  // The callback is copied, so the city page answers the panel directly and not through this page.
  page->confirmFilterBlock_ = confirmFilterBlock_;
  if (auto* navigation = navigationController()) navigation->pushViewController(page, true);
}

}  // namespace mall
