/*
 * Builds the invoice page's switch, form rows and confirm row in code and hands them out as if
 * they came from an interface file. A loader makes a view by its position, and awakeFromNib then
 * finishes it, so a row made by its constructor alone lacks the field settings applied there. The
 * form rows turn their fields into a dictionary and back through one list of key and field pairs.
 * Taps on the folding and confirm buttons carry no data: the row looks up the controller showing
 * it and calls the small interface that controller implements. The switch reports its choice
 * through a block instead.
 */
#include "checkout/InvoiceViews.h"

#include <utility>

#include "kit/ColorExtensions.h"
#include "ui/application.h"
#include "ui/scene.h"

namespace mall {

namespace {

// The chosen border colour is also the title colour of a selected button in InvoiceTypeView.
const ui::Color kInvoiceChosenBorder = ui::Color::rgb255(40, 137, 241);
const ui::Color kInvoiceOtherBorder = ui::Color::rgb255(193, 192, 196);

std::shared_ptr<ui::Label> addInvoiceCaption(ui::View& parent, const ui::Rect& frame, const std::string& text) {
  auto label = ui::make<ui::Label>(frame);
  label->setText(text);
  label->setFont(ui::Font::systemFont(14));
  label->setTextColor(colorWithHex("2E3033"));
  parent.addSubview(label);
  return label;
}

// The Done key and the clear button are not set here; they come from prepareInvoiceField when the
// row awakes.
std::shared_ptr<ui::TextField> addInvoiceField(ui::View& parent, const ui::Rect& frame, const std::string& placeholder) {
  auto field = ui::make<ui::TextField>(frame);
  field->setPlaceholder(placeholder);
  field->font = ui::Font::systemFont(14);
  field->borderStyle = ui::TextBorderStyle::Line;
  parent.addSubview(field);
  return field;
}

void prepareInvoiceField(ui::TextField& field) {
  field.returnKeyType = ui::ReturnKeyType::Done;
  field.clearButtonMode = ui::TextFieldViewMode::WhileEditing;
}

// Returns the view built but not awoken. The cases must match the enum in the header, since the
// page's row arrays store the same positions.
std::shared_ptr<ui::View> makeInvoiceView(std::size_t position) {
  switch (position) {
    case InvoiceTypeViewPosition:
      return ui::make<InvoiceTypeView>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), 94));
    case InvoiceTitleRowPosition:
      return ui::make<InvoiceTitleViewCell>();
    case InvoiceContentRowPosition:
      return ui::make<InvoiceContentViewCell>();
    case VatInvoiceRowPosition:
      return ui::make<VatInvoiceCell>();
    case VatAddressFoldedPosition:
      return ui::make<VatInvoiceAddCell>();
    case InvoiceSubmitPosition:
      return ui::make<InvoiceSubmit>();
    case VatAddressOpenPosition:
      return ui::make<VatDetailAddCell>();
    default:
      return nullptr;
  }
}

// The count follows from the last enum value, 6 + 1 = 7. A new view needs its position at the end,
// or this constant has to name the new last one.
constexpr std::size_t kInvoiceViewCount = VatAddressOpenPosition + 1;

// Registers the factory once; later calls stop at the exists check. The loop pushes views in
// ascending position, so an index into the loaded vector equals its enum value.
void registerInvoiceViewsNib() {
  if (ui::Nib::exists(kInvoiceViewsNib)) return;
  ui::Nib::registerNib(kInvoiceViewsNib, [] {
    std::vector<std::shared_ptr<ui::View>> views;
    for (std::size_t position = 0; position < kInvoiceViewCount; ++position) views.push_back(makeInvoiceView(position));
    return views;
  });
}

// Awakes the view before its subviews, down the whole tree. It walks a copy of the subview list,
// so an awakeFromNib that adds or removes views can't invalidate the loop.
void awakenInvoiceView(ui::View& view) {
  view.awakeFromNib();
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(view.subviews())) awakenInvoiceView(*sub);
}

