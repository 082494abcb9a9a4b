#pragma once
// The channel home: eight channels side by side under the bar, the mall home "首页" and seven
// category channels, switched by a segment bar or by swiping their pages. The bar carries a region
// button on the left (the region alert; its title is the current district) and a filter button on
// the right (the sort and filter panel of the current category channel; hidden on "首页"). On its
// first load the page presents the guide page and builds the channels when that page closes.
//
// SortViewController shows the store's category web page.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "home/GoodsBaseCtr.h"
#include "home/MulCategoryScrollView.h"
#include "home/ScreenView.h"
#include "kit/BaseViewController.h"
#include "region/RegionPickers.h"
#include "services/browser_view.h"
#include "ui/controls.h"

namespace mall {

// One channel of the channel home: its title, the class name of its page and its category id.
struct ChannelInfo {
  const char* title;
  const char* className;
  const char* categoryId;
};
// The eight channels in order: "首页" (the mall home, category "0", no filter product type), then
// the seven category channels.
std::span<const ChannelInfo> channelHomeChannels();

class HomePageViewController : public BaseViewController {
 public:
  static constexpr const char* kPageName = "首页及分类页";
  static constexpr int kChannelCount = 8;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void initSelectRegionButton();
  void initScreenButton();
  void clickSelectRegionBtn();
  void clickScreenRegionBtn();
  // The category id of the current channel for the filter panel ("" for "首页").
  std::string getProductType() const;
  void loadingRegionsSelected();
  void showHomePage();
  // Starts the download of the region tree into the region file.
  void updateRegionsInfo();
  void addMulCategoryScrollView();
  // Closes the filter panel, makes channel `index` current and asks it for its goods.
  void updateMallWithIndex(int index);
  void saveScreenConditions(const std::vector<std::string>& conditions);
  void screenGoodsWithConditions(const std::vector<std::string>& conditions);
  void clearScreenConditions();
  // Refreshes the current channel.
  void addressChanged();

  // The channel page at `index`, or none.
  std::shared_ptr<GoodsBaseCtr> channelAt(int index) const;

  int categoryIndex = 0;
  std::vector<std::string> categoryTitleArray, categoryCtrNameArray;
  std::vector<std::pair<std::string, std::string>> categoryIdDictionary;  // class name -> category id
  std::vector<std::shared_ptr<GoodsBaseCtr>> categoryCtrArray;
  fnd::Value regionsArray = fnd::Value::array();
  std::optional<std::string> regionId;  // the district the channels were last refreshed for
  std::shared_ptr<ui::Button> selectRegionBtn, screenButton;
  std::shared_ptr<ScreenView> screenView;
  std::shared_ptr<AreaSelectedAlertView> areaAltV;
  std::shared_ptr<MulCategoryScrollView> mulCategoryScrollView;
};

class SortViewController : public ui::ViewController {
 public:
  // A grey page with a web view of its size loading the community's "mobile/productItem".
  void viewDidLoad() override;
  std::shared_ptr<sdk::BrowserView> webView;
};

// Registers "HomePageViewController", "SortViewController" and the mall home channel by class name.
void registerChannelHomeScreens();

}  // namespace mall
