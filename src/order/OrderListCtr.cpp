/*
 * Shows the member's orders under five tabs, with one table section per order and one row per item
 * in it. Choosing a tab or pulling the header leads to getDataWithHud, whose reply goes through
 * applyPage into orderListData, which the table methods read. butType and pageNum name the page
 * wanted and decide whether a reply still counts. Taps on order and item buttons arrive through
 * touchType by section and row. Work that waits for an answer finds its order or item again by
 * number, since the sections may have changed by then. loadUI must run before tloadData, which
 * needs the refresh header made there.
 */
#include "order/OrderListCtr.h"

#include <algorithm>

#include "cart/ShoppingModel.h"
#include "cart/TZShoppingCartProduct.h"
#include "core/NotificationNames.h"
#include "foundation/notification_center.h"
#include "foundation/log.h"
#include "kit/Router.h"
#include "kit/routes/OrderPayRoute.h"
#include "kit/AppShell.h"
#include "kit/ColorExtensions.h"
#include "kit/GlobalUtil.h"
#include "kit/ScreenRegistry.h"
#include "kit/TRPromptHUD.h"
#include "kit/Tools.h"
#include "kit/ViewControllerProgressHUD.h"
#include "kit/routes/ShoppingCartRoute.h"
#include "kit/routes/OrderDetailRoute.h"
#include "kit/routes/LogisticsTrackingRoute.h"
#include "kit/routes/OrderListRoute.h"
#include "kit/routes/ServiceRoute.h"
#include "kit/routes/ReviewRoute.h"
#include "order/OrderDetailCtr.h"
#include "network/BaseData.h"
#include "network/LoginModel.h"
#include "order/OrderListModel.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/scene.h"
#include "ui/tab_bar.h"

namespace mall {

namespace {

// The position in this array is the tab number used everywhere else: it is the button's tag, the
// value of butType and, as text, the orderListType sent with a request. Reordering the titles
// therefore changes which orders each title shows.
constexpr const char* kOrderTabTitles[OrderListCtr::kTabCount] = {"全部", "待付款", "待发货", "待收货", "待评价"};
constexpr const char* kHeaderId = "OrderHeaderViewNoDate";
constexpr const char* kFooterId = "OrderFotterView";
constexpr const char* kShortRowId = "OrderListPayTableViewCell";
constexpr const char* kRowId = "OrderListNoPayTableViewCell";
constexpr const char* kCancelledText = "取消订单成功";

}  // namespace

std::shared_ptr<ui::TableView> OrderListCtr::genTable() { return genTableWithRefresh(true, true, 4); }

void OrderListCtr::loadUI() {
  aTableView->setBackgroundColor(colorWithHex("efeff4"));
  view()->setBackgroundColor(ui::Color::whiteColor());
  setTitle("我的订单");
  setNavigationBarTitle("我的订单");
  isRecordY = true;
  auto service = Tools::customNavButton(navigationItem(), "right", "售后服务", std::nullopt, colorWithHex("6e6e6e"),
                                        ui::Color::clearColor());
  // The page owns the controls that hold these closures, so a strong reference inside them would
  // form a cycle and the page would never be freed. Each closure locks the weak one and does
  // nothing once the page is gone.
  std::weak_ptr<OrderListCtr> weak = self<OrderListCtr>();
  service->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->ServiceAction();
      },
      ui::ControlEvent::TouchUpInside);
  setSegmentationView();
  allTapyArr.clear();
  tempNumberProductDic.clear();
  goodsIdArr = fnd::Value::array();
  pageNum = 1;

  auto& table = *aTableView;
  // cellForRowAtIndexPath and the header and footer methods cast what they dequeue to these
  // classes, so an identifier and its class have to be changed in both places.
  table.registerHeaderFooterClass<OrderHeaderViewNoDate>(kHeaderId);
  table.registerHeaderFooterClass<OrderFotterView>(kFooterId);
  table.registerClass<OrderListPayTableViewCell>(kShortRowId);
  table.registerClass<OrderListNoPayTableViewCell>(kRowId);
  refreshHeader = sdk::RefreshHeader::attach(table, [weak] {
    if (auto page = weak.lock()) page->handleOrderData();
  });
  refreshHeader->automaticallyChangeAlpha = true;
  referenceFooter = sdk::RefreshAutoFooter::attach(table, [weak] {
    if (auto page = weak.lock()) page->loadMoreData();
  });
  referenceFooter->setTitle(kNoMoreDataTitle, sdk::RefreshFooterState::NoMoreData);
  // There is nothing to page through before the first reply; reloadUI shows the footer once there
  // are orders.
  referenceFooter->setHidden(true);
  // An order the store cancelled, from this list, another one or a detail page, shows cancelled
  // here: a list opened while the cancellation was on its way may have been loaded before it.
  observe(kOrderCancelled, fnd::weakly(self<OrderListCtr>(), [](auto page, const fnd::Notification& note) {
            if (const auto* orderSn = std::any_cast<std::string>(&note.object)) page->markCancelled(*orderSn);
          }));
  // An item the store took a review of, from whichever list opened the review page: a list opened
  // while the upload was on its way still offers the review.
  observe(kGoodsReviewed, fnd::weakly(self<OrderListCtr>(), [](auto page, const fnd::Notification& note) {
            const auto* cOrderSn = std::any_cast<std::string>(&note.object);
            if (cOrderSn) page->markReviewed(*cOrderSn, note.userInfo.get<bool>("append").value_or(false));
          }));
}

