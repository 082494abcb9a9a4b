#pragma once
// A new pay password for gift-card payments, after proving the member's phone with an SMS code
// (storyboard "GiftCardAndHStoryboard", identifier "ForgetPasswordController"). The phone field
// holds the member's bound mobile number, fixed, when there is one.
#include <cstdint>
#include <memory>
#include <string>

#include "kit/SmsCountdown.h"
#include "ui/controls.h"
#include "ui/view_controller.h"

namespace mall {

class ForgetPasswordController : public ui::ViewController {
 public:
  ForgetPasswordController();

  // Outlets of the scene.
  std::shared_ptr<ui::TextField> phoneTextField, captchaTextField, passwordNew, againPassword;
  std::shared_ptr<ui::Button> button, captchaButton;

  std::int32_t timerNum() const { return countdown_.timerNum; }
  const std::shared_ptr<fnd::Timer>& timer() const { return countdown_.timer; }

  void viewDidLoad() override;
  // The send-code button: an 11-character number starts the countdown and asks for a code.
  void captchaButtonAction();
  void timerScheduleAction(std::int32_t left);
  // The reset button: checks the four fields in order and sends the new password.
  void resettingButtonAction();

 private:
  SmsCountdown countdown_;
};

void registerForgetPasswordScene();

}  // namespace mall
