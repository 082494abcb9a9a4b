/*
 * Loads a paged product list and keeps the sort tabs, the filter panel and the table working on
 * one shared conditions object, filterSearchKey. A tab, a confirmed filter, a region change or a
 * new keyword edits or replaces that object and ends in startRefresh, which leads through
 * reloadListData to loadListData. The reply reaches listPageArrived, which gathers rows in
 * tempListData; the table shows productListData, brought up to date when the table asks for its
 * section count. The conditions must exist before a tab is selected, because the selection writes
 * the sort order into them.
 */
#include "search/ProductListViewController.h"

#include <cstdio>

#include "foundation/notification_center.h"
#include "kit/NavigationExtensions.h"
#include "kit/TRPromptHUD.h"
#include "kit/ViewControllerProgressHUD.h"
#include "kit/routes/ProductRoute.h"
#include "kit/Router.h"
#include "network/InterfaceManager.h"
#include "region/HomePageModel.h"
#include "search/FilterViewController.h"
#include "search/ProductListTableViewCell.h"
#include "ui/application.h"
#include "ui/render.h"

namespace mall {

namespace {

constexpr const char* kProductCellId = "ProductListTableViewCell";
constexpr double kTabBarTop = 64, kTabBarHeight = 44;
constexpr long kTabIndicatorTag = 999;

// A region id that is not stored counts as 0, both when the conditions are filled and when
// confirmFilter compares them.
int intOf(const std::optional<std::string>& text) { return text ? fnd::intValue(std::string_view(*text)) : 0; }

}  // namespace

std::optional<std::string> SortTabButton::renderText() const {
  std::string shown = ui::quotedText(currentTitle());
  if (auto picture = currentImage(); picture && !picture->name().empty()) shown += " image " + picture->name();
  if (isSelected()) shown += " (selected)";
  return shown;
}

// Reads type and searchKey, so both must be set before the view loads. Nothing is requested yet;
// viewWillAppear starts the first load once the tabs and the table exist.
void ProductListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  ui::Application::shared().statusBarStyle = ui::StatusBarStyle::Default;
  std::weak_ptr<ProductListViewController> weak = self<ProductListViewController>();
  // The weak pointer keeps the subscription, which the page itself holds, from keeping the page
  // alive.
  keep(fnd::subscribe(kAddressChangeSuccess, [weak](const fnd::Notification&) {
    if (auto page = weak.lock()) page->changeAddressObtainNewData();
  }));
  currentTagIndex = 0;
  pageSize = 10;
  pageIndex = 1;
  configFilterConditions();
  searchTextfeld = showNavigationBarSearchBox(*this);
  searchTextfeld->setBackgroundColor(ui::Color::hex("E5E5E5"));
  searchTextfeld->setDelegate(self<ProductListViewController>());
  // For a category list searchKey is an id, not something to show in the box.
  if (!searchKey.empty() && type != 1) searchTextfeld->setText(searchKey);
  showBackButton(*this);
  configFilterViewController();
  // The order is fixed by the code that uses the positions: kPriceTab, kFilterTab and the sort
  // orders in tabSelected. The number of titles also matches the fifth of the width each tab gets
  // in buildTabs.
  for (const char* title : {"热销", "价格", "热评", "新品", "筛选"}) tabDataArray.push_back({{"title", title}});
  buildTabs();
  buildTable();
}

void ProductListViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The tab bar selects its first tab when it first comes on screen: the first load.
  if (tabsStarted_) return;
  // Coming back from another page, such as a product, therefore keeps the rows and the scroll
  // position instead of loading again.
  tabsStarted_ = true;
  selectTab(0);
}

// Starts from a new object, so values chosen in the filter panel are dropped. It sets no sort
// order; callers follow it with selectTab(0), directly or on first appearance, which sets
// "saleDesc". The page index stored here is overwritten by loadListData.
void ProductListViewController::configFilterConditions() {
  auto conditions = std::make_shared<searchModel>();
  conditions->pageIndex = pageIndex;
  conditions->pageSize = pageSize;
  conditions->brandId = "-1";
  conditions->stockState = "-1";
  conditions->provinceId = intOf(HomePageModel::getUserProvinceID());
  conditions->provinceName = HomePageModel::getUserProvinceName().value_or("");
  conditions->cityId = intOf(HomePageModel::getUserCityID());
  conditions->cityName = HomePageModel::getUserCityName().value_or("");
  if (type == 1) conditions->categoryId = searchKey;
  else conditions->searchKey = searchKey;
  filterSearchKey = conditions;
}

