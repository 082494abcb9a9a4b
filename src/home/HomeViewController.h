#pragma once
// The Home tab: a grid of goods loaded page by page under the header (banners, menu, flash sales,
// "每日小荐", "红人秀"), both from the community site, with the last replies cached for a failed
// request; a bar with the location label, the search box and the scan button that fades in blue
// as the grid scrolls. Every tap opens another feature's screen by class name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "home/HomeModels.h"
#include "home/LoopView.h"
#include "services/refresh_footer.h"
#include "services/refresh_header.h"
#include "ui/alert.h"
#include "ui/collection_view.h"
#include "ui/controls.h"
#include "ui/view_controller.h"

namespace mall {

class HomeViewController : public ui::ViewController,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegate,
                           public ui::TextFieldDelegate,
                           public ui::AlertViewDelegate {
 public:
  static constexpr const char* kNoMoreDataTitle = "--------没有更多数据--------";

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // A touch on the screen itself ends editing in its view.
  void touchesBegan(const ui::Touches& touches) override;

  // The tab's first requests (its header and the first page of its list), sent while the launch
  // still runs: the tab's own, made as it loads, take their replies (HttpServer::prefetch).
  static void prefetchFirstRequests();

  void fetchHeaderViewData();
  void configInterfaceWithData(const fnd::Value& data);
  void createDataSource();
  void configNiceSelectedWithData(const fnd::Value* reply);
  void refreshData();
  void loadMoreData();
  void locateCurrentCity();
  void scan();
  // A scanned text: web addresses are offered for opening, anything else is shown.
  void scanned(const std::string& text);
  // True when a member is logged in; otherwise loginMethod and false.
  bool isLoginState();
  // Presents the login page in a new navigation controller.
  void loginMethod();
  // Asks the App Store lookup for the published version; a later one than the app's shows the
  // upgrade notice (addBagAlertView).
  void updateVersions();
  // The notice card in a dimmed cover on the window; its button runs renewalVersion.
  void addBagAlertView();
  // Opens the app's App Store page and takes the notice away.
  void renewalVersion();

  int numberOfItemsInSection(ui::CollectionView&, int) override { return static_cast<int>(listDataArray.size()); }
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) override;
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView&,
                                                                                const std::string& kind,
                                                                                ui::IndexPath path) override;
  void didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) override;
  void scrollViewDidScroll(ui::ScrollView& view) override;
  bool textFieldShouldBeginEditing(ui::TextField&) override;
  void clickedButtonAtIndex(ui::AlertView& alert, int index) override;

  std::int64_t pageNum = 1;
  HeaderItems bannerDataArray, menuDataArray, promotionsDataArray, recommendDataArray, hotshowDataArray;
  std::vector<std::shared_ptr<YXListModel>> listDataArray;
  std::shared_ptr<ui::CollectionView> mainCollectionView;
  std::shared_ptr<LoopView> loopView;
  std::shared_ptr<sdk::RefreshHeader> refreshHeader;
  std::shared_ptr<sdk::RefreshAutoFooter> refreshFooter;
  std::shared_ptr<ui::Label> locationLabel;
  std::shared_ptr<ui::TextField> searchTextField;
  std::shared_ptr<ui::View> barImageView;
  double content_Y = 0;
  bool isRecordY = false;
  std::shared_ptr<ui::View> bagView;  // the upgrade notice's dimmed cover

 private:
  void createCollectionView();
  void setNavBarBtn();
  void wireHeaderTaps();
  void openHeaderItem(const HeaderModel& item, bool asBanner);
  void presentLogin();
  void goodsFailed(std::int64_t page);
  // A goods reply of the store: its goods are made on the main loop, or off it for a large page.
  void showGoodsReply(std::shared_ptr<const fnd::Value> reply);
  void applyGoods(std::vector<std::shared_ptr<YXListModel>> goods);
  bool observing_ = false;
  std::uint64_t goodsGeneration_ = 0;  // moves on when the list starts again: late goods are dropped
};

// Registers the Home screens by class name ("HomeViewController").
void registerHomeScreens();

}  // namespace mall
