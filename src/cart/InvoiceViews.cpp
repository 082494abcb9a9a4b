/*
 * Builds the invoice page's views in code and registers them as a nib, so that they load through
 * the usual nib call. Constructors lay out captions and fields for the screen's width, and the
 * awakeFromNib overrides then set keyboard, clear button and corner details. The type view keeps
 * one of its two buttons chosen and reports the tag through selectBlock. The VAT cell converts
 * between its fields and a dictionary in both directions, and the submit cell passes its tap to
 * the page that holds it.
 */
#include "cart/InvoiceViews.h"

#include <utility>

#include "kit/ColorExtensions.h"
#include "ui/application.h"
#include "ui/scene.h"

namespace mall {

namespace {

// Doubles as the title colour of a selected type button, so border and title of the chosen type
// match.
const ui::Color kInvoiceChosenBorder = ui::Color::rgb255(40, 137, 241);
const ui::Color kInvoiceOtherBorder = ui::Color::rgb255(193, 192, 196);

// Returns the label because some callers keep it: the invoice content labels start as empty
// captions and get their text later.
std::shared_ptr<ui::Label> addInvoiceCaption(ui::View& parent, const ui::Rect& frame, const std::string& text) {
  auto label = ui::make<ui::Label>(frame);
  label->setText(text);
  label->setFont(ui::Font::systemFont(14));
  label->setTextColor(colorWithHex("2E3033"));
  parent.addSubview(label);
  return label;
}

std::shared_ptr<ui::TextField> addInvoiceField(ui::View& parent, const ui::Rect& frame, const std::string& placeholder) {
  auto field = ui::make<ui::TextField>(frame);
  field->setPlaceholder(placeholder);
  field->font = ui::Font::systemFont(14);
  field->borderStyle = ui::TextBorderStyle::Line;
  parent.addSubview(field);
  return field;
}

// Called from the cells' awakeFromNib, not from addInvoiceField, so a field has these settings
// only once its cell has been awakened.
void prepareInvoiceField(ui::TextField& field) {
  field.returnKeyType = ui::ReturnKeyType::Done;
  field.clearButtonMode = ui::TextFieldViewMode::WhileEditing;
}

// A receipt-address row of the invoice page: the page itself fills it.
std::shared_ptr<ui::View> makeInvoiceAddressRow(double height) {
  auto row = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
  row->setFrame(ui::Rect(0, 0, ui::Screen::main().bounds().width(), height));
  return row;
}

void registerInvoiceViewsNib() {
  // Leaves an already registered nib of this name in place, which also lets loadInvoiceViews call
  // this before each load.
  if (ui::Nib::exists(kInvoiceViewsNib)) return;
  ui::Nib::registerNib(kInvoiceViewsNib, [] {
    // The views sit in a fixed order: type, title, content, VAT form, a 56 point address row,
    // submit, a 254 point address row. Code that picks a view by its position depends on this
    // order.
    return std::vector<std::shared_ptr<ui::View>>{
        ui::make<InvoiceTypeView>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), 94)),
        ui::make<InvoiceTitleViewCell>(),
        ui::make<InvoiceContentViewCell>(),
        ui::make<VatInvoiceCell>(),
        makeInvoiceAddressRow(56),
        ui::make<InvoiceSubmit>(),
        makeInvoiceAddressRow(254),
    };
  });
}

}  // namespace

// Registration comes first, since the load looks the nib up by the name registered there.
std::vector<std::shared_ptr<ui::View>> loadInvoiceViews() {
  registerInvoiceViewsNib();
  return ui::Nib::loadNibNamed(kInvoiceViewsNib);
}

// ---- InvoiceTypeView ----