// Replaces the panel along with the conditions, closing the old one first so that it does not stay
// on screen with the object it was given. The block is held by the panel and the panel by this
// page, so it captures the page weakly to avoid an ownership cycle.
void ProductListViewController::configFilterViewController() {
  if (filterViewController) filterViewController->hideFilterController();
  filterViewController = ui::make<FilterViewController>();
  filterNavigationController = ui::make<ui::NavigationController>(filterViewController);
  std::weak_ptr<ProductListViewController> weak = self<ProductListViewController>();
  filterViewController->setConfirmFilterOperationBlock([weak](const std::shared_ptr<searchModel>& conditions) {
    if (auto page = weak.lock()) page->confirmFilter(conditions);
  });
}

void ProductListViewController::showFilterView() {
  filterViewController->setType(type);
  // The panel gets the list's own object, not a copy: a value chosen there is at once in the
  // object loadListData reads.
  filterViewController->setFilterSearchKey(filterSearchKey);
  filterViewController->showFilterController();
}

void ProductListViewController::confirmFilter(const std::shared_ptr<searchModel>& conditions) {
  filterSearchKey = conditions;
  // Only a different province or city is a new delivery region; the shopper's district stays
  // otherwise. The region change it posts must not replace the conditions just confirmed.
  if (conditions->provinceId != intOf(HomePageModel::getUserProvinceID()) ||
      conditions->cityId != intOf(HomePageModel::getUserCityID())) {
    // The flag makes changeAddressObtainNewData return early. It covers a notification delivered
    // while saveUserRegions runs, so the save has to stay between the two assignments.
    confirmingFilter_ = true;
    HomePageModel::saveUserRegions(HomePageModel::obtainAreaInfoWithProvince(conditions->provinceId, conditions->cityId));
    confirmingFilter_ = false;
  }
  startRefresh();
}

// The order matters: selectTab writes the sort into filterSearchKey and starts the load, so the
// new conditions must be in place. selectTab does not touch currentTagIndex, which is why it is
// set separately.
void ProductListViewController::changeAddressObtainNewData() {
  if (confirmingFilter_) return;
  configFilterConditions();
  configFilterViewController();
  currentTagIndex = 0;
  selectTab(0);
}

void ProductListViewController::restartWithKeyword(const std::string& keyword) {
  searchTextfeld->setText(keyword);
  // type changes before the conditions are built, because it decides whether searchKey is stored
  // as a category id or as a keyword. A category list thus turns into a keyword list for good.
  type = 0;
  searchKey = keyword;
  configFilterConditions();
  configFilterViewController();
  currentTagIndex = 0;
  selectTab(0);
}

void ProductListViewController::buildTabs() {
  const double w = ui::Screen::main().bounds().width();
  // On a screen 320 wide a tab is 64 wide and the price tab starts at 64.
  const double tabWidth = w / 5;
  tabBarView = ui::make<ui::View>(ui::Rect(0, kTabBarTop, w, kTabBarHeight));
  tabBarView->setBackgroundColor(ui::Color::hex("F8F8F8"));
  std::weak_ptr<ProductListViewController> weak = self<ProductListViewController>();
  for (std::size_t i = 0; i < tabDataArray.size(); ++i) {
    auto button = ui::make<SortTabButton>(ui::Rect(tabWidth * static_cast<double>(i), 0, tabWidth, kTabBarHeight));
    button->setBackgroundColor(ui::Color::clearColor());
    button->setTitle(tabDataArray[i].value("title", ""), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::hex("5f5f5f"), ui::ControlState::Normal);
    button->titleLabel().setFont(ui::Font::systemFont(13));
    // The tag is the tab's index, which selectTab compares with. The indicator's tag of 999 lies
    // outside 0 to 4, so looking it up cannot return a button.
    button->setTag(static_cast<long>(i));
    if (i == kPriceTab) {
      button->setImage(ui::Image::named("sanjiao_down"), ui::ControlState::Normal);
      button->setImageEdgeInsets({0, tabWidth - 16, 0, 0});
      button->setTitleEdgeInsets({0, -10, 0, 0});
    } else if (i == kFilterTab) {
      button->setImage(ui::Image::named("shaixuan_icon"), ui::ControlState::Normal);
      button->setImageEdgeInsets({0, tabWidth - 20, 0, 0});
      button->setTitleEdgeInsets({0, -20, 0, 0});
    }
    button->addTarget(
        this,
        [weak, i](ui::Control&) {
          if (auto page = weak.lock()) page->tabTagAction(static_cast<int>(i));
        },
        ui::ControlEvent::TouchUpInside);
    tabBarView->addSubview(button);
    tabButtons.push_back(button);
  }
  auto indicator = ui::make<ui::View>(ui::Rect(0, kTabBarHeight - 2, tabWidth, 2));
  indicator->setBackgroundColor(ui::Color::hex("1EBDF5"));
  indicator->setTag(kTabIndicatorTag);
  tabBarView->addSubview(indicator);
  view()->addSubview(tabBarView);
}

