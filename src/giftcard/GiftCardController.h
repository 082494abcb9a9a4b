#pragma once
// "礼品卡": the gift cards bound to the member's account, usable cards first, with the header of
// columns, "绑定新卡" and the rules. Pushed by the member centre; every appearance loads the list
// anew. An empty list shows the empty state in place of the table.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/lifetime.h"
#include "giftcard/GiftCardModel.h"
#include "kit/BaseViewController.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

// The page's header (nib "GiftCardListHeardXib"): the picture and the available amount.
class GiftCardListHeadView : public ui::View {
 public:
  static constexpr const char* kNib = "GiftCardListHeardXib";
  using ui::View::View;
  std::shared_ptr<ui::ImageView> MarkImage;
  std::shared_ptr<ui::Label> AvailableAmount;
};

// The four columns shared by the list header and every row, for the current screen: x of each
// column inside the white strip, and the widths (the date column is always 72 wide).
struct GiftCardColumns {
  double x[4] = {0, 0, 0, 0};
  double width[4] = {0, 0, 0, 0};
  // x of the row's arrow inside the strip.
  double arrowX = 0;
  static GiftCardColumns forScreen();
};

// A white strip 15 from the left and W - 30 wide with the list's border; `height` high at `y`.
std::shared_ptr<ui::View> giftCardStrip(double y, double height);

class GiftCardTableCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "giftCardCell";
  explicit GiftCardTableCell(std::string reuseIdentifier = kReuseIdentifier);
  std::shared_ptr<ui::Label> timeLabel, priceLabel, balanceLabel, stateLabel;
  std::shared_ptr<ui::ImageView> image;
  // Fills the texts, the arrow and the text colours from the card (the record is not kept).
  void setModel(const GiftCardTableModel& model);
};

class GiftCardController : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::vector<std::shared_ptr<GiftCardTableModel>> mutableArr;
  // The last reply's "totalNum": kept, not shown.
  std::optional<fnd::Value> amount;
  bool isHaveCard = false;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::View> notCard;
  std::shared_ptr<GiftCardListHeadView> headView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void addRightBut();
  void requestGiftCardData();
  // Takes in an accepted list reply: usable cards first, each part in reply order.
  void takeGiftCardList(std::vector<std::shared_ptr<GiftCardTableModel>> cards, std::optional<fnd::Value> totalNum);
  // Shows the table for a list with cards, the empty state for an empty one.
  void addGiftCardList();
  void addNotCardView();
  std::shared_ptr<ui::View> addHeaderView(ui::TableView& table);
  void ruleAction(ui::Control* sender);
  void BindingNewCard(ui::Control* sender);

  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 70; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 176; }
  std::optional<double> heightForFooterInSection(ui::TableView&, int) override { return 50; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, int) override;
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;

 private:
  // "绑定新卡" at the frame, in the empty state or the table's footer.
  std::shared_ptr<ui::Button> bindNewCardButton(const ui::Rect& frame);
  // The header view of the nib, framed 0, 0, W, 129, kept in headView.
  std::shared_ptr<GiftCardListHeadView> loadHeadView();
  std::shared_ptr<GiftCardListHeadView> emptyHead_;
  fnd::Subscription listRequest_;  // the list on its way; a later appearance asks in its place
};

// The header nib, registered once by the gift-card screens.
void registerGiftCardListHeadNib();

}  // namespace mall
