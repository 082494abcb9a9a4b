/*
 * Lets the shopper's city be located or picked and turns it into the current delivery region. When
 * the page loads, it groups the cities by letter in the background, from the cached areas or else
 * from a request, while LocateManager runs one location request under a time-out. Located places
 * and picks both pass through resolveCity, which gives a complete region or nothing, and then
 * storeResolvedCity. Sections 0 and 1 hold tag buttons; the later ones follow the key order of the
 * letter map, which the table methods must read alike.
 */
#include "region/LocateViewController.h"

#include <algorithm>
#include <optional>

#include "region/AreaAddresses.h"
#include "core/NotificationNames.h"
#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "foundation/text.h"
#include "foundation/transliterate.h"
#include "kit/AFToast.h"
#include "kit/GlobalUtil.h"
#include "kit/NavigationExtensions.h"
#include "kit/PPHudView.h"
#include "kit/ViewControllerProgressHUD.h"
#include "kit/routes/LocateRoute.h"
#include "kit/Router.h"
#include "network/InterfaceManager.h"
#include "network/UserManager.h"
#include "region/HomePageModel.h"
#include "ui/application.h"
#include "ui/bar_item.h"
#include "ui/color.h"

namespace mall {

namespace {
constexpr const char* kPreCellId = "cell_identifier_pre_city";
constexpr const char* kCityCellId = "cell_identifier_city";
constexpr long kTagListTag = 101;

// City names whose first character reads otherwise in them than alone.
const std::pair<const char*, const char*> kPolyphonicCities[] = {
    {"重庆", "chongqing"}, {"长沙", "changsha"}, {"长春", "changchun"}, {"长治", "changzhi"},
    {"厦门", "xiamen"},    {"蚌埠", "bengbu"},   {"六安", "luan"},      {"单县", "shanxian"},
};

// Matches by prefix, so a name with a suffix is caught too: 重庆市 begins with 重庆 and reads
// "chongqing".
std::string pinyinOf(const std::string& city) {
  for (const auto& [name, reading] : kPolyphonicCities)
    if (city.rfind(name, 0) == 0) return reading;
  return fnd::hanToLatin(city);
}

// A row of tags, three a line, each a button with the tag's text.
std::shared_ptr<ui::View> tagList(const std::vector<std::string>& tags, ui::Rect frame, bool tappable,
                                  const std::function<void(const std::string&)>& tapped) {
  auto list = ui::make<ui::View>(frame);
  list->setTag(kTagListTag);
  // Three columns with gaps of 10: a frame 320 wide gives (320 - 20) / 3 - 10 = 90, so the tags
  // start at 0, 100 and 200. Lines are 44 apart and tags 34 high, which leaves 10 between lines.
  const double width = (frame.width() - 20) / 3 - 10;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    auto tag = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect{static_cast<double>(i % 3) * (width + 10),
                                                                     static_cast<double>(i / 3) * 44, width, 34});
    tag->setTitle(tags[i], ui::ControlState::Normal);
    tag->setTitleColor(ui::Color::blackColor(), ui::ControlState::Normal);
    tag->setBackgroundColor(ui::Color::whiteColor());
    tag->layer().cornerRadius = 5;
    tag->layer().borderWidth = 1;
    tag->layer().borderColor = ui::Color::hex("F0F0F0");
    tag->setEnabled(tappable);
    const std::string text = tags[i];
    // The handler holds its own copies of `tapped` and the text, because the caller's function
    // object and list can be gone by the time of a tap.
    tag->addTarget(
        list.get(), [tapped, text](ui::Control&) { tapped(text); }, ui::ControlEvent::TouchUpInside);
    list->addSubview(tag);
  }
  return list;
}
}  // namespace

// ---- LocateManager ----

LocateManager& LocateManager::shareInstance() {
  // Held by a shared_ptr because startLocation calls shared_from_this. The pointer is never
  // deleted, so the `this` captured by the timer and geocoder callbacks stays valid until the
  // process ends.
  static auto* manager = new std::shared_ptr<LocateManager>(std::make_shared<LocateManager>());
  return **manager;
}