void ProductListViewController::buildTable() {
  const auto screen = ui::Screen::main().bounds();
  // The table starts at 64 + 44 = 108, just under the tab bar, and takes the rest of the screen.
  const double top = kTabBarTop + kTabBarHeight;
  tableView = ui::make<ui::TableView>(ui::Rect(0, top, screen.width(), screen.height() - top), ui::TableViewStyle::Plain);
  tableView->setDataSource(self<ProductListViewController>());
  tableView->setDelegate(self<ProductListViewController>());
  tableView->rowHeight = ProductListTableViewCell::kRowHeight;
  std::weak_ptr<ProductListViewController> weak = self<ProductListViewController>();
  refreshHeader = sdk::RefreshHeader::attach(*tableView, [weak] {
    if (auto page = weak.lock()) page->reloadListData();
  });
  refreshHeader->automaticallyChangeAlpha = true;
  refreshHeader->stateLabelHidden = true;
  refreshHeader->lastUpdatedTimeLabelHidden = true;
  refreshFooter = sdk::RefreshAutoFooter::attach(*tableView, [weak] {
    auto page = weak.lock();
    if (!page) return;
    // The refresh under way brings the first page; more follows from there.
    if (page->refreshPending_) page->refreshFooter->endRefreshing();
    else page->loadListData();
  });
  refreshFooter->setTitle(kNoMoreDataTitle, sdk::RefreshFooterState::NoMoreData);
  tableView->setTableFooterView(ui::make<ui::View>());
  view()->addSubview(tableView);
}

// The filter tab opens the panel and leaves the current sort tab selected. Tapping the current tab
// again does nothing, except on the price tab, where it turns the order round. Price taps give
// "priceDesc", then "priceAsc", then "priceDesc" again, and the arrow follows.
void ProductListViewController::tabTagAction(int tag) {
  if (tag == kFilterTab) {
    showFilterView();
    return;
  }
  if (tag == currentTagIndex) {
    if (tag != kPriceTab) return;
    const bool up = filterSearchKey->sortColumn != "priceAsc";
    filterSearchKey->sortColumn = up ? "priceAsc" : "priceDesc";
    setPriceArrow(up);
    selectTab(tag);
    return;
  }
  currentTagIndex = tag;
  if (tag == kPriceTab) {
    // Set here because tabSelected has no sort order for the price tab and would refresh with the
    // previous one.
    filterSearchKey->sortColumn = "priceDesc";
    setPriceArrow(false);
  }
  selectTab(tag);
}

void ProductListViewController::setPriceArrow(bool up) {
  tabButtons[kPriceTab]->setImage(ui::Image::named(up ? "sanjiao_up" : "sanjiao_down"), ui::ControlState::Normal);
}

void ProductListViewController::selectTab(int index) {
  if (auto* indicator = tabBarView->viewWithTag(kTabIndicatorTag)) {
    auto frame = indicator->frame();
    // The position comes from the index, not from the previous position: with tabs 64 wide, index
    // 2 puts the bar at 128.
    indicator->setFrame(ui::Rect(frame.width() * index, frame.y(), frame.width(), frame.height()));
  }
  for (const auto& button : tabButtons) button->setSelected(button->tag() == index);
  tabSelected(index);
}

// The price index matches none of the sort branches and goes straight to the refresh, keeping the
// order tabTagAction chose.
void ProductListViewController::tabSelected(int index) {
  if (index == kFilterTab) return;
  if (index == 0) filterSearchKey->sortColumn = "saleDesc";
  else if (index == 2) filterSearchKey->sortColumn = "commentDesc";
  else if (index == 3) filterSearchKey->sortColumn = "newDesc";
  startRefresh();
}

// Tapping a second tab while the first still loads takes the direct path: the header is already
// refreshing, and its running request is replaced by one with the new sort order.
void ProductListViewController::startRefresh() {
  if (refreshHeader->isRefreshing()) reloadListData();
  else refreshHeader->beginRefreshing();
}

