/*
 * Lets the shopper choose a province, city and district from the local region tree and returns the
 * result to a caller. AreaSelectedAlertView::show() builds a panel holding a ScreenTableView,
 * which puts a CustomPickerV in its table footer once the tree is loaded. Turning the wheel
 * rewrites the picker's three id and name pairs; the alert's 确定 button reads those fields directly
 * and passes them through callBackRegion() to the completion block. The picker and the table view
 * come from their static factories, because build() needs shared(), which a constructor cannot use
 * yet. Callbacks that may run later hold their view weakly and do nothing once it is gone.
 */
#include "region/RegionPickers.h"

#include <utility>

#include "foundation/run_loop.h"
#include "kit/ColorExtensions.h"
#include "region/RegionTreeNodes.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/bar_item.h"

namespace mall {

namespace {

// A picker value as the alert hands it over: the empty forms become "".
std::string regionText(const fnd::Value& v) {
  if (v.is_null()) return {};
  std::string text = fnd::textForm(v);
  // A value whose text is "<null>" counts as missing, so a caller only has to test for "".
  return text == "<null>" ? std::string() : text;
}

}  // namespace

// ---- CustomPickerV ----

CustomPickerV::CustomPickerV() : ui::View(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeight)) {}

std::shared_ptr<CustomPickerV> CustomPickerV::initWithTitle(
    const std::string&, std::weak_ptr<CustomPickerVDelegate> delegate, unsigned pickerType, const fnd::Value&,
    const fnd::Value& defaultProvinceID, const fnd::Value& defaultCityID, const fnd::Value& defaultRegionID) {
  auto picker = ui::make<CustomPickerV>();
  picker->delegate = std::move(delegate);
  picker->pickerType_ = pickerType;
  // Any other kind returns before build(), so its toolbar and wheel pointers stay null and it has
  // no columns.
  if (pickerType != 0) return picker;
  picker->columns = 3;
  if (auto regions = HomePageModel::getRegionsFromLocal()) picker->dataArray = *regions;
  // The ids are kept as given even if no row matches below; the names are filled only from a
  // matching node.
  picker->pID = defaultProvinceID;
  picker->cID = defaultCityID;
  picker->rID = defaultRegionID;
  // Each level is searched in the children of the row found above it, so the steps must nest. A
  // miss ends the descent: with an unknown province the city and district columns stay empty and
  // all three default rows stay 0.
  if (auto p = rowWithRegionId(picker->dataArray, fnd::textForm(defaultProvinceID))) {
    const fnd::Value& province = picker->dataArray[static_cast<std::size_t>(*p)];
    picker->pIndexDefault = *p;
    picker->pName = regionNodeName(province);
    picker->cityArray = regionChilds(province);
    if (auto c = rowWithRegionId(picker->cityArray, fnd::textForm(defaultCityID))) {
      const fnd::Value& city = picker->cityArray[static_cast<std::size_t>(*c)];
      picker->cIndexDefault = *c;
      picker->cName = regionNodeName(city);
      picker->regionArray = regionChilds(city);
      if (auto r = rowWithRegionId(picker->regionArray, fnd::textForm(defaultRegionID))) {
        picker->rIndexDefault = *r;
        picker->rName = regionNodeName(picker->regionArray[static_cast<std::size_t>(*r)]);
      }
    }
  }
  picker->build();
  return picker;
}

