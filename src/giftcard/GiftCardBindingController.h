#pragma once
// Binding a gift card to the member's account (storyboard "GiftCardStoryboard", identifier
// "GiftCardBindingController"): the card password in groups of four, the mobile number (the
// member's bound number, fixed, when there is one) and the SMS code the store sends to it. A
// binding the store accepts says "绑定礼品卡成功" and returns to the list.
#include <cstdint>
#include <memory>
#include <string>

#include "kit/BaseViewController.h"
#include "kit/SmsCountdown.h"
#include "ui/controls.h"

namespace mall {

class GiftCardBindingController : public BaseViewController, public ui::TextFieldDelegate {
 public:
  static constexpr const char* kStoryboard = "GiftCardStoryboard";
  static constexpr const char* kIdentifier = "GiftCardBindingController";

  GiftCardBindingController();

  // Outlets of the storyboard scene.
  std::shared_ptr<ui::TextField> passwardTextField, phoneTextField, captchaTextField;
  std::shared_ptr<ui::Button> button, bindinBut;

  std::int32_t timerNum() const { return countdown_.timerNum; }
  const std::shared_ptr<fnd::Timer>& timer() const { return countdown_.timer; }

  void viewDidLoad() override;
  void fingerTapped();
  bool shouldChangeCharactersInRange(ui::TextField& field, ui::Range range, const std::string& replacement) override;
  // The code button: an 11-character number starts the countdown and asks for a code.
  void AcquireCaptcha(ui::Button* sender);
  void timerScheduleAction(std::int32_t left);
  // The bind button: checks the fields in order and sends the binding.
  void bindingAction(ui::Button* sender);

 private:
  SmsCountdown countdown_;
};

// The scene of the storyboard, registered once by the gift-card screens.
void registerGiftCardStoryboard();

}  // namespace mall
