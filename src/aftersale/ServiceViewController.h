#pragma once
// "售后服务": the member's orders (all of them, or one when `orderSn` is set) as sections and
// their items as rows, each with its apply button. A row whose item still has a quantity open
// asks the store for the application page and opens the form; otherwise the after-sales notice
// shows. The bottom buttons open the progress list and the after-sales policy; the bar holds the
// chat and the more-menu. Pulling down loads the list again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "aftersale/AftermarketModel.h"
#include "kit/BaseViewController.h"
#include "services/refresh_header.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

class ServiceVCCell;

// The cell's delegate: told which cell's apply button was tapped.
class ServiceTableDelegate {
 public:
  virtual ~ServiceTableDelegate() = default;
  virtual void pushServiceDetails(ServiceVCCell& cell) = 0;
};

class ServiceVCCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "ServiceVCCell";
  static constexpr double kRowHeight = 126;
  explicit ServiceVCCell(std::string reuseIdentifier = kReuseIdentifier);

  std::shared_ptr<ui::ImageView> productImage;
  std::shared_ptr<ui::Label> productTitle, productCost, proNumber;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<CustomerDetailsModel> model;
  std::weak_ptr<ServiceTableDelegate> delegate;

  void setModel(std::shared_ptr<CustomerDetailsModel> item);
  void pushService();
};

class ServiceViewController : public BaseViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ServiceTableDelegate {
 public:
  static constexpr const char* kStoryboard = "PayAboutStoryboard";
  static constexpr const char* kIdentifier = "ServiceViewCon";

  std::optional<std::string> orderSn;
  std::vector<std::shared_ptr<CustomerTableModel>> mutableArr;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::Button> progressBut, aftermarketBut;
  std::shared_ptr<sdk::RefreshHeader> refreshHeader;
  bool butIsSelect = false;

  void setOrderSn(std::optional<std::string> sn) { orderSn = std::move(sn); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void requestDatas(bool showHud);
  void detailsData(const fnd::Value& parameters);
  void addAlertView();
  void footProgress();
  void footAftermarket();
  void SmileAction();
  void ellipsisAction();

  // Starts an application for the item at `path` (the notice when nothing is open).
  void startApplication(ui::IndexPath path);
  void pushServiceDetails(ServiceVCCell& cell) override;

  int numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int>(mutableArr.size()); }
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override {
    return ServiceVCCell::kRowHeight;
  }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 40; }
  std::optional<double> heightForFooterInSection(ui::TableView&, int) override { return 10; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, int) override;
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  void scrollViewWillBeginDragging(ui::ScrollView&) override;

 private:
  std::shared_ptr<CustomerDetailsModel> itemAt(ui::IndexPath path) const;
  std::shared_ptr<ui::Button> bottomButton(double x, const char* title, void (ServiceViewController::*action)());
  fnd::Subscription detailsRequest_;  // the item tapped last: its form is the one that opens
  fnd::Subscription listRequest_;     // the list asked for last: an earlier answer is not waited for
};

}  // namespace mall
