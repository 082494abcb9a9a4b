#pragma once
// "订单详情": one order of the member in full. Six sections: state and address, goods, the
// promotions it enjoyed, its discounts, pay method and invoice, and the sums; below them a bar
// whose buttons depend on the order's state (cancel, pay, pay the deposit or the balance with a
// countdown, after-sales, logistics). Opened by the order list with the order number, the item
// number, the list position and a block it calls with that position after a cancellation.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ordermodel/ShoppingOrderData.h"
#include "foundation/lifetime.h"
#include "foundation/run_loop.h"
#include "kit/BaseTableCtr.h"
#include "kit/Deadline.h"
#include "order/OrderDetailCells.h"
#include "order/OrderListCtr.h"
#include "order/OrderListData.h"
#include "services/refresh_header.h"
#include "ui/controls.h"

namespace mall {

class OrderDetailCtr : public BaseTableCtr {
 public:
  ~OrderDetailCtr() override;

  std::string orderSn, cOrderSn;
  std::shared_ptr<OrderData> orderData;  // the loaded order
  GroupOrderInfoAModel groupOrderInfoAModel;
  InvoiceModel invoiceModel;
  ui::IndexPath indexPath;
  OrderPositionBlock block;
  std::vector<std::string> thisCouponArray, thisCouponValueArray, CouponArray, CouponValueArray;
  int sectionNum = 6;
  std::shared_ptr<ui::View> footerView;
  std::string CurrentOrderState;
  std::shared_ptr<fnd::Timer> timer, timer2;
  // Where the pay bar's and the flash-sale row's countdowns end, set when the order arrives.
  Deadline time, time2;
  std::shared_ptr<ui::Label> timeLabel, timeLabel2;
  fnd::Value dataDic = fnd::Value::object();
  long normalSelectedCouponTag = -1;
  std::string couponValue = "0";
  std::string selectedcouponSn;
  std::string CurrentTotalAmount, CurrentorderAmount;
  PaymentTypeList allTapyArr;
  bool butIsSelect = false;
  std::shared_ptr<OrderDetailCell_Coupon> CanClickCell;
  std::shared_ptr<sdk::RefreshHeader> refreshHeader;
  std::shared_ptr<ui::Button> reloadButton;  // "重新加载", shown after a failed load

  std::shared_ptr<ui::TableView> genTable() override;
  void loadUI() override;
  void tloadData() override;

  void getData();
  // Applies a load's outcome; an order is needed, so a success without one counts as a failure.
  void applyLoad(bool success, const std::shared_ptr<OrderListData>& reply);
  void handleOrderData();
  void handleThisCouponData();
  void handleCouponData();
  void hendleTableFooterView();
  void invoiceClick();
  void addbarBut();
  void ellipsisAction();

  // Bars: with the builders' values as named in the state table.
  std::shared_ptr<ui::View> createTableFooterViewTwo(int value);
  std::shared_ptr<ui::View> createTableFooterViewOnce(std::uint64_t seconds, bool isShowTime);
  std::shared_ptr<ui::View> createTableFooterViewThree(std::uint64_t seconds, bool isShowTime);
  std::shared_ptr<ui::View> createTableFooterViewFourth(int value);
  std::shared_ptr<ui::View> createTableFooterViewFive();

  // Countdowns: one repeating one-second timer each, showing the time left to their end on the
  // loop's clock; starting one stops the timer it had.
  void startTimer();
  void refreshLessTime();
  void startTimer2();
  void refreshLessTime2();
  static std::string lessSecondToDay(std::uint64_t seconds);   // "1天1时1分1秒"
  static std::string lessSecondToDay2(std::uint64_t seconds);  // "1天1:1:1"

  // Actions.
  void cancelBtnClick();
  void sureCancleOrder();
  void gotoPayBtnClick() { addPayType(); }
  void gotoPayDinJinBtnClick() { addPayType(); }
  void gotoPayWeiKuanBtnClick();
  void trackingForBtnClick();
  void applyForBtnClick();
  void addPayType();
  void goToPay();
  void openCouponChooser();
  void refreshUI();

  int numberOfSectionsInTableView(ui::TableView&) override;
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, int section) override;
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;

 private:
  struct BarButton {
    std::string title;
    bool pay = false;
    bool hidden = false;
    void (OrderDetailCtr::*action)() = nullptr;
  };
  // A bar with its buttons from the right edge leftwards.
  std::shared_ptr<ui::View> createBar(const std::vector<BarButton>& buttons);
  std::shared_ptr<ui::View> createTimedBar(const char* payTitle, const char* caption, bool cancel,
                                           std::uint64_t seconds, bool isShowTime);
  void startCountdown(std::shared_ptr<fnd::Timer>& countdown, void (OrderDetailCtr::*tick)());
  bool balanceCouponRow() const;
  void showLoadFailure();

  fnd::Subscription loadRequest_, actionRequest_;
  bool flashStarted_ = false;  // the flash-sale countdown of this load has started
};

// Implements the detail's route (OrderDetailRoute) with the inputs the order list passes.
void registerOrderDetailScreen();

}  // namespace mall
