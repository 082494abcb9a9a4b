/*
 * Shows the delivery addresses as cards that slide left to uncover a delete button, and lets the
 * user pick the default, delete a row or open the editor. A cell turns the drag into an open or
 * closed card and reports to its delegate, the page. While a card is open the page stops the
 * table's scrolling and lays an overlay on top, which passes touches on the open row to that row
 * and closes it on a touch elsewhere. The rows come from a list handed in or from the server, and
 * later change through request callbacks and the editor's notification, each running only if the
 * page still exists.
 */
#include "region/AddressBook.h"

#include <algorithm>
#include <utility>

#include "foundation/run_loop.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "kit/ViewControllerProgressHUD.h"
#include "region/EditAddressViewController.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace mall {

namespace {

double screenWidth() { return ui::Screen::main().bounds().width(); }

// Compares the pointers, not the ids: after a reload has replaced the records, an old record is no
// longer found even if a new one has the same id.
std::optional<std::size_t> indexOfRecord(const AddressList& list, const AddressSingleData* record) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == record) return i;
  return std::nullopt;
}

}  // namespace

// ---- MenuOverlayView ----

std::shared_ptr<ui::View> MenuOverlayView::hitTest(ui::Point p) {
  // A hidden overlay or a point outside it gives no view, so the touch goes to what lies below.
  // Otherwise the page decides in overlayView.
  if (isHidden() || !pointInside(p)) return nullptr;
  auto page = delegate.lock();
  return page ? page->overlayView(*this, p) : nullptr;
}

// ---- AddressInfoCell ----

std::shared_ptr<AddressInfoCell> AddressInfoCell::make(const std::string& reuseIdentifier) {
  auto cell = ui::make<AddressInfoCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
  // The pan is set up after construction because it takes a weak reference through shared(), which
  // needs the cell to be owned already.
  cell->setUpPan();
  return cell;
}

AddressInfoCell::AddressInfoCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double w = screenWidth();
  contentView().setBackgroundColor(colorWithHex("f4f4f4"));
  actualContentView = ui::make<ui::View>(ui::Rect(0, 0, w, kCardHeight));
  actualContentView->setBackgroundColor(ui::Color::whiteColor());
  contextMenuView = ui::make<ui::View>(ui::Rect(0, 0, w, kCardHeight));
  contextMenuView->setHidden(true);
  // The menu goes in first so that the card lies over it and uncovers it only by sliding.
  contentView().addSubview(contextMenuView);
  contentView().addSubview(actualContentView);

  // The mark spans w − 29 to w − 12, which leaves the same margin of 12 on the right as the title
  // has on the left.
  selectedImageView = ui::make<ui::ImageView>(ui::Rect(w - 29, 29.5, 17, 17));
  selectedImageView->setImageNamed("goods_normal");
  selectedImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
  titleLabel = ui::make<ui::Label>(ui::Rect(12, 12, 100, 22));
  titleLabel->setTextColor(ui::Color::blackColor());
  titleLabel->setFont(ui::Font::named("STHeitiSC-Medium", 15));
  telLabel = ui::make<ui::Label>(ui::Rect(w - 124, 12, 100, 22));
  telLabel->setTextColor(ui::Color::blackColor());
  telLabel->setFont(ui::Font::named("Helvetica-Light", 15));
  // The text runs from 12 to w − 41 and so stops 12 short of the mark at w − 29.
  addressInfoLabel = ui::make<ui::Label>(ui::Rect(12, 32, w - 41 - 12, 39));
  addressInfoLabel->setTextColor(colorWithHex("6e6e6e"));
  addressInfoLabel->setFont(ui::Font::named("STHeitiSC-Light", 12));
  addressInfoLabel->setNumberOfLines(0);
  lineLabel = ui::make<ui::Label>(ui::Rect(0, 75.5, w, 0.5));
  lineLabel->setBackgroundColor(colorWithHex("d9d9d9"));
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{selectedImageView, titleLabel, telLabel,
                                                                        addressInfoLabel, lineLabel})
    actualContentView->addSubview(v);
}