// The payment methods are fetched along with the first page so that a tap on pay can usually open
// the pay page at once; payOrderSection asks again if they are not there. The refresh header's
// callback starts the load of the orders.
void OrderListCtr::tloadData() {
  addPayType();
  refreshHeader->beginRefreshing();
}

void OrderListCtr::setSegmentationView() {
  const double w = ui::Screen::main().bounds().width();
  scrollView = ui::make<ui::ScrollView>(ui::Rect(0, 0, w, 40));
  scrollView->setBackgroundColor(ui::Color::whiteColor());
  scrollView->showsHorizontalScrollIndicator = false;
  scrollView->setContentSize(ui::Size(w, 40));
  // The cast drops the fraction so that the buttons sit on whole points. A width of 414 gives
  // 82.8, cut to 82, and the five buttons then end at 410, leaving 4 points free at the right.
  const double width = static_cast<int>(w / kTabCount);
  std::weak_ptr<OrderListCtr> weak = self<OrderListCtr>();
  tabButtons.clear();
  for (int i = 0; i < kTabCount; ++i) {
    auto button = Tools::buttonWithFrame(ui::Rect(width * i, 12, width, 16), std::string(kOrderTabTitles[i]),
                                         ui::Color::grayColor());
    button->setTitleColor(colorWithHex("2196f3"), ui::ControlState::Selected);
    button->titleLabel().setFont(ui::Font::systemFont(13));
    button->setTag(i);
    button->setSelected(i == 0);
    button->addTarget(
        this,
        [weak, i](ui::Control&) {
          if (auto page = weak.lock()) page->selecterType(i);
        },
        ui::ControlEvent::TouchUpInside);
    scrollView->addSubview(button);
    tabButtons.push_back(button);
  }
  typeBlueTwig = ui::make<ui::View>(ui::Rect(0, 38, 16, 2));
  typeBlueTwig->setBackgroundColor(colorWithHex("2196f3"));
  // The strip is 40 high and the mark 2, so a centre at 39 puts it on the bottom edge.
  // selecterType later moves only its x and keeps this y.
  typeBlueTwig->setCenter(ui::Point(tabButtons[0]->center().x, 39));
  scrollView->addSubview(typeBlueTwig);
  view()->addSubview(scrollView);
}

// Switches the tab. The recorded scroll position goes back to 0 so that reloadUI opens the new tab
// at its top, and a number outside the tabs is ignored before it can index tabButtons.
void OrderListCtr::selecterType(int tab) {
  if (tab < 0 || tab >= kTabCount) return;
  content_Y = 0;
  isRecordY = true;
  for (const auto& button : tabButtons) button->setSelected(button->tag() == tab);
  typeBlueTwig->setCenter(ui::Point(tabButtons[static_cast<std::size_t>(tab)]->center().x, typeBlueTwig->center().y));
  // Set before the load starts: getDataWithHud copies butType into the request, and the reply is
  // compared with it. From here on, a reply still on its way for the former tab is dropped.
  butType = tab;
  referenceFooter->resetNoMoreData();
  // A refresh already under way was for the tab before: its reply will be dropped, so this tab
  // asks for itself.
  if (refreshHeader->isRefreshing()) handleOrderData();
  else refreshHeader->beginRefreshing();
}

// Only tab 0 is paged, and its pages count from 1; the other tabs ask for page 0 and get no
// further page. applyPage relies on this when it tells a first page from a later one.
void OrderListCtr::handleOrderData() {
  pageNum = butType == 0 ? 1 : 0;
  getDataWithHud(true);
}