// The row's text fields as a dictionary by name.
fnd::Value invoiceFieldsDict(const std::vector<InvoiceNamedField>& fields) {
  // A field without text still gets an entry, holding the empty text.
  fnd::Value dict = fnd::Value::object();
  for (const auto& [key, field] : fields) dict[key] = field->text();
  return dict;
}

// The dictionary's text under `key`; missing, null, "<null>" and "" give the empty text.
std::string invoiceEntry(const fnd::Value& dictionary, const char* key) {
  // A value that is no object, such as a null answer, counts as having no entries.
  if (!dictionary.is_object()) return {};
  auto it = dictionary.find(key);
  if (it == dictionary.end() || it->is_null()) return {};
  std::string text = fnd::textForm(*it);
  // Only a text that is exactly "<null>" is dropped; one that merely contains it is kept.
  return text == "<null>" ? std::string() : text;
}

// Writes every listed field, so a key missing from the dictionary clears its field. It does not
// merge: pass everything that should stay visible.
void fillInvoiceFields(const std::vector<InvoiceNamedField>& fields, const fnd::Value& dictionary) {
  for (const auto& [key, field] : fields) field->setText(invoiceEntry(dictionary, key));
}

// Looks at direct subviews only, which is enough because addInvoiceField puts each field straight
// into the content view. A field nested deeper would be missed.
void prepareInvoiceFieldsIn(ui::View& content) {
  for (const auto& view : content.subviews())
    if (auto* field = dynamic_cast<ui::TextField*>(view.get())) prepareInvoiceField(*field);
}

}  // namespace

// Registration has to come first, as the load finds the interface by its name.
std::vector<std::shared_ptr<ui::View>> loadInvoiceViews() {
  registerInvoiceViewsNib();
  return ui::Nib::loadNibNamed(kInvoiceViewsNib);
}

// Makes the view without going through the nib, so the awakening is done by hand here. The check
// lets the nullptr for an unknown position pass through to the caller.
std::shared_ptr<ui::View> loadInvoiceView(std::size_t position) {
  auto view = makeInvoiceView(position);
  if (view) awakenInvoiceView(*view);
  return view;
}

// ---- InvoiceTypeView ----

InvoiceTypeView::InvoiceTypeView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::whiteColor());
  addInvoiceCaption(*this, ui::Rect(15, 12, 100, 20), "发票类型");
  // The tag is what btnSelecte later passes to the block, so it must be one of the two kind
  // constants.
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
  // The first button ends at 15 + 100 = 115, which leaves a gap of 15 before the second at 130.
  einvoicBtn = makeButton(ui::Rect(15, 44, 100, 34), "电子发票", kElectronicTag);
  vatBtn = makeButton(ui::Rect(130, 44, 110, 34), "增值税发票", kVatTag);
}

// Set the block before calling this, or it misses the initial choice.
void InvoiceTypeView::setNormalSelectTag(long tag) {
  normalSelectTag = tag;
  const auto& first = tag == kElectronicTag ? einvoicBtn : vatBtn;
  const auto& other = tag == kElectronicTag ? vatBtn : einvoicBtn;
  // Border width and corner radius are set here, not in the constructor; btnSelecte changes only
  // the colours.
  for (const auto& button : {einvoicBtn, vatBtn}) {
    button->layer().borderWidth = 1;
    button->layer().cornerRadius = 3;
  }
  first->layer().borderColor = kInvoiceChosenBorder;
  other->layer().borderColor = kInvoiceOtherBorder;
  // selectBtn already names the first button when btnSelecte runs. That method greys selectBtn and
  // then marks its argument, so the same button ends up chosen.
  selectBtn = first;
  btnSelecte(*first);
}

void InvoiceTypeView::btnSelecte(ui::Button& button) {
  // The block runs before the marks move, so after a tap it still finds the previous button in
  // selectBtn. It also runs when the chosen button is tapped again, so it must bear repeated calls
  // with the same tag.
  if (selectBlock) selectBlock(button.tag());
  // The old button is reset before the new one is marked. When both are the same button, the
  // reverse order would leave it grey and unselected.
  if (selectBtn) {
    selectBtn->layer().borderColor = kInvoiceOtherBorder;
    selectBtn->setSelected(false);
  }
  button.setSelected(true);
  selectBtn = std::dynamic_pointer_cast<ui::Button>(button.shared());
  button.layer().borderColor = kInvoiceChosenBorder;
}

