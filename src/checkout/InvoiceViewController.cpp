/*
 * Runs the invoice page: one table shows the electronic or the VAT form, and the invoiceTitle
 * callback gets the chosen kind and title. Each appearance fetches the stored VAT details, and the
 * first successful reply builds the table. Typed text goes into edits_, which vatDetails lays over
 * the fetched details, so rebuilt cells and the submitted data agree. The parallel lists
 * currentArr and currentFrameArr set the rows and their heights and must change together. The
 * electronic title is confirmed locally, while the VAT details are checked, sent and applied only
 * after a successful answer.
 */
#include "checkout/InvoiceViewController.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "checkout/BankCardPrefixes.h"
#include "checkout/InvoiceRuleController.h"
#include "core/TextChecks.h"
#include "foundation/http_client.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "kit/BaseViewController.h"
#include "kit/ColorExtensions.h"
#include "kit/NavigationExtensions.h"
#include "kit/PPHudView.h"
#include "kit/ScreenRegistry.h"
#include "kit/Tools.h"
#include "kit/routes/InvoiceRoute.h"
#include "kit/Router.h"
#include "network/NetWorkTools.h"
#include "network/ServerEnvironment.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/bar_item.h"
#include "ui/gesture.h"
#include "ui/navigation.h"

namespace mall {

namespace {

// What the shopper typed as the electronic invoice's title, among the edits.
constexpr const char* kElectronicTitleKey = "electronicInvoiceTitle";
constexpr const char* kReceiptKeys[] = {"receiptMobile", "receiptZipcode", "receiptAddress", "receiptConsignee"};
constexpr const char* kVatDetailKeys[] = {"registerPhone", "bankCardNumber", "bankName",
                                          "registerAddress", "invoiceTitle", "taxPayerNumber"};

// A missing key and a value that is not a string both read as empty, so a number must be turned
// into text before it gets here, as vatDetails does.
std::string invoiceText(const fnd::Value& details, const char* key) {
  auto it = details.find(key);
  return it != details.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool invoiceReplySucceeded(const std::optional<fnd::Value>& reply) {
  return reply && reply->is_object() && fnd::boolValue(reply->value("success", fnd::Value(false)));
}

}  // namespace

// Returns the message of the first failing check, or nothing when all pass. Lengths count UTF-16
// units, so a character outside the basic plane counts as two.
std::optional<std::string> invoiceVatCheckFailure(const fnd::Value& details) {
  const auto units = [&details](const char* key) { return fnd::utf16Length(invoiceText(details, key)); };
  struct Check {
    bool fails;
    const char* message;
  };
  // Order matters, since the first match wins: an empty bankCardNumber also meets the `<= 4` test
  // but gets the "不能为空" message, while "1234" has 4 units and is reported as too short. A title of
  // 100 units passes and one of 101 fails.
  const Check checks[] = {
      {units("invoiceTitle") == 0, "发票抬头不能为空"},
      {units("invoiceTitle") > 100, "发票抬头超过长度"},
      {units("taxPayerNumber") == 0 || units("taxPayerNumber") > 19, "纳税识别号长度不正确"},
      {units("registerAddress") == 0, "注册地址不能为空"},
      {units("bankName") == 0, "开户银行不能为空"},
      {units("bankName") > 99, "开户银行超过长度"},
      {units("bankCardNumber") == 0, "银行卡号不能为空"},
      {units("bankCardNumber") <= 4, "银行账号长度过短,请重新输入"},
      {units("registerPhone") == 0, "开户电话不能为空"},
      {units("labContent") == 0, "发票内容不能为空"},
  };
  for (const auto& check : checks)
    if (check.fails) return std::string(check.message);
  return std::nullopt;
}

// ---- Loading and appearing ----

void InvoiceViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Handlers on this page capture it weakly, because the page owns the controls that store them
  // and a strong reference would close a cycle.
  std::weak_ptr<InvoiceViewController> weak = self<InvoiceViewController>();
  // The keyboard's frame changes as it comes and as it goes.
  for (const char* name : {ui::KeyboardWillShowNotification, ui::KeyboardWillHideNotification})
    observe(name, [weak](const fnd::Notification& note) {
      if (auto page = weak.lock()) page->keyboardWillChangeF(note.userInfo);
    });
  auto tap = ui::make<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto page = weak.lock()) page->closeKeyboard();
  });
  // Lets the tap reach the control under it as well, so closing the keyboard does not swallow a
  // button press.
  tap->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap);
  view()->setBackgroundColor(colorWithHex("f0f0f5"));
  setTitle(kTitle);
  settingInvoiceType();
  Fold = false;
  settingconfirmBtn();

  inRuleBtn = Tools::buttonWithFrame(ui::Rect(0, 0, 55, 22), std::string("发票规则"), std::nullopt);
  inRuleBtn->titleLabel().setFont(ui::Font::systemFont(13));
  inRuleBtn->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->skipInvoiceRule();
      },
      ui::ControlEvent::TouchUpInside);
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(inRuleBtn));
  setBackChevronItems(*this, [weak](ui::Control&) {
    if (auto page = weak.lock()) page->CouponBack();
  });
  if (auto* navigation = navigationController()) navigation->navigationBar().tintColorOverride = ui::Color::whiteColor();
}

void InvoiceViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Runs again on each return to the page, for example from the rules page. Typed text survives
  // the refresh, because it lives in edits_ and not in the fetched details.
  requestVatInfo();
}

void InvoiceViewController::settingInvoiceType() {
  auto views = loadInvoiceView(InvoiceTypeViewPosition);
  invoiceType = std::dynamic_pointer_cast<InvoiceTypeView>(views);
  invoiceType->setFrame(ui::Rect(0, kSelectorY, ui::Screen::main().bounds().width(), kSelectorHeight));
  std::weak_ptr<InvoiceViewController> weak = self<InvoiceViewController>();
  invoiceType->setSelectBlock([weak](long tag) {
    auto page = weak.lock();
    if (!page) return;
    if (tag == InvoiceTypeView::kVatTag) page->settingVATInvoice();
    else if (tag == InvoiceTypeView::kElectronicTag) page->settingEInvoice();
  });
  // A tag other than the electronic one starts the page on the VAT form, so exactly one of the two
  // buttons is selected.
  const bool electronic = normalSelectTag == InvoiceTypeView::kElectronicTag;
  invoiceType->einvoicBtn->setSelected(electronic);
  invoiceType->vatBtn->setSelected(!electronic);
  invoiceType->setNormalSelectTag(normalSelectTag);
  view()->addSubview(invoiceType);
}

void InvoiceViewController::settingconfirmBtn() {
  const ui::Size screen = ui::Screen::main().bounds().size;
  // Centred, with its lower edge 12 points above the bottom: a 375 by 667 screen gives x 55.5 and
  // y 619.
  confirmBtn = ui::make<ui::Button>(ui::ButtonType::Custom,
                                    ui::Rect((screen.width - 264) / 2, screen.height - 36 - 12, 264, 36));
  confirmBtn->setTitle("确定", ui::ControlState::Normal);
  confirmBtn->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  confirmBtn->titleLabel().setFont(ui::Font::systemFont(15));
  confirmBtn->setBackgroundColor(ui::Color::rgb255(50, 190, 255));
  confirmBtn->layer().cornerRadius = 5;
  std::weak_ptr<InvoiceViewController> weak = self<InvoiceViewController>();
  confirmBtn->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->addInfoConfirm();
      },
      ui::ControlEvent::TouchUpInside);
  confirmBtn->setHidden(!isElectronic());
  view()->addSubview(confirmBtn);
  view()->bringSubviewToFront(confirmBtn.get());
}

