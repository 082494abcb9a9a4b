/*
 * Runs the filter panel that slides in from the right: it loads the choices, edits the conditions
 * in filterSearchKey and passes them to confirmBlock_ on confirm. viewDidLoad starts the requests,
 * and when all have succeeded requestDone leads to loadFilterAttributeComplete, which fills in
 * defaults and shows the rows. A tapped row pushes a list page, whose answer returns as text to
 * setFilterAttributeInIndexPath and is stored for that row. Row details are derived from
 * filterSearchKey on each reload, so a change there needs a reload to be seen. In it, "-1" stands
 * for no restriction.
 */
#include "search/FilterViewController.h"

#include <algorithm>

#include "region/AreaAddresses.h"
#include "foundation/text.h"
#include "kit/GlobalUtil.h"
#include "kit/ViewControllerProgressHUD.h"
#include "network/InterfaceManager.h"
#include "network/UserManager.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace mall {

namespace {

// Rows of section 1 before the attributes.
constexpr int kStockRow = 0, kBrandRow = 1, kPriceRow = 2, kFirstAttributeRow = 3;

// Goes through a JSON value so that the list and its entries are built by the model's own
// initialiser. The entries can omit attributes because the model declares that field optional.
std::shared_ptr<FilterAttributeModel> fixedList(const std::string& title,
                                                const std::vector<std::pair<const char*, const char*>>& entries) {
  fnd::Value list = {{"title", title}, {"attributes", fnd::Value::array()}};
  for (const auto& [entryTitle, value] : entries) list["attributes"].push_back({{"title", entryTitle}, {"value", value}});
  return initWithDictionary<FilterAttributeModel>(list);
}

// The first entry with the value wins: "true" in the stock list gives "有货". A missing list or an
// unknown value gives an empty text.
std::string titleOfValue(const std::shared_ptr<FilterAttributeModel>& list, const std::string& value) {
  if (!list) return {};
  for (const auto& entry : list->attributes)
    if (entry->value == value) return entry->title;
  return {};
}

// Showing and hiding both look for the dimming view here, so they must agree on the window.
std::shared_ptr<ui::Window> firstWindow() {
  auto windows = ui::Application::shared().windows();
  return windows.empty() ? nullptr : windows.front();
}

}  // namespace

void FilterViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setTitle("筛选");
  // The closures below are stored in objects the panel itself holds; a strong pointer would keep
  // the panel alive through its own buttons.
  std::weak_ptr<FilterViewController> weak = self<FilterViewController>();
  navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withTitle("取消", [weak](ui::BarButtonItem&) {
    if (auto panel = weak.lock()) panel->hideFilterController();
  }));
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle("确定", [weak](ui::BarButtonItem&) {
    if (auto panel = weak.lock()) panel->confirm();
  }));
  const double w = ui::Screen::main().bounds().width();
  auto footer = ui::make<ui::View>(ui::Rect(0, 0, w, 100));
  // Centred in the footer: on a 375-wide screen x is 87.5, and 29 above plus 42 of height leaves
  // 29 below.
  auto clearButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect((w - 200) / 2, 29, 200, 42));
  clearButton->setBackgroundColor(ui::Color::whiteColor());
  clearButton->setTitle("清空筛选条件", ui::ControlState::Normal);
  clearButton->setTitleColor(ui::Color::blackColor(), ui::ControlState::Normal);
  clearButton->layer().borderColor = ui::Color::hex("F0F0F0");
  clearButton->layer().borderWidth = 1;
  clearButton->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto panel = weak.lock()) panel->clear();
      },
      ui::ControlEvent::TouchUpInside);
  footer->addSubview(clearButton);
  tableView()->setTableFooterView(footer);

  // A tree already stored saves the largest wait: the area request is then left out and not
  // counted.
  const bool needTree = AreaAddresses::getAreaAddresses().empty();
  // One per request started below, and set before the first of them because each success takes one
  // off. Type 1 without a stored tree waits for 3, another type with a tree for 1. A new request
  // must be added to this sum.
  loadCountFromServer = (needTree ? 1 : 0) + 1 + (type == 1 ? 1 : 0);
  // The stock and price lists are built locally, so they are ready before any answer arrives.
  buildFixedLists();
  auto failed = [](auto panel, const std::optional<std::string>& message) {
    showTextPrompt(*panel, message.value_or(""));
  };
  startLoading(*this);
  if (needTree) {
    keep(fnd::cancelling(InterfaceManager::getAllAreaData(fnd::weakly(
        self<FilterViewController>(),
        [failed](auto panel, bool success, const InterfaceData& data, const auto&, const auto& message) {
          if (!success) return failed(panel, message);
          // The tree is kept in AreaAddresses and not in the panel; the province list and
          // setFilterAttributeInIndexPath both read it from there.
          if (const auto* tree = data.records<AreaModel>()) AreaAddresses::saveAreaAddressData(*tree);
          panel->requestDone();
        }))));
  }
  keep(fnd::cancelling(InterfaceManager::getAllBrand(fnd::weakly(
      self<FilterViewController>(),
      [failed](auto panel, bool success, const InterfaceData& data, const auto&, const auto& message) {
        if (!success) return failed(panel, message);
        if (const auto* brands = data.records<BrandModel>()) panel->brandAttrArray = *brands;
        panel->requestDone();
      }))));
  // The attributes depend on the category, and the rows that show them exist for type 1 alone.
  if (type == 1) {
    keep(fnd::cancelling(InterfaceManager::getFilterAttributesByCategory(
        filterSearchKey ? filterSearchKey->categoryId : std::string(),
        fnd::weakly(self<FilterViewController>(),
                    [failed](auto panel, bool success, const InterfaceData& data, const auto&, const auto& message) {
                      if (!success) return failed(panel, message);
                      if (auto list = data.record<AttributeListModel>()) panel->otherAttrArray = list->lstAttributes;
                      panel->requestDone();
                    }))));
  }
}

