/*
 * Shows the order's payment methods in a table and records the one tapped. The method records are
 * shared with the order page, so marking a choice changes that page's data directly. Rows are
 * numbered within the filtered list from offeredPayments, not within paymentTypeArray.
 */
#include "checkout/PaymentTypeCtr.h"

#include "checkout/OrderSettingCells.h"
#include "foundation/value.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace mall {

void PaymentTypeCtr::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Runs before loadUI so that the ticked method is known when the table asks for its cells.
  loadData();
  loadUI();
  setNavigationBarTitle("支付方式");
}

void PaymentTypeCtr::loadData() {
  if (!paymentTypeArray) return;
  for (const auto& method : *paymentTypeArray)
    if (method && fnd::boolValue(std::string_view(method->isDefault))) defaultPayment = method;
}

void PaymentTypeCtr::loadUI() {
  tableView = ui::make<ui::TableView>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), viewH));
  tableView->setDataSource(self<PaymentTypeCtr>());
  tableView->setDelegate(self<PaymentTypeCtr>());
  view()->addSubview(tableView);
}

// Rebuilt on each call, in the original order. With wxpay, cod and hb and no cash on delivery, row
// 1 is hb.
OrderRowPaymentList PaymentTypeCtr::offeredPayments() const {
  OrderRowPaymentList offered;
  if (!paymentTypeArray) return offered;
  for (const auto& method : *paymentTypeArray)
    if (method && (supportPayAfter || !isCashOnDeliveryCode(method->paymentCode))) offered.push_back(method);
  return offered;
}

int PaymentTypeCtr::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(offeredPayments().size()); }

std::shared_ptr<ui::TableViewCell> PaymentTypeCtr::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ShoppingOrderCell_6>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = ui::make<ShoppingOrderCell_6>(ui::TableViewCellStyle::Default, kCellIdentifier);
  const auto offered = offeredPayments();
  const auto& method = offered.at(static_cast<std::size_t>(path.row));
  // Compares pointers, not codes, so defaultPayment has to be a record from this very list; an
  // equal copy would show no tick.
  const bool ticked = method == defaultPayment;
  cell->chooseBox->isSelected = ticked;
  cell->chooseBox->showSelectionImage(ticked);
  cell->line1->setHidden(true);
  cell->line2->setHidden(true);
  cell->updateCellWithPaymentData(*method);
  return cell;
}

std::optional<double> PaymentTypeCtr::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  return ShoppingOrderCell_6::cellHeightWithContent(std::string());
}

void PaymentTypeCtr::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  const auto offered = offeredPayments();
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= offered.size()) return;
  const auto chosen = offered[static_cast<std::size_t>(path.row)];
  // Clears the whole list, including methods not offered, before marking the chosen one, so
  // exactly one mark remains. The array cannot be null here, since a row was found in it.
  for (const auto& method : *paymentTypeArray)
    if (method) method->isDefault = "0";
  chosen->isDefault = "1";
  defaultPayment = chosen;
  // The page is held weakly; if it is gone, the handover is skipped but the mark in the shared
  // list stays.
  if (auto page = parent.lock()) {
    page->paymentTypeData = chosen;
    page->tempPayType = chosen->paymentName;
  }
  table.reloadData();
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace mall
