/*
 * Loads one category's goods for the current region and shows them two to a row. loadGoods decides
 * whether to request; replyArrived keeps a first-page reply in goodsOriData, copies its goods to
 * goodsList and reloads the table. goodsOriData stays in the server's order while goodsList is
 * what the rows read, so a filter can be recomputed from the whole reply. dataRequesting is raised
 * before a load and lowered in reqEnd; an override of reqGoodsList has to end there too, or an
 * empty page will not load again.
 */
#include "home/GoodsBaseCtr.h"

#include "foundation/log.h"
#include "home/OtherGoodsCell.h"
#include "kit/ColorExtensions.h"
#include "kit/ScreenRegistry.h"
#include "kit/Tools.h"
#include "kit/routes/ProductRoute.h"
#include "kit/Router.h"
#include "region/HomePageModel.h"
#include "ui/application.h"
#include "ui/image.h"
#include "ui/navigation.h"

namespace mall {

void GoodsBaseCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(colorWithHex("efeff4"));
}

void GoodsBaseCtr::initPar() {
  currentPage = 1;
  dataRequesting = false;
}

void GoodsBaseCtr::addTableWithRefresh(bool, bool) {
  const ui::Rect bounds = view()->bounds();
  goodsTable = ui::make<ui::TableView>(ui::Rect(0, 0, bounds.width(), bounds.height()), ui::TableViewStyle::Plain);
  goodsTable->setDelegate(self<GoodsBaseCtr>());
  goodsTable->setDataSource(self<GoodsBaseCtr>());
  goodsTable->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  goodsTable->setBackgroundColor(ui::Color::clearColor());
  view()->insertSubview(goodsTable, 0);
}

void GoodsBaseCtr::addBackgroundImageView() {
  const double screenWidth = ui::Screen::main().bounds().width();
  backgroundImageView = ui::make<Qev_backgroundAlertImageView>(ui::Rect(0, 0, screenWidth, view()->bounds().height()));
  backgroundImageView->imageName = "MulGoodsNoGoods";
  backgroundImageView->imageTopSpace = 58;
  backgroundImageView->labelTopSpace = 20;
  backgroundImageView->labelText = kNoGoodsText;
  backgroundImageView->drawView();
  backgroundImageView->label->setTextColor(ui::Color::grayColor());
  // Index 0 again puts the picture below the table inserted earlier, whose clear background lets
  // it show through. Calling this before addTableWithRefresh would reverse the two.
  view()->insertSubview(backgroundImageView, 0);
}

void GoodsBaseCtr::addUpScrollBarWithShowing(bool) {
  const ui::Rect screen = ui::Screen::main().bounds();
  upScrollView =
      ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(screen.width() - 54, screen.height() - 211, 44, 44));
  upScrollView->setTitle("", ui::ControlState::Normal);
  upScrollView->setImage(ui::Image::named("MulGoodsUpScrollImage"), ui::ControlState::Normal);
  upScrollView->showsTouchWhenHighlighted = true;
  // The page owns the button, so a strong capture here would keep both alive for good.
  std::weak_ptr<GoodsBaseCtr> weak = self<GoodsBaseCtr>();
  upScrollView->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->scrollTableToTop();
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(upScrollView);
}

void GoodsBaseCtr::scrollTableToTop() {
  if (goodsTable) goodsTable->setContentOffset({0, 0}, true);
}

void GoodsBaseCtr::loadGoods(bool isMallHome) {
  // The flag goes up before the request, so another loadGoods on a still empty page does not send
  // the same request twice.
  auto requestAgain = [this] {
    dataRequesting = true;
    reqGoodsList();
  };
  if (goodsList.empty() && !dataRequesting) {
    // Called here chiefly to store the current city and district, which the request below reads;
    // the first call finds both ids unset. A list emptied by the filter also reaches this branch
    // and is loaded afresh.
    if (addressChanged()) {
      goodsList.clear();
      goodsOriData.reset();
    }
    return requestAgain();
  }
  // addressChanged stands first so that the stored ids follow the region for the mall home too.
  // For the other channels a region change clears the old region's goods at once and sends a new
  // request even while one is under way.
  if (addressChanged() && !isMallHome) {
    goodsList.clear();
    goodsOriData.reset();
    if (goodsTable) goodsTable->reloadData();
    return requestAgain();
  }
  if (isMallHome) return;
  // Back on this channel without a region change: the last reply's goods in the server's order.
  goodsList = goodsOriData ? goodsOriData->data : GoodsList();
  if (goodsTable) goodsTable->reloadData();
}

void GoodsBaseCtr::reqGoodsList() { headerRereshing(); }

void GoodsBaseCtr::headerRereshing() { reqGoodsListWithPageIndex(1); }

void GoodsBaseCtr::footerRereshing() { reqGoodsListWithPageIndex(currentPage + 1); }