void FilterViewController::buildFixedLists() {
  // The values are what the conditions store and what titleOfValue looks up. The open-ended last
  // range is written as a range too, with 1000000 as its upper end.
  priceAttributeModel = fixedList("价格", {{"全部", "-1"},
                                          {"0 ~ 1000", "0 ~ 1000"},
                                          {"1001 ~ 2000", "1001 ~ 2000"},
                                          {"2001 ~ 3000", "2001 ~ 3000"},
                                          {"3001 ~ 4000", "3001 ~ 4000"},
                                          {"4001 ~ 5000", "4001 ~ 5000"},
                                          {"5001以上", "5001 ~ 1000000"}});
  storeAttributeModel = fixedList("库存", {{"显示全部", "-1"}, {"有货", "true"}});
}

// The answers may come in any order; the one that brings the count to zero completes the load.
void FilterViewController::requestDone() {
  if (--loadCountFromServer == 0) loadFilterAttributeComplete();
}

void FilterViewController::loadFilterAttributeComplete() {
  stopLoading(*this);
  // Type 1 has the three fixed rows plus one per attribute, so 4 attributes give 7 rows. Other
  // types stop after stock and brand, which works because those two come first in the row order.
  filterAttributeRowCount = type == 1 ? kFirstAttributeRow + static_cast<int>(otherAttrArray.size()) : 2;
  // Must come before the reload, as the cells read the defaults it fills in.
  configFilterConditions();
  tableView()->reloadData();
}

// Fills in what is empty and leaves earlier choices alone, so it can run after loading and again
// after clear.
void FilterViewController::configFilterConditions() {
  if (!filterSearchKey) return;
  searchModel& c = *filterSearchKey;
  // Province and city are replaced together even if just one is missing, so the pair belongs to
  // one place. The city is the first child of the current position; without one, the area stays as
  // it is.
  if (c.provinceName.empty() || c.cityName.empty()) {
    const auto& position = UserManager::shareManager().currentPosition;
    if (position && !position->childs.empty() && position->childs.front()) {
      c.provinceId = position->id;
      c.provinceName = position->regionName;
      c.cityId = position->childs.front()->id;
      c.cityName = position->childs.front()->regionName;
    }
  }
  if (c.brandId.empty()) c.brandId = "-1";
  if (c.stockState.empty()) c.stockState = "-1";
  // These types have no price or attribute rows, so leftovers from another search are dropped
  // where the shopper could not see or change them.
  if (type != 1) {
    c.price.clear();
    c.otherFilter.clear();
    return;
  }
  if (c.price.empty()) c.price = "-1";
  // One "id:option" pair per attribute: ids 12 and 15 give "12:-1;15:-1". The pairs follow the
  // order of otherAttrArray, and the other methods find a pair by its position and not by its id,
  // so that order must be kept.
  if (c.otherFilter.empty()) {
    std::vector<std::string> pairs;
    for (const auto& attribute : otherAttrArray) pairs.push_back(std::to_string(attribute->id) + ":-1");
    c.otherFilter = fnd::joined(pairs, ";");
  }
}

