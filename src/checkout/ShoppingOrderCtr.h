#pragma once
// The order confirmation page: loads the order's information for the goods it was opened with,
// derives the defaults (address, payment method, delivery time, first coupon), shows the order in
// 13 sections and lets the shopper change each choice on a page of its own; totals the amount
// due, checks and submits the order, clears the ordered goods from the local cart and hands the
// order to the pay page (or the order-submitted page).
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
#include "checkout/OrderDiscountCells.h"
#include "checkout/OrderFooterView.h"
#include "checkout/OrderSettingCells.h"
#include "checkout/PaymentTypeCtr.h"
#include "checkout/ShoppingOrderCells.h"
#include "checkout/ShoppingOrderData.h"
#include "cart/TZShoppingCartProduct.h"
#include "coupon/CouponModel.h"
#include "foundation/numbers.h"
#include "giftcard/EmployNewCardNotification.h"
#include "giftcard/GiftCardModel.h"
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

  // --- Order state ---
  std::shared_ptr<ShoppingOrderData> orderData;
  std::optional<AddressList> addressInfo;
  std::shared_ptr<AddressSingleData> defaultAddress;
  // The reply's payment methods as the payment-method list shows and marks them
  // (paymentTypeData, inherited, is the chosen one).
  std::shared_ptr<OrderRowPaymentList> paymentRows;
  fnd::Value sendTimeArray = fnd::Value::array();  // {"day", "timeInter"} per offered day
  std::optional<std::string> sendTime;              // "day,slot"
  std::vector<std::shared_ptr<OrderGoodsData>> goodsArray;
  std::int32_t goodsNum = 0;
  fnd::Value dataDic;  // the coupons: "available", "unavailable"
  fnd::Money couponValue;
  std::optional<std::string> selectedcouponSn;
  std::int64_t normalSelectedCouponTag = 0;
  fnd::Value employCardDic;
  std::string totalNum = "0";
  std::optional<std::string> employCardAmount, cardPassword, payPwd, seleNumber;
  std::optional<std::string> TMarCouponCode, TMarCouponValue;
  std::optional<std::string> tf_fapiao;  // the invoice title
  std::string tf_fapiaoType = "0";       // "0" electronic, "1" VAT
  std::optional<std::string> faPiaoKind;  // the kind text the invoice page chose
  std::int64_t normalSelectTag = 1;       // 1 electronic, 2 VAT
  std::shared_ptr<ui::TextField> tf_beizhu;

  // --- View state ---
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<OrderFooterView> orderFooterView;
  std::shared_ptr<OrderPreferentialView> orderPreView;
  std::shared_ptr<TimeChoosePickerView> timeChoosePickerView;
  std::shared_ptr<ui::Control> aCoverView;
  std::shared_ptr<ShoppingOrderCell_3> faPiaoCell;
  std::shared_ptr<ShoppingOrderCell_10> couponCell;
  std::shared_ptr<ShoppingOrderCell_11> giftCardCell;
  std::shared_ptr<ShoppingOrderCell_12> TnumberCell;
  std::shared_ptr<ShoppingOrderCell_13> goodsAndCouponCell;
  std::shared_ptr<ui::View> sectionHeader2;
  ui::TextField* currTextField = nullptr;
  double transformY = 0;
  bool keyBoardShow = false;

  ~ShoppingOrderCtr() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The goods and counts texts: the product ids and their quantities, joined by ",".
  std::string getAllGoods() const;
  std::string getAllCounts() const;

  void requestInitData();
  void initViewData();
  // The amounts: shown in the amounts row and the footer; returns the amount due (the deposit
  // for a deposit order) grouped as the locale groups it.
  std::string updatePayTotal();
  // updatePayTotal, then the submit button's state.
  void refreshUI();
  bool submitEnabled() const;
  // The checks before a submission; the first failing one shows its toast.
  void submitOrder();
  // The submission's parameters (keys without a value are left out).
  fnd::Value submitParameters() const;
  void submitAction();

  // Results of child pages.
  void chooseCoupon(std::shared_ptr<CouponModel> coupon, std::int64_t index);
  void chooseInvoice(const std::optional<std::string>& kind, const std::optional<std::string>& title);
  void addressOperatingSuccess(const fnd::Notification& notification);
  void operatingAddressInfoManagement(const std::shared_ptr<AddressSingleData>& address, std::int32_t type);
  void EmployNewCardSuccess(const fnd::Notification& notification);
  void TMarSuccess(const fnd::Notification& notification);

  void showTimePicker();
  void hideTimePicker();
  void requestCardList();
  void keyboardWillChange(const fnd::Notification& notification);

  // Whether the reply makes a deposit order ("advance" of 1 or more).
  bool isDepositOrder() const;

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
  void reloadAfterAddressChange();
  void configureDeliveryTimeCell(ShoppingOrderCell_2& cell);
  void configureInvoiceCell(ShoppingOrderCell_3& cell);
  void clearTCode();
  void clearCardSecrets();
  void handOver(const fnd::Value& data);
  bool rowShown(int section) const;
  fnd::Money amountDue(fnd::Money* goodsAmount = nullptr, fnd::Money* discounts = nullptr) const;
  bool firstLoadDone_ = false;
};

// Implements ShoppingOrderRoute.
void registerShoppingOrderScreen();

}  // namespace mall
