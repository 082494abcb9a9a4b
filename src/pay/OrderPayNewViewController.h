#pragma once
// The pay page of a submitted order: the amount due, the order's chosen payment method with its own
// pay button and the order's other methods in a table. Choosing a method starts its payment at
// once: Alipay through the payment manager, Huabei instalments through the instalment page,
// WeChat Pay through the WeChat app. A paid result opens the pay-result page above this one.
// It is the scene "OrderPayNewVC" of the storyboard "AboutVCStoryboard".
#include <memory>
#include <string>

#include "ordermodel/ShoppingOrderData.h"
#include "foundation/value.h"
#include "kit/BaseViewController.h"
#include "kit/routes/OrderPayRoute.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

inline constexpr const char* kAboutVCStoryboard = "AboutVCStoryboard";
inline constexpr const char* kOrderPayNewScene = "OrderPayNewVC";
inline constexpr const char* kHBStagingScene = "HBStagingController";
// Shown instead of paying when the store prepares another amount than the page shows.
inline constexpr const char* kPayAmountChangedText = "应支付金额已变更，请在“我的订单”中查看订单";

// What the pay page hands the instalment page (the scene "HBStagingController").
class HBStagingInputs {
 public:
  virtual ~HBStagingInputs() = default;
  virtual void setData(std::shared_ptr<PaymentTypeData> data) = 0;  // the method of the code "hb"
  virtual void setPrice(const std::string& price) = 0;              // the amount due
  virtual void setOrderSn(const std::string& orderSn) = 0;
};

// A row of the other methods: icon, name, description line and a button that takes no touches.
class OrderPayNewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "OrderPayNewCell";
  OrderPayNewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void addData(const PaymentTypeData& data);
  std::shared_ptr<ui::ImageView> image;
  std::shared_ptr<ui::Label> title, contentLaber;
  std::shared_ptr<ui::Button> button;
};

class OrderPayNewViewController : public BaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
 public:
  // Where the back button leads.
  using BackTapy = OrderPayRoute::BackTapy;
  static constexpr BackTapy BackToCart = OrderPayRoute::BackToCart;
  static constexpr BackTapy BackToProduct = OrderPayRoute::BackToProduct;
  static constexpr BackTapy BackToOrders = OrderPayRoute::BackToOrders;

  // Inputs, set before the push: the order ("orderSn", "orderAmount", "paymentCode",
  // "paymentName", "freeInfo"), the methods offered for it in server order and the back target.
  fnd::Value returnDictionary = fnd::Value::object();
  PaymentTypeList paymentTypeArray;
  int backTapy = BackToCart;

  // The table's rows, computed again on every appearance.
  PaymentTypeList otherypeArray;

  std::shared_ptr<ui::Label> titleLab, Amount, DefName, DefComments, OtherPayLabel;
  std::shared_ptr<ui::View> defaultPayView;
  std::shared_ptr<ui::ImageView> DefImage;
  std::shared_ptr<ui::Button> DefButton;
  std::shared_ptr<ui::TableView> tableView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // The chosen method's pay button.
  void difButtonAction();
  // Starts the payment of that method; does nothing while an earlier one is being prepared.
  void goToPay(const std::string& paymentCode);
  // Prepares a WeChat payment of the order on the store and hands it to the WeChat app.
  void weiXinPay(const std::string& orderSn);
  // A paid result: a new pay-result page above this one.
  void notice();
  void backAction(ui::Control* sender) override;
  // The rows: every method without a chosen code; else all but "cod" and the chosen one.
  void addPaymentData(const PaymentTypeList& methods);
  // While the store prepares a payment (its order string, then WeChat's request and the look at
  // the order) the page waits, covered (isWaiting): a tap on a method waits for the answer,
  // failure included.
  // Whether the store's order string pays the amount the page shows (or names no amount): a
  // payment of another amount is refused with kPayAmountChangedText.
  bool showsAmountOf(const std::string& orderInfo) const;

  // "ic-zfb", "ic-weixin", "ic-hbf" or "ic-hdfk".
  static std::string iconForPaymentCode(const std::string& paymentCode);
  // "应支付金额￥" and the amount with two decimals ("1999" → "1999.00", "1999.5" → "1999.50").
  static std::string amountText(const fnd::Value& orderAmount);

  int numberOfRowsInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 55; }
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;

 private:
  std::string chosenCode() const;
  fnd::Value input(const char* key) const;
};

// Registers the pay page's scene and the pages around it by class name.
void registerPayScreens();

}  // namespace mall