// ---- Electronic invoice rows ----

InvoiceTitleViewCell::InvoiceTitleViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "") {
  const double w = ui::Screen::main().bounds().width();
  // The height 112 also stands in the page's einvoiceFrameArr; change both together.
  setFrame(ui::Rect(0, 0, w, 112));
  addInvoiceCaption(contentView(), ui::Rect(15, 12, 200, 20), "发票抬头");
  invoiceTitle = addInvoiceField(contentView(), ui::Rect(15, 44, w - 30, 40), "个人或单位名称");
}

void InvoiceTitleViewCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  prepareInvoiceField(*invoiceTitle);
}

InvoiceContentViewCell::InvoiceContentViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "") {
  const double w = ui::Screen::main().bounds().width();
  setFrame(ui::Rect(0, 0, w, 72));
  addInvoiceCaption(contentView(), ui::Rect(15, 12, 100, 20), "发票内容");
  // Starts empty and is kept in a member so that the content text can be set later. The height of
  // 72 is repeated in the page's einvoiceFrameArr.
  lableCon = addInvoiceCaption(contentView(), ui::Rect(15, 38, w - 30, 20), "");
  lableCon->setTextColor(colorWithHex("6E6E6E"));
}

// ---- VatInvoiceCell ----

VatInvoiceCell::VatInvoiceCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "") {
  const double w = ui::Screen::main().bounds().width();
  setFrame(ui::Rect(0, 0, w, 342));
  // Pairs each caption with the address of the member that will hold its field, so one loop can
  // create the field and store it. The order here is the order on screen.
  const std::pair<const char*, std::shared_ptr<ui::TextField>*> rows[] = {
      {"单位名称", &invoiceTitle},    {"纳税人识别号", &taxPayerNumber}, {"注册地址", &registerAddress},
      {"注册电话", &registerPhone},   {"开户银行", &bankName},           {"银行账户", &bankCardNumber},
  };
  // Rows start at 10 and step by 46: 10, 56, 102, 148, 194, 240. The content line then lands at
  // 286 and ends at 322, inside the 342 that the page's vatFrameArray also gives this row.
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
  prepareInvoiceFieldsIn(contentView());
  // This picks the keyboard only; obtainFromVatDictionary can still put any text into these
  // fields.
  for (const auto& field : {registerPhone, bankCardNumber, taxPayerNumber})
    field->keyboardType = ui::KeyboardType::NumberPad;
}

// The keys serve both vatInfoDict and obtainFromVatDictionary, so renaming one changes what is
// read and what is filled. The entries share the cell's fields, so setting text through them
// changes the form.
std::vector<InvoiceNamedField> VatInvoiceCell::namedFields() const {
  return {{"registerPhone", registerPhone}, {"bankCardNumber", bankCardNumber},   {"bankName", bankName},
          {"registerAddress", registerAddress}, {"invoiceTitle", invoiceTitle}, {"taxPayerNumber", taxPayerNumber}};
}

fnd::Value VatInvoiceCell::vatInfoDict() const {
  fnd::Value dict = invoiceFieldsDict(namedFields());
  // The content is a label and so not among namedFields; it is handled separately here and in
  // obtainFromVatDictionary.
  if (!labContent->text().empty()) dict["labContent"] = labContent->text();
  return dict;
}

void VatInvoiceCell::obtainFromVatDictionary(const fnd::Value& dictionary) {
  fillInvoiceFields(namedFields(), dictionary);
  labContent->setText(invoiceEntry(dictionary, "labContent"));
}

// ---- Receipt address rows ----

