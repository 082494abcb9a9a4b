/*
 * Runs a home page made of a row of channel pages under a bar with a region button and a filter
 * button. Loading sets up the buttons and presents a guide page; when that closes, the channel
 * pages are created by class name from one table and handed to a segmented scroll view.
 * categoryIndex ties the rest together: the scroll view's callback sets it, and the filter and
 * refresh methods act on the page it points to. A change of district, picked in the alert or
 * noticed on appearing, reloads the current channel. A second, small controller just shows a web
 * page.
 */
#include "home/HomePageViewController.h"

#include <utility>

#include "foundation/log.h"
#include "home/MallHomeCtr.h"
#include "kit/LoadingPageViewController.h"
#include "kit/ScreenRegistry.h"
#include "network/ServerEnvironment.h"
#include "region/HomePageModel.h"
#include "services/analytics.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/bar_item.h"
#include "ui/navigation.h"

namespace mall {

namespace {
// The channels in order; "首页" has no filter product type.
constexpr ChannelInfo kChannels[HomePageViewController::kChannelCount] = {
    {"首页", "MallHomeCtr", "0"},
    {"冰箱", "FridgeCtr", "2723"},
    {"洗衣机", "WasherCtr", "2725"},
    {"空调", "AirConditionerCtr", "2729"},
    {"电视", "TVCtr", "2743"},
    {"热水器", "WaterHeaterCtr", "2741"},
    {"厨电", "ElectricKitchenCtr", "2742"},
    {"生活家电", "HouseholdAppliancesCtr", "2737"},
};

// A clear bar button with a title in the system font of 16 whose tap calls `action` on the page.
std::shared_ptr<ui::Button> barTextButton(HomePageViewController& page, ui::Rect frame, const std::string& title,
                                          ui::ContentHorizontalAlignment alignment,
                                          void (HomePageViewController::*action)()) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, frame);
  button->setBackgroundColor(ui::Color::clearColor());
  button->setTitle(title, ui::ControlState::Normal);
  button->titleLabel().setFont(ui::Font::systemFont(16));
  button->contentHorizontalAlignment = alignment;
  // The action holds the page weakly: the page owns its two buttons, and a strong pointer in here
  // would make a cycle that keeps both alive.
  std::weak_ptr<HomePageViewController> weak = page.self<HomePageViewController>();
  button->addTarget(
      &page,
      [weak, action](ui::Control&) {
        if (auto self = weak.lock()) ((*self).*action)();
      },
      ui::ControlEvent::TouchUpInside);
  return button;
}
}  // namespace

// The span points into an array of static storage, so a caller may hold it for as long as the
// program runs.
std::span<const ChannelInfo> channelHomeChannels() { return kChannels; }

// ---- Loading ----

void HomePageViewController::viewDidLoad() {
  // The buttons come before the guide page because its closing leads to showHomePage, which writes
  // the region name on selectRegionBtn. regionsArray starts empty, which makes the first tap on
  // that button read the region tree from the local file.
  BaseViewController::viewDidLoad();
  regionsArray = fnd::Value::array();
  initSelectRegionButton();
  initScreenButton();
  updateRegionsInfo();
  loadingRegionsSelected();
}

void HomePageViewController::initSelectRegionButton() {
  selectRegionBtn = barTextButton(*this, {0, 0, 80, 44}, "位置", ui::ContentHorizontalAlignment::Left,
                                  &HomePageViewController::clickSelectRegionBtn);
  navigationItem().setLeftBarButtonItems(
      {ui::BarButtonItem::fixedSpace(0), ui::BarButtonItem::withCustomView(selectRegionBtn)});
}

void HomePageViewController::initScreenButton() {
  screenButton = barTextButton(*this, {0, 0, 44, 44}, "筛选", ui::ContentHorizontalAlignment::Right,
                               &HomePageViewController::clickScreenRegionBtn);
  navigationItem().setRightBarButtonItems(
      {ui::BarButtonItem::fixedSpace(0), ui::BarButtonItem::withCustomView(screenButton)});
}