// Callbacks of a request still running are dropped without being called; startLocation then makes
// that request's late answers void.
void LocateManager::locateWithSuccessBlock(SuccessBlock success, FailBlock fail) {
  successblock_ = std::move(success);
  failBlock_ = std::move(fail);
  startLocation();
}

void LocateManager::startLocation() {
  // The request number tells late answers apart: starting, failing and succeeding each raise it,
  // and a callback holding an older number does nothing. If a start makes it 1 and the time-out
  // raises it to 2, a geocoder answer that still holds 1 is ignored.
  const unsigned request = ++request_;
  if (timer_) timer_->invalidate();
  timer_ = fnd::Timer::scheduled(kTimeoutSeconds, false, [this, request](fnd::Timer&) {
    if (request != request_) return;
    stopLocation();
    failed(sdk::LocationError::LocationUnknown);
  });
  // With services off the fail block runs before this method returns, so a caller must have its
  // state ready before it asks. The timer started above is ended first.
  if (!sdk::LocationManager::locationServicesEnabled()) {
    AFToast::showText("定位失败,请检查定位服务是否开启");
    stopLocation();
    failed(sdk::LocationError::Denied);
    return;
  }
  // Each request gets a new manager. The delegate methods compare addresses with it, so events
  // from an earlier request's manager are dropped.
  locationManager_ = std::make_shared<sdk::LocationManager>();
  locationManager_->delegate = shared_from_this();
  locationManager_->distanceFilter = 10;
  // The when-in-use permission request exists from iOS 8 on; older systems skip the call.
  if (fnd::doubleValue(std::string_view(ui::Application::shared().systemVersion)) >= 8.0)
    locationManager_->requestWhenInUseAuthorization();
  locationManager_->startUpdatingLocation();
}

// Ends only the time-out. The position updates are stopped in didUpdateLocations and failed.
void LocateManager::stopLocation() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void LocateManager::failed(sdk::LocationError error) {
  ++request_;  // a late answer of this request is ignored
  if (locationManager_) locationManager_->stopUpdatingLocation();
  if (failBlock_) failBlock_(error);
}

void LocateManager::didUpdateLocations(sdk::LocationManager& manager, const std::vector<sdk::Location>& locations) {
  if (locations.empty() || &manager != locationManager_.get()) return;
  const unsigned request = request_;
  // One fix is enough; further updates would each start another geocoder call for the same
  // request.
  manager.stopUpdatingLocation();
  // The timer keeps running during the look-up, so the 15 seconds cover the fix and the geocoding
  // together.
  sdk::Geocoder().reverseGeocodeLocation(locations.back(), [this, request](const std::vector<sdk::Placemark>& places,
                                                                           std::optional<sdk::LocationError> error) {
    if (request != request_) return;
    // An answer with neither an error nor a place is reported as GeocodeFailed.
    if (error || places.empty()) {
      stopLocation();
      failed(error.value_or(sdk::LocationError::GeocodeFailed));
      return;
    }
    stopLocation();
    // Closes the request before the success block runs, as failed does for the other outcome.
    ++request_;
    if (successblock_) successblock_(places.front().locality.value_or(""), places.front().subLocality.value_or(""));
    PPHudView::dismiss();
  });
}

void LocateManager::didFailWithError(sdk::LocationManager& manager, sdk::LocationError error) {
  if (&manager != locationManager_.get()) return;
  // No fix yet is not an answer: the time-out decides. A refusal is.
  if (error == sdk::LocationError::LocationUnknown) return;
  stopLocation();
  failed(error);
}

// ---- LocateViewController ----

const std::vector<std::string>& LocateViewController::hotCities() {
  static const std::vector<std::string> cities = {"上海", "北京", "广州", "深圳", "武汉", "青岛",
                                                  "天津", "西安", "南京", "杭州", "成都", "重庆"};
  return cities;
}