// Runs after the arrays and default rows are set, since the wheel asks for its rows and is turned
// to the defaults here.
void CustomPickerV::build() {
  const double width = bounds().width();
  pickerDateToolbar = ui::make<ui::Toolbar>(ui::Rect(0, 0, width, kToolbarHeight));
  pickerDateToolbar->barTintColor = ui::Color::blackColor();
  pickerDateToolbar->setTintColor(colorWithHex("fafafa"));
  // The picker owns the toolbar and, through it, the button handlers; a strong pointer in them
  // would keep the picker alive forever.
  std::weak_ptr<CustomPickerV> weak = std::static_pointer_cast<CustomPickerV>(shared());
  auto cancel = ui::BarButtonItem::withTitle(
      "取消",
      [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->toolBarCanelClick();
      },
      ui::BarButtonItemStyle::Bordered);
  auto done = ui::BarButtonItem::withTitle(
      "完成",
      [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->toolBarDoneClick();
      },
      ui::BarButtonItemStyle::Done);
  pickerDateToolbar->setItems(
      {cancel, ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace), done});
  addSubview(pickerDateToolbar);

  // The wheel takes what the toolbar leaves: 289 - 44 = 245 points.
  locatePicker = ui::make<ui::PickerView>(ui::Rect(0, kToolbarHeight, width, kHeight - kToolbarHeight));
  locatePicker->setBackgroundColor(ui::Color::whiteColor());
  locatePicker->showsSelectionIndicator = true;
  auto self = std::static_pointer_cast<CustomPickerV>(shared());
  locatePicker->setDataSource(self);
  locatePicker->setDelegate(self);
  addSubview(locatePicker);
  // Selected only after the data source is set, because the row counts come from it.
  locatePicker->selectRow(pIndexDefault, 0, true);
  locatePicker->selectRow(cIndexDefault, 1, true);
  locatePicker->selectRow(rIndexDefault, 2, true);
}

int CustomPickerV::numberOfRowsInComponent(ui::PickerView&, int component) {
  // The order here is the column order (0 province, 1 city, 2 district) and must match
  // titleForRow() and didSelectRow().
  const fnd::Value* arrays[] = {&dataArray, &cityArray, &regionArray};
  return component >= 0 && component < 3 ? static_cast<int>(arrays[component]->size()) : 0;
}

std::optional<std::string> CustomPickerV::titleForRow(ui::PickerView&, int row, int component) {
  const fnd::Value* arrays[] = {&dataArray, &cityArray, &regionArray};
  if (component < 0 || component > 2 || !isRegionRow(*arrays[component], row)) return std::nullopt;
  return regionNodeName((*arrays[component])[static_cast<std::size_t>(row)]);
}

// A row outside the array leaves the earlier choice untouched, here and in the two methods below.
// didSelectRow() relies on this and clears an empty level itself.
void CustomPickerV::getProvince(const fnd::Value& array, int row) {
  if (!isRegionRow(array, row)) return;
  pName = regionNodeName(array[static_cast<std::size_t>(row)]);
  pID = regionNodeId(array[static_cast<std::size_t>(row)]);
}
void CustomPickerV::getCity(const fnd::Value& array, int row) {
  if (!isRegionRow(array, row)) return;
  cName = regionNodeName(array[static_cast<std::size_t>(row)]);
  cID = regionNodeId(array[static_cast<std::size_t>(row)]);
}
void CustomPickerV::getRegion(const fnd::Value& array, int row) {
  if (!isRegionRow(array, row)) return;
  rName = regionNodeName(array[static_cast<std::size_t>(row)]);
  rID = regionNodeId(array[static_cast<std::size_t>(row)]);
}

// Refills every level below the turned column, moves those columns to row 0 and stores the
// matching choice, so the ids and names agree with what the wheel shows.
void CustomPickerV::didSelectRow(ui::PickerView& picker, int row, int component) {
  if (component == 0) {
    if (!isRegionRow(dataArray, row)) return;
    cityArray = regionChilds(dataArray[static_cast<std::size_t>(row)]);
    // The districts belong to the first city, as the city column goes back to row 0. Without
    // cities there is no cityArray[0] to read.
    regionArray = cityArray.empty() ? fnd::Value::array() : regionChilds(cityArray[0]);
    // A column keeps its old position otherwise: row 7 of the previous province's cities may not
    // exist in the new list.
    picker.selectRow(0, 1, false);
    picker.selectRow(0, 2, false);
    picker.reloadComponent(1);
    picker.reloadComponent(2);
    getProvince(dataArray, row);
    // A level without rows has no choice.
    if (cityArray.empty()) cID = nullptr, cName.clear();
    getCity(cityArray, 0);
    // A province without cities has no districts either, so both lower levels are cleared and only
    // the province remains chosen.
    if (regionArray.empty()) rID = nullptr, rName.clear();
    getRegion(regionArray, 0);
  } else if (component == 1) {
    if (!isRegionRow(cityArray, row)) return;
    regionArray = regionChilds(cityArray[static_cast<std::size_t>(row)]);
    picker.selectRow(0, 2, true);
    picker.reloadComponent(2);
    getCity(cityArray, row);
    // getRegion() ignores row 0 of an empty array, so without this the district of the previous
    // city would stay chosen.
    if (regionArray.empty()) rID = nullptr, rName.clear();
    getRegion(regionArray, 0);
  } else if (component == 2) {
    getRegion(regionArray, row);
  }
}

