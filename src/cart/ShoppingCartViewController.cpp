/*
 * Runs the cart page: it loads the member's list from the server, falls back on local rows, and
 * keeps totals, marks and the footer in step. A row's section is its index in cartListArray, and
 * button taps are resolved to a product through listed. Selection marks live in
 * TZProductSelectStatus, not in the rows. A refresh runs from setupRefresh through
 * headerRereshingForCart to updateCartData. Edit mode collects quantity steps and sends them when
 * it ends. Answers to changes and deletions are checked against the member who asked.
 */
#include "cart/ShoppingCartViewController.h"

#include <algorithm>

#include "cart/CartAmounts.h"
#include "cart/CartBars.h"
#include "cart/ShoppingCartCell.h"
#include "cart/ShoppingModel.h"
#include "cart/TZProductSelectStatus.h"
#include "core/NSObject_ABJsonConverter.h"
#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "kit/AlertViews.h"
#include "kit/AppShell.h"
#include "kit/TRPromptHUD.h"
#include "kit/ColorExtensions.h"
#include "kit/ScreenRegistry.h"
#include "kit/ShellSingletons.h"
#include "kit/Tools.h"
#include "kit/ViewControllerProgressHUD.h"
#include "kit/WSAlertCenter.h"
#include "kit/routes/ProductRoute.h"
#include "kit/Router.h"
#include "kit/routes/LoginRoute.h"
#include "kit/routes/ShoppingCartRoute.h"
#include "kit/routes/ShoppingOrderRoute.h"
#include "network/LoginModel.h"
#include "services/refresh_header.h"
#include "storage/VTDAOBase.h"
#include "ui/application.h"
#include "ui/gesture.h"
#include "ui/navigation.h"
#include "ui/tab_bar.h"

namespace mall {

namespace {

// Posted by the member settings after a logout has emptied the member and the local cart.
constexpr const char* kCartHeaderIdentifier = "header";
constexpr const char* kCartNoChosenGoodsText = "请至少选中一件商品";

// The row's selection flag is "2".
bool cartProductIsChosen(const std::string& productId) {
  // The callback fills this local and the value is returned right after the call, so this works
  // only while the lookup calls back before it returns. An id with no status row counts as not
  // chosen.
  bool chosen = false;
  TZProductSelectStatus::getShoppingCartInfo(productId, [&](std::shared_ptr<TZProductSelectStatus> row) {
    chosen = row && row->isSelected == TZProductSelectStatus::kSelected;
  });
  return chosen;
}

// Relies on the same immediate callback; with no result the list is empty.
std::vector<std::string> cartChosenProductIds() {
  std::vector<std::string> ids;
  TZProductSelectStatus::getProductFromProductSelectStatus(TZProductSelectStatus::kSelected, [&](auto found) {
    if (found) ids = std::move(*found);
  });
  return ids;
}

// The section of the table row holding `view` (a button or the picture of a cart row).
std::optional<int> cartSectionOf(const ui::View& view, ui::TableView& table) {
  // Climbs from the tapped control to the cell around it and asks the table where that cell is
  // now. A view outside any cell, or a cell the table no longer shows, gives no section, and the
  // tap is dropped.
  for (const ui::View* v = &view; v; v = v->superview())
    if (const auto* cell = dynamic_cast<const ui::TableViewCell*>(v)) {
      auto path = table.indexPathForCell(*cell);
      return path ? std::optional<int>(path->section) : std::nullopt;
    }
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading, marks and totals

void ShoppingCartViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  ui::Application::shared().statusBarStyle = ui::StatusBarStyle::Default;
  cartListArray.clear();
  onsaleArray.clear();
  tempNumberProductDic = fnd::Value::object();
  tempChangePrice = {};
  productTotal = 0;
  auto page = self<ShoppingCartViewController>();
  // These subscriptions go through a weak reference to the page and are kept with it, so a
  // notification does not have to find the page alive.
  keep(fnd::subscribe(BROADCAST_LGOIN_SUCCESS,
                      fnd::weakly(page, [](auto p, const fnd::Notification&) { p->loginSuccess(); })));
  keep(fnd::subscribe(kLogOutSuccess,
                      fnd::weakly(page, [](auto p, const fnd::Notification&) { p->logoutSuccess(); })));
  keep(fnd::subscribe(kSubmitGoodsSucceed,
                      fnd::weakly(page, [](auto p, const fnd::Notification&) { p->commitOrderSuccess(); })));
  // The badge follows the local cart from the start; once the page observes the table itself
  // (after its first list reply) that observer recounts it.
  keep(VTDAOBase::addTableChangedBroadCast<TZShoppingCartProduct>(
      fnd::weakly(page, [](auto p, const fnd::Notification&) {
        if (p->cartObserver_.active()) return;
        if (auto shell = AppShell::current()) shell->showShoppingCartTotal();
      })));
  // SelectGoodsNumber must be set before the view loads. From 1 up, the first that many rows count
  // as chosen until a tap on a selection button clears isDefaultSelect. isFirstVisit separately
  // decides which goods the first settlement uses.
  isDefaultSelect = SelectGoodsNumber >= 1;
  isFirstVisit = isDefaultSelect;
  if (LoginModel::isLogin()) initCart();
}

void ShoppingCartViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) {
    auto& bar = navigation->navigationBar();
    bar.barTintColor = colorWithHex("fafafa");
    bar.titleTextAttributes.color = colorWithHex("2e3033");
    bar.titleTextAttributes.font = ui::Font::boldSystemFont(18);
  }
  edgesForExtendedLayout = ui::RectEdge::None;
  // Refreshes on each appearance, but not while a list request is out. It also builds the page
  // when the member logged in after viewDidLoad.
  if (LoginModel::isLogin() && !isRequestData) initCart();
}