InvoiceTypeView::InvoiceTypeView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::whiteColor());
  addInvoiceCaption(*this, ui::Rect(15, 12, 100, 20), "发票类型");
  // Makes one type button. Its tag is what selectBlock later receives, and the handler casts the
  // sender back to a button because btnSelecte needs its layer and selected state.
  auto makeButton = [this](const ui::Rect& buttonFrame, const std::string& title, long tag) {
    auto button = ui::make<ui::Button>(ui::ButtonType::Custom, buttonFrame);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(colorWithHex("2E3033"), ui::ControlState::Normal);
    button->setTitleColor(kInvoiceChosenBorder, ui::ControlState::Selected);
    button->titleLabel().setFont(ui::Font::systemFont(14));
    button->setTag(tag);
    button->addTarget(
        this,
        [this](ui::Control& sender) {
          if (auto* tapped = dynamic_cast<ui::Button*>(&sender)) btnSelecte(*tapped);
        },
        ui::ControlEvent::TouchUpInside);
    addSubview(button);
    return button;
  };
  // These tags must agree with the comparison in setNormalSelectTag, which maps a tag back to its
  // button.
  einvoicBtn = makeButton(ui::Rect(15, 44, 100, 34), "电子发票", kElectronicTag);
  vatBtn = makeButton(ui::Rect(130, 44, 110, 34), "增值税发票", kVatTag);
}

// Sets the starting type. Any tag other than kElectronicTag picks the VAT button. It ends in
// btnSelecte, so selectBlock is called here just as for a tap, and has to be set beforehand if the
// owner wants to hear of the starting choice.
void InvoiceTypeView::setNormalSelectTag(long tag) {
  normalSelectTag = tag;
  const auto& first = tag == kElectronicTag ? einvoicBtn : vatBtn;
  const auto& other = tag == kElectronicTag ? vatBtn : einvoicBtn;
  for (const auto& button : {einvoicBtn, vatBtn}) {
    button->layer().borderWidth = 1;
    button->layer().cornerRadius = 3;
  }
  first->layer().borderColor = kInvoiceChosenBorder;
  other->layer().borderColor = kInvoiceOtherBorder;
  // Replaces whatever was chosen before, so btnSelecte first clears this same button and then
  // selects it again.
  selectBtn = first;
  btnSelecte(*first);
}

// The single place where the choice changes. selectBlock runs first, so while it runs selectBtn
// still names the previous button.
void InvoiceTypeView::btnSelecte(ui::Button& button) {
  if (selectBlock) selectBlock(button.tag());
  // The old button is reset before the new one is marked. In the other order, tapping the button
  // already chosen would leave it unselected.
  if (selectBtn) {
    selectBtn->layer().borderColor = kInvoiceOtherBorder;
    selectBtn->setSelected(false);
  }
  button.setSelected(true);
  // Takes shared ownership from the reference, so that the next call can reset this button.
  selectBtn = std::dynamic_pointer_cast<ui::Button>(button.shared());
  button.layer().borderColor = kInvoiceChosenBorder;
}

// ---- Electronic invoice rows ----

InvoiceTitleViewCell::InvoiceTitleViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "") {
  const double w = ui::Screen::main().bounds().width();
  setFrame(ui::Rect(0, 0, w, 112));
  addInvoiceCaption(contentView(), ui::Rect(15, 12, 200, 20), "发票抬头");
  invoiceTitle = addInvoiceField(contentView(), ui::Rect(15, 44, w - 30, 40), "个人或单位名称");
}

void InvoiceTitleViewCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  // invoiceTitle was created in the constructor, so it exists by the time the cell awakes.
  prepareInvoiceField(*invoiceTitle);
}

InvoiceContentViewCell::InvoiceContentViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "") {
  const double w = ui::Screen::main().bounds().width();
  setFrame(ui::Rect(0, 0, w, 72));
  addInvoiceCaption(contentView(), ui::Rect(15, 12, 100, 20), "发票内容");
  // Starts empty and takes the default caption look, with its grey colour set right after.
  lableCon = addInvoiceCaption(contentView(), ui::Rect(15, 38, w - 30, 20), "");
  lableCon->setTextColor(colorWithHex("6E6E6E"));
}

// ---- VatInvoiceCell ----

