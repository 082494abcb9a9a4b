#pragma once
// Paying an order in Huabei instalments (storyboard "AboutVCStoryboard", identifier
// "HBStagingController"): the amount due and the interest-free note, the instalment choices the
// store offers for the order (terms, repayment and fee per term, total), one of them marked, an
// optional explanation above the list, and the pay button. The pay page opens it for the method
// "hb". A payment counts only when the payment manager has verified its signed result; then the
// pay-result page opens.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pay/OrderPayNewViewController.h"
#include "ordermodel/ShoppingOrderData.h"
#include "kit/BaseViewController.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

inline constexpr const char* kHBStagingHeaderNib = "HBStagingTableViewHeaderView";

// One instalment choice: its mark, terms, interest-free badge, repayment and fee per term, total.
class HBStagingCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "HBStagingCell";
  explicit HBStagingCell(std::string reuseIdentifier);
  // Fills the six outlets; the cell keeps no reference to the term.
  void setDataModel(const HbStagingNumberData& term);

  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::Label> StagingNum, FreeLabel, everyTermRepayment, everyFee, amount;
};

class HBStagingController : public BaseViewController,
                            public HBStagingInputs,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate {
 public:
  // Inputs (set by the pay page before the push).
  std::string orderSn, Price;
  std::shared_ptr<PaymentTypeData> data;
  void setData(std::shared_ptr<PaymentTypeData> d) override { data = std::move(d); }
  void setPrice(const std::string& price) override { Price = price; }
  void setOrderSn(const std::string& o) override { orderSn = o; }

  // The choices in the reply's order; the terms of the marked one (0: none); the explanation shown.
  std::vector<std::shared_ptr<HbStagingNumberData>> payArray;
  std::int64_t stagNum = 0;
  bool hedsdf = false;

  // Outlets of the scene.
  std::shared_ptr<ui::Label> orderAmount, freePrompt;
  std::shared_ptr<ui::Button> hbButton, payButton;
  std::shared_ptr<ui::TableView> tableView;

  void viewDidLoad() override;
  // Writes the interest-free note; the record is not kept.
  void setHbStagingModel(const HbStagingData& model);
  void loadStagingNumbers();
  // A row's choice button (tag 100 + row) marks that choice alone.
  void selecterType(ui::Button& sender);
  // Shows or hides the explanation above the list.
  void whatHuaBei();
  // Asks the store for the signed payment order of the marked choice and hands it to the payment
  // app; a tap while the store prepares one does nothing.
  void hbPayAction();
  bool isPaying() const { return paying_; }

  // "￥" and the amount with two decimals ("3999" → "￥3999.00", "3999.5" → "￥3999.50").
  static std::string amountDueText(const std::string& price);

  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(payArray.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 65; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return hedsdf ? 65 : 10; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int) override;
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override {
    table.deselectRowAtIndexPath(path, true);
  }

 private:
  bool paying_ = false;
};

// The scene of the instalment page and the explanation's nib.
void registerHBStagingScreens();

}  // namespace mall