// Requests the page named by butType and pageNum. Both are copied first, because they can change
// before the answer comes. If page 2 of tab 0 is on its way and a refresh sets pageNum back to 1,
// the reply for 2 no longer matches and is dropped.
void OrderListCtr::getDataWithHud(bool hud) {
  if (hud) startLoading(*this);
  pageLoading_ = true;
  const int tab = butType, page = pageNum;
  auto handle = OrderListModel::getOrderListWithType(
      fnd::Value{{"orderListType", std::to_string(tab)}, {"pageIndex", std::to_string(page)}},
      fnd::weakly(self<OrderListCtr>(), [tab, page, hud](auto self, bool success, std::shared_ptr<OrderListData> reply,
                                                         const std::optional<std::string>&) {
        // A reply for another tab or page than the one now shown is out of date.
        if (tab != self->butType || page != self->pageNum) return;
        // Cleared only after the check above, since a dropped reply says nothing about the newer
        // request, which is still loading and must go on holding back loadMoreData.
        self->pageLoading_ = false;
        if (hud) stopLoading(*self);
        self->applyPage(tab, page, success, std::move(reply));
      }));
  pageRequest_ = RIAWebRequestLib::cancelling(handle);
}

// Turns a reply into what is shown. A first page replaces the list, a further page is appended to
// it, and a failure either keeps the orders on screen, empties the tab or shows the retry prompt.
// listTab_ remembers which tab the shown orders belong to, which can differ from butType while a
// load runs.
void OrderListCtr::applyPage(int tab, int page, bool success, std::shared_ptr<OrderListData> reply) {
  refreshHeader->endRefreshing();
  if (!success || !reply) {
    referenceFooter->endRefreshingWithNoMoreData();
    // Only the store's "暂无订单" for a first page means "no orders" for the tab asked for: none of
    // the orders shown stay, neither another tab's nor this tab's earlier ones (an unpaid order
    // that has since expired). Any other refusal, or no usable answer, is not "no orders": this
    // tab's orders stay, another tab's are not shown under this one (the request path has shown
    // the store's message).
    const bool noOrders = reply && reply->returnDic().is_object() && reply->returnDic().contains("success") &&
                          reply->message == kNoOrdersMessage;
    // Any reply for a tab other than 0 is a first page, while for tab 0 only pages below 2 are.
    // With "no orders" for page 3 of tab 0 neither branch below applies, so the orders already
    // shown stay and the footer says there are no more.
    const bool firstPage = tab != 0 || page < 2;
    if (noOrders && firstPage) {
      orderListData.reset();
      listTab_ = tab;
      aTableView->reloadData();
    } else if (!noOrders && (listTab_ != tab || !orderListData || orderListData->data.empty())) {
      orderListData.reset();
      // No tab has the number -1, so a further failed load is again treated as having nothing to
      // show and brings the retry prompt back.
      listTab_ = -1;
      aTableView->reloadData();
      return showLoadFailure();
    }
  } else if (tab != 0 || page < 2) {
    orderListData = std::move(reply);
    listTab_ = tab;
    referenceFooter->resetNoMoreData();
  } else if (orderListData && !orderListData->data.empty()) {
    // A further page: its orders become new sections below the others, which stay as laid out.
    auto& list = orderListData->data;
    // Each index is taken before its order is appended: with 10 orders shown and 3 arriving, it
    // holds 10, 11 and 12. The list has to grow before insertSections, because
    // numberOfSectionsInTableView counts that same list.
    std::vector<int> added;
    for (const auto& order : reply->data) {
      added.push_back(static_cast<int>(list.size()));
      list.push_back(order);
    }
    if (!added.empty()) aTableView->insertSections(added, ui::TableViewRowAnimation::None);
    // Leaves before reloadUI, which would reload the whole table and set the scroll position
    // again. An empty further page inserts nothing and ends here too.
    return;
  } else {
    // A further page that finds no orders on screen has nothing to be added to, so it becomes the
    // list itself.
    orderListData = std::move(reply);
    listTab_ = tab;
  }
  if (orderListData && !orderListData->data.empty()) reloadUI();
  else showNoOrderView();
}

// Called by the footer at the end of the table. On the unpaged tabs it only hides the footer
// again; the 0 written to pageNum is the value handleOrderData uses for them, so a reply still on
// its way keeps matching.
void OrderListCtr::loadMoreData() {
  if (butType != 0) {
    pageNum = 0;
    referenceFooter->setHidden(true);
    referenceFooter->endRefreshing();
    return;
  }
  referenceFooter->endRefreshing();
  // One page at a time: the first page or the last further one still on its way comes first.
  if (refreshHeader->isRefreshing() || pageLoading_) return;
  // Goes up before the request, as the reply is matched against it: after the first page, numbered
  // 1, this asks for page 2.
  pageNum += 1;
  referenceFooter->setHidden(false);
  getDataWithHud(true);
}