VatInvoiceAddCell::VatInvoiceAddCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "") {
  const double w = ui::Screen::main().bounds().width();
  setFrame(ui::Rect(0, 0, w, 56));
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  // The button fills the width and stands 6 from the top and bottom: 6 + 44 + 6 = 56, the row's
  // height in vatFrameArray.
  addButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 6, w, 44));
  addButton->setBackgroundColor(ui::Color::whiteColor());
  addButton->setTitle("+ 添加收票地址(选填)", ui::ControlState::Normal);
  addButton->setTitleColor(colorWithHex("2E3033"), ui::ControlState::Normal);
  addButton->titleLabel().setFont(ui::Font::systemFont(14));
  addButton->addTarget(this, [this](ui::Control&) { cellSelected(); }, ui::ControlEvent::TouchUpInside);
  contentView().addSubview(addButton);
}

// With no controller up the chain, or one that doesn't implement the interface, the cast gives
// null and the tap does nothing.
void VatInvoiceAddCell::cellSelected() {
  if (auto* page = dynamic_cast<InvoiceAddressFolding*>(viewController())) page->foldingTheAddInfoCell();
}

VatDetailAddCell::VatDetailAddCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "") {
  const double w = ui::Screen::main().bounds().width();
  setFrame(ui::Rect(0, 0, w, 254));
  addInvoiceCaption(contentView(), ui::Rect(15, 8, 150, 30), "收票地址(选填)");
  hideButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(w - 75, 8, 60, 30));
  hideButton->setTitle("收起", ui::ControlState::Normal);
  hideButton->setTitleColor(colorWithHex("2889F1"), ui::ControlState::Normal);
  hideButton->titleLabel().setFont(ui::Font::systemFont(14));
  hideButton->addTarget(this, [this](ui::Control&) { hideVatAddInfo(); }, ui::ControlEvent::TouchUpInside);
  contentView().addSubview(hideButton);
  const std::pair<const char*, std::shared_ptr<ui::TextField>*> rows[] = {
      {"收票人", &receiptConsignee},
      {"手机号码", &receiptMobile},
      {"邮政编码", &receiptZipcode},
      {"收票地址", &receiptAddress},
  };
  // Four rows from 46 in steps of 50: 46, 96, 146, 196. The last ends at 232, within the row's
  // 254.
  double y = 46;
  for (const auto& [caption, field] : rows) {
    addInvoiceCaption(contentView(), ui::Rect(15, y, 100, 36), caption);
    *field = addInvoiceField(contentView(), ui::Rect(115, y, w - 130, 36), std::string("请输入") + caption);
    y += 50;
  }
}

void VatDetailAddCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  prepareInvoiceFieldsIn(contentView());
}

// These keys differ from those of VatInvoiceCell, so one dictionary can fill both rows.
std::vector<InvoiceNamedField> VatDetailAddCell::namedFields() const {
  return {{"receiptMobile", receiptMobile},
          {"receiptZipcode", receiptZipcode},
          {"receiptAddress", receiptAddress},
          {"receiptConsignee", receiptConsignee}};
}

// Gives all four entries even when the optional address was left blank; the texts are then empty.
fnd::Value VatDetailAddCell::vatInforeceiptDict() const { return invoiceFieldsDict(namedFields()); }

void VatDetailAddCell::obtainFromVatDetailDictionary(const fnd::Value& dictionary) {
  fillInvoiceFields(namedFields(), dictionary);
}

// Makes the same call as the add row's tap. It passes no direction, so the page must know whether
// the address is open.
void VatDetailAddCell::hideVatAddInfo() {
  if (auto* page = dynamic_cast<InvoiceAddressFolding*>(viewController())) page->foldingTheAddInfoCell();
}

// ---- InvoiceSubmit ----

InvoiceSubmit::InvoiceSubmit() : ui::TableViewCell(ui::TableViewCellStyle::Default, "") {
  const double w = ui::Screen::main().bounds().width();
  setFrame(ui::Rect(0, 0, w, 94));
  // Centred in the row: 25 + 44 + 25 = 94, the height listed last in the page's vatFrameArray.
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

// Hands over no form data, because the page keeps what was typed. Without a controller that
// implements the interface, nothing happens.
void InvoiceSubmit::confirm() {
  if (auto* page = dynamic_cast<InvoiceVatConfirming*>(viewController())) page->addVatInfoConfirm();
}

}  // namespace mall
