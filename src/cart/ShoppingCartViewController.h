#pragma once
// The Cart tab's root screen (also pushed by the product page with fromItem 1, and by the order
// list's buy-again action with SelectGoodsNumber and goodsIdArr). Shown only to a logged-in
// member: otherwise it pushes the login page over itself. It lists the server cart one product a
// section, mirrors it into the local cart rows, keeps the check marks in the selection table,
// totals the chosen products, and edits quantities, deletes and settles into the order page.
//
// Where the list comes from: the last server list, or all local rows whenever the local cart
// table changes (after the first list reply the page observes it), until the next load.
#include "core/NotificationNames.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cart/TZShoppingCartProduct.h"
#include "foundation/lifetime.h"
#include "foundation/numbers.h"
#include "foundation/value.h"
#include "kit/BaseViewController.h"
#include "ui/alert.h"
#include "ui/table_view.h"

namespace sdk {
class RefreshHeader;
}

namespace mall {

class BlockAlertView;
class EmptyShoppingCartView;
class OrderSelectBtn;
class ShoppingCartFooter;


class ShoppingCartViewController : public BaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::AlertViewDelegate {
 public:
  static constexpr long kDeleteAlertTag = 111, kOffShelfAlertTag = 512, kOffShelfFailedAlertTag = 520;
  static constexpr double kHeaderHeight = 38, kFooterBarHeight = 48, kTotalsDelay = 0.5;

  // Inputs, set before the page is pushed.
  std::int32_t fromItem = 0;                    // 1: pushed from the product page
  std::int64_t SelectGoodsNumber = 0;           // buy-again: the first this many sections are pre-chosen
  fnd::Value goodsIdArr = fnd::Value::array();  // buy-again: the order's product dictionaries

  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::Label> titleLabel;  // "总共N件商品"
  std::shared_ptr<ShoppingCartFooter> shoppingCartFooter;
  std::shared_ptr<EmptyShoppingCartView> emptyView;
  std::shared_ptr<ui::Button> rightButton;  // "编辑" / "完成"
  std::shared_ptr<sdk::RefreshHeader> refreshHeader;
  std::shared_ptr<BlockAlertView> alert;  // the pending delete confirmation

  TZShoppingCartProduct::Rows cartListArray;
  std::vector<std::string> onsaleArray;                    // off the shelf at the last settle
  fnd::Value tempNumberProductDic = fnd::Value::object();  // product id -> quantity text, not yet sent
  fnd::Money totalPrice, tempChangePrice, defaultPrice;
  std::int64_t productTotal = 0;
  bool isEditStatus = false, isAllSelectedStatus = false, isLoginPop = false, isRequestData = false,
       isDefaultSelect = false, isFirstVisit = false;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  // Passes the flag to the table as well.
  void setEditing(bool editing, bool animated);

  // ---- loading, marks and totals ----
  void initCart();
  void loadUI();
  void setupRefresh();
  void headerRereshingForCart();
  void updateCartData();
  // The first load got no usable answer: the failure panel over the table, with "重新加载".
  void showLoadFailure();
  void showEmpty();
  void updateProductCartFromLocal();
  void reloadTableCart();
  void statisticalTotal();
  // Moves the item count by `delta` and rewrites the line "总共N件商品".
  void updateProductTotal(std::int64_t delta);
  // Writes the footer amount "总计：¥…".
  void getSelectedPrice(fnd::Money amount);
  void updateFooterSelectStatus();
  void setFooterSelectStatus(bool selected);
  void updateDelMoreButtonStatus();
  void clickSelectedBtn(OrderSelectBtn& button);
  void btnStatusUpdate(OrderSelectBtn& button);
  void clickSelectAllBtn();
  void selectAllProduct(bool selected);
  void tapped(int section);
  void clickGoToHomePage();
  void loginSuccess();
  void logoutSuccess();
  void commitOrderSuccess();
  // Reloads the list from the local rows and recounts the badge.
  void productCartChange();
  // Shows the local rows and sets the "全选" mark from the stored selection (no sender yet).
  void updateSelectedStatus();

  // ---- editing, deleting, settling ----
  void editStatusClick();
  void clickPlusButton(int section);
  void clickReduButton(int section);
  void clickRemoveButton(int section);
  void removeSingleProduct(int section);
  void changeProductNumber();
  void clickDelAllButton();
  void removeMoreProduct(const std::vector<std::string>& productIds);
  void clickSettlementBtn();

  // ---- table and alerts ----
  int numberOfSectionsInTableView(ui::TableView&) override;
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return kHeaderHeight; }
  std::optional<double> heightForFooterInSection(ui::TableView&, int) override { return 8; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  bool canEditRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return !isEditStatus; }
  ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&, ui::IndexPath) override {
    return "删除";
  }
  void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, ui::IndexPath) override;
  void clickedButtonAtIndex(ui::AlertView& alertView, int index) override;

 private:
  std::shared_ptr<TZShoppingCartProduct> listed(int section) const;
  // While the buy-again pre-selection holds: its amount becomes the chosen amount.
  void applyPreselection();
  // Deletes one product on the server, then from the list and the local rows.
  void removeProduct(const std::shared_ptr<TZShoppingCartProduct>& product);
  void leaveEditMode();
  void pushOrderPage(const TZShoppingCartProduct::Rows& goods);
  void showAlert(const std::string& title, const std::string& message, const std::string& cancel,
                 std::vector<std::string> others, long tag);
  void settled();

  std::weak_ptr<ui::ViewController> login_;  // the login page this screen pushed
  fnd::Subscription listRequest_, cartObserver_;
};

// Registers the Cart screens by class name ("ShoppingCartViewController").
void registerCartScreens();

}  // namespace mall
