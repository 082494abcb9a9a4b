/*
 * Runs the form for adding or editing a delivery address, a table of four fixed rows. The strings
 * nameStr, telStr and addressInfo hold the form's state: typed text reaches them only through
 * getUserInputInfo, and cells are filled from them whenever rows are built. Tapping the region row
 * opens a picker on the local region tree, or waits for the tree when there is none. Finishing
 * gathers the input, sends it through AddressModel and dismisses the page once success is
 * reported.
 */
#include "region/EditAddressViewController.h"

#include <utility>

#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "kit/ViewControllerProgressHUD.h"
#include "services/keyboard_manager.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace mall {

namespace {

bool isSmallScreen() {
  const ui::Size pixels = ui::Screen::main().pixelSize();
  return pixels.width == 640 && pixels.height == 960;
}

// An id of the edited record, or the default region's when it is empty or "0".
std::string idOrDefault(const std::string& id, const char* fallback) {
  // With the fallback "16", both "" and "0" give "16", while "37" stays "37".
  return id.empty() || id == "0" ? std::string(fallback) : id;
}

}  // namespace

// ---- EditAddressCell ----

EditAddressCell::EditAddressCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // The input starts at 80 and leaves 10 free on the right, so a screen 320 wide gives it 320 - 80
  // - 10 = 230.
  const double width = ui::Screen::main().bounds().width();
  const double h = bounds().height();
  titleLabel = ui::make<ui::Label>(ui::Rect(10, 0, 60, h));
  titleLabel->setTextColor(colorWithHex("b3bec5"));
  titleLabel->setTextAlignment(ui::TextAlignment::Left);
  titleLabel->setFont(ui::Font::systemFont(15));
  titleLabel->setBackgroundColor(ui::Color::clearColor());
  const double x = 10 + 60 + 10;
  inputTField = ui::make<ui::TextField>(ui::Rect(x, 0, width - x - 10, h));
  inputTField->setBackgroundColor(ui::Color::clearColor());
  inputTField->textColor = ui::Color::grayColor();
  inputTField->font = ui::Font::systemFont(13);
  inputTField->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
  inputTField->keyboardType = ui::KeyboardType::Default;
  inputTField->returnKeyType = ui::ReturnKeyType::Done;
  inputTField->setPlaceholder("");
  // Lies over the text field in the same column; cellForRowAtIndexPath shows one of the two. Its
  // height is provisional until cellInputHeightChange sets it.
  addressTextView = ui::make<ui::TextView>(ui::Rect(x, 5, width - x - 10, h));
  addressTextView->setBackgroundColor(ui::Color::clearColor());
  addressTextView->textColor = ui::Color::grayColor();
  addressTextView->font = ui::Font::systemFont(13);
  addressTextView->returnKeyType = ui::ReturnKeyType::Done;
  addressTextView->keyboardType = ui::KeyboardType::Default;
  addressTextView->scrollEnabled = true;
  addressTextView->editable = true;
  addressTextView->setHidden(true);
  contentView().addSubview(titleLabel);
  contentView().addSubview(inputTField);
  contentView().addSubview(addressTextView);
}

// ---- EditAddressViewController ----

void EditAddressViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("编辑收货地址");
  // These must exist before initAllData, which writes the record's text into them.
  // getUserInputInfo can then read that text until cellForRowAtIndexPath swaps in the fields of
  // real cells.
  nameField = ui::make<ui::TextField>();
  telField = ui::make<ui::TextField>();
  addressInfoField = ui::make<ui::TextView>();
  if (isEditAddress && addressData) {
    initAllData(*addressData);
  } else {
    // The region row looks blank at first although ids are already set. idOrDefault falls back to
    // the same three ids for an edited record, so they must change together.
    provinceID = "16";
    cityID = "173";
    regionID = "2446";
    regionName.clear();
  }
  // The order gives path.row its meaning in the whole class, 0 to 3. The size is the row count, so
  // the list is filled before the table gets its data source.
  titleArray = {"收货人", "手机号码", "省市区", "详细地址"};

  // The closures below are held by controls inside the page's own views. A strong pointer in them
  // would form a cycle and keep the dismissed page alive.
  std::weak_ptr<EditAddressViewController> weak = self<EditAddressViewController>();
  auto close = Tools::customNavButton(navigationItem(), "left", "", std::string("ic_nav_close"),
                                      ui::Color::whiteColor(), ui::Color::clearColor());
  close->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->backAction(nullptr);
      },
      ui::ControlEvent::TouchUpInside);

  const double width = ui::Screen::main().bounds().width();
  addressTableView = ui::make<ui::TableView>(ui::Rect(0, 0, width, viewH), ui::TableViewStyle::Grouped);
  addressTableView->setDataSource(self<EditAddressViewController>());
  addressTableView->setDelegate(self<EditAddressViewController>());
  addressTableView->setContentInset(ui::EdgeInsets{-19, 0, 0, 0});
  auto footer = ui::make<ui::View>(ui::Rect(0, 0, width, 60));
  footer->setBackgroundColor(colorWithHex("f2f2f2"));
  auto done = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(8, 8, width - 16, 44));
  done->setTitle("完成", ui::ControlState::Normal);
  done->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  done->setBackgroundColor(colorWithHex("32beff"));
  Tools::setView(*done, 4, 1, ui::Color::clearColor());
  done->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->clickFinish();
      },
      ui::ControlEvent::TouchUpInside);
  footer->addSubview(done);
  addressTableView->setTableFooterView(footer);
  view()->addSubview(addressTableView);

  tap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto page = weak.lock()) page->viewTapped();
  });
  // Touches must still reach the table, or a tap on the region row would end at the recognizer and
  // never open the picker.
  tap_->setCancelsTouchesInView(false);
  addressTableView->addGestureRecognizer(tap_);
}

void EditAddressViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  auto& keyboard = sdk::KeyboardManager::sharedManager();
  // The manager is shared by the whole process, so its earlier setting is kept and put back in
  // viewWillDisappear.
  keyboardManagerWasOn_ = keyboard.enable;
  keyboard.enable = false;
}

void EditAddressViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  sdk::KeyboardManager::sharedManager().enable = keyboardManagerWasOn_;
}

std::shared_ptr<ui::View> EditAddressViewController::createHeadViewForTable() const {
  const double width = addressTableView ? addressTableView->frame().width() : ui::Screen::main().bounds().width();
  auto band = ui::make<ui::View>(ui::Rect(0, 0, width, 16));
  band->setBackgroundColor(colorWithHex("f2f2f2"));
  return band;
}

void EditAddressViewController::initAllData(const AddressSingleData& data) {
  provinceID = idOrDefault(data.provinceId, "16");
  cityID = idOrDefault(data.cityId, "173");
  regionID = idOrDefault(data.regionId, "2446");
  nameStr = data.consignee;
  addressInfo = data.address;
  telStr = data.mobile;
  regionName = data.regionName;
  nameField->setText(nameStr);
  telField->setText(telStr);
  addressInfoField->setText(addressInfo);
}

std::shared_ptr<ui::TableViewCell> EditAddressViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<EditAddressCell>(table.dequeueReusableCellWithIdentifier("EditAddressCell"));
  if (!cell) cell = ui::make<EditAddressCell>(ui::TableViewCellStyle::Default, "EditAddressCell");
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  auto& field = *cell->inputTField;
  auto& textView = *cell->addressTextView;
  // The tag tells shouldChangeCharactersInRange which row a field belongs to. A dequeued cell may
  // come from another row, so everything up to the switch is set anew, including the visibility
  // that row 3 reverses.
  field.setTag(path.row);
  field.setDelegate(self<EditAddressViewController>());
  field.setHidden(false);
  // The region field takes no touches, so a tap there goes to the row and reaches
  // didSelectRowAtIndexPath.
  field.setUserInteractionEnabled(path.row != 2);
  field.keyboardType = path.row == 1 ? ui::KeyboardType::NumberPad : ui::KeyboardType::Default;
  textView.setHidden(true);
  textView.setDelegate(self<EditAddressViewController>());
  field.setText("");
  cell->titleLabel->setText(titleArray.at(static_cast<std::size_t>(path.row)));
  switch (path.row) {
    case 0:
      field.setText(nameStr);
      // getUserInputInfo reads the controls themselves, so each fill points the member at the cell
      // that now shows the value.
      nameField = cell->inputTField;
      break;
    case 1:
      field.setText(telStr);
      telField = cell->inputTField;
      break;
    case 2:
      field.setText(regionName);
      break;
    default:
      field.setHidden(true);
      textView.setHidden(false);
      textView.setText(addressInfo);
      addressInfoField = cell->addressTextView;
      break;
  }
  cellInputHeightChange(path, field, textView);
  return cell;
}

void EditAddressViewController::cellInputHeightChange(ui::IndexPath path, ui::TextField& field,
                                                      ui::TextView& textView) {
  // The text view starts at y 5, so a height of 78 ends at 83, inside the 88 of row 3.
  if (path.row == 3) textView.setHeight(78);
  else field.setHeight(44);
}

void EditAddressViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  view()->endEditing(true);
  if (path.row != 2) {
    closePickerWithoutChoice();
    return;
  }
  changeViewFrame(false);
  // The old picker is dropped on each tap, so a new one starts from the current ids and tree.
  if (pickerV) pickerV->removeFromSuperview();
  pickerV.reset();
  createPickerRegion();
}