// The request runs on the request machinery; its completion writes the region file.
void HomePageViewController::updateRegionsInfo() { HomePageModel::getRegionInfo(nullptr); }

void HomePageViewController::loadingRegionsSelected() {
  auto guide = ui::make<LoadingPageViewController>();
  guide->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
  std::weak_ptr<HomePageViewController> weak = self<HomePageViewController>();
  // The block gets a region and a closed flag. A complete region is saved first, so that
  // showHomePage, which runs only once the guide has closed, already reads the new name. An
  // incomplete region is not saved, yet closing the guide still brings up the channels.
  guide->configureSelectionBlock([weak](const fnd::Value& region, bool closed) {
    if (HomePageModel::isCompleteRegion(region)) HomePageModel::saveUserRegions(region);
    if (!closed) return;
    if (auto page = weak.lock()) page->showHomePage();
  });
  presentViewController(guide, false);
  guide->createPageScro();
}

// With no stored region name the button title becomes empty. A repeated call only renews the
// title, because addMulCategoryScrollView returns when its pages exist.
void HomePageViewController::showHomePage() {
  if (selectRegionBtn)
    selectRegionBtn->setTitle(HomePageModel::getUserRegionsName().value_or(""), ui::ControlState::Normal);
  addMulCategoryScrollView();
}

void HomePageViewController::addMulCategoryScrollView() {
  if (!categoryCtrArray.empty()) return;  // built once; the pages live as long as this page
  categoryTitleArray.clear();
  categoryCtrNameArray.clear();
  categoryIdDictionary.clear();
  for (const auto& channel : kChannels) {
    // The three lists are filled in step, so position i names the same channel in each; the loop
    // below takes class name, id and title by that one index.
    categoryTitleArray.emplace_back(channel.title);
    categoryCtrNameArray.emplace_back(channel.className);
    categoryIdDictionary.emplace_back(channel.className, channel.categoryId);
  }
  const ui::Size screen = ui::Screen::main().bounds().size;
  std::vector<std::shared_ptr<ui::View>> views;
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < categoryCtrNameArray.size(); ++i) {
    auto page = std::dynamic_pointer_cast<GoodsBaseCtr>(ScreenRegistry::make(categoryCtrNameArray[i]));
    // The cast gives null both when the registry makes nothing and when it makes a page that is no
    // GoodsBaseCtr. Such a channel is logged and left out, and the others are still built.
    if (!page) {
      fnd::log("HomePageViewController: no channel page " + categoryCtrNameArray[i]);
      continue;
    }
    page->initPar();
    page->setCategoryId(categoryIdDictionary[i].second);
    auto pageView = page->view();
    // The page view is 44 points shorter than the scroll view that holds it: on a screen 667 high
    // the page gets 667 - 157 = 510 and the scroll view 667 - 113 = 554.
    pageView->setHeight(screen.height - 20 - 44 - 44 - 49);
    page->addTableWithRefresh(true, false);
    page->addBackgroundImageView();
    if (page->backgroundImageView) page->backgroundImageView->setHidden(true);
    page->addUpScrollBarWithShowing(true);
    if (auto mallHome = std::dynamic_pointer_cast<MallHomeCtr>(page)) {
      mallHome->homeViewModify();
      if (mallHome->upScrollView) mallHome->upScrollView->setHidden(true);
    }
    // Page, view and title are added together, and only for a channel that was made, so an index
    // reported by the scroll view finds its page in categoryCtrArray.
    categoryCtrArray.push_back(page);
    views.push_back(pageView);
    titles.push_back(categoryTitleArray[i]);
    addChildViewController(page);
  }
  // The sizes differ only when a channel was skipped; the title list is then cut down to the
  // channels that have a page. This has to happen before titles is moved into the scroll view.
  if (titles.size() != categoryTitleArray.size()) categoryTitleArray = titles;
  std::weak_ptr<HomePageViewController> weak = self<HomePageViewController>();
  mulCategoryScrollView = MulCategoryScrollView::initWithFrame({0, 0, view()->width(), screen.height - 49 - 44 - 20},
                                                               std::move(views), std::move(titles), [weak](int index) {
                                                                 auto page = weak.lock();
                                                                 if (!page) return;
                                                                 // The order matters: updateMallWithIndex sets
                                                                 // categoryIndex, so clearScreenConditions then
                                                                 // reaches the channel just entered and not the one
                                                                 // being left.
                                                                 page->updateMallWithIndex(index);
                                                                 page->clearScreenConditions();
                                                               });
  view()->addSubview(mulCategoryScrollView);
}