void AddressInfoCell::setUpPan() {
  // The cell owns the recognizer and the recognizer owns this handler, so a strong reference here
  // would keep the cell alive for good.
  std::weak_ptr<AddressInfoCell> weak = std::static_pointer_cast<AddressInfoCell>(shared());
  pan_ = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto self = weak.lock()) self->handlePan(static_cast<ui::PanGestureRecognizer&>(g));
  });
  // As the delegate, the cell can refuse a pan in gestureRecognizerShouldBegin.
  pan_->setDelegate(weak);
  addGestureRecognizer(pan_);
}

void AddressInfoCell::makeDeleteButton() {
  // Built at the first layout or drag instead of in the constructor, so editable and
  // deleteButtonTitle can still be set on a new cell. Later calls find the button and return.
  if (deleteButton || !editable) return;
  deleteButton = ui::make<ui::Button>(ui::ButtonType::Custom,
                                      ui::Rect(screenWidth() - kDeleteWidth, 0, kDeleteWidth, kCardHeight));
  deleteButton->setBackgroundColor(ui::Color::rgb255(235, 46, 102));
  deleteButton->setTitle(deleteButtonTitle, ui::ControlState::Normal);
  std::weak_ptr<AddressInfoCell> weak = std::static_pointer_cast<AddressInfoCell>(shared());
  deleteButton->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->deleteButtonTapped();
      },
      ui::ControlEvent::TouchUpInside);
  contextMenuView->addSubview(deleteButton);
}

void AddressInfoCell::setAddressListObj(const std::shared_ptr<AddressSingleData>& address) {
  // Everything is cleared first, so a recycled cell given a null address stays blank and shows no
  // mark instead of the last row's data.
  titleLabel->setText("");
  telLabel->setText("");
  addressInfoLabel->setText("");
  selectedImageView->setImage(nullptr);
  if (!address) return;
  titleLabel->setText(address->consignee);
  telLabel->setText(address->mobile);
  addressInfoLabel->setText(address->address);
  selectedImageView->setImageNamed(fnd::intValue(std::string_view(address->isDefault)) == 1 ? "goods_selected"
                                                                                            : "goods_normal");
  titleLabel->setFrame(ui::Rect(12, 12, 100, 22));
  const double checkRight = selectedImageView->x() + selectedImageView->width();
  // With the mark ending at w − 12 this gives x = w − 124, the place the constructor chose; the
  // number follows the mark if that is moved.
  telLabel->setFrame(ui::Rect(checkRight - 12 - 100, 12, 100, 22));
}

void AddressInfoCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  makeDeleteButton();
  // Takes the card's bounds, not its frame: the menu keeps its place at the origin while the card
  // slides.
  contextMenuView->setFrame(actualContentView->bounds());
  contentView().sendSubviewToBack(contextMenuView.get());
  if (deleteButton) deleteButton->setFrame(ui::Rect(screenWidth() - kDeleteWidth, 0, kDeleteWidth, kCardHeight));
}

bool AddressInfoCell::gestureRecognizerShouldBegin(ui::GestureRecognizer& g) {
  auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&g);
  if (!pan) return true;
  const ui::Point t = pan->translationInView(this);
  // A pan starts only when it is more horizontal than vertical: a translation of (−8, 3) begins,
  // while (3, 8) and (5, 5) are refused, which leaves vertical drags to the table.
  return std::abs(t.x) > std::abs(t.y);
}

