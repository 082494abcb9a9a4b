#pragma once
// The mall home channel ("首页") of the channel home: a banner carousel turning every 5 s over a
// table of new-goods pictures ("新品首发") and recommended product groups ("推荐商品", one row
// per group of more than three products, its head first), from "item/homePage.json". A banner,
// a new-goods picture or a recommended product opens its link: a web address in the banner web
// page, anything else as a product id in the product page. Dragging the list 55 points past its
// end slides it away and uncovers a background picture; pulling the picture down 55 points brings
// the list back.
//
// It builds on the channel goods list for its table, region check and request bookkeeping; the
// channel home creates it by class name ("MallHomeCtr"), sets it up like the other channels and
// then calls homeViewModify. Becoming the current channel starts its own request when it shows
// nothing yet; "Refresh_HomePage_ByApiToken" reloads it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/lifetime.h"
#include "foundation/run_loop.h"
#include "home/GoodsBaseCtr.h"
#include "home/MallHomeModels.h"
#include "kit/DragIndicateView.h"
#include "ui/controls.h"
#include "ui/gesture.h"
#include "ui/scroll_view.h"

namespace mall {

inline constexpr const char* kRefreshHomePageByApiToken = "Refresh_HomePage_ByApiToken";

class MallHomeCtr : public GoodsBaseCtr {
 public:
  static constexpr double kBannerInterval = 5;
  static constexpr double kBannerTurn = 0.8;
  static constexpr double kSlideDuration = 0.4;
  static constexpr double kDragLimit = 55;
  static constexpr std::size_t kMaxBanners = 6;
  static constexpr std::size_t kMaxNewGoods = 2;

  ~MallHomeCtr() override;

  // The base's, then "Refresh_HomePage_ByApiToken" reloads the page for as long as it exists.
  void viewDidLoad() override;
  // The base's, then the table in its place and the two section titles.
  void initPar() override;
  // The hidden carousel header, the hidden drag hint footer and the background picture layer.
  void homeViewModify();
  // All three load the page.
  void reqGoodsList() override;
  void headerRereshing() override;
  void refreshHomeByApiToken();
  // Pauses the carousel, requests the page and applies the reply; ends the base's request mark.
  void reqGoodsListData();
  // The loaded state: a placeholder in the base's list, the header and footer shown (or none and
  // hidden).
  void requestDataState(bool effective);
  // The banners, the first two new-goods pictures and the groups of more than three products, each
  // with its first product of id "0" or "" in front.
  void handleRequestDataWithData(const HomePageData& data);
  // The carousel's pictures (at most 6, a placeholder for none), its page dots and its timer.
  void updateScrollView();

  bool haveNewGoods() const { return !nGoodsArray.empty(); }
  bool haveRecommendGoods() const;
  int numberOfTableSection() const;
  int numberOfTableRowInSection(int section) const;

  // The next banner, or the first after the last, in 0.8 s.
  void scheduleMethod();
  void tapBanner(ui::GestureRecognizer& recognizer);
  // Opens a web address in the banner web page, anything else as a product id; nothing for the
  // empty forms.
  void goGoodsDetailCtr(const std::optional<std::string>& link);

  int numberOfSectionsInTableView(ui::TableView&) override { return numberOfTableSection(); }
  int numberOfRowsInSection(ui::TableView&, int section) override { return numberOfTableRowInSection(section); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 40; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  void scrollViewDidScroll(ui::ScrollView& scrolled) override;
  void scrollViewDidEndDragging(ui::ScrollView& scrolled, bool decelerate) override;

  std::vector<std::string> sectionTitleArray;
  std::vector<std::shared_ptr<SliderList>> bannerArray;
  std::vector<std::shared_ptr<LatestPlaceList>> nGoodsArray;
  std::vector<ProductGroup> goodsArray;
  bool dataEffective = false;
  std::shared_ptr<ui::ScrollView> scrollView;  // the carousel
  std::shared_ptr<ui::PageControl> pageControlView;
  std::shared_ptr<fnd::Timer> timer;
  std::shared_ptr<ui::ScrollView> backgroundScroll;
  std::shared_ptr<ui::ImageView> backgroundImg;
  std::shared_ptr<DragIndicateView> dragIndicateView;  // the table footer
  bool isUpsate = false;                               // the table is in its normal place
  bool tableFollow = false;                            // the table rides on the background layer's drag

 private:
  // Whether the section shows the new goods (else the recommended groups).
  bool isNewGoodsSection(int section) const { return section == 0 && haveNewGoods(); }
  void slideTable(double y, std::function<void()> done);
  fnd::Subscription homeRequest_;
  bool observing_ = false;
};

// Registers "MallHomeCtr" by class name.
void registerMallHomeScreen();

}  // namespace mall