VatInvoiceCell::VatInvoiceCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "") {
  const double w = ui::Screen::main().bounds().width();
  setFrame(ui::Rect(0, 0, w, 342));
  // Pairs each caption with the address of the member that is to hold its field, so the loop can
  // both create the field and store it. The order here is the order on screen.
  const std::pair<const char*, std::shared_ptr<ui::TextField>*> rows[] = {
      {"单位名称", &invoiceTitle},    {"纳税人识别号", &taxPayerNumber}, {"注册地址", &registerAddress},
      {"注册电话", &registerPhone},   {"开户银行", &bankName},           {"银行账户", &bankCardNumber},
  };
  // Rows are 36 high and 46 apart: the six fields start at 10, 56, 102, 148, 194 and 240. The
  // content row follows at 286 and ends at 322, inside the cell's height of 342. One more row
  // needs a taller cell.
  double y = 10;
  for (const auto& [caption, field] : rows) {
    addInvoiceCaption(contentView(), ui::Rect(15, y, 100, 36), caption);
    *field = addInvoiceField(contentView(), ui::Rect(115, y, w - 130, 36), std::string("请输入") + caption);
    y += 46;
  }
  addInvoiceCaption(contentView(), ui::Rect(15, y, 100, 36), "发票内容");
  labContent = addInvoiceCaption(contentView(), ui::Rect(115, y, w - 130, 36), "");
}

void VatInvoiceCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  // Walks the subviews instead of naming the members, so a field added to the table in the
  // constructor is prepared too. Captions fail the cast and are skipped.
  for (const auto& view : contentView().subviews())
    if (auto* field = dynamic_cast<ui::TextField*>(view.get())) prepareInvoiceField(*field);
  for (const auto& field : {registerPhone, bankCardNumber, taxPayerNumber})
    field->keyboardType = ui::KeyboardType::NumberPad;
}

// The six fields are written even when empty, as empty strings; labContent is left out when empty.
// The keys are the ones obtainFromVatDictionary reads, so the two must change together.
fnd::Value VatInvoiceCell::vatInfoDict() const {
  fnd::Value dict = fnd::Value::object();
  dict["registerPhone"] = registerPhone->text();
  dict["bankCardNumber"] = bankCardNumber->text();
  dict["bankName"] = bankName->text();
  dict["registerAddress"] = registerAddress->text();
  dict["invoiceTitle"] = invoiceTitle->text();
  dict["taxPayerNumber"] = taxPayerNumber->text();
  if (!labContent->text().empty()) dict["labContent"] = labContent->text();
  return dict;
}

void VatInvoiceCell::obtainFromVatDictionary(const fnd::Value& dictionary) {
  // Gives the empty string for a dictionary that is not an object, a missing key, a null and the
  // text "<null>". As the result is set in every case, filling the cell also clears fields left
  // from earlier data.
  auto entry = [&dictionary](const char* key) -> std::string {
    if (!dictionary.is_object()) return {};
    auto it = dictionary.find(key);
    if (it == dictionary.end() || it->is_null()) return {};
    // Goes through textForm so that a value that is not a string, such as a phone number sent as a
    // number, can be shown as well.
    std::string text = fnd::textForm(*it);
    return text == "<null>" ? std::string() : text;
  };
  registerPhone->setText(entry("registerPhone"));
  bankCardNumber->setText(entry("bankCardNumber"));
  bankName->setText(entry("bankName"));
  registerAddress->setText(entry("registerAddress"));
  invoiceTitle->setText(entry("invoiceTitle"));
  taxPayerNumber->setText(entry("taxPayerNumber"));
  labContent->setText(entry("labContent"));
}

// ---- InvoiceSubmit ----

InvoiceSubmit::InvoiceSubmit() : ui::TableViewCell(ui::TableViewCellStyle::Default, "") {
  const double w = ui::Screen::main().bounds().width();
  setFrame(ui::Rect(0, 0, w, 94));
  confirmBtn = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(15, 25, w - 30, 44));
  confirmBtn->setTitle("确定", ui::ControlState::Normal);
  confirmBtn->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  confirmBtn->setBackgroundColor(colorWithHex("32BEFF"));
  confirmBtn->addTarget(this, [this](ui::Control&) { confirm(); }, ui::ControlEvent::TouchUpInside);
  contentView().addSubview(confirmBtn);
}

void InvoiceSubmit::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  confirmBtn->layer().cornerRadius = 5;
}

// The page is looked up when the tap happens, not stored. If the cell is in no page, or in one
// that does not implement InvoiceVatConfirming, the tap does nothing.
void InvoiceSubmit::confirm() {
  if (auto* page = dynamic_cast<InvoiceVatConfirming*>(viewController())) page->addVatInfoConfirm();
}

}  // namespace mall
