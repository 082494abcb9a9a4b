#pragma once
// Paying part of an order with a bound gift card: the member's cards usable for paying (expiry date
// and balance, one marked with a radio button), the pay password in the footer, "确定" to apply the
// marked card; "使用新卡" opens the new-card page and the footer's button the pay-password reset.
// The order confirmation page opens it with the cards, the index of the card used last time and
// itself; it hears back through "employNewCardNotification".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "giftcard/GiftCardModel.h"
#include "kit/BaseViewController.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

// The storyboard of the checkout's gift-card pages and the nib of the pay-password footer.
inline constexpr const char* kGiftCardAndHStoryboard = "GiftCardAndHStoryboard";
inline constexpr const char* kEmployNewCardScene = "EmployNewCardController";
inline constexpr const char* kForgetPasswordScene = "ForgetPasswordController";
inline constexpr const char* kPayPasswordFooterXib = "PayPasswordFooterXib";

// The pay-password footer: the password field and the forgot-password button.
class PayPasswordFooter : public ui::View {
 public:
  explicit PayPasswordFooter(const ui::Rect& frame);
  std::shared_ptr<ui::TextField> textField;
  std::shared_ptr<ui::Button> passwordButton;
};

class EmployCellDelegate {
 public:
  virtual ~EmployCellDelegate() = default;
  virtual void employButAction(ui::Button& sender) = 0;
};

// One usable card: its date, its balance and the radio button.
class MyGiftCardCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "myGiftCardCell";
  explicit MyGiftCardCell(std::string reuseIdentifier);
  void setModel(const MyGiftCardListModel& card);
  void employCard(ui::Button& sender);

  std::shared_ptr<ui::Label> timeLabel, priceLabel;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::View> line;
  std::weak_ptr<EmployCellDelegate> delegate;
};

class MyGiftCardController : public BaseViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::TextFieldDelegate,
                             public EmployCellDelegate {
 public:
  // Inputs, set before the push.
  void setMutableArr(std::vector<std::shared_ptr<MyGiftCardListModel>> cards) { mutableArr = std::move(cards); }
  void setSeleNum(std::optional<std::string> index) { seleNum = std::move(index); }
  std::vector<std::shared_ptr<MyGiftCardListModel>> mutableArr;
  std::optional<std::string> seleNum;
  // The order confirmation page that opened this one: the notification's object.
  std::weak_ptr<ui::ViewController> orderPage;

  // One mark per card, "1" marked, "0" not.
  std::vector<std::string> isSeleArr;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<PayPasswordFooter> footerView;
  std::shared_ptr<ui::Button> NewCard, submitButton;
  double transformY = 0;

  void viewDidLoad() override;
  void employButAction(ui::Button& sender) override;
  // Uses the marked card with the pay password; a tap while the store checks one does nothing
  // (the page waits, covered).
  void SubmitEmploy();
  void newCardAction();
  void forgetPasswordAction();
  void backAction(ui::Control* sender) override;
  void passwordKeyboardWillChange(const fnd::Notification& note);

  int numberOfRowsInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 45; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 95; }
  std::optional<double> heightForFooterInSection(ui::TableView&, int) override { return 50; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, int) override;
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override {
    table.deselectRowAtIndexPath(path, true);
  }
  bool textFieldShouldReturn(ui::TextField& field) override;

 private:
  // The footer, made once from its nib.
  PayPasswordFooter& footer();
  std::string footerText() const { return footerView ? footerView->textField->text() : std::string(); }
};

// The pay-password footer's nib and the card list's route (PayGiftCardsRoute).
void registerGiftCardCheckoutScreens();

}  // namespace mall