// The login gate: while nobody is logged in the login page covers the cart (once per stack).
void ShoppingCartViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  auto* navigation = navigationController();
  if (LoginModel::isLogin() || !navigation) return;
  auto shown = login_.lock();
  const auto& stack = navigation->viewControllers();
  // The weak pointer alone is not enough: a login page may still be alive after it was popped, so
  // it must also be in this stack to count as shown.
  if (shown && std::find(stack.begin(), stack.end(), shown) != stack.end()) return;
  auto login = Router::make(LoginRoute{.hiddenBack = true});
  if (!login) {
    fnd::log("ShoppingCartViewController: no login page");
    return;
  }
  login_ = login;
  // Makes the next refresh show the local rows first, before the server's list arrives.
  isLoginPop = true;
  navigation->pushViewController(login, true);
  if (auto shell = AppShell::current()) shell->setFlagLoginVC(login);
}

void ShoppingCartViewController::setEditing(bool editing, bool animated) {
  // The table is made in loadUI, which does not run while nobody is logged in, so it may still be
  // null here.
  if (tableView) tableView->setEditing(editing, animated);
}

void ShoppingCartViewController::initCart() {
  // Must come before setupRefresh, which attaches its header to the table created here.
  loadUI();
  setupRefresh();
}

// Runs again on later appearances and logins. Each view is guarded by its own null check, so
// repeated calls neither duplicate views nor add a second target to a button.
void ShoppingCartViewController::loadUI() {
  auto page = self<ShoppingCartViewController>();
  if (!rightButton) {
    rightButton = Tools::customNavButton(navigationItem(), "right", "编辑", std::string("1"), colorWithHex("5c6066"),
                                         ui::Color::clearColor());
    if (rightButton)
      rightButton->addTarget(this, fnd::weakly(page, [](auto p, ui::Control&) { p->editStatusClick(); }),
                             ui::ControlEvent::TouchUpInside);
  }
  const double screenHeight = ui::Screen::main().bounds().height();
  const double width = view()->bounds().width();
  // h is both the height of the table and the top of the footer. With SelectGoodsNumber set the
  // footer's height is not taken off; fromItem == 1 is tested last and replaces either result,
  // without the 49.
  double h = screenHeight - 49 - 44 - 20 - kFooterBarHeight;
  if (SelectGoodsNumber >= 1) h = screenHeight - 49 - 44 - 20;
  if (fromItem == 1) {
    setNavigationBarTitle("购物车");
    h = screenHeight - 44 - 20 - kFooterBarHeight;
  }
  if (!emptyView) {
    emptyView = ui::make<EmptyShoppingCartView>(view()->bounds());
    emptyView->setBackgroundColor(ui::Color::whiteColor());
    emptyView->setHidden(true);
    emptyView->goToHomePageButton->addTarget(
        this, fnd::weakly(page, [](auto p, ui::Control&) { p->clickGoToHomePage(); }), ui::ControlEvent::TouchUpInside);
    view()->addSubview(emptyView);
  }
  if (!shoppingCartFooter) {
    shoppingCartFooter = ui::make<ShoppingCartFooter>(ui::Rect(0, h, width, kFooterBarHeight));
    shoppingCartFooter->selectAllBtn->addTarget(
        this, fnd::weakly(page, [](auto p, ui::Control&) { p->clickSelectAllBtn(); }), ui::ControlEvent::TouchUpInside);
    shoppingCartFooter->delAllButton->addTarget(
        this, fnd::weakly(page, [](auto p, ui::Control&) { p->clickDelAllButton(); }), ui::ControlEvent::TouchUpInside);
    shoppingCartFooter->settlementBtn->addTarget(
        this, fnd::weakly(page, [](auto p, ui::Control&) { p->clickSettlementBtn(); }),
        ui::ControlEvent::TouchUpInside);
    view()->addSubview(shoppingCartFooter);
  }
  if (!tableView) {
    tableView = ui::make<ui::TableView>(ui::Rect(0, 0, width, h), ui::TableViewStyle::Grouped);
    tableView->setDataSource(page);
    tableView->setDelegate(page);
    // The table's own header, which holds the item count; the product headers come from
    // viewForHeaderInSection.
    auto header = ui::make<ui::View>(ui::Rect(0, 0, width, kHeaderHeight));
    titleLabel = Tools::labelWithFrame(ui::Rect(10, 13, width - 20, 22), std::string(), colorWithHex("8b9ca8"),
                                       ui::TextAlignment::Left, ui::Font::systemFont(12));
    header->addSubview(titleLabel);
    tableView->setTableHeaderView(header);
    view()->addSubview(tableView);
  }
}

// One header for the page's life (a new one each time would leave its drag handler on the table);
// each call starts a refresh, unless one is under way.
void ShoppingCartViewController::setupRefresh() {
  if (!refreshHeader) {
    refreshHeader = sdk::RefreshHeader::attach(
        *tableView, fnd::weakly(self<ShoppingCartViewController>(), [](auto p) { p->headerRereshingForCart(); }));
    refreshHeader->lastUpdatedTimeLabelHidden = true;
    refreshHeader->stateLabelHidden = true;
    refreshHeader->automaticallyChangeAlpha = true;
  }
  // Ends up in headerRereshingForCart, so pulling the list and calling this method take the same
  // path.
  refreshHeader->beginRefreshing();
}

void ShoppingCartViewController::headerRereshingForCart() {
  // A refresh would replace the rows whose quantities are being edited, so it is closed at once
  // and nothing is requested.
  if (isEditStatus) {
    refreshHeader->endRefreshing();
    return;
  }
  if (isLoginPop) {
    // Cleared first, so the local rows are shown once per login and not on each later refresh.
    isLoginPop = false;
    updateProductCartFromLocal();
    updateFooterSelectStatus();
  }
  totalPrice = {};
  updateCartData();
}