// The prompt is placed inside the table, so the table must be visible and the "no orders" view out
// of the way. Retrying goes through the refresh header and so asks for the first page, whichever
// page had failed.
void OrderListCtr::showLoadFailure() {
  if (noOrderView) noOrderView->setHidden(true);
  aTableView->setHidden(false);
  referenceFooter->setHidden(true);
  std::weak_ptr<OrderListCtr> weak = self<OrderListCtr>();
  TRPromptHUD::showLoadFailureInView(*aTableView, [weak] {
    auto page = weak.lock();
    if (!page) return;
    TRPromptHUD::hideAllHUDInView(*page->aTableView, false);
    page->refreshHeader->beginRefreshing();
  });
}

void OrderListCtr::reloadUI() {
  TRPromptHUD::hideAllHUDInView(*aTableView, false);
  aTableView->setHidden(false);
  if (noOrderView) noOrderView->setHidden(true);
  aTableView->setBackgroundColor(ui::Color::whiteColor());
  referenceFooter->setHidden(false);
  aTableView->reloadData();
  // Puts the list back where it was before the reload. content_Y is kept up to date by
  // scrollViewDidScroll and is 0 after a change of tab.
  aTableView->setContentOffset(ui::Point(0, content_Y));
  refreshHeader->endRefreshing();
}

// Stands in for the table when the tab has no orders. The view is built on first use and
// afterwards only shown or hidden; it begins at 40, just below the tab strip, so the other tabs
// can still be chosen.
void OrderListCtr::showNoOrderView() {
  TRPromptHUD::hideAllHUDInView(*aTableView, false);
  aTableView->setHidden(true);
  referenceFooter->setHidden(true);
  if (!noOrderView) {
    const auto bounds = ui::Screen::main().bounds();
    const double w = bounds.width();
    noOrderView = ui::make<ui::View>(ui::Rect(0, 40, w, bounds.height() - 40));
    noOrderView->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
    auto image = ui::make<ui::ImageView>(ui::Rect((w - 130) / 2, 100, 130, 100));
    image->setImage(ui::Image::named("无订单数据"));
    auto text = Tools::labelWithFrame(ui::Rect((w - 130) / 2, 220, 130, 30), std::string("您还没有相关的订单"),
                                      colorWithHex("969699"), ui::TextAlignment::Center, ui::Font::systemFont(13));
    auto go = Tools::buttonWithFrame(ui::Rect((w - 264) / 2, 420, 264, 36), std::string("去抢购"),
                                     colorWithHex("2196f3"));
    go->titleLabel().setFont(ui::Font::systemFont(14));
    go->setBackgroundColor(ui::Color::whiteColor());
    GlobalUtil::borderView(*go, 4, 0.5, colorWithHex("2196f3"));
    std::weak_ptr<OrderListCtr> weak = self<OrderListCtr>();
    go->addTarget(
        this,
        [weak](ui::Control&) {
          auto page = weak.lock();
          if (!page) return;
          // Returns this navigation stack to its root before the first tab of the app is selected,
          // so that coming back later does not land on the empty list. The local page keeps the
          // controller alive while it is being popped.
          if (auto* navigation = page->navigationController()) navigation->popToRootViewControllerAnimated(false);
          auto shell = AppShell::current();
          if (auto tabs = shell ? shell->tabBarViewController() : nullptr) tabs->setSelectedIndex(0);
        },
        ui::ControlEvent::TouchUpInside);
    noOrderView->addSubview(image);
    noOrderView->addSubview(text);
    noOrderView->addSubview(go);
    view()->addSubview(noOrderView);
  }
  noOrderView->setHidden(false);
}

void OrderListCtr::addPayType() {
  paymentRequest_ = fnd::cancelling(fetchOnlinePaymentList(
      fnd::weakly(self<OrderListCtr>(), [](auto self, std::optional<PaymentTypeList> methods) {
        // A failed fetch leaves the methods from an earlier one in place.
        if (methods) self->allTapyArr = std::move(*methods);
      })));
}

// ---- Table ----

std::shared_ptr<OrderData> OrderListCtr::orderAt(int section) const {
  // Null stands for a section that does not exist, which can happen when a tap or callback carries
  // a number from before the list changed. Callers test for it, so both ends of the range are
  // checked here.
  if (!orderListData || section < 0 || section >= static_cast<int>(orderListData->data.size())) return nullptr;
  return orderListData->data[static_cast<std::size_t>(section)];
}

// Looks an order up by its number, the one thing that still identifies it after a refresh. Null
// means it is no longer in the list.
std::shared_ptr<OrderData> OrderListCtr::findOrder(const std::string& orderSn) const {
  if (!orderListData) return nullptr;
  for (const auto& order : orderListData->data)
    if (order && order->orderSn == orderSn) return order;
  return nullptr;
}