int FilterViewController::numberOfRowsInSection(ui::TableView&, int section) {
  return section == 0 ? 1 : filterAttributeRowCount;
}

// Attribute rows begin at 3, so row 4 is the attribute at index 1. An index past the list gives an
// empty title.
std::string FilterViewController::rowTitle(ui::IndexPath path) const {
  if (path.section == 0) return "配送至";
  switch (path.row) {
    case kStockRow:
      return storeAttributeModel ? storeAttributeModel->title : std::string();
    case kBrandRow:
      return "品牌";
    case kPriceRow:
      return "价格区间";
    default: {
      const auto k = static_cast<std::size_t>(path.row - kFirstAttributeRow);
      return k < otherAttrArray.size() ? otherAttrArray[k]->attrName : std::string();
    }
  }
}

// Works out a row's right-hand text from the stored condition. A value that is missing or no
// longer in its list gives an empty text.
std::string FilterViewController::detailText(ui::IndexPath path) const {
  if (!filterSearchKey) return {};
  const searchModel& c = *filterSearchKey;
  if (path.section == 0) {
    if (c.provinceName.empty() || c.cityName.empty()) return {};
    // Equal names are shown once, as for "北京" and "北京"; "广东" and "深圳" become "广东省深圳市".
    return c.provinceName == c.cityName ? c.cityName : c.provinceName + "省" + c.cityName + "市";
  }
  switch (path.row) {
    case kStockRow:
      if (c.stockState.empty()) return {};
      // "-1" is caught before the lookup because this row words it differently from the entry in
      // the list.
      return c.stockState == "-1" ? "全部显示" : titleOfValue(storeAttributeModel, c.stockState);
    case kBrandRow: {
      if (c.brandId.empty()) return {};
      if (c.brandId == "-1") return "全部品牌";
      const int id = fnd::intValue(std::string_view(c.brandId));
      for (const auto& brand : brandAttrArray)
        if (brand->id == id) return brand->brandName;
      return {};
    }
    case kPriceRow:
      // No restriction leaves the price row blank, unlike stock and brand, which spell it out.
      return c.price.empty() || c.price == "-1" ? std::string() : titleOfValue(priceAttributeModel, c.price);
    default: {
      const auto k = static_cast<std::size_t>(path.row - kFirstAttributeRow);
      // For row 4 and "12:-1;15:7", k is 1, the pair is "15:7" and the option "7", whose
      // optionValue is then looked up.
      const auto pairs = fnd::componentsSeparatedBy(c.otherFilter, ";");
      // Both bounds are needed, since the text may hold fewer pairs than there are attributes.
      if (k >= otherAttrArray.size() || k >= pairs.size()) return {};
      const auto colon = pairs[k].find(':');
      const std::string option = colon == std::string::npos ? std::string() : pairs[k].substr(colon + 1);
      if (option.empty() || option == "-1") return {};
      for (const auto& entry : otherAttrArray[k]->lstAttributeOptions)
        if (entry->id == fnd::intValue(std::string_view(option))) return entry->optionValue;
      return {};
    }
  }
}

std::shared_ptr<ui::TableViewCell> FilterViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                              ui::IndexPath path) {
  auto cell = table.dequeueReusableCellWithIdentifier(kCellId);
  // Value1 is the style with a detail label at the right, which the chosen value needs.
  if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kCellId);
  cell->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
  cell->textLabel()->setText(rowTitle(path));
  cell->detailTextLabel()->setText(detailText(path));
  return cell;
}