// Asks for the server's list. Success replaces the rows, while a failure keeps those already
// shown. Either way the table observer is set up, the totals are recomputed after kTotalsDelay and
// the refresh header is closed.
void ShoppingCartViewController::updateCartData() {
  // viewWillAppear reads this to avoid a second request, and changeProductNumber to ask again when
  // a list may be out of date.
  isRequestData = true;
  auto handle = ShoppingModel::getShoppingCartList(fnd::weakly(
      self<ShoppingCartViewController>(), [](auto p, bool success, std::optional<TZShoppingCartProduct::Rows> rows) {
        p->isRequestData = false;
        // Success without rows means an empty cart, so the old rows must go.
        if (success) p->cartListArray = rows ? std::move(*rows) : TZShoppingCartProduct::Rows{};
        // A failed load with nothing shown yet is not an empty cart: the failure panel says so.
        if (!success && p->cartListArray.empty()) p->showLoadFailure();
        else p->showEmpty();
        // The rows show the list taps act on from now on; the totals follow a moment later.
        if (success) p->tableView->reloadData();
        // Set after the reply has been handled. From here on the observer from viewDidLoad returns
        // early and this one updates both the list and the badge.
        p->cartObserver_ = VTDAOBase::addTableChangedBroadCast<TZShoppingCartProduct>(
            fnd::weakly(p, [](auto page, const fnd::Notification&) { page->productCartChange(); }));
        fnd::dispatch::after(kTotalsDelay, fnd::weakly(p, [](auto page) { page->reloadTableCart(); }));
        if (p->refreshHeader) p->refreshHeader->endRefreshing();
      }));
  // Kept so that logoutSuccess can end a request that is still out.
  listRequest_ = RIAWebRequestLib::cancelling(handle);
}

void ShoppingCartViewController::showLoadFailure() {
  emptyView->setHidden(true);
  shoppingCartFooter->setHidden(true);
  // The failure panel is placed inside the table, so the table has to be visible although it has
  // no rows.
  tableView->setHidden(false);
  std::weak_ptr<ShoppingCartViewController> weak = self<ShoppingCartViewController>();
  TRPromptHUD::showLoadFailureInView(*tableView, [weak] {
    if (auto page = weak.lock()) page->setupRefresh();
  });
}

void ShoppingCartViewController::showEmpty() {
  // Takes away a failure panel from an earlier load; without this it would stay over the rows.
  TRPromptHUD::hideAllHUDInView(*tableView, false);
  const bool empty = cartListArray.empty();
  emptyView->setHidden(!empty);
  shoppingCartFooter->setHidden(empty);
  tableView->setHidden(empty);
  // viewForHeaderInSection ticks all rows while this flag is set, so products added to an emptied
  // cart would otherwise appear chosen.
  if (empty) isAllSelectedStatus = false;
}

void ShoppingCartViewController::updateProductCartFromLocal() {
  std::optional<TZShoppingCartProduct::Rows> rows;
  // The rows are used on the next line, so the callback has to run before the call returns. No
  // result is treated as an empty cart.
  TZShoppingCartProduct::getAllShoppingCartInfo([&](auto found) { rows = std::move(found); });
  cartListArray = rows ? std::move(*rows) : TZShoppingCartProduct::Rows{};
  showEmpty();
  // The rows show the list taps act on from now on (a row's section is its index in the list);
  // the totals follow a moment later.
  tableView->reloadData();
  if (!cartListArray.empty()) {
    // reloadTableCart works out the totals for a list that has rows; an empty list skips the delay
    // and is set to zero below.
    fnd::dispatch::after(kTotalsDelay,
                         fnd::weakly(self<ShoppingCartViewController>(), [](auto p) { p->reloadTableCart(); }));
    return;
  }
  totalPrice = {};
  productTotal = 0;
}

// Recomputes everything from the current list, so it can run any number of times. The preselection
// comes after the sum over stored marks because it replaces that sum while it is active.
void ShoppingCartViewController::reloadTableCart() {
  totalPrice = {};
  tableView->reloadData();
  for (const auto& product : cartListArray)
    if (cartProductIsChosen(product->productId)) totalPrice += cartLineAmount(*product);
  getSelectedPrice(totalPrice);
  applyPreselection();
  statisticalTotal();
}

void ShoppingCartViewController::statisticalTotal() {
  // Starts from zero and counts pieces, not products: quantities 2 and 1 give "总共3件商品". The call
  // with 0 just redraws the label.
  productTotal = 0;
  for (const auto& product : cartListArray) productTotal += cartQuantityOf(product->number);
  updateProductTotal(0);
}

void ShoppingCartViewController::updateProductTotal(std::int64_t delta) {
  // Callers pass the change, not the new count: one plus step passes 1 and takes 3 to 4.
  productTotal += delta;
  titleLabel->setText("总共" + std::to_string(productTotal) + "件商品");
}

void ShoppingCartViewController::getSelectedPrice(fnd::Money amount) {
  if (shoppingCartFooter) shoppingCartFooter->totalPriceLabel->setText("总计：¥" + cartAmountText(amount));
}

void ShoppingCartViewController::applyPreselection() {
  // Stops here once a selection button has been tapped, so that the member's own choice is not
  // overwritten.
  if (!isDefaultSelect || SelectGoodsNumber < 1) return;
  defaultPrice = {};
  // Caps the count at the list's length: 3 preselected goods in a list of 2 sum two rows. The
  // check above has ruled out negative numbers before the cast to an unsigned type.
  const auto count = std::min<std::size_t>(cartListArray.size(), static_cast<std::size_t>(SelectGoodsNumber));
  for (std::size_t i = 0; i < count; ++i) defaultPrice += cartLineAmount(*cartListArray[i]);
  totalPrice = defaultPrice;
  getSelectedPrice(totalPrice);
}