void ProductListViewController::reloadListData() {
  // The new number comes before the new request, so that loadListData captures it and replies
  // carrying the old one are ignored even if they still arrive.
  ++generation_;
  pageRequest_ = {};
  // Just the loaded rows are cleared. productListData still backs the table, so the old rows can
  // stay visible while the first page is on its way; listRestarted_ later makes the section count
  // replace them instead of appending.
  tempListData.clear();
  listRestarted_ = true;
  // Category pages count from 1 and keyword pages from 0. listPageArrived uses the same two
  // numbers to recognise an empty first page.
  pageIndex = type == 1 ? 1 : 0;
  refreshFooter->resetNoMoreData();
  if (refreshFooter->isRefreshing()) refreshFooter->endRefreshing();
  // Stays set until a reply of this generation arrives; meanwhile the footer ends its own refresh
  // without asking for a page.
  refreshPending_ = true;
  loadListData();
}

// Requests the page pageIndex points at, for a refresh and for the footer alike. The index moves
// on in listPageArrived after rows have come, so a failed request is repeated for the same page.
void ProductListViewController::loadListData() {
  TRPromptHUD::hideAllHUDInView(*tableView, false);
  filterSearchKey->pageIndex = pageIndex;
  filterSearchKey->pageSize = pageSize;
  // Copied into the callback, so the reply carries the number of the list it was requested for,
  // not the current one.
  const std::uint64_t generation = generation_;
  auto arrived = [generation](auto page, bool success, const InterfaceData& data, const auto&,
                              const std::optional<std::string>& message) {
    page->listPageArrived(generation, success, data, message);
  };
  auto block = fnd::weakly(self<ProductListViewController>(), std::move(arrived));
  if (type == 1) {
    auto cityId = HomePageModel::getUserCityID();
    filterSearchKey->cityId = intOf(cityId);
    if (!filterSearchKey->otherFilter.empty()) {
      // The closing ";" goes on a copy. Added to the shared object, it would pile up: one on the
      // first page, two on the second.
      searchModel sent = *filterSearchKey;
      sent.otherFilter += ";";
      pageRequest_ = fnd::cancelling(InterfaceManager::getProductListByCategory(sent, std::move(block)));
    } else {
      pageRequest_ = fnd::cancelling(InterfaceManager::getProductListByCategory(*filterSearchKey, std::move(block)));
    }
  } else {
    pageRequest_ = fnd::cancelling(InterfaceManager::getProductListBySearch(*filterSearchKey, std::move(block)));
  }
}

void ProductListViewController::listPageArrived(std::uint64_t generation, bool success, const InterfaceData& data,
                                                const std::optional<std::string>& message) {
  // Must come before the flags are touched: an outdated reply would otherwise end the indicators
  // and clear refreshPending_ for the refresh still running.
  if (generation != generation_) return;  // a reply for a list since replaced
  const bool category = type == 1;
  refreshPending_ = false;
  refreshHeader->endRefreshing();
  refreshFooter->endRefreshing();
  if (!success) {
    showTextPrompt(*this, message.value_or(""));
    return;
  }
  std::size_t added = 0;
  if (category) {
    // The last element is the reply's page information, not a product.
    const fnd::Value* list = data.json();
    if (!list || !list->is_array()) {
      showTextPrompt(*this, "服务器数据处理失败");
      return;
    }
    // Writing i + 1 < size keeps an empty array from wrapping round, as size - 1 would with an
    // unsigned size. An array of 11 elements gives 10 products.
    for (std::size_t i = 0; i + 1 < list->size(); ++i) {
      auto item = initWithDictionary<ProductInfoModel>((*list)[i]);
      if (!item) {
        showTextPrompt(*this, "服务器数据处理失败");
        return;
      }
      tempListData.push_back(std::move(item));
      ++added;
    }
  } else if (const auto* items = data.records<ProductInfoModel>()) {
    tempListData.insert(tempListData.end(), items->begin(), items->end());
    added = items->size();
  }
  if (added == 0) {
    // An empty first page means the whole list is empty, so a prompt with a retry is shown. An
    // empty later page just marks the end in the footer.
    if (pageIndex == (category ? 1 : 0)) {
      std::weak_ptr<ProductListViewController> weak = self<ProductListViewController>();
      TRPromptHUD::showHUDInView(*tableView, TRPromptHUD::kModeNoData, false, [weak] {
        if (auto list = weak.lock()) list->startRefresh();
      });
    }
    refreshFooter->endRefreshingWithNoMoreData();
  } else {
    pageIndex += 1;
  }
  // A page that follows the rows the table shows adds only its own rows, so that a long list
  // grows at the cost of the page; anything else (the first page, rows kept from a page that
  // failed part way) reloads the table.
  const std::size_t shown = productListData.size();
  // With 10 rows shown and 10 added, tempListData holds 20 and rows 10 to 19 are inserted. Had 3
  // rows been left from a failed page, it would hold 23, the sum would not match and the table
  // would reload.
  if (added > 0 && shown > 0 && !listRestarted_ && shown + added == tempListData.size()) {
    std::vector<ui::IndexPath> rows;
    rows.reserve(added);
    for (std::size_t row = shown; row < tempListData.size(); ++row) rows.push_back({0, static_cast<int>(row)});
    tableView->insertRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
  } else {
    tableView->reloadData();
  }
}