void EditAddressViewController::createPickerRegion() {
  regionArray = HomePageModel::getRegionsFromLocal();
  if (!regionArray || regionArray->empty()) {
    // The launch could not load the tree (or it is still on its way): it is asked for, and the
    // picker opens when it comes.
    awaitingRegions_ = true;
    std::weak_ptr<EditAddressViewController> weak = self<EditAddressViewController>();
    // withRegions can call back before it returns, so the flag is set first. It is cleared before
    // the tree is checked, so a failed load ends the wait too. After several taps the first
    // callback clears it and the others return, and one picker opens.
    HomePageModel::withRegions([weak](HomePageModel::Regions regions) {
      auto page = weak.lock();
      if (!page || !std::exchange(page->awaitingRegions_, false) || !regions) return;
      page->createPickerRegion();
    });
    return;
  }
  pickerV = CustomPickerV::initWithTitle("省市区选择", self<EditAddressViewController>(), 0, *regionArray,
                                         fnd::Value(provinceID), fnd::Value(cityID), fnd::Value(regionID));
  if (!pickerV->isShowP) pickerV->showInView(*view());
  std::weak_ptr<EditAddressViewController> weak = self<EditAddressViewController>();
  pickerV->configureBlockPickerRegionBlock([weak](const fnd::Value& pID, const std::string& pName,
                                                  const fnd::Value& cID, const std::string& cName,
                                                  const fnd::Value& rID, const std::string& rName) {
    auto page = weak.lock();
    if (!page) return;
    auto text = [](const fnd::Value& id) { return id.is_null() ? std::string() : fnd::textForm(id); };
    page->provinceID = text(pID);
    page->cityID = text(cID);
    page->regionID = text(rID);
    page->regionName = pName + " " + cName + " " + rName;
    page->addressTableView->reloadData();
  });
}

void EditAddressViewController::actionSheet(CustomPickerV&, int clickedButtonAtIndex) {
  // A reload after a choice fills the rows from the stored strings, so text still only in the
  // fields has to be gathered.
  if (clickedButtonAtIndex != 0) getUserInputInfo();
}

void EditAddressViewController::closePickerWithoutChoice() {
  awaitingRegions_ = false;
  if (pickerV && pickerV->isShowP) pickerV->noSelectedHiddenView();
}

void EditAddressViewController::getUserInputInfo() {
  if (nameField) nameStr = nameField->text();
  if (telField) telStr = telField->text();
  if (addressInfoField) addressInfo = addressInfoField->text();
}

bool EditAddressViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range, const std::string&) {
  auto shared = std::static_pointer_cast<ui::TextField>(field.shared());
  if (field.tag() == 0) nameField = shared;
  else if (field.tag() == 1) telField = shared;
  return true;
}

bool EditAddressViewController::shouldChangeTextInRange(ui::TextView& textView, ui::Range, const std::string&) {
  addressInfoField = std::static_pointer_cast<ui::TextView>(textView.shared());
  return true;
}

void EditAddressViewController::textFieldDidBeginEditing(ui::TextField&) {
  awaitingRegions_ = false;  // typing: a picker arriving now would cover the field
  changeViewFrame(false);
}

bool EditAddressViewController::textFieldShouldReturn(ui::TextField& field) {
  closePickerWithoutChoice();
  field.resignFirstResponder();
  return true;
}

void EditAddressViewController::textViewDidBeginEditing(ui::TextView&) {
  isTextView = true;
  closePickerWithoutChoice();
  // The detailed address is the lowest row, so it alone asks for the page to be lifted.
  changeViewFrame(true);
}

void EditAddressViewController::viewTapped() {
  closePickerWithoutChoice();
  changeViewFrame(false);
}

void EditAddressViewController::changeViewFrame(bool up) {
  if (!isSmallScreen()) return;
  auto page = view();
  // A positive y means the page is not lifted, so lowering twice moves it once. From a resting y
  // of 64, lifting gives 64 - 120 = -56, lowering gives -56 + 120 = 64, and another lowering stops
  // here.
  if (!up && page->y() > 0) return;
  const double y = page->y() + (up ? -kSmallScreenShift : kSmallScreenShift);
  ui::Animation::animate(0.3, [page, y] { page->setY(y); });
}

void EditAddressViewController::clickFinish() {
  changeViewFrame(false);
  // Must run before either request is built, as both send the stored strings and not the fields.
  getUserInputInfo();
  stopLoading(*this);
  startLoading(*this);
  auto done = fnd::weakly(self<EditAddressViewController>(), [](auto page, bool success) {
    stopLoading(*page);
    // On failure the page stays open with its input, ready for another try.
    if (success) page->backAction(nullptr);
  });
  if (isEditAddress) {
    // A new record is filled, so addressData stays unchanged even if the edit fails. Only its id
    // is carried over; without a record the id is empty.
    auto edited = std::make_shared<AddressSingleData>();
    edited->consignee = nameStr;
    edited->mobile = telStr;
    edited->address = addressInfo;
    edited->regionName = regionName;
    edited->provinceId = provinceID;
    edited->cityId = cityID;
    edited->regionId = regionID;
    edited->id = addressData ? addressData->id : std::string();
    AddressModel::editAddressForProduct(edited, done);
  } else {
    AddressModel::commitInputAddress(nameStr, telStr, addressInfo, provinceID, cityID, regionID, regionName,
                                     isHaveAddress, done);
  }
}

void EditAddressViewController::backAction(ui::Control*) {
  if (auto* nav = navigationController()) nav->dismissViewControllerAnimated(true);
  else dismissViewControllerAnimated(true);
}

}  // namespace mall