void ShoppingCartViewController::updateFooterSelectStatus() {
  const std::int64_t chosen = TZProductSelectStatus::getSelectedStatusTotal();
  // Ticked when the stored marks cover the list: 3 rows need at least 3 marks, and 2 leave it
  // clear. An empty list and the preselection mode leave it clear as well.
  setFooterSelectStatus(chosen > 0 && !cartListArray.empty() &&
                        chosen >= static_cast<std::int64_t>(cartListArray.size()) && SelectGoodsNumber < 1);
}

// Keeps the button's flag, its image and isAllSelectedStatus equal; changing one alone would make
// the next tap on select-all act on a wrong state.
void ShoppingCartViewController::setFooterSelectStatus(bool selected) {
  if (!shoppingCartFooter) return;
  auto& button = *shoppingCartFooter->selectAllBtn;
  button.isSelected = selected;
  isAllSelectedStatus = selected;
  button.showSelectionImage(selected);
}

void ShoppingCartViewController::updateDelMoreButtonStatus() {
  if (!shoppingCartFooter) return;
  // Counts the stored marks, so it must be called after a change of marks has been saved.
  const bool enabled = TZProductSelectStatus::getSelectedStatusTotal() >= 1;
  auto& button = *shoppingCartFooter->delAllButton;
  button.setEnabled(enabled);
  button.setTitleColor(enabled ? ui::Color::whiteColor() : ui::Color::lightGrayColor(), ui::ControlState::Normal);
}

void ShoppingCartViewController::clickSelectedBtn(OrderSelectBtn& button) {
  // The first tap ends the preselection; from here the total and the stored marks follow the taps.
  defaultPrice = {};
  isDefaultSelect = false;
  // Flips the button first, so button.isSelected below is already the new state.
  btnStatusUpdate(button);
  if (auto product = listed(static_cast<int>(button.tag()))) {
    if (button.isSelected) {
      TZProductSelectStatus::saveCartProductStatusInArray({product}, TZProductSelectStatus::kSelected, {});
      updateFooterSelectStatus();
    } else {
      TZProductSelectStatus::saveCartProductStatusInArray({product}, TZProductSelectStatus::kNotSelected, {});
      // With one product cleared, select-all cannot hold, so no count is needed here. After a tick
      // the marks have to be counted.
      setFooterSelectStatus(false);
    }
  }
  isFirstVisit = false;
  updateDelMoreButtonStatus();
}

void ShoppingCartViewController::btnStatusUpdate(OrderSelectBtn& button) {
  // Remembers the old state, because the amount is added or taken off according to it and the flag
  // itself changes last.
  const bool wasSelected = button.isSelected;
  button.showSelectionImage(!wasSelected);
  if (auto product = listed(static_cast<int>(button.tag()))) {
    // The comparison before subtracting keeps the total from going below zero: 20.00 less 5.00
    // gives 15.00, while a total of 3.00 stays 3.00. The footer's button has tag -1, for which
    // listed returns null, so its tap leaves the amount alone.
    const fnd::Money amount = cartLineAmount(*product);
    if (!wasSelected) totalPrice += amount;
    else if (totalPrice >= amount) totalPrice -= amount;
    getSelectedPrice(totalPrice);
  }
  button.isSelected = !wasSelected;
}

void ShoppingCartViewController::clickSelectAllBtn() {
  isDefaultSelect = false;
  // Flips just the look and the flag of the footer button; selectAllProduct works out the amount
  // and saves the marks.
  btnStatusUpdate(*shoppingCartFooter->selectAllBtn);
  isAllSelectedStatus = !isAllSelectedStatus;
  selectAllProduct(isAllSelectedStatus);
}

void ShoppingCartViewController::selectAllProduct(bool selected) {
  // Marks are saved before the reload below, because the headers read them while they are rebuilt.
  TZProductSelectStatus::saveCartProductStatusInArray(
      cartListArray, selected ? TZProductSelectStatus::kSelected : TZProductSelectStatus::kNotSelected, {});
  // Summed from zero instead of adjusted, since some of the rows may already be part of the old
  // total.
  totalPrice = {};
  if (selected)
    for (const auto& product : cartListArray) totalPrice += cartLineAmount(*product);
  tableView->reloadData();
  getSelectedPrice(totalPrice);
  isDefaultSelect = false;
  isFirstVisit = false;
  updateDelMoreButtonStatus();
}

void ShoppingCartViewController::tapped(int section) {
  // A section that has no product any more opens nothing.
  if (auto product = listed(section)) mall::open(*this, ProductRoute{product->productId});
}