// ---- Channels ----

std::shared_ptr<GoodsBaseCtr> HomePageViewController::channelAt(int index) const {
  // Gives nullptr for an index outside the built pages, which covers every index as long as no
  // page has been built. Callers test the result and then do nothing.
  if (index < 0 || index >= static_cast<int>(categoryCtrArray.size())) return nullptr;
  return categoryCtrArray[static_cast<std::size_t>(index)];
}

// The filter panel is dropped and not just hidden, since it was created with the product type of
// one channel; the next tap on the filter button makes a new one for the channel now current.
void HomePageViewController::updateMallWithIndex(int index) {
  if (screenView) screenView->removeFromSuperview();
  screenView.reset();
  categoryIndex = index;
  std::weak_ptr<ui::Button> button = screenButton;
  // The animation holds the button weakly and takes the index by value, so it needs nothing from
  // the page. Index 0 hides the button, any other index shows it.
  ui::Animation::animate(0.2, [button, index] {
    if (auto b = button.lock()) b->setHidden(index == 0);
  });
  if (auto page = channelAt(index)) page->loadGoods(index == 0);
}

// Index 0 gives "" and index 1 gives "2723", the id in the second row of kChannels. The range
// check keeps the table from being read outside its rows.
std::string HomePageViewController::getProductType() const {
  if (categoryIndex < 1 || categoryIndex >= kChannelCount) return "";
  return kChannels[categoryIndex].categoryId;
}

void HomePageViewController::saveScreenConditions(const std::vector<std::string>& conditions) {
  if (auto page = channelAt(categoryIndex)) page->setScreenCondictions(conditions);
}

void HomePageViewController::screenGoodsWithConditions(const std::vector<std::string>& conditions) {
  if (auto page = channelAt(categoryIndex)) page->goodsScreenWithConditions(conditions);
}

void HomePageViewController::clearScreenConditions() {
  if (auto page = channelAt(categoryIndex)) page->setScreenCondictions({});
}

// Goes through the same path as a channel switch, so an open filter panel is removed as well, but
// clearScreenConditions is not called.
void HomePageViewController::addressChanged() { updateMallWithIndex(categoryIndex); }

// ---- The two bar buttons ----

void HomePageViewController::clickSelectRegionBtn() {
  // While either panel is open, a tap only closes it; the region alert opens on a tap that finds
  // both closed.
  if (screenView && screenView->isOpen) return screenView->removeSelectedAlertView(false);
  if (areaAltV && areaAltV->isOpen) return areaAltV->removeSelectedAlertView();
  // The tree is read from the file on the first tap and kept. If nothing could be read the array
  // stays empty and the next tap tries again, by which time the download started in viewDidLoad
  // may have written the file.
  if (regionsArray.empty()) {
    const auto regions = HomePageModel::getRegionsFromLocal();
    regionsArray = regions ? *regions : fnd::Value::array();
  }
  areaAltV = AreaSelectedAlertView::tableAlertWithContent(regionsArray, view());
  std::weak_ptr<HomePageViewController> weak = self<HomePageViewController>();
  areaAltV->configureSelectionBlock([weak](const UserRegionInfo& region) {
    auto page = weak.lock();
    if (!page || !HomePageModel::isCompleteRegion(region)) return;
    page->selectRegionBtn->setTitle(fnd::textForm(region.value(RegionKey::area, fnd::Value(""))),
                                    ui::ControlState::Normal);
    HomePageModel::saveUserRegions(region);
    const auto areaId = region.find(RegionKey::areaId);
    // A region without an area id becomes nullopt and not an empty text, so it can be compared
    // directly with the optional regionId.
    const std::optional<std::string> district =
        areaId == region.end() ? std::nullopt : std::optional<std::string>(fnd::textForm(*areaId));
    if (district != page->regionId) page->addressChanged();
  });
  areaAltV->show();
}

