#pragma once
// "礼品卡详情": one card's six rows of data and, under "历史操作", its history of uses, which the
// arrow opens and closes. The detail is asked for once, when the page loads.
#include <memory>
#include <string>
#include <vector>

#include "giftcard/GiftCardModel.h"
#include "kit/BaseViewController.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

// A data row (layout "GiftCardDetailsCell1"): title and value.
class GiftCardDetailsCell1 : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "GiftCardDetailsCell1";
  explicit GiftCardDetailsCell1(std::string reuseIdentifier = kIdentifier);
  std::shared_ptr<ui::Label> TitleLabel, ContentLabel;
};

// A history row (layout "GiftCardDetailsCell2"): date, order number and amount.
class GiftCardDetailsCell2 : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "GiftCardDetailsCell2";
  explicit GiftCardDetailsCell2(std::string reuseIdentifier = kIdentifier);
  std::shared_ptr<ui::Label> timeLabel, orderNumLab, amountLabel;
  // Maps one history entry and fills the labels.
  void setDiction(const fnd::Value& entry);
};

// "￥" and an amount text followed by ".00", where an amount with a fraction shows its two
// decimals ("100" -> "￥100.00", "99.5" -> "￥99.50").
std::string giftCardYuanText(const std::string& amount);

class GiftCardDetailsController : public BaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
 public:
  void setGiftCard(std::shared_ptr<GiftCardTableModel> card) { giftCard = std::move(card); }

  std::shared_ptr<GiftCardTableModel> giftCard;
  std::shared_ptr<GiftCardDetailsModel> detailsModel;
  std::vector<std::string> titleArr;
  bool isShowCell = false;
  std::shared_ptr<ui::TableView> tableView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void requestDetailsData(const std::string& cardNumber);
  // The arrow: opens or closes the history.
  void showSecondSection(ui::Button* sender);
  // The value of data row `row` (0-5) for the current record; empty before one arrives.
  std::string contentText(int row) const;

  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;

 private:
  std::vector<fnd::Value> logs() const;
};

}  // namespace mall