// Follows the finger with the card and keeps deciding whether it should end open or closed; that
// last decision is carried out when the finger lifts.
void AddressInfoCell::handlePan(ui::PanGestureRecognizer& pan) {
  auto d = delegate.lock();
  const double x = pan.locationInView(&contentView()).x;
  const double v = pan.velocityInView(&contentView()).x;
  switch (pan.state()) {
    case ui::GestureState::Began:
      initialTouchPositionX = x;
      if (!d) return;
      // A drag to the left reports the menu as shown already here, which makes the page enter its
      // editing mode. The Changed steps of a closed card depend on that mode.
      if (v > 0) d->contextMenuWillHideInCell(*this);
      else d->contextMenuDidShowInCell(*this);
      return;
    case ui::GestureState::Changed: {
      // A closed card moves left only if the page allows it. A drag to the right or a card already
      // open needs no permission.
      if (!(v > 0 || !contextMenuHidden || (d && d->shouldShowMenuOptionsViewInCell(*this)))) return;
      if (isSelected()) setSelected(false);
      makeDeleteButton();
      contextMenuView->setHidden(false);
      // The start position is renewed at each step, so delta is the distance since the last event,
      // not since the drag began.
      const double delta = x - initialTouchPositionX;
      initialTouchPositionX = x;
      const double limit = -(contextMenuWidth() + bounceValue);
      // The card never goes right of its resting place, and to the left it may pass the menu's
      // width by bounceValue. With a width of 80 and a bounce of 20, a card at −90 dragged 15
      // further stops at −100.
      const double position = std::clamp(actualContentView->x() + delta, limit, 0.0);
      // A fast flick decides by itself, a slow drag by position. For a menu 80 wide, moving left
      // past −40 means open and moving right past −24 means closed; in between the earlier
      // decision stands, so a small wobble does not flip it.
      if (v < -kOpenSpeed || (v < 0 && position < -contextMenuWidth() / 2)) shouldDisplayContextMenuView = true;
      else if (v > kOpenSpeed || (v > 0 && position > -contextMenuWidth() * 0.3)) shouldDisplayContextMenuView = false;
      actualContentView->setFrame(ui::Rect(position, 0, screenWidth(), kCardHeight));
      return;
    }
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
      // A cancelled drag settles like a finished one, so the card is not left halfway.
      setMenuOptionsViewHidden(!shouldDisplayContextMenuView, true, nullptr);
      return;
    default:
      return;
  }
}

// Slides the card to its open or closed place and records the new state only when the move ends.
// Until then contextMenuHidden still tells the old state.
void AddressInfoCell::setMenuOptionsViewHidden(bool hidden, bool animated, std::function<void()> done) {
  if (isSelected()) setSelected(false);
  std::weak_ptr<AddressInfoCell> weak = std::static_pointer_cast<AddressInfoCell>(shared());
  const double x = hidden ? 0 : -contextMenuWidth();
  // A move begun from the current state replaces one still under way: only the latest one ends
  // in a state (a close still finishing would hide the delete button of a card a finger opened).
  const std::uint64_t move = ++menuMoves_;
  ui::Animation::animate(
      animated ? menuOptionsAnimationDuration : 0, 0, ui::AnimationOptions::BeginFromCurrentState,
      [this, x] { actualContentView->setFrame(ui::Rect(x, 0, screenWidth(), 75.5)); },
      [weak, hidden, move, done = std::move(done)](bool) {
        auto self = weak.lock();
        // A replaced move ends here without telling the delegate or running done, so callers can't
        // count on done being called.
        if (!self || self->menuMoves_ != move) return;
        self->contextMenuHidden = hidden;
        self->shouldDisplayContextMenuView = !hidden;
        // The menu is hidden only after the card covers it again; hiding it earlier would make the
        // button vanish during the slide.
        if (hidden) self->contextMenuView->setHidden(true);
        // The cell's own flags are set before the delegate hears of the change, and done runs
        // last, after the page has reacted.
        if (auto d = self->delegate.lock()) {
          if (hidden) d->contextMenuDidHideInCell(*self);
          else d->contextMenuDidShowInCell(*self);
        }
        if (done) done();
      });
}

void AddressInfoCell::deleteButtonTapped() {
  if (auto d = delegate.lock()) d->contextMenuCellDidSelectDeleteOption(*this);
}

double AddressInfoCell::getContentSizeWeight(const std::string& text, double fontSize) const {
  // The huge width keeps the text from wrapping, so the result is the width of the text on one
  // line.
  return Tools::sizeForText(text, ui::Font::systemFont(fontSize), ui::Size{1e9, 35}).width();
}

void AddressInfoCell::prepareForReuse() {
  ui::TableViewCell::prepareForReuse();
  // Closes without animation, so a recycled cell does not carry an open card into its next row.
  setMenuOptionsViewHidden(true, false, nullptr);
}

void AddressInfoCell::setSelected(bool selected, bool animated) {
  // While the menu counts as open, selection changes are ignored, and the base class is not told
  // of them either.
  if (!contextMenuHidden) return;
  if (selected) contextMenuView->setHidden(true);
  ui::TableViewCell::setSelected(selected, animated);
}

void AddressInfoCell::setHighlighted(bool highlighted, bool animated) {
  if (!contextMenuHidden) return;
  if (highlighted) contextMenuView->setHidden(true);
  ui::TableViewCell::setHighlighted(highlighted, animated);
}

// ---- AddressBaseViewController ----