void LocateViewController::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  setTitle("城市选择");
  auto close = ui::BarButtonItem::withTitle("关闭", [this](ui::BarButtonItem&) { backAction(*this); });
  close->tintColor = ui::Color::blackColor();
  navigationItem().setLeftBarButtonItem(close);
  auto table = tableView();
  table->setTableFooterView(ui::make<ui::View>());
  table->setBackgroundColor(ui::Color::rgba(0.957, 0.957, 0.957));
  table->sectionIndexColor = ui::Color::grayColor();
  table->sectionIndexBackgroundColor = ui::Color::clearColor();
  // Set before locateCurrentCity, which can fail at once and put kLocateFailed here; a later
  // assignment would hide that result.
  currentCity_ = kLocating;
  getCityAddressData();
  locateCurrentCity();
}

void LocateViewController::viewWillAppear(bool animated) {
  ui::TableViewController::viewWillAppear(animated);
  ui::Application::shared().statusBarStyle = ui::StatusBarStyle::Default;
}

// Uses nothing of the page, since it runs on a background thread. Names whose reading does not
// start with a to z are left out of the index. The reading decides the letter: 长沙 goes under "c"
// by way of "changsha".
std::map<std::string, std::vector<std::string>> LocateViewController::getCityIndexData(
    const std::vector<std::shared_ptr<AreaModel>>& provinces) {
  std::map<std::string, std::vector<std::string>> index;
  for (const auto& province : provinces) {
    if (!province) continue;
    for (const auto& city : province->childs) {
      if (!city) continue;
      const std::string reading = pinyinOf(city->regionName);
      if (reading.empty() || reading[0] < 'a' || reading[0] > 'z') continue;
      index[std::string(1, reading[0])].push_back(city->regionName);
    }
  }
  return index;
}

void LocateViewController::getCityAddressData() {
  startLoading(*this, std::string("加载中..."));
  auto self = std::static_pointer_cast<LocateViewController>(shared_from_this());
  using Index = std::map<std::string, std::vector<std::string>>;
  auto build = [self](std::vector<std::shared_ptr<AreaModel>> areas) {
    // The readings of all cities are worked out in the background; the page's index and table are
    // touched only in the completion.
    fnd::dispatch::background<Index>(
        [areas = std::move(areas)] { return getCityIndexData(areas); },
        fnd::weakly(self, [](const std::shared_ptr<LocateViewController>& page, Index index) {
          page->indexCityDic_ = std::move(index);
          stopLoading(*page);
          page->tableView()->reloadData();
        }));
  };
  // Stored areas spare the request; the index is built the same way on both paths.
  auto cached = AreaAddresses::getAreaAddresses();
  if (!cached.empty()) {
    build(std::move(cached));
    return;
  }
  auto handle = InterfaceManager::getAllAreaData(fnd::weakly(
      self, [build](const std::shared_ptr<LocateViewController>& page, bool success, const InterfaceData& data,
                    const std::optional<fnd::Error>&, const std::optional<std::string>& message) {
        const auto* areas = data.records<AreaModel>();
        // A success without area records is treated like a failure: nothing is saved and the index
        // stays as it was.
        if (!success || !areas) {
          showTextPrompt(*page, message.value_or(""));
          return;
        }
        // Saved before the index is built, so that a later opening can take the cached path above.
        AreaAddresses::saveAreaAddressData(*areas);
        build(*areas);
      }));
  keep(fnd::cancelling(handle));
}

void LocateViewController::locateCurrentCity() {
  auto self = std::static_pointer_cast<LocateViewController>(shared_from_this());
  // On the first run the tag already reads kLocating; only a retry after a failure has to switch
  // it back.
  if (currentCity_ == kLocateFailed) {
    currentCity_ = kLocating;
    tableView()->reloadData();
  }
  // Opening the chooser is enough to change the current region: the place found is stored even
  // after the chooser closed; only the page's own tag goes with the page.
  std::weak_ptr<LocateViewController> weak = self;
  LocateManager::shareInstance().locateWithSuccessBlock(
      [weak](const std::string& locality, const std::string& subLocality) {
        // A place without a locality shows as failed, so a tap on the tag tries again. A city that
        // was found but not stored still shows its name, and tapping it goes through pick.
        const std::string city = storeLocatedPlace(locality, subLocality);
        if (auto page = weak.lock()) page->showCurrentCity(city.empty() ? kLocateFailed : city);
      },
      fnd::weakly(self, [](const std::shared_ptr<LocateViewController>& page, sdk::LocationError) {
        page->showCurrentCity(kLocateFailed);
      }));
}