void ShoppingCartViewController::clickGoToHomePage() {
  // A cart opened with fromItem 1 returns to the root of its navigation stack; otherwise the first
  // tab is chosen, through the page's own tab bar or else the shell's.
  if (fromItem == 1) {
    if (auto* navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
    return;
  }
  if (auto* tabs = tabBarController()) tabs->setSelectedIndex(0);
  else if (auto shell = AppShell::current(); shell && shell->tabBarViewController())
    shell->tabBarViewController()->setSelectedIndex(0);
}

void ShoppingCartViewController::loginSuccess() {
  initCart();
  // The badge takes the count known from the login and does not wait for the list asked for above.
  ShoppingCartBadge::setBadgeValueForShoppingCart(LoginModel::getCartNumber());
}

void ShoppingCartViewController::logoutSuccess() {
  // A list still on its way was asked for the member who has left: it is neither stored nor shown.
  listRequest_.end();
  // The list callback normally clears this flag and closes the refresh header. As the request has
  // just been ended, both are done here; a flag left set would make viewWillAppear skip the load
  // for the next member.
  isRequestData = false;
  if (refreshHeader) refreshHeader->endRefreshing();
  cartListArray.clear();
  if (tableView) tableView->reloadData();
}

void ShoppingCartViewController::commitOrderSuccess() {
  // Without a table the page has not been built yet, but the badge is updated in either case.
  if (tableView) updateProductCartFromLocal();
  if (auto shell = AppShell::current()) shell->showShoppingCartTotal();
}

// A change of the local cart table needs the same work as a submitted order: rows from the local
// store, then the badge. The page's own writes to that table can lead here too.
void ShoppingCartViewController::productCartChange() { commitOrderSuccess(); }

void ShoppingCartViewController::updateSelectedStatus() {
  if (!tableView) return;
  updateProductCartFromLocal();
  updateFooterSelectStatus();
}

std::shared_ptr<TZShoppingCartProduct> ShoppingCartViewController::listed(int section) const {
  // Returns null for sections that are gone and for the footer's tag of -1; callers test for null
  // instead of checking the range themselves.
  if (section < 0 || static_cast<std::size_t>(section) >= cartListArray.size()) return nullptr;
  return cartListArray[static_cast<std::size_t>(section)];
}

// ---------------------------------------------------------------------------------------------
// Editing, deleting, settling

void ShoppingCartViewController::editStatusClick() {
  auto& footer = *shoppingCartFooter;
  if (!isEditStatus) {
    // The steps change this copy, so totalPrice still holds the amount to return to if the store
    // refuses the new quantities.
    tempChangePrice = totalPrice;
    rightButton->setTitle("完成", ui::ControlState::Normal);
    updateDelMoreButtonStatus();
    footer.editView->setHidden(false);
    footer.noEditView->setHidden(true);
  } else {
    rightButton->setTitle("编辑", ui::ControlState::Normal);
    if (!tempNumberProductDic.empty()) changeProductNumber();
    footer.editView->setHidden(true);
    footer.noEditView->setHidden(false);
  }
  // Must flip before the reload, because cellForRowAtIndexPath picks the visible part of each row
  // by this flag.
  isEditStatus = !isEditStatus;
  tableView->reloadData();
}

void ShoppingCartViewController::leaveEditMode() {
  // Goes through the button's own handler, so steps still pending are sent as well; outside edit
  // mode it does nothing.
  if (isEditStatus) editStatusClick();
}

namespace {

// One stepper step on a listed product: the new quantity in the product and the row, the item
// count, the pending entry, the chosen amount while editing and the stepper images.
struct CartQuantityStep {
  ShoppingCartViewController& page;
  int section;
  long delta;

  // Takes the quantity already read and checked by the caller. With quantity 2 and delta 1 the
  // product and the label become "3", the item count rises by 1 and the pending entry for the
  // product is "3".
  void apply(TZShoppingCartProduct& product, long quantity) const {
    const long updated = quantity + delta;
    product.number = std::to_string(updated);
    // Null when the row is not on screen; the product and the totals change all the same, and the
    // row takes its quantity from the product when it is next filled.
    auto cell =
        std::dynamic_pointer_cast<ShoppingCartCell>(page.tableView->cellForRowAtIndexPath(ui::IndexPath{section, 0}));
    if (cell) cell->editCountLabel->setText(product.number);
    page.updateProductTotal(delta);
    // Holds the resulting quantity, not the step. Two plus steps from 2 leave one entry, "4", so a
    // product is sent once.
    page.tempNumberProductDic[product.productId] = product.number;
    if (cartProductIsChosen(product.productId)) {
      const fnd::Money unit = cartUnitPrice(product);
      // The amount moves by one unit price per step; subtracting from zero gives the negative one
      // for a minus step. Products that are not chosen do not touch the total.
      page.tempChangePrice += delta > 0 ? unit : fnd::Money{} - unit;
      page.getSelectedPrice(page.tempChangePrice);
    }
    if (cell) cell->updateStepperImages(updated);
  }
};

}  // namespace

void ShoppingCartViewController::clickPlusButton(int section) {
  auto product = listed(section);
  if (!product) return;
  const long quantity = static_cast<long>(cartQuantityOf(product->number));
  // 99 may still go up to 100; at 100 the tap is ignored.
  if (quantity > kCartMaxQuantity - 1) return;
  CartQuantityStep{*this, section, 1}.apply(*product, quantity);
}

void ShoppingCartViewController::clickReduButton(int section) {
  auto product = listed(section);
  if (!product) return;
  const long quantity = static_cast<long>(cartQuantityOf(product->number));
  // 2 may still go down to 1; at 1 the tap is ignored, and taking the product out is left to the
  // delete button.
  if (quantity < kCartMinQuantity + 1) return;
  CartQuantityStep{*this, section, -1}.apply(*product, quantity);
}

void ShoppingCartViewController::changeProductNumber() {
  startLoading(*this);
  // What goes out leaves the pending entries; steps made while it is out stay pending.
  fnd::Value sent = std::exchange(tempNumberProductDic, fnd::Value::object());
  // The member's cart changes when the page goes first too: the local rows follow the store's
  // answer; only the page's own update ends with it. An answer that comes after the member
  // logged out changes neither the cart nor the page of the member logged in since.
  std::weak_ptr<ShoppingCartViewController> weak = self<ShoppingCartViewController>();
  ShoppingModel::setCartQuantities(sent, [weak](const CartChange& change) {
    auto p = weak.lock();
    if (!p) return;
    // Comes before the member check, so the loading sign disappears whoever is logged in by now.
    stopLoading(*p);
    if (!change.sameMember) return;
    if (change.success) {
      p->tempChangePrice = {};
      // A list asked before the change may be answered after it, with the quantities it replaced:
      // the list is asked for again in its place.
      if (p->isRequestData) p->updateCartData();
      return;
    }
    // Refused: the list falls back to the stored quantities and the steps are dropped.
    p->getSelectedPrice(p->totalPrice);
    std::optional<TZShoppingCartProduct::Rows> rows;
    // Reads back what is stored, as the steps had already been written into the listed products.
    // If nothing is found the list stays as it is.
    TZShoppingCartProduct::getAllShoppingCartInfo([&](auto found) { rows = std::move(found); });
    if (rows) {
      p->cartListArray = std::move(*rows);
      p->statisticalTotal();
      p->tableView->reloadData();
    }
  });
}

void ShoppingCartViewController::clickRemoveButton(int section) { removeSingleProduct(section); }

void ShoppingCartViewController::removeSingleProduct(int section) {
  auto product = listed(section);
  if (!product) return;
  showAlert("", "确认将这个宝贝删除？", "取消", {"确定"}, kDeleteAlertTag);
  // showAlert has just stored this alert in the alert member, because of its tag. The block holds
  // the product itself and not its section, which may belong to another product by the time the
  // member confirms.
  alert->configureBlockAlertViewBlock(
      fnd::weakly(self<ShoppingCartViewController>(), [product](auto p, int) { p->removeProduct(product); }));
}

void ShoppingCartViewController::removeProduct(const std::shared_ptr<TZShoppingCartProduct>& product) {
  startLoading(*this);
  // The member's cart changes when the page goes first too: the local row leaves with the
  // store's answer; only the page's own update ends with it. An answer that comes after the
  // member logged out changes neither the cart nor the page of the member logged in since.
  std::weak_ptr<ShoppingCartViewController> weak = self<ShoppingCartViewController>();
  // Noted when the request goes out and compared when it is answered, to see whether the same
  // member is still logged in.
  const std::string mid = LoginModel::storedMemberId();
  ShoppingModel::deleteProductAtShoppingCart({product->productId}, [weak, product, mid](bool success, const auto&) {
    auto p = weak.lock();
    if (p) stopLoading(*p);
    if (!success || !LoginModel::isStoredMember(mid)) return;
    // With the page gone there is no list or total to update, so just the stored row is removed.
    if (!p) return TZShoppingCartProduct::removeProductFromShoppingCart(product->productId, [](bool) {});
    // The product may have moved while the request was out: find it again.
    auto& list = p->cartListArray;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& row) { return row->productId == product->productId; });
    // The list no longer has the product, perhaps after a reload, but its stored row still has to
    // go.
    if (it == list.end()) {
      TZShoppingCartProduct::removeProductFromShoppingCart(product->productId, [](bool) {});
      return;
    }
    // Taken before the erase, since both the header lookup and the table's deletion use the index
    // the product has on screen now.
    const int section = static_cast<int>(it - list.begin());
    // A second owner, so the row's amount, id and quantity can still be read after it has left the
    // list.
    const auto removed = *it;
    auto header = std::dynamic_pointer_cast<CustomHeaderView>(p->tableView->headerViewForSection(section));
    if (header && header->selectedButton->isSelected) {
      const fnd::Money amount = cartLineAmount(*removed);
      if (p->totalPrice >= amount) p->totalPrice -= amount;
      p->getSelectedPrice(p->totalPrice);
    }
    // The list shrinks before the table is told, so that numberOfSectionsInTableView already
    // returns the new count when the table asks.
    list.erase(it);
    p->tableView->deleteSections({section}, ui::TableViewRowAnimation::Bottom);
    TZShoppingCartProduct::removeProductFromShoppingCart(removed->productId, [](bool) {});
    const std::int64_t quantity = cartQuantityOf(removed->number);
    // Limits the decrease to what is counted: with 5 pieces and a quantity of 2 it passes -2; with
    // 1 piece and a quantity of 3 it passes -1, and the count ends at 0.
    p->updateProductTotal(p->productTotal > quantity ? -quantity : -p->productTotal);
    p->showEmpty();
    if (p->cartListArray.empty()) p->leaveEditMode();
  });
}