void CustomPickerV::showInView(ui::View& view) {
  // Raised first, so that a removal still pending from hiddenPicker() finds the picker shown and
  // leaves it in place.
  isShowP = true;
  ui::Transition push("push", "fromTop", 0.3);
  push.timingFunction = "easeInEaseOut";
  ui::addTransition(*this, push, "DDLocateView");
  // hiddenPicker() leaves the alpha at 0, so a picker shown again has to be made visible.
  setAlpha(1);
  // Aligned with the bottom edge: in a view 667 high, a picker 289 high starts at y = 378.
  setFrame(ui::Rect(0, view.bounds().height() - height(), width(), height()));
  view.addSubview(shared());
}

void CustomPickerV::hiddenPicker(int index) {
  isShowP = false;
  ui::Transition push("push", "fromBottom", 0.3);
  push.timingFunction = "easeInEaseOut";
  ui::addTransition(*this, push, "TSLocateView");
  setAlpha(0);
  std::weak_ptr<CustomPickerV> weak = std::static_pointer_cast<CustomPickerV>(shared());
  // The view stays attached for the 0.3 s of the push. The flag is read when the timer fires, not
  // now, so showing the picker again in between cancels the removal.
  fnd::dispatch::after(0.3, [weak] {
    if (auto self = weak.lock(); self && !self->isShowP) self->removeFromSuperview();
  });
  auto d = delegate.lock();
  if (!d) return;
  // The delegate or the completion may drop the last outside reference to the picker; this one
  // keeps it alive until both have returned.
  auto keep = shared();
  d->actionSheet(*this, index);
  if (index != 0 && index != 3 && blockRegionViewBlock) blockRegionViewBlock(pID, pName, cID, cName, rID, rName);
}

// ---- RegionTableViewCell ----

RegionTableViewCell::RegionTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double width = ui::Screen::main().bounds().width();
  titleLabel = ui::make<ui::Label>(ui::Rect(10, 0, 125, 34));
  titleLabel->setTextColor(ui::Color::grayColor());
  titleLabel->setTextAlignment(ui::TextAlignment::Left);
  titleLabel->setFont(ui::Font::systemFont(16));
  // Ends 10 points before the right edge: on a screen 375 wide the label is 375 - 10 - 125 = 240
  // wide.
  contentLabel = ui::make<ui::Label>(ui::Rect(125, 0, width - 10 - 125, 34));
  contentLabel->setTextColor(ui::Color::blackColor());
  contentLabel->setTextAlignment(ui::TextAlignment::Left);
  contentLabel->setFont(ui::Font::systemFont(16));
  // A half-point line from 33.5 to 34, the bottom of the 34-point row; the table's own separators
  // are off.
  auto line = ui::make<ui::View>(ui::Rect(0, 33.5, width, 0.5));
  line->setBackgroundColor(ui::Color::lightGrayColor());
  contentView().addSubview(titleLabel);
  contentView().addSubview(contentLabel);
  contentView().addSubview(line);
}

// ---- ScreenTableView ----

ScreenTableView::ScreenTableView(const ui::Rect& frame) : ui::View(frame) {}

// The nodes argument is ignored: build() takes the tree from HomePageModel.
std::shared_ptr<ScreenTableView> ScreenTableView::initWithFrame(const ui::Rect& frame, const fnd::Value&) {
  auto view = ui::make<ScreenTableView>(frame);
  view->build();
  return view;
}

