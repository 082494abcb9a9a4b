#pragma once
// "发票信息": the invoice of the order being confirmed. The shopper picks the electronic invoice
// (a title) or the VAT invoice (the buyer company's tax details, optionally a receipt address for
// the paper invoice) and confirms; the page hands the kind's text and the title to `invoiceTitle`
// and pops. Each appearance asks the store for the VAT details the member stored before; the form
// table is built on the first answer and updated after that. What the shopper types is kept by the
// page, so switching kinds, folding the receipt address or scrolling a row away loses nothing.
// A VAT invoice is confirmed only once the store has stored its details.
//
// Opened by its route (InvoiceRoute): the invoice content, the kind (1 electronic, else VAT) and
// the block told the choice.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checkout/InvoiceViews.h"
#include "foundation/lifetime.h"
#include "foundation/value.h"
#include "ui/controls.h"
#include "ui/table_view.h"
#include "ui/view_controller.h"

namespace mall {

class InvoiceViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ui::TextFieldDelegate,
                              public InvoiceVatConfirming,
                              public InvoiceAddressFolding {
 public:
  static constexpr const char* kTitle = "发票信息";
  static constexpr const char* kEchoPath = "order/echoInvoice.json";
  static constexpr const char* kSubmitPath = "order/submitInvoice.json";
  static constexpr const char* kFailureText = "请求数据失败!";
  static constexpr const char* kElectronicKind = "电子发票";
  static constexpr const char* kVatKind = "增值税发票";
  static constexpr double kSelectorY = 64, kSelectorHeight = 94, kTableY = 158, kElectronicTableHeight = 192;

  // (kind text, invoice title).
  using TitleBlock = std::function<void(const std::string& kind, const std::string& title)>;

  // Inputs, set before the page is pushed.
  std::string invoiceContent;
  long normalSelectTag = 1;
  TitleBlock invoiceTitle;

  std::shared_ptr<InvoiceTypeView> invoiceType;
  std::shared_ptr<ui::TableView> htableview;
  std::shared_ptr<ui::Button> confirmBtn, inRuleBtn;
  std::weak_ptr<ui::TextField> selectText;
  const std::vector<int> einvoiceArray{InvoiceTitleRowPosition, InvoiceContentRowPosition};
  const std::vector<double> einvoiceFrameArr{112, 72};
  std::vector<int> vatArray{VatInvoiceRowPosition, VatAddressFoldedPosition, InvoiceSubmitPosition};
  std::vector<double> vatFrameArray{342, 56, 94};
  std::vector<int> currentArr;
  std::vector<double> currentFrameArr;
  bool Fold = false;
  fnd::Value obtainVatInfo = fnd::Value::object();
  // The rows last made.
  std::shared_ptr<InvoiceTitleViewCell> eInvoice;
  std::shared_ptr<InvoiceContentViewCell> eInvoiceContent;
  std::shared_ptr<VatInvoiceCell> vatAddInfo;
  std::shared_ptr<VatDetailAddCell> vatReceipt;
  double transformY = 0;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void settingInvoiceType();
  void settingconfirmBtn();
  // Builds the form table on the first call; later calls update it to the kind and fold shown.
  void setupUI();
  void settingEInvoice();
  void settingVATInvoice();
  // The electronic invoice: its title to the block, then back.
  void addInfoConfirm();
  void skipInvoiceRule();
  void CouponBack();
  void closeKeyboard();
  // Lifts the table so that the field being edited stands 44 points above the keyboard.
  void keyboardWillChangeF(const fnd::AnyMap& userInfo);
  // Moves the table by the keyboard's top less the field's top, with no margin and no condition.
  // Not observed: nothing sends it.
  void keyboardWillChangeFrame(const fnd::AnyMap& userInfo);
  // Asks the store for the member's stored VAT details.
  void requestVatInfo();

  void foldingTheAddInfoCell() override;
  // Checks the VAT details in order (the first failure's toast ends it), then sends them; the
  // store's acceptance hands the kind and title to the block and pops a page still shown. Once the
  // person went back from the page, the answer does nothing (the details stay saved).
  void addVatInfoConfirm() override;

  // A mobile number of the three operators' prefixes: blanks removed, exactly 11 characters.
  // Nothing calls it yet.
  static bool valiMobile(std::string_view mobile);
  // The bank that issues a card number of 16 to 19 characters, found by its first eight, then its
  // first six characters; empty when neither is listed. Nothing calls it yet.
  static std::string returnBankName(std::string_view cardNumber);

  // The VAT details and receipt address as shown: the stored details overlaid by what was typed.
  fnd::Value vatDetails() const;
  // The electronic title as typed.
  std::string electronicTitle() const;
  bool isElectronic() const;
  // A VAT submission is waiting for the store's answer.
  bool isSubmitting() const { return submitting_; }

  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  bool textFieldShouldBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

 private:
  // The confirm button, the table's frame and rows for the kind now selected.
  void showSelectedKind();
  // Sets transformY from the keyboard's top and the edited field's top, and animates the table there.
  void moveTableForKeyboard(const fnd::AnyMap& userInfo, double (*shiftFor)(double keyboardTop, double fieldTop));
  // Keeps every edit of the row's fields under their names; the page is their delegate.
  void trackEdits(const std::vector<InvoiceNamedField>& fields);

  // What was typed, by field name.
  fnd::Value edits_ = fnd::Value::object();
  bool submitting_ = false;
  // The spinner while the store saves the VAT details: it goes with the page.
  fnd::Subscription saveCover_;
  fnd::Subscription echo_;
};

// The check of VAT details that fails first, as its toast; none when all pass. Lengths count
// UTF-16 code units.
std::optional<std::string> invoiceVatCheckFailure(const fnd::Value& details);

void registerInvoiceScreens();

}  // namespace mall
