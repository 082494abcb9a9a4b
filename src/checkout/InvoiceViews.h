#pragma once
// The views the invoice page is built from, made by the interface "InvoiceViews" (top-level
// objects in a fixed order, see loadInvoiceViews): the electronic / VAT switch, the two rows of
// the electronic invoice, the VAT form, which reads and writes its fields as a dictionary, and
// the confirm row under it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

inline constexpr const char* kInvoiceViewsNib = "InvoiceViews";

// Positions of the top-level objects of "InvoiceViews".
enum InvoiceViewsPosition : std::size_t {
  InvoiceTypeViewPosition = 0,
  InvoiceTitleRowPosition = 1,
  InvoiceContentRowPosition = 2,
  VatInvoiceRowPosition = 3,
  VatAddressFoldedPosition = 4,
  InvoiceSubmitPosition = 5,
  VatAddressOpenPosition = 6,
};

// The top-level objects of "InvoiceViews", fresh and awoken (the interface is registered on
// first use).
std::vector<std::shared_ptr<ui::View>> loadInvoiceViews();
// One object of "InvoiceViews", fresh and awoken, without making the other six; nullptr for a
// position past the last.
std::shared_ptr<ui::View> loadInvoiceView(std::size_t position);

// A field of a form row with the key it is read and filled by (the key is the outlet's name).
struct InvoiceNamedField {
  const char* key;
  std::shared_ptr<ui::TextField> field;
};

// The controller that confirms the VAT form (the invoice page).
class InvoiceVatConfirming {
 public:
  virtual ~InvoiceVatConfirming() = default;
  virtual void addVatInfoConfirm() = 0;
};

// The controller that opens and closes the receipt-address row (the invoice page).
class InvoiceAddressFolding {
 public:
  virtual ~InvoiceAddressFolding() = default;
  virtual void foldingTheAddInfoCell() = 0;
};

// Two bordered buttons: 1 electronic invoice, 2 VAT invoice; exactly one is chosen.
class InvoiceTypeView : public ui::View {
 public:
  static constexpr long kElectronicTag = 1, kVatTag = 2;
  explicit InvoiceTypeView(const ui::Rect& frame = {});

  void setSelectBlock(std::function<void(long tag)> block) { selectBlock = std::move(block); }
  // Borders both buttons, then chooses the electronic button for 1 and the VAT button for any
  // other tag (the block hears of it at once).
  void setNormalSelectTag(long tag);
  // Tells the block the button's tag, then makes the button the chosen one (blue border).
  void btnSelecte(ui::Button& button);

  std::shared_ptr<ui::Button> einvoicBtn, vatBtn, selectBtn;
  std::function<void(long tag)> selectBlock;
  long normalSelectTag = 0;
};

// The electronic invoice's title field.
class InvoiceTitleViewCell : public ui::TableViewCell {
 public:
  InvoiceTitleViewCell();
  void awakeFromNib() override;
  std::shared_ptr<ui::TextField> invoiceTitle;
};

// The electronic invoice's content text.
class InvoiceContentViewCell : public ui::TableViewCell {
 public:
  InvoiceContentViewCell();
  std::shared_ptr<ui::Label> lableCon;
};

// The VAT form: the company's tax data and the invoice content.
class VatInvoiceCell : public ui::TableViewCell {
 public:
  VatInvoiceCell();
  void awakeFromNib() override;
  // One entry per field by its name, with its text; a label without text gives no entry.
  fnd::Value vatInfoDict() const;
  // The six text fields with their names, in outlet order.
  std::vector<InvoiceNamedField> namedFields() const;
  // Every field from the entry of its name; missing, null, "<null>" and "" give the empty text.
  void obtainFromVatDictionary(const fnd::Value& dictionary);
  // The controller showing the cell, nearest up the responder chain; none when there is none.
  ui::ViewControllerBase* viewController() { return ui::View::viewController(); }

  std::shared_ptr<ui::TextField> registerPhone, bankCardNumber, bankName, registerAddress, invoiceTitle,
      taxPayerNumber;
  std::shared_ptr<ui::Label> labContent;
};

// The confirm row under the VAT form.
class InvoiceSubmit : public ui::TableViewCell {
 public:
  InvoiceSubmit();
  void awakeFromNib() override;
  // Asks the controller showing the row to confirm the VAT data.
  void confirm();
  ui::ViewControllerBase* viewController() { return ui::View::viewController(); }
  std::shared_ptr<ui::Button> confirmBtn;
};

// The add row under the VAT form: a tap opens the receipt address.
class VatInvoiceAddCell : public ui::TableViewCell {
 public:
  VatInvoiceAddCell();
  // Asks the controller showing the row to open the receipt address.
  void cellSelected();
  ui::ViewControllerBase* viewController() { return ui::View::viewController(); }
  std::shared_ptr<ui::Button> addButton;
};

// The receipt address of the paper invoice (consignee, mobile, zipcode, address), shown in place
// of the add row while it is open; "收起" closes it.
class VatDetailAddCell : public ui::TableViewCell {
 public:
  VatDetailAddCell();
  void awakeFromNib() override;
  // One entry per field by its name, with its text.
  fnd::Value vatInforeceiptDict() const;
  // Every field from the entry of its name; missing, null, "<null>" and "" give the empty text.
  void obtainFromVatDetailDictionary(const fnd::Value& dictionary);
  std::vector<InvoiceNamedField> namedFields() const;
  // Asks the controller showing the row to close it.
  void hideVatAddInfo();
  ui::ViewControllerBase* viewController() { return ui::View::viewController(); }

  std::shared_ptr<ui::TextField> receiptMobile, receiptZipcode, receiptAddress, receiptConsignee;
  std::shared_ptr<ui::Button> hideButton;
};

}  // namespace mall