void ScreenTableView::build() {
  // Read once, so the row keeps showing the region that was current on opening while the wheel is
  // turned.
  currentSelectyRegion = HomePageModel::getUserSelectedRegionAllName();
  regionArray = HomePageModel::getRegionsFromLocal();
  // Must exist before addPicker(), which places the wheel in it, either right below or later from
  // the loading callback.
  footV = ui::make<ui::View>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), CustomPickerV::kHeight));
  footV->setBackgroundColor(ui::Color::clearColor());
  auto self = std::static_pointer_cast<ScreenTableView>(shared());
  if (regionArray && !regionArray->empty()) addPicker();
  else {
    // The launch could not load the tree (or it is still on its way): it is asked for, and the
    // picker shows in the open alert when it comes.
    std::weak_ptr<ScreenTableView> weak = self;
    HomePageModel::withRegions([weak](HomePageModel::Regions regions) {
      auto view = weak.lock();
      // Nothing is added if the view is gone, the load brought no tree, or a wheel is already in
      // place.
      if (!view || !regions || view->pickerV) return;
      view->regionArray = std::move(regions);
      view->addPicker();
    });
  }
  tabelView = ui::make<ui::TableView>(bounds(), ui::TableViewStyle::Grouped);
  tabelView->setScrollEnabled(false);
  tabelView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tabelView->setTableFooterView(footV);
  tabelView->setDataSource(self);
  tabelView->setDelegate(self);
  addSubview(tabelView);
}

// Needs regionArray and footV to be set, as both are dereferenced without a check.
void ScreenTableView::addPicker() {
  const double width = ui::Screen::main().bounds().width();
  auto self = std::static_pointer_cast<ScreenTableView>(shared());
  const auto first = HomePageModel::getFirstHistoryRegion();
  const UserRegionInfo preset = first ? *first : HomePageModel::defaultRegion();
  // A key missing from the preset becomes a null value.
  auto id = [&](const char* key) {
    auto it = preset.find(key);
    return it == preset.end() ? fnd::Value() : *it;
  };
  pickerV = CustomPickerV::initWithTitle("省市区选择", std::weak_ptr<CustomPickerVDelegate>(self), 0, *regionArray,
                                         id(RegionKey::provinceId), id(RegionKey::cityId), id(RegionKey::areaId));
  // The alert's 确定 button takes the place of the toolbar's, so the toolbar is hidden and its
  // handlers are out of reach.
  pickerV->pickerDateToolbar->setHidden(true);
  pickerV->showInView(*footV);
  // showInView() aligns the picker with the footer's bottom edge, so the frame that fills the
  // footer has to be set after it.
  pickerV->setFrame(ui::Rect(footV->x(), footV->y(), width, footV->height()));
  const bool nine = fnd::intValue(std::string_view(ui::Application::shared().systemVersion)) >= 9;
  // Replaces the frame from build(), which left 44 points for the toolbar hidden above. From
  // system version 9 on the wheel starts at y = -10 and is 170 high; before that it starts at 0
  // and is 40 high.
  pickerV->locatePicker->setFrame(ui::Rect(0, nine ? -10 : 0, width, nine ? 170 : 40));
  pickerV->isShowP = false;
}

std::shared_ptr<ui::TableViewCell> ScreenTableView::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath) {
  auto cell =
      std::dynamic_pointer_cast<RegionTableViewCell>(table.dequeueReusableCellWithIdentifier("RegionTableViewCell"));
  // The cast gives null both when no cell is waiting and when it has another type; either way a
  // new one is made. The texts are set below for reused cells too.
  if (!cell) cell = ui::make<RegionTableViewCell>(ui::TableViewCellStyle::Default, "RegionTableViewCell");
  cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
  cell->titleLabel->setText("当前所选区域：");
  cell->contentLabel->setText(currentSelectyRegion);
  return cell;
}

// ---- AreaSelectedAlertView ----

std::shared_ptr<AreaSelectedAlertView> AreaSelectedAlertView::tableAlertWithContent(
    const fnd::Value& regionArray, const std::shared_ptr<ui::View>& rootView) {
  auto alert = ui::make<AreaSelectedAlertView>();
  alert->regionArray = regionArray;
  // Held weakly, so a waiting alert does not keep the screen alive; show() copes with a root that
  // has gone.
  alert->rootView = rootView;
  return alert;
}