void OrderListCtr::markCancelled(const std::string& orderSn) {
  // The order by its number: a refresh meanwhile may have moved or dropped it.
  auto cancelled = findOrder(orderSn);
  // The same cancellation can be reported twice, by the detail's block and by kOrderCancelled. The
  // second report finds the order already cancelled and changes nothing.
  if (!cancelled || cancelled->orderStatusCode() == OrderCancelled) return;
  if (cancelled->productList.is_array())
    for (auto& goods : cancelled->productList)
      if (goods.is_object()) goods["orderProductStatus"] = "0";
  cancelled->orderStatus = "202";
  redrawOrder(cancelled);
}

// Applies a review to the item with this sub-order number. A first review needs state 4 and an
// appended one state 5; in another state the item is left alone, so a repeated report has no
// effect. The item then either stays with state 6 or leaves the list, depending on the tab.
void OrderListCtr::markReviewed(const std::string& cOrderSn, bool append) {
  if (!orderListData) return;
  auto& list = orderListData->data;
  for (std::size_t s = 0; s < list.size(); ++s) {
    auto& items = list[s]->productList;
    if (!items.is_array()) continue;
    for (std::size_t r = 0; r < items.size(); ++r) {
      if (fnd::textForm(items[r], "cOrderSn") != cOrderSn) continue;
      // Only an item that still offers the review just taken: the list may have loaded it since.
      if (goodsStateOf(items[r]) != (append ? 5 : 4)) return;
      // An item stays visible after an appended review, and on tab 0 after a first one as well, so
      // only its row is redrawn. On the other tabs a first review takes it out of the list below.
      if (append || butType == 0) {
        items[r]["orderProductStatus"] = 6;
        aTableView->reloadRowsAtIndexPaths({ui::IndexPath{static_cast<int>(s), static_cast<int>(r)}},
                                           ui::TableViewRowAnimation::None);
        return;
      }
      // An order goes with its last item: of two items, the first review leaves one row and the
      // second removes the section. items refers into the order and must not be used once the
      // order is erased. Later sections move up and button tags hold section numbers, so the whole
      // table is reloaded.
      items.erase(r);
      if (items.empty()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(s));
      if (list.empty()) showNoOrderView();
      else aTableView->reloadData();
      return;
    }
  }
}

// Redraws the section in which the order now stands, found by pointer, and does nothing if it is
// not there. orderListData must not be null; markCancelled has made sure of that through
// findOrder.
void OrderListCtr::redrawOrder(const std::shared_ptr<OrderData>& order) {
  const auto& list = orderListData->data;
  const auto at = std::find(list.begin(), list.end(), order);
  if (at != list.end()) aTableView->reloadSections({static_cast<int>(at - list.begin())}, ui::TableViewRowAnimation::None);
}

int OrderListCtr::numberOfSectionsInTableView(ui::TableView&) {
  return orderListData ? static_cast<int>(orderListData->data.size()) : 0;
}

int OrderListCtr::numberOfRowsInSection(ui::TableView&, int section) {
  auto order = orderAt(section);
  return order ? order->goodsCount() : 0;
}

std::shared_ptr<ui::TableViewCell> OrderListCtr::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto order = orderAt(path.section);
  const fnd::Value* goods = order ? order->goods(path.row) : nullptr;
  const fnd::Value item = goods ? *goods : fnd::Value::object();
  if (goodsStateOf(item) == 0) {
    auto cell = std::dynamic_pointer_cast<OrderListPayTableViewCell>(
        table.dequeueReusableCellWithIdentifier(kShortRowId, path));
    cell->setDic(item);
    return cell;
  }
  auto cell =
      std::dynamic_pointer_cast<OrderListNoPayTableViewCell>(table.dequeueReusableCellWithIdentifier(kRowId, path));
  // One tag carries both section and row: row 3 of section 2 gives 2003 on the first button and
  // 4003 on the second. The factors differ, so code that splits a tag has to know which button it
  // came from.
  cell->orderBtn1->setTag(path.row + 1000 * path.section);
  cell->orderBtn2->setTag(path.row + 2000 * path.section);
  cell->delegate = self<OrderListCtr>();
  cell->setDic(item);
  return cell;
}

// Makes the same choice by item state as cellForRowAtIndexPath. The two must change together, or a
// row gets the height of the other kind of cell.
std::optional<double> OrderListCtr::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  auto order = orderAt(path.section);
  const fnd::Value* goods = order ? order->goods(path.row) : nullptr;
  return goods && goodsStateOf(*goods) != 0 ? OrderListNoPayTableViewCell::kHeight : OrderListPayTableViewCell::kHeight;
}

std::optional<double> OrderListCtr::heightForFooterInSection(ui::TableView&, int section) {
  auto order = orderAt(section);
  return order ? OrderFotterView::heightForOrder(*order) : OrderFotterView::kShortHeight;
}