void LocateViewController::showCurrentCity(const std::string& city) {
  currentCity_ = city;
  tableView()->reloadData();
}

namespace {
// A city resolved through the platform copy of the region tree: the complete region and the
// province node (narrowed to the city).
struct ResolvedCity {
  UserRegionInfo region;
  std::shared_ptr<AreaModel> province;
};

// Gives none unless the city leads to a complete region. The province found is already narrowed to
// the city, which is why its first child is taken as the match.
std::optional<ResolvedCity> resolveCity(const std::string& cityName, const std::string& area) {
  auto province = AreaAddresses::getAreaAddresInfoByCityName(cityName);
  if (!province || province->childs.empty() || !province->childs.front()) return std::nullopt;
  const auto& city = province->childs.front();
  UserRegionInfo region;
  // Without a district name the ids are looked up in the region file, which supplies the first
  // district. With one, the region is put together from the platform copy, its ids written as
  // texts.
  if (area.empty()) {
    region = HomePageModel::obtainAreaInfoWithProvince(province->id, city->id);
  } else {
    std::shared_ptr<AreaModel> chosen;
    for (const auto& district : city->childs) {
      if (district && GlobalUtil::isContainString(area, district->regionName)) {
        chosen = district;
        break;
      }
    }
    // No matching district falls back to the city's first one. A city without districts gets no
    // "areaId" and is refused by the check below.
    if (!chosen && !city->childs.empty()) chosen = city->childs.front();
    region = {{"provinceId", std::to_string(province->id)},
              {"province", province->regionName},
              {"cityId", std::to_string(city->id)},
              {"city", city->regionName}};
    if (chosen) {
      region["areaId"] = std::to_string(chosen->id);
      region["area"] = chosen->regionName;
    }
  }
  // Checked here because storeResolvedCity sets currentPosition whatever saveUserRegions answers;
  // a partial region would leave the two disagreeing.
  if (!HomePageModel::isCompleteRegion(region)) return std::nullopt;
  return ResolvedCity{std::move(region), std::move(province)};
}

// Takes only what resolveCity let through, so the result of saveUserRegions is not looked at.
void storeResolvedCity(const ResolvedCity& resolved) {
  HomePageModel::saveUserRegions(resolved.region);
  UserManager::shareManager().currentPosition = resolved.province;
}
}  // namespace

// 青岛市 becomes 青岛 before the look-up. The name is returned even when nothing was stored, so a
// non-empty result does not mean that the region changed.
std::string LocateViewController::storeLocatedPlace(const std::string& locality, const std::string& subLocality) {
  std::string city = fnd::replaceOccurrences(locality, "市", "");
  if (city.empty()) return city;
  // A city that is not stored is not announced either: the Home tab's label keeps the current
  // region's city.
  auto resolved = resolveCity(city, subLocality);
  if (!resolved) return city;
  // Goes out before the region is stored, and so carries the city and the district name itself.
  fnd::NotificationCenter::defaultCenter().post(kCurrentCityName, city, {{"subLocality", subLocality}});
  storeResolvedCity(*resolved);
  return city;
}

// Stores like storeLocatedPlace but posts no kCurrentCityName.
bool LocateViewController::obtainRelateInfoWith(const std::string& cityName, const std::string& area) {
  auto resolved = resolveCity(cityName, area);
  if (!resolved) return false;
  storeResolvedCity(*resolved);
  return true;
}

void LocateViewController::pick(const std::string& city) {
  // A city without a complete region keeps the current one; the chooser stays for another pick.
  if (!obtainRelateInfoWith(city, "")) return showTextPrompt(*this, kNoRegionForCity);
  // Runs after the region is stored and before the page leaves, so the block can already read the
  // new region.
  if (chooseCityBlock_) chooseCityBlock_(city);
  backAction(*this);
}

// The label text decides the action, as the located city's tag and the hot cities share this
// handler: the failure label locates again, the waiting label does nothing, other texts are picked
// as cities.
void LocateViewController::selectedTag(const std::string& tag) {
  if (tag == kLocateFailed) locateCurrentCity();
  else if (tag != kLocating) pick(tag);
}