void ShoppingCartViewController::clickDelAllButton() {
  // Works from the stored marks, so chosen rows that are not on screen are included. With nothing
  // chosen no question is asked.
  const std::vector<std::string> ids = cartChosenProductIds();
  if (!ids.empty()) removeMoreProduct(ids);
}

void ShoppingCartViewController::removeMoreProduct(const std::vector<std::string>& productIds) {
  showAlert("", "确认将这些宝贝删除？", "取消", {"确定"}, kDeleteAlertTag);
  // The ids are copied into the block: what gets deleted is what was chosen when the question
  // appeared.
  alert->configureBlockAlertViewBlock(fnd::weakly(self<ShoppingCartViewController>(), [productIds](auto p, int) {
    startLoading(*p);
    // The local rows leave with the store's answer even when the page goes first, unless the
    // member logged out meanwhile: the rows are then those of the member logged in since.
    std::weak_ptr<ShoppingCartViewController> weak = p;
    const std::string mid = LoginModel::storedMemberId();
    ShoppingModel::deleteProductAtShoppingCart(productIds, [weak, productIds, mid](bool success, const auto&) {
      const bool forMember = LoginModel::isStoredMember(mid);
      // Comes before the page's update below, which reads the local rows again and must no longer
      // find these.
      if (success && forMember) TZShoppingCartProduct::removeProductIDArray(productIds, [](bool) {});
      auto page = weak.lock();
      if (!page) return;
      stopLoading(*page);
      if (!success || !forMember) return;
      page->updateProductCartFromLocal();
      page->updateDelMoreButtonStatus();
      page->leaveEditMode();
      page->isAllSelectedStatus = false;
    });
  }));
}

// Undoes the lock set at the start of clickSettlementBtn; each way out of the settlement has to
// call it, or the button stays dead.
void ShoppingCartViewController::settled() { shoppingCartFooter->settlementBtn->setUserInteractionEnabled(true); }