std::shared_ptr<ui::View> OrderListCtr::viewForHeaderInSection(ui::TableView& table, int section) {
  auto header = std::dynamic_pointer_cast<OrderHeaderViewNoDate>(table.dequeueReusableHeaderFooterViewWithIdentifier(kHeaderId));
  if (!header) header = ui::make<OrderHeaderViewNoDate>(kHeaderId);
  auto order = orderAt(section);
  // Headers are reused, so the text is set even without an order; otherwise the number of an
  // earlier one would remain.
  header->orderIdLabel->setText("订单号:" + (order ? order->orderSn : std::string()));
  return header;
}

std::shared_ptr<ui::View> OrderListCtr::viewForFooterInSection(ui::TableView& table, int section) {
  auto footer = std::dynamic_pointer_cast<OrderFotterView>(table.dequeueReusableHeaderFooterViewWithIdentifier(kFooterId));
  if (!footer) footer = ui::make<OrderFotterView>(kFooterId);
  footer->orderBtn1->setTag(100 + section);
  footer->orderBtn2->setTag(300 + section);
  footer->delegate = self<OrderListCtr>();
  footer->setOrderData(orderAt(section));
  return footer;
}

void OrderListCtr::scrollViewDidScroll(ui::ScrollView& scrolled) {
  // Recorded for reloadUI, which restores this position after reloading the table.
  if (isRecordY) content_Y = scrolled.contentOffset().y;
  if (referenceFooter && &scrolled == aTableView.get()) referenceFooter->scrollViewDidScroll(scrolled);
}

void OrderListCtr::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  auto order = orderAt(path.section);
  const fnd::Value* goods = order ? order->goods(path.row) : nullptr;
  if (!goods) return;
  // The detail reports a cancellation of its order; the list finds the order again by number.
  const std::string orderSn = order->orderSn;
  OrderPositionBlock block =
      fnd::weakly(self<OrderListCtr>(), [orderSn](auto self, ui::IndexPath) { self->markCancelled(orderSn); });
  mall::open(*this, OrderDetailRoute{orderSn, fnd::textForm(*goods, "cOrderSn"), path, block});
}

// ---- Actions ----

void OrderListCtr::touchType(int type, int index) {
  // These are the footer's buttons, which concern a whole order, so index is its section. A type
  // not listed does nothing.
  switch (type) {
    case FooterCancel:
      return canselOrder(index);
    case FooterPay:
      return payOrderSection(index);
    case FooterBuyAgain:
      return againBuyGoodes(index);
    default:
      return;
  }
}

// These are the buttons of a single item: index is the section and goodsIndex the row. Both kinds
// of review open the same page and differ only in the append flag.
void OrderListCtr::touchType(int type, int index, int goodsIndex) {
  switch (type) {
    case GoodsChat:
      return goToChat(index, goodsIndex);
    case GoodsReview:
      return goToComment(index, goodsIndex, false);
    case GoodsAppendReview:
      return goToComment(index, goodsIndex, true);
    case GoodsLogistics:
      return goToLogistics(index, goodsIndex);
    default:
      return;
  }
}

// Asks first and cancels on confirmation. The order's number is kept in cancelOrderId while the
// question is open, because a refresh could put another order in this section. Either answer
// clears it, and a confirmation that finds it empty sends nothing.
void OrderListCtr::canselOrder(int section) {
  auto order = orderAt(section);
  if (!order) return;
  cancelOrderId = order->orderSn;
  cancelIndexPath = section;
  std::weak_ptr<OrderListCtr> weak = self<OrderListCtr>();
  auto alert = ui::AlertController::alertControllerWithTitle("提示", "确定要取消订单吗？", ui::AlertControllerStyle::Alert);
  alert->addAction({"放弃", ui::AlertActionStyle::Cancel, [weak](const ui::AlertAction&) {
                      if (auto page = weak.lock()) page->cancelOrderId.clear();
                    }});
  alert->addAction({"确定", ui::AlertActionStyle::Default, [weak](const ui::AlertAction&) {
                      auto page = weak.lock();
                      if (!page || page->cancelOrderId.empty()) return;
                      const std::string orderSn = page->cancelOrderId;
                      page->cancelOrderId.clear();
                      stopLoading(*page);
                      startLoading(*page);
                      // The cancellation goes on when the list is left first: its success is
                      // told where the person is, and every order list and detail shows the
                      // order cancelled. A refusal's message is the request path's toast.
                      CanselOrderModel::canselOrderWithId(orderSn, [weak, orderSn](bool success, const auto&) {
                        auto self = weak.lock();
                        if (self) stopLoading(*self);
                        if (!success) return;
                        // An alert can only be presented by a page that is on screen; when the
                        // list is covered or gone, the message is shown without it.
                        if (self && self->isVisible()) {
                          auto done = ui::AlertController::alertControllerWithTitle("提示", kCancelledText,
                                                                                    ui::AlertControllerStyle::Alert);
                          done->addAction({"确定", ui::AlertActionStyle::Default, nullptr});
                          self->presentViewController(done, true);
                        } else {
                          Tools::alertWithMessage(kCancelledText);
                        }
                        // This list also learns of the cancellation here, through its own
                        // observer, so markCancelled is not called directly. The object has to be
                        // a std::string, as the observer's any_cast gives null for another type
                        // and the note would be ignored.
                        fnd::NotificationCenter::defaultCenter().post(kOrderCancelled, orderSn);
                      });
                    }});
  presentViewController(alert, true);
}