void AddressBaseViewController::viewDidLoad() {
  // Creates the table but does not put it in the view; AddressInfoCtr does that in loadUI.
  BaseViewController::viewDidLoad();
  tableView = ui::make<ui::TableView>(ui::Rect(0, 0, screenWidth(), viewH), ui::TableViewStyle::Plain);
  tableView->setBackgroundColor(colorWithHex("f4f4f4"));
  tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView->setDataSource(self<AddressBaseViewController>());
  tableView->setDelegate(self<AddressBaseViewController>());
}

void AddressBaseViewController::contextMenuDidShowInCell(AddressInfoCell& cell) {
  // Reached twice for one opening, at the start of the left drag and at the end of the slide. The
  // second time setCustomEditing finds the mode on and returns.
  cellDisplayingMenuOptions = std::static_pointer_cast<AddressInfoCell>(cell.shared());
  setCustomEditing(true);
  customEditingAnimationInProgress = false;
}

// Marks a closing drag as under way, so shouldShowMenuOptionsViewInCell refuses until the cell
// reports that it is shown or hidden.
void AddressBaseViewController::contextMenuWillHideInCell(AddressInfoCell&) { customEditingAnimationInProgress = true; }

void AddressBaseViewController::contextMenuDidHideInCell(AddressInfoCell&) {
  setCustomEditing(false);
  customEditingAnimationInProgress = false;
}

void AddressBaseViewController::contextMenuWillShowInCell(AddressInfoCell&) { customEditingAnimationInProgress = true; }

bool AddressBaseViewController::shouldShowMenuOptionsViewInCell(AddressInfoCell&) {
  return customEditing && !customEditingAnimationInProgress;
}

void AddressBaseViewController::contextMenuCellDidSelectDeleteOption(AddressInfoCell& cell) {
  if (auto* parent = cell.superview()) parent->sendSubviewToBack(&cell);
  // Leaves the mode at once: the overlay goes and scrolling returns without waiting for a request
  // to be answered.
  setCustomEditing(false);
}

void AddressBaseViewController::hideMenuOptionsAnimated(bool animated) {
  auto cell = cellDisplayingMenuOptions.lock();
  if (!cell) return;
  std::weak_ptr<AddressBaseViewController> weak = self<AddressBaseViewController>();
  // The cell's report to its delegate normally ends the mode before this runs, and the repeated
  // call then has no effect.
  cell->setMenuOptionsViewHidden(true, animated, [weak] {
    if (auto page = weak.lock()) page->setCustomEditing(false);
  });
}

// Switches the whole page between normal use and one open row: scrolling, overlay and the
// remembered cell change together here.
void AddressBaseViewController::setCustomEditing(bool editing) {
  if (editing == customEditing) return;
  customEditing = editing;
  tableView->setScrollEnabled(!editing);
  if (editing) {
    if (!overlay) {
      overlay = ui::make<MenuOverlayView>();
      overlay->setBackgroundColor(ui::Color::clearColor());
      overlay->delegate = self<AddressBaseViewController>();
    }
    // The overlay is made once and reused, so its frame is taken anew each time in case the view
    // has changed size.
    overlay->setFrame(view()->bounds());
    view()->addSubview(overlay);
    return;
  }
  // From here on no row counts as open, and a later hideMenuOptionsAnimated returns at once.
  cellDisplayingMenuOptions.reset();
  if (overlay) overlay->removeFromSuperview();
  for (const auto& sub : tableView->subviews())
    if (sub->gestureRecognizers().empty()) sub->setUserInteractionEnabled(true);
}

// Decides who gets a touch while a row is open. On the open row the cell's own hit test answers,
// so its delete button works through the overlay.
std::shared_ptr<ui::View> AddressBaseViewController::overlayView(MenuOverlayView& menuOverlay, ui::Point point) {
  auto cell = cellDisplayingMenuOptions.lock();
  // A cell that has left the window has no usable place on the page, so the touch is handled as
  // one outside the row.
  if (cell && cell->window()) {
    const ui::Rect frame = cell->convertRectTo(cell->bounds(), view().get());
    if (frame.contains(point)) return cell->hitTest(cell->convertPointFrom(point, view().get()));
  }
  // A finger only aimed (the screen's text numbering what can be tapped) closes nothing, and the
  // view under it stays within reach: the tap that follows closes the menu.
  if (ui::TouchProbe::isOpen()) return nullptr;
  // A touch elsewhere closes the row, and returning the overlay uses the touch up, so it does not
  // also select the row beneath.
  hideMenuOptionsAnimated(true);
  return menuOverlay.shared();
}

