#pragma once
// The payment-method list of the order being confirmed: the methods of the order page's
// information with the current one ticked; a tap hands the chosen method back to the order page
// and returns to it.
#include <memory>
#include <optional>
#include <string>

#include "checkout/OrderRowRecords.h"
#include "kit/BaseViewController.h"
#include "ui/table_view.h"

namespace mall {

// What the list hands its choice to: the order confirmation page.
class PaymentTypeParent {
 public:
  virtual ~PaymentTypeParent() = default;
  std::shared_ptr<OrderRowPayment> paymentTypeData;
  std::string tempPayType;  // the chosen method's name
};

class PaymentTypeCtr : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "paymentTypeCell";

  std::weak_ptr<PaymentTypeParent> parent;
  // The order page's own list, shared: a choice marks its method there ("isDefault" "1").
  std::shared_ptr<OrderRowPaymentList> paymentTypeArray;
  // The ticked method: the last marked "1" when the page opens, then the one chosen.
  std::shared_ptr<OrderRowPayment> defaultPayment;
  // Whether cash on delivery ("cod" / "COD") may be chosen for this order.
  bool supportPayAfter = false;
  std::shared_ptr<ui::TableView> tableView;

  void viewDidLoad() override;
  void loadData();
  void loadUI();
  // The methods offered: all of them, or all but cash on delivery.
  OrderRowPaymentList offeredPayments() const;

  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
};

}  // namespace mall