// Opens the pay page at once if the payment methods are known, otherwise fetches them first. After
// that wait the order is looked up by number, and if it has left the list nothing opens.
void OrderListCtr::payOrderSection(int section) {
  auto order = orderAt(section);
  if (!order) return;
  paymentCode = order->paymentCode;
  if (!allTapyArr.empty()) return openPayPage(*order);
  // The methods have not arrived (or failed): fetch them now; without any the pay page would
  // offer nothing to pay with, so it opens only once some came.
  const std::string orderSn = order->orderSn;
  startLoading(*this);
  paymentRequest_ = fnd::cancelling(fetchPaymentMethodsToPay(
      fnd::weakly(self<OrderListCtr>(), [orderSn](auto self, std::optional<PaymentTypeList> methods) {
        stopLoading(*self);
        if (!methods) return;
        self->allTapyArr = std::move(*methods);
        if (auto again = self->findOrder(orderSn)) self->openPayPage(*again);
      })));
}

void OrderListCtr::openPayPage(const OrderData& order) {
  fnd::Value returned = {{"orderSn", order.orderSn}, {"orderAmount", order.orderAmount}};
  // The name, code and description are added only if a known method has the order's payment code;
  // otherwise the pay page gets just the number and the amount. If two methods share the code, the
  // later one counts.
  for (const auto& method : allTapyArr)
    if (method && method->paymentCode == order.paymentCode) {
      returned["paymentName"] = method->paymentName;
      returned["paymentCode"] = method->paymentCode;
      returned["freeInfo"] = method->paymentDescription;
    }
  // The pay page pops back to this list.
  mall::open(*this, OrderPayRoute{returned, allTapyArr, OrderPayRoute::BackToOrders});
}

// Puts every item of the order into the cart again, with one request per item. The counters are
// reset before the first request, because finishBuyAgain runs when the number of answers reaches
// the number of items.
void OrderListCtr::againBuyGoodes(int section) {
  auto order = orderAt(section);
  if (!order) return;
  if (!LoginModel::isLogin()) return loginMethod();
  goodsIdArr = order->productList.is_array() ? order->productList : fnd::Value::array();
  tempNumberProductDic.clear();
  selectGoodsNumber = static_cast<int>(goodsIdArr.size());
  buyAgainAnswers_ = 0;
  buyAgainSuccesses_ = 0;
  buyAgainStored_.clear();
  buyAgainLocalFailed_ = false;
  // Without items no answer would ever come to end the loading indicator, so this returns before
  // it is started.
  if (selectGoodsNumber == 0) return;
  stopLoading(*this);
  startLoading(*this);
  for (int i = 0; i < selectGoodsNumber; ++i) {
    const fnd::Value& goods = goodsIdArr[static_cast<std::size_t>(i)];
    tempNumberProductDic[fnd::textForm(goods, "productId")] = fnd::textForm(goods, "number");
    addGoodsToCart(i, selectGoodsNumber, goods);
  }
}

void OrderListCtr::addGoodsToCart(int, int count, const fnd::Value& goods) {
  const std::string productId = fnd::textForm(goods, "productId");
  // The member's cart changes when the list is left first too: the local row is written with the
  // store's answer; only the list's own progress ends with it. An answer that comes after the
  // member logged out is not written into the cart of the member logged in since, and counts as
  // no success for the list.
  std::weak_ptr<OrderListCtr> weak = self<OrderListCtr>();
  // An order's item has no cart line id and no title: a row the cart already has keeps its own,
  // a new one shows the item's name as its title until the store's cart list brings the real one.
  TZShoppingCartProduct item;
  item.productId = productId;
  item.price = fnd::textForm(goods, "price");
  item.productName = fnd::textForm(goods, "productName");
  item.imageUrl = fnd::textForm(goods, "imageUrl");
  ShoppingModel::putGoodsInCart(
      item, fnd::intValue(std::string_view(fnd::textForm(goods, "number"))),
      [weak, goods, count, productId](const CartChange& change) {
        const bool success = change.accepted();
        const bool stored = change.stored;
        if (success && !stored) fnd::log("再次购买: 本地购物车未能写入商品 " + productId);
        auto self = weak.lock();
        if (!self) return;
        // Refusals count as answers too, or one refused item would keep the list loading for good.
        // With three items of which one is refused, answers reach 3 and successes 2, and
        // finishBuyAgain runs once, on the third.
        ++self->buyAgainAnswers_;
        if (success) {
          ++self->buyAgainSuccesses_;
          if (stored) self->buyAgainStored_.push_back(fnd::textForm(goods, "productId"));
          else self->buyAgainLocalFailed_ = true;
        }
        if (self->buyAgainAnswers_ == count) self->finishBuyAgain();
      });
}