// Null for the two tag sections and past the last letter. With the keys b, c and g, section 3
// gives the cities of c. The pointer goes into indexCityDic_ and must not be kept once that map is
// replaced.
const std::vector<std::string>* LocateViewController::letterCities(int section) const {
  if (section < 2 || section - 2 >= static_cast<int>(indexCityDic_.size())) return nullptr;
  return &std::next(indexCityDic_.begin(), section - 2)->second;
}

int LocateViewController::numberOfSectionsInTableView(ui::TableView&) {
  return 2 + static_cast<int>(indexCityDic_.size());
}

int LocateViewController::numberOfRowsInSection(ui::TableView&, int section) {
  // A tag section is a single row that holds all its tags.
  if (section < 2) return 1;
  const auto* cities = letterCities(section);
  return cities ? static_cast<int>(cities->size()) : 0;
}

std::optional<std::string> LocateViewController::titleForHeaderInSection(ui::TableView&, int section) {
  if (section == 0) return "当前城市";
  if (section == 1) return "热门城市";
  if (section - 2 >= static_cast<int>(indexCityDic_.size())) return std::nullopt;
  return fnd::uppercase(std::next(indexCityDic_.begin(), section - 2)->first);
}

// One title for each section in section order, so that a title's position equals its section
// number; a section added in front needs a title here too.
std::vector<std::string> LocateViewController::sectionIndexTitlesForTableView(ui::TableView&) {
  std::vector<std::string> titles = {"当前", "热门"};
  for (const auto& [letter, cities] : indexCityDic_) titles.push_back(fnd::uppercase(letter));
  return titles;
}

std::optional<double> LocateViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  if (path.section != 1) return 44;
  // Rounds up to whole lines of three: 12 cities need 4 lines, 176 high, and 13 would need 5, 220
  // high. The 44 has to match the line step in tagList.
  const std::size_t n = hotCities().size();
  return static_cast<double>(n / 3 + (n % 3 ? 1 : 0)) * 44;
}

std::shared_ptr<ui::TableViewCell> LocateViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               ui::IndexPath path) {
  const double w = ui::Screen::main().bounds().width();
  if (path.section < 2) {
    // Built anew instead of dequeued: a reused cell would still contain its old tag list beneath
    // the new one.
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kPreCellId);
    cell->setBackgroundColor(ui::Color::clearColor());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    // The page owns the table and so these buttons; a strong reference in their handlers would
    // keep the page alive in a cycle.
    std::weak_ptr<LocateViewController> weak = std::static_pointer_cast<LocateViewController>(shared_from_this());
    auto tapped = [weak](const std::string& tag) {
      if (auto page = weak.lock()) page->selectedTag(tag);
    };
    if (path.section == 0)
      cell->contentView().addSubview(tagList({currentCity_}, {10, 5, w, 44}, currentCity_ != kLocating, tapped));
    else
      cell->contentView().addSubview(
          tagList(hotCities(), {10, 8, w, *heightForRowAtIndexPath(table, path)}, true, tapped));
    return cell;
  }
  auto cell = table.dequeueReusableCellWithIdentifier(kCityCellId);
  if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCityCellId);
  if (const auto* cities = letterCities(path.section); cities && path.row < static_cast<int>(cities->size()))
    cell->textLabel()->setText((*cities)[static_cast<std::size_t>(path.row)]);
  return cell;
}

void LocateViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  // The tag sections give null here, so a tap beside their buttons picks nothing.
  const auto* cities = letterCities(path.section);
  if (!cities || path.row >= static_cast<int>(cities->size())) return;
  pick((*cities)[static_cast<std::size_t>(path.row)]);
}

void registerLocateScreen() {
  // Each opening builds a new page, so the locating starts over with its viewDidLoad.
  Router::implement<LocateRoute>([](const LocateRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<LocateViewController>();
    if (route.chooseCityBlock) page->setChooseCityBlock(route.chooseCityBlock);
    return page;
  });
}

}  // namespace mall