void GoodsBaseCtr::reqGoodsListWithPageIndex(std::int32_t pageIndex) {
  std::weak_ptr<GoodsBaseCtr> weak = self<GoodsBaseCtr>();
  auto handle = OtherGoodsModule::getOtherGoodsListWithCategoryId(
      categoryId, cityId, regionId,
      [weak, pageIndex](bool success, std::shared_ptr<OtherGoodsData> reply, const std::optional<fnd::Error>& error) {
        if (auto page = weak.lock()) page->replyArrived(pageIndex, success, reply, error);
      });
  listRequest_ = RIAWebRequestLib::cancelling(handle);
}

void GoodsBaseCtr::replyArrived(std::int32_t pageIndex, bool success, const std::shared_ptr<OtherGoodsData>& reply,
                                const std::optional<fnd::Error>& error) {
  // Given up before the reply is handled: a request started from reqEnd would store its own
  // subscription here, and a later release would drop that one.
  listRequest_.release();
  if (success && reply) {
    // Page 1 replaces the list, a later page is added behind it. A failed request skips all this,
    // leaves the shown goods in place and only runs reqEnd.
    if (pageIndex == 1) {
      goodsOriData = reply;
      goodsList = reply->data;
    } else {
      goodsList.insert(goodsList.end(), reply->data.begin(), reply->data.end());
    }
    if (backgroundImageView) backgroundImageView->setHidden(true);
    if (goodsTable) goodsTable->reloadData();
    // Runs after the picture is hidden, because the filter may leave nothing and has to be able to
    // show it again.
    if (needScreen()) goodsScreenWithConditions(screenCondictions);
  }
  reqEnd(success, error);
}

void GoodsBaseCtr::reqEnd(bool, const std::optional<fnd::Error>&) { dataRequesting = false; }

bool GoodsBaseCtr::addressChanged() {
  std::optional<std::string> city = HomePageModel::getUserCityID();
  std::optional<std::string> district = HomePageModel::getUserRegionsID();
  // City and district are replaced as a pair, so a district without a city is not kept.
  if (!city) {
    city = "13";
    district = "135";
  }
  // The new ids are stored as soon as they differ, so a second call in a row returns false; the
  // caller has to act on the first true.
  if (city == cityId && district == regionId) return false;
  cityId = std::move(city);
  regionId = std::move(district);
  return true;
}

void GoodsBaseCtr::goodsScreenWithConditions(const std::vector<std::string>& conditions) {
  // replyArrived passes the stored vector itself, and assigning a vector to itself leaves it
  // unchanged.
  screenCondictions = conditions;
  // Starts from the whole reply and not from goodsList, so goods removed by earlier conditions
  // come back when the conditions change.
  goodsList = goodsOriData ? goodsOriData->sortWithConditions(conditions, goodsOriData->data) : GoodsList();
  if (goodsTable) goodsTable->reloadData();
  if (backgroundImageView) backgroundImageView->setHidden(!goodsList.empty());
}

void GoodsBaseCtr::didClickCellWithGoodsId(const std::optional<std::string>& goodsId) {
  if (Tools::stringIsEmpty(goodsId)) return;
  mall::open(*this, ProductRoute{*goodsId});
}

// Rounds up: 5 goods need 3 rows, 4 need 2 and an empty list none.
int GoodsBaseCtr::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>((goodsList.size() + 1) / 2); }

std::shared_ptr<ui::TableViewCell> GoodsBaseCtr::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<OtherGoodsCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) {
    cell = ui::make<OtherGoodsCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    std::weak_ptr<GoodsBaseCtr> weak = self<GoodsBaseCtr>();
    // Set once per cell, since a reused cell keeps its block; the goods id arrives as an argument,
    // so the block does not depend on the row.
    cell->setClickCellBlock([weak](const std::optional<std::string>& goodsId) {
      if (auto page = weak.lock()) page->didClickCellWithGoodsId(goodsId);
    });
  }
  // Row 2 shows goods 4 and 5; with 5 goods in the list index 5 is out of range and the right half
  // gets null.
  const std::size_t first = static_cast<std::size_t>(path.row) * 2;
  cell->updateGoodsItemWithFirst(first < goodsList.size() ? goodsList[first] : nullptr,
                                 first + 1 < goodsList.size() ? goodsList[first + 1] : nullptr);
  return cell;
}

std::optional<double> GoodsBaseCtr::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  return OtherGoodsCell::cellHeight();
}

void registerGoodsChannelScreens() {
  ScreenRegistry::registerScreen<FridgeCtr>("FridgeCtr");
  ScreenRegistry::registerScreen<WasherCtr>("WasherCtr");
  ScreenRegistry::registerScreen<AirConditionerCtr>("AirConditionerCtr");
  ScreenRegistry::registerScreen<TVCtr>("TVCtr");
  ScreenRegistry::registerScreen<WaterHeaterCtr>("WaterHeaterCtr");
  ScreenRegistry::registerScreen<ElectricKitchenCtr>("ElectricKitchenCtr");
  ScreenRegistry::registerScreen<HouseholdAppliancesCtr>("HouseholdAppliancesCtr");
}

}  // namespace mall