void InvoiceViewController::requestVatInfo() {
  auto& tools = NetWorkTools::sharedTools();
  tools.requestSerializer = NetWorkTools::customHeader();
  // A newer appearance's request replaces one still in flight.
  echo_ = fnd::cancelling(tools.request(
      1, ServerEnvironment::apiUrl(kEchoPath), fnd::Value{{"invoiceType", 1}},
      fnd::weakly(self<InvoiceViewController>(), [](auto page, std::optional<fnd::Value> reply, std::optional<fnd::Error>) {
        // A failed echo leaves the earlier details and the table as they were.
        if (!invoiceReplySucceeded(reply)) {
          Tools::alertWithMessage(kFailureText);
          const fnd::Value message = reply && reply->is_object() ? reply->value("message", fnd::Value("")) : fnd::Value("");
          fnd::log("发票信息请求失败: " + fnd::textForm(message));
          return;
        }
        // A member who has stored nothing yet gets the empty form.
        const fnd::Value& data = reply->value("data", fnd::Value());
        page->obtainVatInfo = data.is_object() ? data : fnd::Value::object();
        page->setupUI();
      })));
}

// ---- The table ----

bool InvoiceViewController::isElectronic() const {
  // Before the selector exists the route's tag answers; afterwards its button does, so the
  // selected button is the one record of the current kind.
  return invoiceType ? invoiceType->einvoicBtn->isSelected() : normalSelectTag == InvoiceTypeView::kElectronicTag;
}

void InvoiceViewController::setupUI() {
  // Built once, on the first successful echo; later echoes only reach showSelectedKind, which
  // reloads the rows.
  if (!htableview) {
    htableview = ui::make<ui::TableView>(ui::Rect(), ui::TableViewStyle::Plain);
    htableview->setBackgroundColor(colorWithHex("f0f0f5"));
    htableview->setDataSource(self<InvoiceViewController>());
    htableview->setDelegate(self<InvoiceViewController>());
    htableview->showsVerticalScrollIndicator = false;
    htableview->showsHorizontalScrollIndicator = false;
    htableview->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    view()->addSubview(htableview);
    // The table was just added above the button and would cover it where they overlap.
    if (confirmBtn) view()->bringSubviewToFront(confirmBtn.get());
  }
  showSelectedKind();
}

void InvoiceViewController::showSelectedKind() {
  const bool electronic = isElectronic();
  if (confirmBtn) confirmBtn->setHidden(!electronic);
  if (!htableview) return;
  const ui::Size screen = ui::Screen::main().bounds().size;
  htableview->setFrame(ui::Rect(0, kTableY, screen.width, electronic ? kElectronicTableHeight : screen.height - kTableY));
  if (electronic) {
    currentArr = einvoiceArray;
    currentFrameArr = einvoiceFrameArr;
  } else {
    currentArr = vatArray;
    currentFrameArr = vatFrameArray;
  }
  htableview->reloadData();
}

void InvoiceViewController::settingEInvoice() {
  invoiceType->einvoicBtn->setSelected(true);
  invoiceType->vatBtn->setSelected(false);
  showSelectedKind();
}

void InvoiceViewController::settingVATInvoice() {
  invoiceType->einvoicBtn->setSelected(false);
  invoiceType->vatBtn->setSelected(true);
  showSelectedKind();
}

void InvoiceViewController::foldingTheAddInfoCell() {
  Fold = !Fold;
  // Row 1 is the receipt address. Its kind and height switch together, between 56 folded and 254
  // open, so the cell loaded fits the height reported.
  vatArray[1] = Fold ? VatAddressOpenPosition : VatAddressFoldedPosition;
  vatFrameArray[1] = Fold ? 254 : 56;
  // With the electronic form showing, the change stays in the VAT lists and appears when
  // showSelectedKind next copies them.
  if (!htableview || isElectronic()) return;
  currentArr = vatArray;
  currentFrameArr = vatFrameArray;
  htableview->reloadRowsAtIndexPaths({ui::IndexPath::forRow(1, 0)}, ui::TableViewRowAnimation::None);
}

int InvoiceViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(currentArr.size()); }