void ShoppingCartViewController::clickSettlementBtn() {
  defaultPrice = {};
  isDefaultSelect = false;
  // Blocks a second tap while the shelf check is out, which could otherwise open the order page
  // twice.
  shoppingCartFooter->settlementBtn->setUserInteractionEnabled(false);
  // Preselection still untouched: the goods come from the goodsIdArr given at opening, not from
  // the stored marks, and go to the order page without the shelf check.
  if (isFirstVisit && SelectGoodsNumber >= 1) {
    TZShoppingCartProduct::Rows goods;
    if (goodsIdArr.is_array())
      for (const auto& dictionary : goodsIdArr)
        if (auto row = customClassWithProperties<TZShoppingCartProduct>(dictionary)) goods.push_back(row);
    pushOrderPage(goods);
    settled();
    return;
  }
  TZShoppingCartProduct::Rows goods;
  std::vector<std::string> ids;
  // Drops ids from an earlier check, so that the refresh button of a new alert removes only the
  // goods this check names.
  onsaleArray.clear();
  if (TZProductSelectStatus::getSelectedStatusTotal() > 0)
    for (const std::string& id : cartChosenProductIds())
      TZShoppingCartProduct::getShoppingCartInfo(id, [&](std::shared_ptr<TZShoppingCartProduct> row) {
        // A chosen id without its local row has nothing to settle.
        if (!row) return;
        // goods and ids grow together: the ids go to the shelf check, the rows to the order page.
        // Both must be filled by the time the loop ends, so this lookup too has to call back at
        // once.
        goods.push_back(row);
        ids.push_back(row->productId);
      });
  if (ids.empty()) {
    WSAlertCenter::defaultCenter().postAlertWithMessage(kCartNoChosenGoodsText);
    settled();
    return;
  }
  // A check answered after the member logged out is that member's: neither is the order page
  // opened with their goods nor are the goods it names taken out of the next member's cart.
  const std::string mid = LoginModel::storedMemberId();
  auto handle = ShoppingModel::onsaleProduct(
      ids,
      fnd::weakly(self<ShoppingCartViewController>(), [goods, mid](auto p, bool ok, std::optional<fnd::Value> off) {
        // Comes before all the checks, so the button works again whatever the answer is.
        p->settled();
        if (!LoginModel::isStoredMember(mid)) return;
        if (!ok) {
          p->showAlert("提示", "请下拉刷新购物车后，重新选择", "知道了", {}, kOffShelfFailedAlertTag);
          return;
        }
        // Some goods are off the shelf, so the order page is not opened. Their ids are kept for
        // the alert's second button, and their names make up the message: two goods A and B give
        // A, B and "已下架" on separate lines.
        if (off && off->is_array() && !off->empty()) {
          std::string message;
          for (const auto& entry : *off) {
            if (!entry.is_object()) continue;
            if (auto id = entry.find("productId"); id != entry.end()) p->onsaleArray.push_back(fnd::textForm(*id));
            if (auto name = entry.find("productNme"); name != entry.end() && !name->is_null())
              message += cartFieldText(fnd::textForm(*name));
            message += "\n";
          }
          p->showAlert("提示", message + "已下架", "取消", {"刷新"}, kOffShelfAlertTag);
          return;
        }
        p->pushOrderPage(goods);
      }));
  // Ties the request to the page, unlike the changes and deletions above, whose answers matter
  // after the page has gone.
  keep(RIAWebRequestLib::cancelling(handle));
}

void ShoppingCartViewController::pushOrderPage(const TZShoppingCartProduct::Rows& goods) {
  mall::open(*this, ShoppingOrderRoute{.goodsInfoArray = goods, .isGoodsDetails = false});
}

void ShoppingCartViewController::showAlert(const std::string& title, const std::string& message,
                                           const std::string& cancel, std::vector<std::string> others, long tag) {
  auto shown =
      ui::make<BlockAlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(self<ShoppingCartViewController>()),
                               cancel, std::move(others));
  // Set before the alert is shown, because clickedButtonAtIndex tells the alerts apart by their
  // tag.
  shown->tag = tag;
  // Only deletion alerts are remembered, since they are the ones that get a block attached after
  // showing.
  if (tag == kDeleteAlertTag) alert = shown;
  shown->show();
}

void ShoppingCartViewController::clickedButtonAtIndex(ui::AlertView& alertView, int index) {
  // Index 1 is the first button after cancel. Other buttons of a deletion alert end here without
  // running the block.
  if (alertView.tag == kDeleteAlertTag && index == 1) {
    if (auto* blockAlert = dynamic_cast<BlockAlertView*>(&alertView); blockAlert && blockAlert->blockAlertViewBlock)
      blockAlert->blockAlertViewBlock(index);
    return;
  }
  if (alertView.tag == kOffShelfAlertTag && index == 1 && !onsaleArray.empty()) {
    // Empties the member before removing anything, so a repeated click finds no ids, and the loop
    // runs over its own copy should a removal cause the page to reload.
    const std::vector<std::string> offShelf = std::exchange(onsaleArray, {});
    for (const std::string& id : offShelf) TZShoppingCartProduct::removeProductFromShoppingCart(id, [](bool) {});
    tableView->reloadData();
  }
}

// ---------------------------------------------------------------------------------------------
// Table

int ShoppingCartViewController::numberOfSectionsInTableView(ui::TableView&) {
  // One section per product, each with a single row; the product's header belongs to the same
  // section.
  return static_cast<int>(cartListArray.size());
}

int ShoppingCartViewController::numberOfRowsInSection(ui::TableView&, int section) { return listed(section) ? 1 : 0; }

std::optional<double> ShoppingCartViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  return ShoppingCartCell::kRowHeight;
}