// The one place where productListData changes. Row counts, cells and taps all read that list, so
// they agree with each other while tempListData is cleared or grows between two calls.
int ProductListViewController::numberOfSectionsInTableView(ui::TableView&) {
  // The shown rows become the loaded ones. Between refreshes rows are only appended, so only
  // the new ones are copied.
  if (listRestarted_ || productListData.size() > tempListData.size()) {
    productListData = tempListData;
    listRestarted_ = false;
  } else {
    productListData.insert(productListData.end(), tempListData.begin() + static_cast<std::ptrdiff_t>(productListData.size()),
                           tempListData.end());
  }
  return 1;
}

int ProductListViewController::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(productListData.size());
}

std::shared_ptr<ui::TableViewCell> ProductListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ProductListTableViewCell>(table.dequeueReusableCellWithIdentifier(kProductCellId));
  if (!cell) cell = ui::make<ProductListTableViewCell>(ui::TableViewCellStyle::Default, kProductCellId);
  // Comes before configWithData, which puts the city name in front of the stock text.
  cell->setCityName(filterSearchKey->cityName);
  if (static_cast<std::size_t>(path.row) < productListData.size())
    cell->configWithData(productListData[static_cast<std::size_t>(path.row)], type);
  return cell;
}

void ProductListViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  // A tap on a row the list no longer holds is ignored after the highlight is removed.
  if (static_cast<std::size_t>(path.row) >= productListData.size()) return;
  mall::open(*this, ProductRoute{std::to_string(productListData[static_cast<std::size_t>(path.row)]->productId)});
}

void ProductListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The page is the table's delegate and passes scrolling on to the footer. The footer may be null
  // here because buildTable sets the delegate before attaching it.
  if (refreshFooter) refreshFooter->scrollViewDidScroll(scrollView);
  // The button appears after more than one full screen of scrolling: on a screen 480 high, from an
  // offset just above 480.
  if (scrollView.contentOffset().y > ui::Screen::main().bounds().height()) showScrollToTopButton();
  else hideScrollToTopButton();
}

// Runs on each scroll step past the limit, so the button is made once, kept, and added when it is
// not already in a view.
void ProductListViewController::showScrollToTopButton() {
  if (!topButton) {
    auto image = ui::Image::named("top_icon");
    // The picture's own size; a picture the bundle lacks still leaves a button to tap.
    const auto size = image && image->size().width > 0 ? image->size() : ui::Size{40, 40};
    const auto screen = view()->bounds();
    topButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(screen.width() - 10 - size.width,
                                                                      screen.height() - 23 - size.height, size.width,
                                                                      size.height));
    topButton->setImage(image, ui::ControlState::Normal);
    std::weak_ptr<ProductListViewController> weak = self<ProductListViewController>();
    topButton->addTarget(
        this,
        [weak](ui::Control&) {
          if (auto page = weak.lock()) page->scrollToTopAction();
        },
        ui::ControlEvent::TouchUpInside);
  }
  if (!topButton->superview()) view()->addSubview(topButton);
}

void ProductListViewController::hideScrollToTopButton() {
  if (topButton && topButton->superview()) topButton->removeFromSuperview();
}

void ProductListViewController::scrollToTopAction() {
  // An empty list has no row 0 to scroll to.
  if (!productListData.empty()) tableView->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, true);
}

// Returning false keeps the box from being edited in place. The search page starts with the
// current keyword, or with an empty text for a category list, whose searchKey is an id.
bool ProductListViewController::textFieldShouldBeginEditing(ui::TextField&) {
  std::weak_ptr<ProductListViewController> weak = self<ProductListViewController>();
  showSearchView(type != 1 ? std::optional<std::string>(searchKey) : std::optional<std::string>(""),
                 [weak](const std::string& keyword) {
                   if (auto page = weak.lock()) page->restartWithKeyword(keyword);
                 });
  return false;
}

}  // namespace mall