void HomePageViewController::clickScreenRegionBtn() {
  if (areaAltV && areaAltV->isOpen) return areaAltV->removeSelectedAlertView();
  if (screenView && screenView->isOpen) return screenView->removeSelectedAlertView(false);
  // The panel is reused as long as the channel stays the same. updateMallWithIndex resets the
  // pointer, and only then is getProductType asked again.
  if (!screenView) screenView = ScreenView::screenTableAlertWithContent(fnd::Value::array(), view(), getProductType());
  std::weak_ptr<HomePageViewController> weak = self<HomePageViewController>();
  screenView->configureSelectionBlock([weak](const std::vector<std::string>& conditions) {
    auto page = weak.lock();
    if (!page) return;
    // Both calls go to the channel that is current when the choice is made: the first leaves the
    // conditions with the page, the second has it filter its goods by them.
    page->saveScreenConditions(conditions);
    page->screenGoodsWithConditions(conditions);
  });
  screenView->show();
}

// ---- Appearance ----

void HomePageViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  ui::Application::shared().statusBarStyle = ui::StatusBarStyle::Default;
  sdk::PageAnalytics::beginLogPageView(kPageName);
  if (auto* navigation = navigationController()) {
    auto& bar = navigation->navigationBar();
    bar.barTintColor = ui::Color::hex("32beff");
    bar.titleTextAttributes.color = ui::Color::whiteColor();
    bar.titleTextAttributes.font = ui::Font::boldSystemFont(18);
  }
  // The stored region can have changed while another page was in front, so the name is read again
  // on each appearance.
  if (selectRegionBtn)
    selectRegionBtn->setTitle(HomePageModel::getUserRegionsName().value_or(""), ui::ControlState::Normal);
  const auto district = HomePageModel::getUserRegionsID();
  // The district is compared as an optional, so going from no district to a first one counts as a
  // change too. When it is the same, the goods are not loaded again.
  if (district != regionId) {
    regionId = district;
    addressChanged();
  }
  // The button is created visible, and updateMallWithIndex runs above only when the district
  // changed; without this line the filter button could show on the first channel.
  if (categoryIndex == 0 && screenButton) screenButton->setHidden(true);
}

void HomePageViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  ui::Application::shared().statusBarStyle = ui::StatusBarStyle::Default;
  sdk::PageAnalytics::endLogPageView(kPageName);
  // The bar belongs to the navigation controller and not to this page, so the colour set in
  // viewWillAppear would stay on it for the next page.
  if (auto* navigation = navigationController()) navigation->navigationBar().barTintColor = ui::Color::hex("fafafa");
}

// ---- The category web page ----

void SortViewController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::grayColor());
  webView = ui::make<sdk::BrowserView>(view()->bounds());
  view()->addSubview(webView);
  webView->loadRequest(fnd::HttpRequest("GET", ServerEnvironment::CommunityBaseUrl() + "/" + "mobile/productItem"));
}

// Has to run before the channels are built, because addMulCategoryScrollView makes its pages from
// the registry by class name.
void registerChannelHomeScreens() {
  registerMallHomeScreen();
  ScreenRegistry::registerScreen<HomePageViewController>("HomePageViewController");
  ScreenRegistry::registerScreen<SortViewController>("SortViewController");
}

}  // namespace mall