std::shared_ptr<ui::TableViewCell> ShoppingCartViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ShoppingCartCell>(
      table.dequeueReusableCellWithIdentifier(ShoppingCartCell::kReuseIdentifier));
  // Targets and the tap recognizer are added at creation only. Adding them to a reused cell would
  // run the action several times per tap.
  if (!cell) {
    cell = ui::make<ShoppingCartCell>(ui::TableViewCellStyle::Default, ShoppingCartCell::kReuseIdentifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    // The row's controls find their section when they act: rows move as products leave.
    auto page = self<ShoppingCartViewController>();
    // Wraps one of the section methods as a button handler, so that plus, minus and delete share
    // the lookup of their row.
    auto onRow = [page](void (ShoppingCartViewController::*action)(int)) {
      return fnd::weakly(page, [action](auto p, ui::Control& sender) {
        if (auto section = cartSectionOf(sender, *p->tableView)) ((*p).*action)(*section);
      });
    };
    cell->plusButton->addTarget(this, onRow(&ShoppingCartViewController::clickPlusButton),
                                ui::ControlEvent::TouchUpInside);
    cell->reduButton->addTarget(this, onRow(&ShoppingCartViewController::clickReduButton),
                                ui::ControlEvent::TouchUpInside);
    cell->removeButton->addTarget(this, onRow(&ShoppingCartViewController::clickRemoveButton),
                                  ui::ControlEvent::TouchUpInside);
    cell->titleImageView->addGestureRecognizer(
        ui::make<ui::TapGestureRecognizer>(fnd::weakly(page, [](auto p, ui::GestureRecognizer& tap) {
          if (!tap.view()) return;
          if (auto section = cartSectionOf(*tap.view(), *p->tableView)) p->tapped(*section);
        })));
  }
  for (ui::View* tagged : std::initializer_list<ui::View*>{cell->plusButton.get(), cell->reduButton.get(),
                                                           cell->removeButton.get(), cell->titleImageView.get()})
    tagged->setTag(path.section);
  // Hides both parts as it fills the row, so the two lines that show the part for the current mode
  // have to follow it.
  if (auto product = listed(path.section)) cell->updateCellSubObjectInfo(*product);
  cell->editView->setHidden(!isEditStatus);
  cell->noEditView->setHidden(isEditStatus);
  return cell;
}

std::shared_ptr<ui::View> ShoppingCartViewController::viewForHeaderInSection(ui::TableView& table, int section) {
  auto header = std::dynamic_pointer_cast<CustomHeaderView>(
      table.dequeueReusableHeaderFooterViewWithIdentifier(kCartHeaderIdentifier));
  if (!header) {
    header = ui::make<CustomHeaderView>(kCartHeaderIdentifier, ui::Rect(0, 0, table.bounds().width(), kHeaderHeight));
    // The handler is stored in the button itself; a strong pointer there would make the button own
    // itself and never be freed.
    std::weak_ptr<OrderSelectBtn> button = header->selectedButton;
    header->selectedButton->addTarget(this,
                                      fnd::weakly(self<ShoppingCartViewController>(),
                                                  [button](auto p, ui::Control&) {
                                                    if (auto b = button.lock()) p->clickSelectedBtn(*b);
                                                  }),
                                      ui::ControlEvent::TouchUpInside);
  }
  // Renewed on each use, because a reused header may stand for another section, and
  // clickSelectedBtn finds the product by this tag.
  header->selectedButton->setTag(section);
  auto product = listed(section);
  header->titleLabel->setText(product ? cartFieldText(product->productName) : std::string());
  bool marked = false;
  if (isDefaultSelect && SelectGoodsNumber >= 1) {
    // With SelectGoodsNumber 2, sections 0 and 1 are ticked, the same rows applyPreselection sums
    // up.
    marked = section < SelectGoodsNumber;
    applyPreselection();
  } else {
    // Outside the preselection a row is ticked when all are, or when its own stored mark says so.
    marked = isAllSelectedStatus || (product && cartProductIsChosen(product->productId) && SelectGoodsNumber < 1);
  }
  // Flag and image are set together, since the next tap reads the flag to decide whether to add or
  // subtract the amount.
  header->selectedButton->isSelected = marked;
  header->selectedButton->showSelectionImage(marked);
  // Left out during the preselection, where the ticks are not taken from the stored marks that
  // this method counts.
  if (!(isDefaultSelect && SelectGoodsNumber >= 1)) updateFooterSelectStatus();
  return header;
}

void ShoppingCartViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
}

ui::TableViewCellEditingStyle ShoppingCartViewController::editingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  // Swiping to delete is offered in normal mode; in edit mode the rows show their own delete
  // button.
  return isEditStatus ? ui::TableViewCellEditingStyle::None : ui::TableViewCellEditingStyle::Delete;
}

void ShoppingCartViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                    ui::IndexPath path) {
  // Takes the same route as the delete button, so a swipe also asks for confirmation first.
  if (style == ui::TableViewCellEditingStyle::Delete) removeSingleProduct(path.section);
}

void registerCartScreens() {
  Router::implement<ShoppingCartRoute>([](const ShoppingCartRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<ShoppingCartViewController>();
    // The route's values are set before the page is handed out, as viewDidLoad and loadUI read
    // them to choose preselection and layout.
    page->fromItem = route.fromItem;
    page->SelectGoodsNumber = route.SelectGoodsNumber;
    // Anything but an array is ignored, and the page keeps its initial goodsIdArr.
    if (route.goodsIdArr.is_array()) page->goodsIdArr = route.goodsIdArr;
    return page;
  });
  // The launch's tab table makes the Cart tab's root by name.
  ScreenRegistry::registerRouteName<ShoppingCartRoute>("ShoppingCartViewController");
}

}  // namespace mall