// Touching the open row closes it instead of highlighting it. presentEditor calls this too, just
// for the closing.
bool AddressBaseViewController::shouldHighlightRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto cell = cellDisplayingMenuOptions.lock();
  if (cell && table.indexPathForCell(*cell) == path) {
    hideMenuOptionsAnimated(true);
    return false;
  }
  return true;
}

// ---- AddressInfoCtr ----

void AddressInfoCtr::viewDidLoad() {
  // The base class comes first because it creates the table that loadUI fills and places.
  AddressBaseViewController::viewDidLoad();
  setNavigationBarTitle("选择收货地址");
  view()->setBackgroundColor(colorWithHex("f2f2f2"));
  userAddressInfoArray.clear();
  loadUI();
  broadcast_ = fnd::subscribe(kOperatingAddressSuccess,
                              fnd::weakly(self<AddressInfoCtr>(), [](auto page, const fnd::Notification& note) {
                                page->addressOperatingSuccess(note);
                              }));
  if (!addressList.empty()) {
    // A list handed in is shown right away, and the false flag makes the first refresh a mere
    // redraw. Without a list the first refresh asks the server.
    isRefresh = false;
    userAddressInfoArray.insert(userAddressInfoArray.end(), addressList.begin(), addressList.end());
    reloadTableCart();
  } else {
    isRefresh = true;
  }
  // Comes last because it starts a refresh, which reads isRefresh and needs the finished views.
  setupRefresh();
}

void AddressInfoCtr::createHeadViewForTable() {
  auto line = ui::make<ui::View>(ui::Rect(0, 0, screenWidth(), 0.5));
  line->setBackgroundColor(colorWithHex("cccccc"));
  tableView->setTableHeaderView(line);
}

void AddressInfoCtr::loadUI() {
  createHeadViewForTable();
  view()->addSubview(tableView);
  const double w = screenWidth(), h = ui::Screen::main().bounds().height();
  addAddress =
      Tools::buttonWithFrame(ui::Rect(12, h - 120, w - 24, 44), std::string("新建地址"), ui::Color::whiteColor());
  addAddress->setBackgroundColor(colorWithHex("32beff"));
  Tools::setView(*addAddress, 5, 1, ui::Color::clearColor());
  std::weak_ptr<AddressInfoCtr> weak = self<AddressInfoCtr>();
  addAddress->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->addAddressInfo();
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(addAddress);
  loadPromptView();
}

void AddressInfoCtr::loadPromptView() {
  // Stopping 140 above the bottom leaves the add button free: on a screen 667 high the prompt ends
  // at 527 and the button starts at 547.
  const double w = screenWidth(), h = ui::Screen::main().bounds().height() - 140;
  addPromptView = ui::make<ui::View>(ui::Rect(0, 0, w, h));
  addPromptView->setBackgroundColor(colorWithHex("f4f4f4"));
  addPromptView->setHidden(true);
  auto band = ui::make<ui::View>(ui::Rect(0, h / 2 - 40, w, 40));
  band->setBackgroundColor(ui::Color::clearColor());
  auto title = Tools::labelWithFrame(ui::Rect(0, 0, w, 20), std::string("您还没有收货地址"), ui::Color::blackColor(),
                                     ui::TextAlignment::Center, ui::Font::systemFont(16));
  auto hint = Tools::labelWithFrame(ui::Rect(0, 20, w, 20), std::string("请添加新地址"), ui::Color::lightGrayColor(),
                                    ui::TextAlignment::Center, ui::Font::systemFont(12));
  band->addSubview(title);
  band->addSubview(hint);
  addPromptView->addSubview(band);
  // Placed directly above the table and so still below the add button, which was added earlier but
  // lies higher.
  view()->insertSubviewAbove(addPromptView, tableView.get());
}

void AddressInfoCtr::setupRefresh() {
  std::weak_ptr<AddressInfoCtr> weak = self<AddressInfoCtr>();
  refreshHeader = sdk::RefreshHeader::attach(*tableView, [weak] {
    if (auto page = weak.lock()) page->headerRereshingForAddress();
  });
  refreshHeader->automaticallyChangeAlpha = true;
  refreshHeader->beginRefreshing();
}

