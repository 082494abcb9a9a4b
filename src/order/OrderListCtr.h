#pragma once
// "我的订单": the member's orders in five state tabs (全部, 待付款, 待发货, 待收货, 待评价), one table
// section per order (header, a row per goods line, footer with its actions). The all-orders tab
// is paged (1, 2, ...), the others come whole (page 0). Every page request is tagged with its tab
// and page; a reply that no longer matches the screen's tab and page is dropped. From here the
// member cancels, pays (the pay page), buys again (cart quantities, then the cart page), opens the
// detail, the review pages, the logistics, the customer-service chat and the after-sales list.
// Child pages get the position they act on (row = item, section = order) and a block they call
// after a change; the list then edits its records in place and redraws.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ordermodel/ShoppingOrderData.h"
#include "foundation/lifetime.h"
#include "kit/BaseTableCtr.h"
#include "order/OrderListData.h"
#include "order/OrderListViews.h"
#include "services/refresh_footer.h"
#include "services/refresh_header.h"
#include "ui/controls.h"
#include "ui/scroll_view.h"

namespace mall {

// The completion a child page calls with the position it was given.
using OrderPositionBlock = std::function<void(ui::IndexPath)>;

class OrderListCtr : public BaseTableCtr, public OrderFooterViewDelegat, public OrderListNoPayTableViewCellDelegate {
 public:
  static constexpr const char* kNoMoreDataTitle = "--------没有更多数据--------";
  static constexpr int kTabCount = 5;

  int butType = 0;  // the selected tab, also the "orderListType" sent
  int pageNum = 1;  // 1, 2, ... on tab 0; 0 on the others
  std::shared_ptr<OrderListData> orderListData;
  PaymentTypeList allTapyArr;
  std::string paymentCode;
  std::string cancelOrderId;
  int cancelIndexPath = -1;
  fnd::Value goodsIdArr = fnd::Value::array();
  std::map<std::string, std::string> tempNumberProductDic;  // product id -> quantity
  int selectGoodsNumber = 0;
  double content_Y = 0;
  bool isRecordY = false;

  std::shared_ptr<ui::ScrollView> scrollView;  // the tab strip
  std::vector<std::shared_ptr<ui::Button>> tabButtons;  // 全部, 待付款, 待发货, 待收货, 待评价
  std::shared_ptr<ui::View> typeBlueTwig;
  std::shared_ptr<ui::View> noOrderView;
  std::shared_ptr<sdk::RefreshHeader> refreshHeader;
  std::shared_ptr<sdk::RefreshAutoFooter> referenceFooter;

  std::shared_ptr<ui::TableView> genTable() override;
  void loadUI() override;
  void tloadData() override;

  // "未确认", "已确认", "已取消", "已完成", else "".
  static std::string orderStateWithCode(int code) { return orderStateText(code); }

  void setSegmentationView();
  void selecterType(int tab);
  // The first page of the selected tab (the refresh's action).
  void handleOrderData();
  void getDataWithHud(bool hud);
  void loadMoreData();
  void reloadUI();
  void showNoOrderView();
  void addPayType();
  // Applies the reply of a page asked for on `tab` (a reply already checked against the tab and
  // page shown): a first page replaces the orders, a further one appends; a failure keeps them.
  void applyPage(int tab, int page, bool success, std::shared_ptr<OrderListData> reply);

  void canselOrder(int section);
  void payOrderSection(int section);
  void againBuyGoodes(int section);
  void goToChat(int section, int row);
  void goToComment(int section, int row, bool append);
  void goToLogistics(int section, int row);
  void ServiceAction();

  // Footer and goods-row actions.
  void touchType(int type, int index) override;
  void touchType(int type, int index, int goodsIndex) override;

  int numberOfSectionsInTableView(ui::TableView&) override;
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return OrderHeaderViewNoDate::kHeight; }
  std::optional<double> heightForFooterInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, int section) override;
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  std::shared_ptr<OrderData> orderAt(int section) const;
  std::shared_ptr<OrderData> findOrder(const std::string& orderSn) const;
  // Shows the order of that number cancelled (its goods lines and its state), if the list has it.
  void markCancelled(const std::string& orderSn);
  // Shows the goods line of that sub-order reviewed, if the list has it still offering that review:
  // "已评价" on the all-orders tab and after a follow-up, else the line (and an order left without
  // lines) leaves the list.
  void markReviewed(const std::string& cOrderSn, bool append);
  // Redraws the section of the order (one of orderListData's).
  void redrawOrder(const std::shared_ptr<OrderData>& order);
  void addGoodsToCart(int index, int count, const fnd::Value& goods);
  void finishBuyAgain();
  // The first load got no usable answer: the failure panel over the table, with "重新加载".
  void showLoadFailure();
  void openPayPage(const OrderData& order);

  fnd::Subscription pageRequest_, paymentRequest_;
  bool pageLoading_ = false;  // a page request is on its way
  int listTab_ = -1;          // the tab whose orders orderListData holds (-1: none yet)
  int buyAgainAnswers_ = 0, buyAgainSuccesses_ = 0;
  std::vector<std::string> buyAgainStored_;  // products whose local cart row was written
  bool buyAgainLocalFailed_ = false;         // a local cart write the database refused
};

// Implements the order list's route (OrderListRoute) and the detail's.
void registerOrderScreens();

}  // namespace mall
