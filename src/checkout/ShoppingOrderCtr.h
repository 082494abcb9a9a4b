#pragma once
// The order confirmation page: loads the order's information for the goods it was opened with,
// derives the defaults (address, payment method, delivery time, first coupon), shows the order in
// 13 sections and lets the shopper change each choice on a page of its own; totals the amount
// due, checks and submits the order, clears the ordered goods from the local cart and hands the
// order to the pay page (or the order-submitted page). What the shopper chose and the order's
// money rules live in one OrderDraft; the page changes it and shows it.
//
// Opened by its route (ShoppingOrderRoute): the cart's rows, or from the product page {product id,
// quantity} (wins when non-empty) with the region id and the reservation flag.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checkout/InvoiceViewController.h"
#include "checkout/OrderAmountCells.h"
#include "checkout/OrderDraft.h"
#include "checkout/OrderDiscountCells.h"
#include "checkout/OrderFooterView.h"
#include "checkout/OrderSettingCells.h"
#include "checkout/PaymentTypeCtr.h"
#include "checkout/ShoppingOrderCells.h"
#include "ordermodel/ShoppingOrderData.h"
#include "cart/TZShoppingCartProduct.h"
#include "coupon/CouponModel.h"
#include "giftcard/EmployNewCardNotification.h"
#include "giftcard/GiftCardModel.h"
#include "foundation/lifetime.h"
#include "kit/BaseViewController.h"
#include "ui/table_view.h"

namespace mall {

class ShoppingOrderCtr : public BaseViewController,
                         public PaymentTypeParent,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public ui::TextFieldDelegate {
 public:
  enum Section : int {
    AddressSection = 0,
    GoodsSection,
    PaymentSection,
    DeliveryTimeSection,
    InvoiceSection,
    RemarkSection,
    PackageSection,
    OrderReductionSection,
    FullReductionSection,
    CouponSection,
    GiftCardSection,
    TCodeSection,
    AmountsSection,
    kSectionCount
  };
  // The coupon chooser's result: the coupon (none when dropped) and its index (−1 for none).
  using CouponBlock = CouponChoiceBlock;
  // The invoice page's result: the kind text ("电子发票" / "增值税发票") and the title.
  using InvoiceBlock = InvoiceViewController::TitleBlock;

  // --- Inputs ---
  TZShoppingCartProduct::Rows goodsInfoArray;
  std::vector<std::string> id_numArray;
  std::string regionId;
  std::int32_t isBook = 0;
  bool isGoodsDetails = false;

  // --- Views the shopper sees (the rows as last configured) ---
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<OrderFooterView> orderFooterView;
  std::shared_ptr<OrderPreferentialView> orderPreView;
  std::shared_ptr<TimeChoosePickerView> timeChoosePickerView;
  std::shared_ptr<ShoppingOrderCell_3> faPiaoCell;
  std::shared_ptr<ShoppingOrderCell_11> giftCardCell;
  std::shared_ptr<ShoppingOrderCell_12> TnumberCell;
  std::shared_ptr<ShoppingOrderCell_13> goodsAndCouponCell;
  std::shared_ptr<ui::TextField> tf_beizhu;  // the remark field

  ~ShoppingOrderCtr() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The order page's information (none until the first load succeeds) and what the shopper
  // made of it.
  const std::shared_ptr<ShoppingOrderData>& orderData() const { return orderData_; }
  const OrderDraft& draft() const { return draft_; }

  // The amounts: shown in the amounts row and the footer; returns the amount due (the deposit
  // for a deposit order) grouped as the locale groups it.
  std::string updatePayTotal();

  // The goods and counts texts: the product ids and their quantities, joined by ",".
  std::string getAllGoods() const;
  std::string getAllCounts() const;
  // The number of pieces ordered: the sum of the counts text's whole numbers (nothing calls it yet).
  std::int64_t getOrderGoodsCount() const;

  // Results of child pages.
  void chooseCoupon(std::shared_ptr<CouponModel> coupon, std::int64_t index);
  void chooseInvoice(const std::optional<std::string>& kind, const std::optional<std::string>& title);

  int numberOfSectionsInTableView(ui::TableView&) override { return kSectionCount; }
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

  void textFieldDidBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

 private:
  void buildLayout();
  void requestInitData();
  void initViewData();
  // updatePayTotal, then the submit button's state.
  void refreshUI();
  // The checks before a submission; the first failing one shows its toast.
  void submitOrder();
  void submitAction();
  void handOver(const fnd::Value& data);
  void addressOperatingSuccess(const fnd::Notification& notification);
  void EmployNewCardSuccess(const fnd::Notification& notification);
  void TMarSuccess(const fnd::Notification& notification);
  void keyboardWillChange(const fnd::Notification& notification);
  void reloadAfterAddressChange();
  void showTimePicker();
  void hideTimePicker();
  void requestCardList();
  void configureDeliveryTimeCell(ShoppingOrderCell_2& cell);
  void configureInvoiceCell(ShoppingOrderCell_3& cell);
  void showNoTCode();
  // The amounts row: goods and discounts of an ordinary order, the first price of a deposit one.
  void showAmountsRow();
  bool rowShown(int section) const;

  std::shared_ptr<ShoppingOrderData> orderData_;
  OrderDraft draft_;
  // The reply's payment methods as the payment-method list shows and marks them
  // (paymentTypeData, inherited, is the chosen one).
  std::shared_ptr<OrderRowPaymentList> paymentRows_;
  std::shared_ptr<ui::Control> aCoverView_;
  std::shared_ptr<ShoppingOrderCell_10> couponCell_;
  // The last spaced section header made: hidden while the keyboard is up.
  std::shared_ptr<ui::View> sectionHeader2_;
  ui::TextField* currTextField_ = nullptr;
  double transformY_ = 0;
  bool keyBoardShow_ = false;
  // The order's information on its way: a reload (after an address change) replaces it.
  fnd::Subscription orderRequest_;
  bool loading_ = false;
  // The member the page was opened for: its address, coupons and gift cards are that member's.
  std::string member_;
};

// Implements ShoppingOrderRoute.
void registerShoppingOrderScreen();

}  // namespace mall
