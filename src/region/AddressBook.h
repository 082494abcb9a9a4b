#pragma once
// The address book "选择收货地址": the member's addresses with a check mark on the default one; a
// tap makes an address the default, a swipe to the left shows a row's "删除" button (one row at
// a time), "新建地址" opens the editor. The list comes from the server unless the opener hands
// one in, and follows "OperatingAddressSuccess".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/lifetime.h"
#include "region/AddressModel.h"
#include "kit/BaseViewController.h"
#include "services/refresh_header.h"
#include "ui/controls.h"
#include "ui/gesture.h"
#include "ui/table_view.h"

namespace mall {

class AddressInfoCell;
class AddressBaseViewController;

// How a row talks to its page.
class AddressInfoCellDelegate {
 public:
  virtual ~AddressInfoCellDelegate() = default;
  virtual void contextMenuDidShowInCell(AddressInfoCell& cell) = 0;
  virtual void contextMenuWillHideInCell(AddressInfoCell& cell) = 0;
  virtual void contextMenuDidHideInCell(AddressInfoCell& cell) = 0;
  virtual void contextMenuWillShowInCell(AddressInfoCell& cell) = 0;
  virtual bool shouldShowMenuOptionsViewInCell(AddressInfoCell& cell) = 0;
  virtual void contextMenuCellDidSelectDeleteOption(AddressInfoCell& cell) = 0;
  virtual void contextMenuCellDidSelectMoreOption(AddressInfoCell& cell) = 0;
};

// A transparent view that hands its hit tests to its delegate.
class MenuOverlayView : public ui::View {
 public:
  std::weak_ptr<AddressBaseViewController> delegate;
  std::shared_ptr<ui::View> hitTest(ui::Point p) override;
};

// One address: a white card 76 points high that slides left over its "删除" button.
class AddressInfoCell : public ui::TableViewCell, public ui::GestureRecognizerDelegate {
 public:
  static constexpr double kCardHeight = 76;
  static constexpr double kDeleteWidth = 74;
  static constexpr double kOpenSpeed = 100;  // points a second that decide at once

  static std::shared_ptr<AddressInfoCell> make(const std::string& reuseIdentifier);
  AddressInfoCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  void setAddressListObj(const std::shared_ptr<AddressSingleData>& address);
  // Moves the card to rest closed (hidden) or open, then tells the delegate and runs `done`.
  void setMenuOptionsViewHidden(bool hidden, bool animated, std::function<void()> done);
  bool isContextMenuHidden() const { return contextMenuHidden; }
  void handlePan(ui::PanGestureRecognizer& pan);
  void deleteButtonTapped();
  double contextMenuWidth() const { return kDeleteWidth; }
  double getContentSizeWeight(const std::string& text, double fontSize) const;

  void prepareForReuse() override;
  void layoutSubviews() override;
  void setSelected(bool selected, bool animated = false) override;
  void setHighlighted(bool highlighted, bool animated = false) override;
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& g) override;

  std::shared_ptr<ui::View> actualContentView, contextMenuView;
  std::shared_ptr<ui::Button> deleteButton;
  std::shared_ptr<ui::ImageView> selectedImageView;
  std::shared_ptr<ui::Label> titleLabel, telLabel, addressInfoLabel, lineLabel;
  bool contextMenuHidden = true;
  bool shouldDisplayContextMenuView = false;
  double initialTouchPositionX = 0;
  std::string deleteButtonTitle = "删除";
  bool editable = true;
  double menuOptionButtonTitlePadding = 25;
  double menuOptionsAnimationDuration = 0.3;
  double bounceValue = 30;
  std::weak_ptr<AddressInfoCellDelegate> delegate;
  std::shared_ptr<ui::Button> selectedButton;
  bool isCurrentCellStatus = false;

 private:
  void setUpPan();
  void makeDeleteButton();
  std::shared_ptr<ui::PanGestureRecognizer> pan_;
  std::uint64_t menuMoves_ = 0;  // the latest move of the card, whose end alone counts
};

// A list page whose rows can show a delete button, one at a time.
class AddressBaseViewController : public BaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public AddressInfoCellDelegate {
 public:
  void viewDidLoad() override;

  void contextMenuDidShowInCell(AddressInfoCell& cell) override;
  void contextMenuWillHideInCell(AddressInfoCell& cell) override;
  void contextMenuDidHideInCell(AddressInfoCell& cell) override;
  void contextMenuWillShowInCell(AddressInfoCell& cell) override;
  bool shouldShowMenuOptionsViewInCell(AddressInfoCell& cell) override;
  void contextMenuCellDidSelectDeleteOption(AddressInfoCell& cell) override;
  void contextMenuCellDidSelectMoreOption(AddressInfoCell&) override {}

  void hideMenuOptionsAnimated(bool animated);
  void setCustomEditing(bool editing);
  // What a touch at `point` (the page view's coordinates) reaches while a row shows its menu: the
  // row's own views, else the overlay, which closes the menu and takes the touch.
  std::shared_ptr<ui::View> overlayView(MenuOverlayView& overlay, ui::Point point);
  bool shouldHighlightRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

  std::shared_ptr<ui::TableView> tableView;
  std::weak_ptr<AddressInfoCell> cellDisplayingMenuOptions;
  std::shared_ptr<MenuOverlayView> overlay;
  bool customEditing = false;
  bool customEditingAnimationInProgress = false;
  bool shouldDisableUserInteractionWhileEditing = false;
  std::shared_ptr<ui::BarButtonItem> editBarButtonItem, doneBarButtonItem;
};

class AddressInfoCtr : public AddressBaseViewController {
 public:
  static constexpr double kRowHeight = 88;
  static constexpr double kReloadDelay = 0.5;

  void setAddressList(AddressList list) { addressList = std::move(list); }
  void setDefaultID(std::string id) { defaultID = std::move(id); }

  void viewDidLoad() override;
  void loadUI();
  void loadPromptView();
  void setupRefresh();
  void headerRereshingForAddress();
  void getUserAddressInfo();
  void reloadTableCart();
  void addAddressInfo();
  void addressOperatingSuccess(const fnd::Notification& note);
  void createHeadViewForTable();

  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(userAddressInfoArray.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  void contextMenuCellDidSelectDeleteOption(AddressInfoCell& cell) override;
  void contextMenuCellDidSelectMoreOption(AddressInfoCell& cell) override;

  AddressList userAddressInfoArray;
  std::shared_ptr<AddressSingleData> selectedObj;
  std::shared_ptr<ui::Button> addAddress;
  bool isRefresh = true;
  std::shared_ptr<ui::View> addPromptView;
  std::shared_ptr<sdk::RefreshHeader> refreshHeader;
  std::string defaultID;
  AddressList addressList;

 private:
  // Presents the editor (add mode, or edit mode for `record`).
  void presentEditor(const std::shared_ptr<AddressSingleData>& record);
  void afterDelay(std::function<void(AddressInfoCtr&)> step);
  fnd::Subscription broadcast_;
};

}  // namespace mall