// Prepares a list page for the tapped row. The type and filterValue must fit together, because the
// page uses the type to decide how to compare the value with its elements.
void FilterViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  if (!filterSearchKey) return;
  const searchModel& c = *filterSearchKey;
  auto list = ui::make<FilterAttributeViewController>();
  if (path.section == 0) {
    list->setTitle("配送地址");
    list->type = FilterAttributeViewController::kProvinces;
    // Added one by one because each area pointer has to be converted to the variant the list
    // holds.
    for (auto& province : AreaAddresses::getAreaAddresses()) list->attributeArrary.emplace_back(province);
    list->filterValue = c.provinceName + "," + c.cityName;
  } else if (path.row == kStockRow || path.row == kPriceRow) {
    // Stock and price share a branch: both are fixed lists of the same model and differ in the
    // type and the condition they read.
    const auto& fixed = path.row == kStockRow ? storeAttributeModel : priceAttributeModel;
    list->setTitle(fixed->title);
    list->type = path.row == kStockRow ? FilterAttributeViewController::kStockStates
                                       : FilterAttributeViewController::kPriceRanges;
    list->attributeArrary.assign(fixed->attributes.begin(), fixed->attributes.end());
    list->filterValue = path.row == kStockRow ? c.stockState : c.price;
  } else if (path.row == kBrandRow) {
    list->setTitle("品牌");
    list->type = FilterAttributeViewController::kBrands;
    list->attributeArrary.assign(brandAttrArray.begin(), brandAttrArray.end());
    list->filterValue = c.brandId;
  } else {
    const auto k = static_cast<std::size_t>(path.row - kFirstAttributeRow);
    // Checked before the page is pushed, so a row without an attribute opens nothing.
    if (k >= otherAttrArray.size()) return;
    list->setTitle(otherAttrArray[k]->attrName);
    list->type = FilterAttributeViewController::kAttributeOptions;
    const auto& options = otherAttrArray[k]->lstAttributeOptions;
    list->attributeArrary.assign(options.begin(), options.end());
    const auto pairs = fnd::componentsSeparatedBy(c.otherFilter, ";");
    if (k < pairs.size()) {
      const auto colon = pairs[k].find(':');
      const std::string option = colon == std::string::npos ? std::string() : pairs[k].substr(colon + 1);
      // With "-1" or a missing pair, filterValue stays empty and the list opens with no row
      // marked.
      if (!option.empty() && option != "-1") list->filterValue = option;
    }
  }
  std::weak_ptr<FilterViewController> weak = self<FilterViewController>();
  // The path is copied into the callback because the answer is text alone and does not say which
  // condition it belongs to.
  list->confirmFilterAttributeReturnBlock([weak, path](const std::string& value) {
    if (auto panel = weak.lock()) panel->setFilterAttributeInIndexPath(path, value);
  });
  if (auto* navigation = navigationController()) navigation->pushViewController(list, true);
}

// Stores the text a list page returned. Its form depends on the row: "province,city" for the area,
// an id for brands and options, the entry's value for stock and price. An empty text changes
// nothing.
void FilterViewController::setFilterAttributeInIndexPath(ui::IndexPath path, const std::string& value) {
  if (value.empty() || !filterSearchKey) return;
  searchModel& c = *filterSearchKey;
  if (path.section == 0) {
    // "广东,深圳" splits into province and city; a text without a comma is looked up with an empty
    // city.
    const auto names = fnd::componentsSeparatedBy(value, ",");
    auto found = AreaAddresses::getAreaAddressInfoByProvinceName(
        names.empty() ? std::string() : names[0], names.size() > 1 ? names[1] : std::string(), "");
    // An area the tree cannot place keeps the area chosen before.
    if (!found || found->childs.empty() || !found->childs.front()) return;
    // Ids and names are taken from the same record, so they cannot describe different places.
    c.provinceId = found->id;
    c.provinceName = found->regionName;
    c.cityId = found->childs.front()->id;
    c.cityName = found->childs.front()->regionName;
  } else if (path.row == kStockRow) {
    c.stockState = value;
  } else if (path.row == kBrandRow) {
    c.brandId = value;
  } else if (path.row == kPriceRow) {
    c.price = value;
  } else {
    const auto k = static_cast<std::size_t>(path.row - kFirstAttributeRow);
    auto pairs = fnd::componentsSeparatedBy(c.otherFilter, ";");
    // Replaces one pair and keeps the rest: with ids 12 and 15, option 7 for row 4 turns
    // "12:-1;15:-1" into "12:-1;15:7". The joined text keeps its order, on which later lookups by
    // row depend.
    if (k < pairs.size() && k < otherAttrArray.size()) pairs[k] = std::to_string(otherAttrArray[k]->id) + ":" + value;
    c.otherFilter = fnd::joined(pairs, ";");
  }
  // One row is enough, because no other row's text depends on this condition.
  tableView()->reloadRowsAtIndexPaths({path}, ui::TableViewRowAnimation::None);
}