// Runs after the last answer. If no item was accepted, the list simply stays; otherwise the
// quantities are written to the local cart and the cart page opens.
void OrderListCtr::finishBuyAgain() {
  stopLoading(*this);
  // Read before the next line sets the counters back to 0 for another purchase.
  const bool any = buyAgainSuccesses_ > 0;
  buyAgainAnswers_ = buyAgainSuccesses_ = 0;
  if (!any) {
    tempNumberProductDic.clear();
    return;
  }
  // The quantities of the rows written above (the others have none to set).
  for (const auto& [productId, number] : tempNumberProductDic) {
    // If the order had A, B and C and the store refused B, only A and C are in buyAgainStored_, so
    // only their quantities are written.
    if (std::find(buyAgainStored_.begin(), buyAgainStored_.end(), productId) == buyAgainStored_.end()) continue;
    // The flag is read right after the loop and the callback holds a bare this, so the result has
    // to be delivered before the call returns.
    TZShoppingCartProduct::updateinsertUpdateNumber(productId, number, [this](bool ok) {
      if (!ok) buyAgainLocalFailed_ = true;
    });
  }
  tempNumberProductDic.clear();
  // The store has the goods; the cart page reads them from it again. The shopper hears that the
  // phone's own copy of the cart (the badge) could not follow.
  if (buyAgainLocalFailed_) Tools::alertWithMessage("购物车已更新，本机购物车数量未能保存");
  buyAgainStored_.clear();
  buyAgainLocalFailed_ = false;
  mall::open(*this, ShoppingCartRoute{.SelectGoodsNumber = selectGoodsNumber, .goodsIdArr = goodsIdArr});
}

void OrderListCtr::goToChat(int section, int row) {
  auto order = orderAt(section);
  const fnd::Value* goods = order ? order->goods(row) : nullptr;
  if (!goods) return;
  sdk::ChatGoodsInfo info;
  info.goodsId = fnd::textForm(*goods, "productId");
  invokeChat(info, "订单列表");
}

void OrderListCtr::goToComment(int section, int row, bool append) {
  auto order = orderAt(section);
  const fnd::Value* goods = order ? order->goods(row) : nullptr;
  if (!goods) return;
  const std::string cOrderSn = fnd::textForm(*goods, "cOrderSn");
  // The page reports a submitted review; the item is found again by its sub-order number.
  OrderPositionBlock block = fnd::weakly(
      self<OrderListCtr>(), [cOrderSn, append](auto self, ui::IndexPath) { self->markReviewed(cOrderSn, append); });
  mall::open(*this, ReviewRoute{cOrderSn, ui::IndexPath{section, row}, block, append});
}

void OrderListCtr::goToLogistics(int section, int row) {
  auto order = orderAt(section);
  const fnd::Value* goods = order ? order->goods(row) : nullptr;
  if (!goods) return;
  mall::open(*this, LogisticsTrackingRoute{order->orderSn, fnd::textForm(*goods, "cOrderSn"), false});
}

void OrderListCtr::ServiceAction() {
  // A registered implementation of the route comes first; without one the page is taken from the
  // storyboard. If that gives no page, or this list is not in a navigation stack, nothing opens.
  if (Router::isImplemented<ServiceRoute>()) {
    mall::open(*this, ServiceRoute{});
    return;
  }
  auto page = ui::Storyboard::instantiate("PayAboutStoryboard", "ServiceViewCon");
  if (auto* navigation = navigationController(); page && navigation) {
    page->hidesBottomBarWhenPushed = true;
    navigation->pushViewController(page, true);
  }
}

// Must run before the order list's route is opened. It registers the detail as well, so one call
// covers both screens, and each opening of the list builds a new page with its own state.
void registerOrderScreens() {
  Router::implement<OrderListRoute>(
      [](const OrderListRoute&) -> std::shared_ptr<ui::ViewController> { return ui::make<OrderListCtr>(); });
  registerOrderDetailScreen();
}

}  // namespace mall