std::optional<double> InvoiceViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= currentFrameArr.size()) return std::nullopt;
  return currentFrameArr[static_cast<std::size_t>(path.row)];
}

std::string InvoiceViewController::electronicTitle() const { return invoiceText(edits_, kElectronicTitleKey); }

// Makes the page each field's delegate, so textFieldShouldBeginEditing learns which one is in use,
// and records each change in edits_ under the field's key.
void InvoiceViewController::trackEdits(const std::vector<InvoiceNamedField>& fields) {
  std::weak_ptr<InvoiceViewController> weak = self<InvoiceViewController>();
  for (const auto& [key, field] : fields) {
    field->setDelegate(self<InvoiceViewController>());
    // Copied into the handler, because `fields` may be a temporary that is gone by the time the
    // shopper types.
    const std::string name = key;
    field->addTarget(
        this,
        [weak, name](ui::Control& control) {
          auto page = weak.lock();
          if (auto* edited = dynamic_cast<ui::TextField*>(&control); page && edited) page->edits_[name] = edited->text();
        },
        ui::ControlEvent::EditingChanged);
  }
}

// Merges three layers into a map that holds just the ten form keys: blanks, then the fetched
// details, then the edits. With a stored bankName of "A" and an edit to "B" the result is "B"; an
// edit to an empty text also wins, so a cleared field stays cleared.
fnd::Value InvoiceViewController::vatDetails() const {
  fnd::Value details = fnd::Value::object();
  for (const char* key : kVatDetailKeys) details[key] = "";
  for (const char* key : kReceiptKeys) details[key] = "";
  for (const auto* source : {&obtainVatInfo, &edits_}) {
    if (!source->is_object()) continue;
    // Walks the result's keys, not the source's, so the electronic title in edits_ and other
    // members of the reply never get in.
    for (auto entry = details.begin(); entry != details.end(); ++entry) {
      auto it = source->find(entry.key());
      // A missing or null member keeps what the layer before it gave.
      if (it == source->end() || it->is_null()) continue;
      const std::string text = fnd::textForm(*it);
      entry.value() = text == "<null>" ? std::string() : text;
    }
  }
  return details;
}

std::shared_ptr<ui::TableViewCell> InvoiceViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  const int kind = static_cast<std::size_t>(path.row) < currentArr.size() ? currentArr[static_cast<std::size_t>(path.row)]
                                                                           : static_cast<int>(InvoiceSubmitPosition);
  // The cell is loaded anew and not taken from a reuse queue, so its text has to be filled in
  // below from the kept values.
  auto row = std::dynamic_pointer_cast<ui::TableViewCell>(loadInvoiceView(static_cast<std::size_t>(kind)));
  if (!row) row = ui::make<ui::TableViewCell>();
  row->selectionStyle = ui::TableViewCellSelectionStyle::None;
  std::weak_ptr<InvoiceViewController> weak = self<InvoiceViewController>();
  switch (kind) {
    case InvoiceTitleRowPosition: {
      eInvoice = std::dynamic_pointer_cast<InvoiceTitleViewCell>(row);
      eInvoice->invoiceTitle->layer().cornerRadius = 2;
      eInvoice->invoiceTitle->setText(electronicTitle());
      trackEdits({{kElectronicTitleKey, eInvoice->invoiceTitle}});
      break;
    }
    case InvoiceContentRowPosition:
      eInvoiceContent = std::dynamic_pointer_cast<InvoiceContentViewCell>(row);
      eInvoiceContent->lableCon->setText(invoiceContent);
      break;
    case VatInvoiceRowPosition:
      vatAddInfo = std::dynamic_pointer_cast<VatInvoiceCell>(row);
      trackEdits(vatAddInfo->namedFields());
      vatAddInfo->obtainFromVatDictionary(vatDetails());
      // The content is always the order's, never the stored one.
      vatAddInfo->labContent->setText(invoiceContent);
      break;
    case VatAddressOpenPosition:
      // Assigned only when the opened address row is drawn, and kept when the row is folded again;
      // addVatInfoConfirm uses it as the sign that the address was opened.
      vatReceipt = std::dynamic_pointer_cast<VatDetailAddCell>(row);
      trackEdits(vatReceipt->namedFields());
      vatReceipt->obtainFromVatDetailDictionary(vatDetails());
      break;
    default:
      break;
  }
  return row;
}