// Builds the whole panel anew on each call, then lets it grow from height 0 to 241.5 while the
// background dims to 0.3.
void AreaSelectedAlertView::show() {
  isOpen = true;
  setUserInteractionEnabled(true);
  auto root = rootView.lock();
  const double width = ui::Screen::main().bounds().width();
  // Without a root the alert keeps its present frame and is not attached to any view here.
  if (root) setFrame(root->bounds());
  std::weak_ptr<AreaSelectedAlertView> weak = std::static_pointer_cast<AreaSelectedAlertView>(shared());

  // Added before the panel and so lies beneath it: a tap outside the panel closes the alert
  // without a choice, a tap on the panel does not reach it.
  auto cover = ui::make<ui::Button>(ui::ButtonType::Custom, bounds());
  cover->setBackgroundColor(ui::Color::clearColor());
  cover->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->removeSelectedAlertView();
      },
      ui::ControlEvent::TouchUpInside);
  addSubview(cover);

  alertBg = ui::make<ui::View>(ui::Rect(0, 0, width, 0));
  alertBg->setBackgroundColor(colorWithHex("F3F3F3"));
  // The children are laid out at full size from the start; clipping hides them while the panel is
  // still short.
  alertBg->setClipsToBounds(true);
  addSubview(alertBg);
  screenTableView = ScreenTableView::initWithFrame(ui::Rect(0, 0, width, kTableHeight), regionArray);
  screenTableView->setAlpha(0);
  alertBg->addSubview(screenTableView);
  // Sits right under the table: 193.5 + 48 = 241.5, the panel height. Changing one of these means
  // changing the others.
  finishButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, kTableHeight, width, 48));
  finishButton->setBackgroundColor(ui::Color::whiteColor());
  finishButton->setTitle("确定", ui::ControlState::Normal);
  finishButton->setTitleColor(colorWithHex("32beff"), ui::ControlState::Normal);
  finishButton->titleLabel().setFont(ui::Font::systemFont(16));
  finishButton->setAlpha(0);
  auto line = ui::make<ui::View>(ui::Rect(0, 0, width, 0.5));
  line->setBackgroundColor(colorWithHex("c8c7cc"));
  finishButton->addSubview(line);
  finishButton->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->clickFinishButton();
      },
      ui::ControlEvent::TouchUpInside);
  alertBg->addSubview(finishButton);

  setBackgroundColor(ui::Color::rgba(0, 0, 0, 0));
  if (root) root->addSubview(shared());
  ui::Animation::animate(
      kDuration,
      [this] {
        setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.3));
        alertBg->setHeight(kPanelHeight);
        finishButton->setAlpha(1);
      },
      [weak](bool) {
        // The table appears only when the panel has reached its full height.
        if (auto self = weak.lock()) self->screenTableView->setAlpha(1);
      });
}

void AreaSelectedAlertView::removeSelectedAlertView() {
  isOpen = false;
  // The leaving alert takes no more touches: a tap during the slide reaches the page below.
  setUserInteractionEnabled(false);
  std::weak_ptr<AreaSelectedAlertView> weak = std::static_pointer_cast<AreaSelectedAlertView>(shared());
  // Runs show() backwards; the alert stays in its root until the 0.5 s are over and is detached in
  // the completion.
  ui::Animation::animate(
      kDuration,
      [this] {
        if (screenTableView) screenTableView->setAlpha(0);
        if (finishButton) finishButton->setAlpha(0);
        setBackgroundColor(ui::Color::clearColor());
        if (alertBg) alertBg->setHeight(0);
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}

void AreaSelectedAlertView::callBackRegion(const std::optional<UserRegionInfo>& region) {
  // Without a region or a completion block the alert stays open, as when a history button has no
  // entry behind it.
  if (!region || region->is_null() || !completionBlock) return;
  // The completion may release the alert, which is still needed for the closing call after it.
  auto keep = shared();
  // Only the district id is compared. Choosing the current district again closes the alert without
  // calling the completion.
  if (fnd::textFormIfPresent(*region, RegionKey::areaId) != HomePageModel::getUserRegionsID()) completionBlock(*region);
  removeSelectedAlertView();
}

void AreaSelectedAlertView::clickFinishButton() {
  auto picker = screenTableView ? screenTableView->pickerV : nullptr;
  // There is no wheel until the region tree has loaded; the button then does nothing and the alert
  // stays open.
  if (!picker) return;
  // The values come from the picker's fields, not from the wheel's rows. Ids go out as text, and a
  // level without rows gives "" for both its name and its id.
  callBackRegion(UserRegionInfo{{RegionKey::province, regionText(picker->pName)},
                                {RegionKey::city, regionText(picker->cName)},
                                {RegionKey::area, regionText(picker->rName)},
                                {RegionKey::provinceId, regionText(picker->pID)},
                                {RegionKey::cityId, regionText(picker->cID)},
                                {RegionKey::areaId, regionText(picker->rID)}});
}

}  // namespace mall