// Runs the step only if the page still exists when the delay ends. The page comes in as an
// argument, so steps need not capture it and keep it alive.
void AddressInfoCtr::afterDelay(std::function<void(AddressInfoCtr&)> step) {
  std::weak_ptr<AddressInfoCtr> weak = self<AddressInfoCtr>();
  fnd::dispatch::after(kReloadDelay, [weak, step = std::move(step)] {
    if (auto page = weak.lock()) step(*page);
  });
}

void AddressInfoCtr::headerRereshingForAddress() {
  // Spends the one local refresh: the flag is turned on here, so the next pull goes to the server.
  if (!isRefresh) {
    isRefresh = true;
    afterDelay([](AddressInfoCtr& page) {
      page.reloadTableCart();
      page.refreshHeader->endRefreshing();
    });
    return;
  }
  getUserAddressInfo();
}

void AddressInfoCtr::getUserAddressInfo() {
  auto handle = AddressModel::getAddressList(
      fnd::weakly(self<AddressInfoCtr>(), [](auto page, bool success, std::optional<AddressList> list) {
        // There are three outcomes: a list replaces the rows, success without a list empties them
        // and shows the prompt, and a failure leaves rows and prompt as they were. The refresh
        // header is ended in each case.
        if (success && list) {
          page->userAddressInfoArray = std::move(*list);
          page->addPromptView->setHidden(true);
        } else if (success) {
          page->userAddressInfoArray.clear();
          page->selectedObj.reset();
          page->addPromptView->setHidden(false);
        }
        page->afterDelay([](AddressInfoCtr& p) {
          p.reloadTableCart();
          p.refreshHeader->endRefreshing();
        });
      }));
  // The page holds on to this request as a cancelling handle, unlike the default and delete
  // requests below, whose handles are not kept.
  keep(RIAWebRequestLib::cancelling(handle));
}

void AddressInfoCtr::reloadTableCart() { tableView->reloadData(); }

std::shared_ptr<ui::TableViewCell> AddressInfoCtr::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<AddressInfoCell>(table.dequeueReusableCellWithIdentifier("userAddressCell"));
  if (!cell) cell = AddressInfoCell::make("userAddressCell");
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  cell->delegate = self<AddressInfoCtr>();
  cell->setTag(path.row);
  const auto& record = userAddressInfoArray.at(static_cast<std::size_t>(path.row));
  cell->setAddressListObj(record);
  // Drawing the default row is also what sets selectedObj after a load, and the table's selection
  // is made to match the record.
  if (record && record->isDefaultAddress()) {
    selectedObj = record;
    table.selectRowAtIndexPath(path, true, ui::TableViewScrollPosition::None);
  } else {
    // The row may still be selected from before a reload, so this is undone explicitly.
    table.deselectRowAtIndexPath(path, false);
  }
  cell->contextMenuView->setBackgroundColor(cell->actualContentView->backgroundColor());
  return cell;
}

void AddressInfoCtr::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= userAddressInfoArray.size()) return;
  auto record = userAddressInfoArray[static_cast<std::size_t>(path.row)];
  // Tapping the address that is already the default sends nothing.
  if (!record || record->isDefaultAddress()) return;
  stopLoading(*this);
  startLoading(*this);
  // The member's change goes on when the page is left first; only the page's own update ends.
  AddressModel::setDefaultAddress(record, fnd::weakly(self<AddressInfoCtr>(), [record](auto page, bool success) {
                                    stopLoading(*page);
                                    if (!success) return;
                                    // The old default is cleared before the new one is set. With A
                                    // at "1" and B tapped, A becomes "0" and B "1"; if both are
                                    // the same record, this order still leaves it at "1".
                                    if (page->selectedObj) page->selectedObj->isDefault = "0";
                                    record->isDefault = "1";
                                    page->selectedObj = record;
                                    page->reloadTableCart();
                                  }));
}