void FilterViewController::confirm() {
  // Holds the panel through the callback, which may let go of it, so that hiding can still run.
  auto keep = self();
  // The choices are already in filterSearchKey by now; the callback receives that same object.
  if (confirmBlock_ && filterSearchKey) confirmBlock_(filterSearchKey);
  hideFilterController();
}

void FilterViewController::clear() {
  if (filterSearchKey) {
    searchModel& c = *filterSearchKey;
    // The fields are emptied first because configFilterConditions fills in nothing but empty ones.
    // The area then returns to the current position if there is one, and the other conditions to
    // their defaults for the type.
    c.provinceName.clear();
    c.cityName.clear();
    c.brandId.clear();
    c.stockState.clear();
    c.price.clear();
    c.otherFilter.clear();
  }
  configFilterConditions();
  tableView()->reloadData();
  showTextPromptInWindows("已清空筛选");
}

// Slides the panel in over the window. It needs a navigation controller around it, whose view is
// what moves, so pushed list pages stay inside the panel.
void FilterViewController::showFilterController() {
  auto* navigation = navigationController();
  auto window = firstWindow();
  if (!navigation || !window) return;
  if (window->viewWithTag(kDimmingViewTag)) return;  // already shown
  const auto screen = ui::Screen::main().bounds();
  auto dimming = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), screen.height()));
  // Starts fully transparent, so the animation can fade it to 0.6.
  dimming->setBackgroundColor(ui::Color::blackColor().withAlpha(0));
  dimming->setTag(kDimmingViewTag);
  auto panel = navigation->view();
  // Starts just past the right edge at its final width. On a 375-wide screen it is 335 wide and
  // moves from x 375 to 40, leaving a dimmed strip at the left.
  panel->setFrame(ui::Rect(screen.width(), 0, screen.width() - 40, screen.height()));
  view();  // the panel loads its data the first time it is shown
  // The panel sits inside the dimming view, so removing that one view later takes both away.
  dimming->addSubview(panel);
  window->addSubview(dimming);
  std::weak_ptr<ui::View> weakDimming = dimming, weakPanel = panel;
  // Weak pointers, so the animation does not keep the views alive.
  ui::Animation::animate(kSlideDuration, [weakDimming, weakPanel, screen] {
    if (auto d = weakDimming.lock()) d->setBackgroundColor(ui::Color::blackColor().withAlpha(0.6));
    if (auto p = weakPanel.lock()) p->setFrame(ui::Rect(40, 0, screen.width() - 40, screen.height()));
  });
}

void FilterViewController::hideFilterController() {
  auto window = firstWindow();
  auto* found = window ? window->viewWithTag(kDimmingViewTag) : nullptr;
  auto* navigation = navigationController();
  // The tag alone does not tell whose dimming view was found; the panel must be inside it,
  // otherwise nothing is hidden.
  if (!found || !navigation || navigation->view()->superview() != found) return;
  const auto screen = ui::Screen::main().bounds();
  // Strong pointers this time: both views must last until the slide ends and the dimming view is
  // removed. Once it is gone, its tag no longer stops showFilterController from showing the panel
  // again.
  std::shared_ptr<ui::View> dimming = found->shared();
  std::shared_ptr<ui::View> panel = navigation->view();
  // The leaving panel takes no more touches: a tap during the slide reaches the list below.
  dimming->setUserInteractionEnabled(false);
  // The reverse of the opening slide: the dimming fades to clear while the panel moves back past
  // the right edge, and the removal waits for the completion so the movement stays visible.
  ui::Animation::animate(
      kSlideDuration,
      [dimming, panel, screen] {
        dimming->setBackgroundColor(ui::Color::blackColor().withAlpha(0));
        panel->setFrame(ui::Rect(screen.width(), 0, screen.width() - 40, screen.height()));
      },
      [dimming](bool) { dimming->removeFromSuperview(); });
}

}  // namespace mall