bool InvoiceViewController::textFieldShouldBeginEditing(ui::TextField& field) {
  // Remembered for moveTableForKeyboard, which works out the shift from this field's position.
  selectText = std::dynamic_pointer_cast<ui::TextField>(field.shared());
  return true;
}

bool InvoiceViewController::textFieldShouldReturn(ui::TextField&) {
  view()->endEditing(false);
  return true;
}

// ---- Confirming ----

void InvoiceViewController::addInfoConfirm() {
  // Nothing is sent for this kind: the title goes straight to the callback, then the page closes.
  if (invoiceTitle) invoiceTitle(kElectronicKind, electronicTitle());
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void InvoiceViewController::addVatInfoConfirm() {
  // A second tap while an answer is awaited would send the details twice.
  if (submitting_) return;
  const fnd::Value shown = vatDetails();
  fnd::Value d = fnd::Value::object();
  for (const char* key : kVatDetailKeys) d[key] = shown[key];
  // Left out when empty, so that the check finds no content and reports "发票内容不能为空".
  if (!invoiceContent.empty()) d["labContent"] = invoiceContent;
  if (auto failure = invoiceVatCheckFailure(d)) {
    Tools::alertWithMessage(*failure);
    return;
  }
  // The receipt address goes along once its row was opened on this visit and something is in it.
  if (vatReceipt) {
    bool any = false;
    // One filled field is enough to send all four, the blank ones as empty text; with all four
    // blank none is sent.
    for (const char* key : kReceiptKeys) any = any || !invoiceText(shown, key).empty();
    if (any)
      for (const char* key : kReceiptKeys) d[key] = shown[key];
  }
  d["invoiceType"] = 1;

  submitting_ = true;
  saveCover_ = PPHudView::cover(navigationBarArea(*this));  // "返回" stays in reach: the details are saved all the same
  auto& tools = NetWorkTools::sharedTools();
  tools.requestSerializer = NetWorkTools::customHeader();
  // Fixed now, so the callback gets the title that was sent even if the field changes before the
  // answer.
  const std::string title = invoiceText(d, "invoiceTitle");
  // The member's invoice details are saved when the page is left first too, but the answer counts
  // only while the person is on the page: details they went back from are not applied to the order,
  // nor a refusal shown over the order page.
  tools.request(2, ServerEnvironment::apiUrl(kSubmitPath), d,
                whileAnswerCounts(self<InvoiceViewController>(), [title](auto page, std::optional<fnd::Value> reply,
                                                                         std::optional<fnd::Error>) {
                  page->submitting_ = false;
                  page->saveCover_.end();
                  if (!invoiceReplySucceeded(reply)) {
                    const std::string message =
                        reply && reply->is_object() ? invoiceText(*reply, "message") : std::string();
                    fnd::log("post失败");
                    Tools::alertWithMessage(message.empty() ? std::string(kFailureText) : message);
                    return;
                  }
                  fnd::log("post成功");
                  // Called only after success, so a refused title does not reach the order page.
                  if (page->invoiceTitle) page->invoiceTitle(kVatKind, title);
                  // Back to the order page, unless the person went on from this page meanwhile.
                  if (isTopOfNavigation(*page)) page->navigationController()->popViewControllerAnimated(true);
                }));
}

// ---- Bar, keyboard ----

void InvoiceViewController::skipInvoiceRule() {
  if (auto* navigation = navigationController()) navigation->pushViewController(ui::make<InvoiceRuleController>(), false);
}

void InvoiceViewController::CouponBack() {
  PPHudView::dismiss();
  // The first controller of a stack cannot be popped, so going back needs at least two.
  if (auto* navigation = navigationController(); navigation && navigation->viewControllers().size() >= 2)
    navigation->popViewControllerAnimated(true);
}

void InvoiceViewController::closeKeyboard() { view()->endEditing(true); }

// A field hidden by the keyboard is lifted to 44 points above it: with the keyboard top at 400 and
// the field at 450 the shift is -94, which puts the field at 356. A field already above the
// keyboard gives 0, and so does a keyboard that has left the screen, which returns the table to
// its place.
void InvoiceViewController::keyboardWillChangeF(const fnd::AnyMap& userInfo) {
  moveTableForKeyboard(userInfo, [](double keyboardTop, double fieldTop) {
    return keyboardTop < fieldTop ? keyboardTop - fieldTop - 44 : 0;
  });
}

void InvoiceViewController::keyboardWillChangeFrame(const fnd::AnyMap& userInfo) {
  moveTableForKeyboard(userInfo, [](double keyboardTop, double fieldTop) { return keyboardTop - fieldTop; });
}

// `shiftFor` receives the tops of the keyboard and the field and returns the table's vertical
// shift, negative for up. Without an end frame or a table, nothing changes.
void InvoiceViewController::moveTableForKeyboard(const fnd::AnyMap& userInfo,
                                                 double (*shiftFor)(double keyboardTop, double fieldTop)) {
  auto end = userInfo.get<ui::Rect>(ui::KeyboardFrameEndUserInfoKey);
  auto field = selectText.lock();
  if (!end || !htableview) return;
  const double duration = userInfo.get<double>(ui::KeyboardAnimationDurationUserInfoKey).value_or(0.25);
  const double keyboardTop = end->y();
  // The field's place on the page as the table stands now, without the lift it already has.
  double y = keyboardTop;
  // The converted position includes the current lift, so it is taken off: a field seen at 356
  // under a lift of -94 gives 356 + 94 = 450, and a second notification computes the same shift
  // again. Without a field on screen y stays equal to keyboardTop, and the rule in
  // keyboardWillChangeF gives 0.
  if (field && field->window()) y = field->convertRectTo(field->bounds(), view().get()).y() - transformY;
  transformY = shiftFor(keyboardTop, y);
  auto table = htableview;
  const double shift = transformY;
  ui::Animation::animate(duration, [table, shift] { table->setTransform(ui::AffineTransform::translation(0, shift)); });
}

// ---- Checks nothing calls yet ----

bool InvoiceViewController::valiMobile(std::string_view mobile) {
  std::string digits(mobile);
  std::erase(digits, ' ');
  return fnd::utf16Length(digits) == 11 && TextChecks::isOperatorMobile(digits);
}

std::string InvoiceViewController::returnBankName(std::string_view cardNumber) {
  const std::size_t length = fnd::utf16Length(cardNumber);
  if (length < 16 || length > 19) return {};
  const auto table = bankCardPrefixes();
  // The longer prefix first: an eight-digit one names a bank inside a six-digit range.
  for (std::size_t size : {8, 6}) {
    const std::string_view prefix = cardNumber.substr(0, size);
    auto found = std::lower_bound(table.begin(), table.end(), prefix,
                                  [](const BankCardPrefix& entry, std::string_view p) { return entry.prefix < p; });
    if (found != table.end() && found->prefix == prefix) return std::string(found->bankName);
  }
  return {};
}

// ---- Registration ----

void registerInvoiceScreens() {
  Router::implement<InvoiceRoute>([](const InvoiceRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<InvoiceViewController>();
    // Set before the page is handed out, since viewDidLoad picks the first form by normalSelectTag
    // and the rows read invoiceContent.
    page->invoiceContent = route.invoiceContent;
    page->normalSelectTag = route.normalSelectTag;
    page->invoiceTitle = route.invoiceTitle;
    return page;
  });
}

}  // namespace mall
