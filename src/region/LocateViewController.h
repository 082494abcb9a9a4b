#pragma once
// The city chooser: the located city, twelve hot cities and every city of the platform copy of the
// region tree under the first letter of its pinyin. A located or picked city becomes the current
// region. LocateManager is the one-shot location behind it: a fix, then the city and district of
// the place found there.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/AreaModel.h"
#include "foundation/run_loop.h"
#include "services/location.h"
#include "ui/table_view_controller.h"

namespace mall {

class LocateManager : public sdk::LocationManagerDelegate, public std::enable_shared_from_this<LocateManager> {
 public:
  using SuccessBlock = std::function<void(const std::string& locality, const std::string& subLocality)>;
  using FailBlock = std::function<void(sdk::LocationError error)>;
  static constexpr double kTimeoutSeconds = 15;

  static LocateManager& shareInstance();
  // Replaces the callbacks of any earlier request and starts a new one. A request without a place
  // within 15 s, refused, with services off or without a place at the fix ends in `fail`.
  void locateWithSuccessBlock(SuccessBlock success, FailBlock fail);
  void startLocation();
  void stopLocation();

  void didUpdateLocations(sdk::LocationManager& manager, const std::vector<sdk::Location>& locations) override;
  void didFailWithError(sdk::LocationManager& manager, sdk::LocationError error) override;

 private:
  void failed(sdk::LocationError error);
  SuccessBlock successblock_;
  FailBlock failBlock_;
  std::shared_ptr<sdk::LocationManager> locationManager_;
  std::shared_ptr<fnd::Timer> timer_;
  unsigned request_ = 0;
};

class LocateViewController : public ui::TableViewController {
 public:
  static constexpr const char* kLocating = "正在定位";
  static constexpr const char* kLocateFailed = "定位失败";
  static constexpr const char* kNoRegionForCity = "未找到该城市的区域信息,当前区域未改变";
  static const std::vector<std::string>& hotCities();

  LocateViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {}
  void setChooseCityBlock(std::function<void(const std::string&)> block) { chooseCityBlock_ = std::move(block); }

  void viewDidLoad() override;
  // The status bar in its default style before each appearance.
  void viewWillAppear(bool animated) override;
  // Letters a to z to the cities whose pinyin starts with them, in tree order.
  static std::map<std::string, std::vector<std::string>> getCityIndexData(
      const std::vector<std::shared_ptr<AreaModel>>& provinces);
  // Makes the city the current region: with the region file's first district of the city when
  // `area` is empty, else with the district whose name holds `area` (the city's first one when
  // none does). False, storing nothing, when the city does not resolve into a province, city and
  // district.
  static bool obtainRelateInfoWith(const std::string& city, const std::string& area);
  // A place found by the location: its city name ("市" removed) is announced ("currentCityName")
  // and stored as the current region when it resolves into one. Runs whether or not a chooser is
  // still open. Returns the city name ("" for a place without a locality).
  static std::string storeLocatedPlace(const std::string& locality, const std::string& subLocality);
  void locateCurrentCity();
  void selectedTag(const std::string& tag);

  const std::string& currentCity() const { return currentCity_; }
  const std::map<std::string, std::vector<std::string>>& indexCityDic() const { return indexCityDic_; }

  int numberOfSectionsInTableView(ui::TableView&) override;
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
  std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView&) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 40; }
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;

 private:
  void getCityAddressData();
  void showCurrentCity(const std::string& city);
  void pick(const std::string& city);
  const std::vector<std::string>* letterCities(int section) const;
  std::function<void(const std::string&)> chooseCityBlock_;
  std::string currentCity_ = kLocating;
  std::map<std::string, std::vector<std::string>> indexCityDic_;
};

void registerLocateScreen();

}  // namespace mall
