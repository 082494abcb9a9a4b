#pragma once
// A category channel page of the channel home: the goods of one category for the shopper's
// current city and district, two a row, ordered and filtered on the phone by the conditions of
// the sort and filter panel; an empty-state picture when the conditions leave nothing, and a
// back-to-top button. Seven channel classes derive from it unchanged; the mall home channel
// derives from it too and uses its table, list, request flag and request end.
//
// The creator sets the page up, in this order (the channel home does it for every channel):
//   auto page = std::dynamic_pointer_cast<GoodsBaseCtr>(ScreenRegistry::make("FridgeCtr"));
//   page->initPar();
//   page->setCategoryId("2723");
//   page->view()->setFrame(...);
//   page->addTableWithRefresh(true, false);
//   page->addBackgroundImageView();
//   page->backgroundImageView->setHidden(true);
//   page->addUpScrollBarWithShowing(true);
// and calls loadGoods(false) whenever the page becomes the current channel (true for the mall
// home) or the region may have changed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/lifetime.h"
#include "home/OtherGoodsModule.h"
#include "kit/BaseViews.h"
#include "ui/controls.h"
#include "ui/table_view.h"
#include "ui/view_controller.h"

namespace mall {

class GoodsBaseCtr : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "otherCellId";
  static constexpr const char* kNoGoodsText = "此商品未入江湖，请看看其他的吧";

  // The page's background becomes "efeff4".
  void viewDidLoad() override;

  // currentPage 1, no request under way.
  virtual void initPar();
  void setCategoryId(std::string id) { categoryId = std::move(id); }
  // A plain table filling the view, without separators, on a clear ground, under every other
  // subview; this page is its data source and delegate. No refresh or load-more views are
  // attached: the list interface has no pages.
  virtual void addTableWithRefresh(bool refresh, bool loadMore);
  // The empty-state picture with its text ("此商品未入江湖，请看看其他的吧"), under the table.
  virtual void addBackgroundImageView();
  // The 44 × 44 back-to-top button near the bottom right, over the table; always shown.
  virtual void addUpScrollBarWithShowing(bool showing);
  // Scrolls the table to its top, animated.
  void scrollTableToTop();

  // The page becomes the current channel (isMallHome: the mall home channel). Loads when the page
  // shows nothing and no load is under way, or when the region changed (not for the mall home);
  // otherwise shows the last reply's goods again in the server's order (not for the mall home).
  void loadGoods(bool isMallHome);
  // The load that loadGoods asks for: headerRereshing here.
  virtual void reqGoodsList();
  // Requests page 1 / the page after currentPage.
  virtual void headerRereshing();
  virtual void footerRereshing();
  // Sends the list request for the category, city and district (a newer request cancels one still
  // in flight); the reply fills (page 1) or extends the list, re-applies the stored conditions and
  // ends with reqEnd.
  void reqGoodsListWithPageIndex(std::int32_t pageIndex);
  // The end of every list request (the mall home ends its own request here): no request under way.
  virtual void reqEnd(bool success, const std::optional<fnd::Error>& errorInfo);

  // Takes the current region's city and district ids (city "13" and district "135" when the
  // region has no city); true when they differ from those taken last (always on the first call).
  bool addressChanged();
  // Whether conditions are stored.
  bool needScreen() const { return !screenCondictions.empty(); }
  // Stores the conditions and shows the last reply's goods ordered and filtered by them (the
  // empty-state picture when nothing remains, also before any reply).
  void goodsScreenWithConditions(const std::vector<std::string>& conditions);
  void setScreenCondictions(std::vector<std::string> conditions) { screenCondictions = std::move(conditions); }
  // Opens the product page of a goods; nothing for an empty id.
  void didClickCellWithGoodsId(const std::optional<std::string>& goodsId);

  // Rows of two goods; the last row's right half is empty for an odd count.
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;

  std::string categoryId;
  std::optional<std::string> cityId, regionId;  // as taken by the last region check
  std::int32_t currentPage = 1;
  std::shared_ptr<OtherGoodsData> goodsOriData;  // the last page-1 reply
  // The goods the table shows, in the shown order. The mall home marks its loaded state with one
  // placeholder entry here (it shows its own rows).
  GoodsList goodsList;
  std::shared_ptr<ui::TableView> goodsTable;
  std::shared_ptr<Qev_backgroundAlertImageView> backgroundImageView;
  std::shared_ptr<ui::Button> upScrollView;
  bool dataRequesting = false;
  std::vector<std::string> screenCondictions;

 private:
  void replyArrived(std::int32_t pageIndex, bool success, const std::shared_ptr<OtherGoodsData>& reply,
                    const std::optional<fnd::Error>& error);
  fnd::Subscription listRequest_;  // cancels the list request in flight
};

// The seven category channels; they add nothing to the base.
class FridgeCtr : public GoodsBaseCtr {};
class WasherCtr : public GoodsBaseCtr {};
class AirConditionerCtr : public GoodsBaseCtr {};
class TVCtr : public GoodsBaseCtr {};
class WaterHeaterCtr : public GoodsBaseCtr {};
class ElectricKitchenCtr : public GoodsBaseCtr {};
class HouseholdAppliancesCtr : public GoodsBaseCtr {};

// Registers the seven channel pages by class name ("FridgeCtr", ..., "HouseholdAppliancesCtr").
// A page is created plainly; the creator sets it up as above.
void registerGoodsChannelScreens();

}  // namespace mall