void AddressInfoCtr::contextMenuCellDidSelectDeleteOption(AddressInfoCell& cell) {
  AddressBaseViewController::contextMenuCellDidSelectDeleteOption(cell);
  auto path = tableView->indexPathForCell(cell);
  if (!path || path->row < 0 || static_cast<std::size_t>(path->row) >= userAddressInfoArray.size()) return;
  // The callback holds this shared pointer, so the record stays alive for the pointer comparisons
  // after the reply, even if a reload drops it from the array.
  auto record = userAddressInfoArray[static_cast<std::size_t>(path->row)];
  stopLoading(*this);
  startLoading(*this);
  // The member's change goes on when the page is left first; only the page's own update ends.
  AddressModel::deleteAddress(
      record, fnd::weakly(self<AddressInfoCtr>(), [record](auto page, bool success) {
        stopLoading(*page);
        if (!success) return;
        // The rows may have changed while the request ran: the record is looked up again.
        if (auto index = indexOfRecord(page->userAddressInfoArray, record.get())) {
          // The array shrinks before the table is told, because the table checks the deletion
          // against the number of rows its data source then gives.
          page->userAddressInfoArray.erase(page->userAddressInfoArray.begin() + static_cast<std::ptrdiff_t>(*index));
          page->tableView->deleteRowsAtIndexPaths({ui::IndexPath{0, static_cast<int>(*index)}},
                                                  ui::TableViewRowAnimation::Fade);
        }
        // Forgets a deleted default, so the next choice of a default does not write to a record
        // that is no longer listed.
        if (page->selectedObj == record) page->selectedObj.reset();
        if (page->userAddressInfoArray.empty()) page->addPromptView->setHidden(false);
      }));
}

void AddressInfoCtr::contextMenuCellDidSelectMoreOption(AddressInfoCell& cell) {
  auto path = tableView->indexPathForCell(cell);
  if (!path || path->row < 0 || static_cast<std::size_t>(path->row) >= userAddressInfoArray.size()) return;
  presentEditor(userAddressInfoArray[static_cast<std::size_t>(path->row)]);
}

// A null record stands for a new address.
void AddressInfoCtr::addAddressInfo() { presentEditor(nullptr); }

void AddressInfoCtr::presentEditor(const std::shared_ptr<AddressSingleData>& record) {
  auto editor = ui::make<EditAddressViewController>();
  editor->setIsEditAddress(record != nullptr);
  // False only when the first address is being added: no record is given and the list is empty.
  editor->setIsHaveAddress(record != nullptr || !userAddressInfoArray.empty());
  if (record) editor->setAddressData(record);
  auto nav = ui::make<ui::NavigationController>(editor);
  std::weak_ptr<AddressInfoCtr> weak = self<AddressInfoCtr>();
  // Handed over with the presentation to close a row left open. It does nothing if the page is
  // gone or no row is open.
  auto closeOpenRow = [weak] {
    auto page = weak.lock();
    auto cell = page ? page->cellDisplayingMenuOptions.lock() : nullptr;
    if (!cell) return;
    if (auto path = page->tableView->indexPathForCell(*cell))
      page->shouldHighlightRowAtIndexPath(*page->tableView, *path);
  };
  // The navigation controller presents the editor when there is one; a page without one presents
  // it itself.
  if (auto* navigation = navigationController()) navigation->presentViewController(nav, true, closeOpenRow);
  else presentViewController(nav, true, closeOpenRow);
}

// Brings the editor's result into the rows without asking the server. A notification without a
// record or type changes no data and only redraws.
void AddressInfoCtr::addressOperatingSuccess(const fnd::Notification& note) {
  auto record = note.userInfo.get<std::shared_ptr<AddressSingleData>>(kAddressObjKey);
  auto type = note.userInfo.get<std::string>(kAddressTypeKey);
  if (record && *record && type) {
    const auto code = fnd::intValue(std::string_view(*type));
    const auto& incoming = **record;
    auto sameId = [&](const std::shared_ptr<AddressSingleData>& row) { return row && row->id == incoming.id; };
    if (code == AddressOperationUpdate) {
      auto it = std::find_if(userAddressInfoArray.begin(), userAddressInfoArray.end(), sameId);
      // The edits go into the existing record instead of replacing it, so selectedObj keeps
      // pointing at the listed one. An id that is not listed is ignored.
      if (it != userAddressInfoArray.end()) (*it)->takeEdits(incoming);
    } else if (code == AddressOperationAdd &&
               std::none_of(userAddressInfoArray.begin(), userAddressInfoArray.end(), sameId)) {
      userAddressInfoArray.push_back(*record);
      addPromptView->setHidden(true);
    }
  }
  reloadTableCart();
}

}  // namespace mall
