#pragma once
// Paying part of an order with a gift card that is not in the member's list (storyboard
// "GiftCardAndHStoryboard", identifier "EmployNewCardController"): the card password in groups of
// four, the pay password and whether to bind the card to the account. An accepted card goes to the
// order confirmation page through "employNewCardNotification".
#include <cstdint>
#include <memory>
#include <string>

#include "kit/BaseViewController.h"
#include "ui/controls.h"

namespace mall {

class EmployNewCardController : public BaseViewController, public ui::TextFieldDelegate {
 public:
  // Outlets of the scene.
  std::shared_ptr<ui::TextField> Password, payPassword;
  std::shared_ptr<ui::Button> isBindingBut, ForgetPassword, DetermineBut;
  // 1: bind the card to the member's account after use.
  std::int32_t bindFlag = 0;
  // The order confirmation page this page reports to (the opener's input).
  std::weak_ptr<ui::ViewController> orderPage;

  void viewDidLoad() override;
  void isBindingAction(ui::Button& sender);
  void ForgetPasswordAction();
  // Sends the card; a tap while the store checks one does nothing (the page waits, covered).
  void DetermineAction();
  void fingerTapped();
  bool shouldChangeCharactersInRange(ui::TextField& field, ui::Range range, const std::string& replacement) override;
};

// The scene of the storyboard and the route NewGiftCardRoute.
void registerEmployNewCardScene();

}  // namespace mall
