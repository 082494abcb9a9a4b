/*
 * Builds the page that resets the pay password and runs its two requests. The first button asks
 * for an SMS code and starts a countdown shown on that button; the second checks the four fields
 * and sends the new password. The code request is tied to the page, whereas the reset carries on
 * without it and touches the page only if it still exists. The scene has to fill the outlets
 * before viewDidLoad uses them.
 */
#include "giftcard/ForgetPasswordController.h"

#include "foundation/lifetime.h"
#include "foundation/text.h"
#include "giftcard/CardPasswordField.h"
#include "giftcard/GiftCardModel.h"
#include "giftcard/MyGiftCardController.h"
#include "giftcard/SmsCodeButton.h"
#include "kit/Tools.h"
#include "network/LoginModel.h"
#include "network/TZLoginUser.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {

const ui::Color kResetBlue = ui::Color::rgb255(32, 150, 243);

std::shared_ptr<ui::TextField> resetField(double y, double width, const std::string& placeholder) {
  return giftCardField(ui::Rect(15, y, width, 44), placeholder);
}

}  // namespace

void registerForgetPasswordScene() {
  ui::Storyboard::registerController(kGiftCardAndHStoryboard, kForgetPasswordScene, [] {
    auto page = ui::make<ForgetPasswordController>();
    const double W = ui::Screen::main().bounds().width();
    page->phoneTextField = resetField(20, W - 30, "请输入手机号");
    page->phoneTextField->keyboardType = ui::KeyboardType::NumberPad;
    // Narrower than the other fields to leave room for the code button. On a screen 375 wide the
    // field spans 15 to 255 and the button 265 to 360, which keeps the margin of 15 on the right.
    page->captchaTextField = resetField(74, W - 135, "请输入验证码");
    page->captchaTextField->keyboardType = ui::KeyboardType::NumberPad;
    page->captchaTextField->textContentType = ui::TextContentType::OneTimeCode;
    page->passwordNew = resetField(128, W - 30, "请输入新支付密码");
    page->againPassword = resetField(182, W - 30, "请再次输入新支付密码");
    for (const auto& field : {page->passwordNew, page->againPassword}) field->setSecureTextEntry(true);
    // Centred on the code field beside it: 74 + 44 / 2 and 81 + 30 / 2 both give 96.
    page->captchaButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(W - 110, 81, 95, 30));
    page->captchaButton->setTitle("获取验证码", ui::ControlState::Normal);
    page->captchaButton->setTitleColor(kResetBlue, ui::ControlState::Normal);
    page->button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(15, 250, W - 30, 44));
    page->button->setTitle("确认修改", ui::ControlState::Normal);
    page->button->setBackgroundColor(kResetBlue);
    return std::static_pointer_cast<ui::ViewController>(page);
  });
}

// The callback captures plain this: countdown_ belongs to the page, and a shared pointer to the
// page held in there would keep the page alive.
ForgetPasswordController::ForgetPasswordController()
    : countdown_([this](std::int32_t left) { timerScheduleAction(left); }) {
  setTitle("重置支付密码");
}

void ForgetPasswordController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  for (const auto& field : {phoneTextField, captchaTextField, passwordNew, againPassword}) view()->addSubview(field);
  // The code goes to the member's bound number: filled in and fixed.
  if (auto member = LoginModel::getLoginUserInfoFromLocal(); member && !member->mobile.empty()) {
    // Has to happen before the countdown is resumed below, because that call takes the number from
    // this field. Without a stored number the field stays empty and open for typing.
    phoneTextField->setText(member->mobile);
    phoneTextField->setEnabled(false);
  }
  // A code sent from this page before it was last closed still counts down: the store refuses
  // another until then.
  resumeSmsCodeCountdown(GiftCardModel::payPasswordCode(), phoneTextField->text(), *captchaButton, countdown_);
  Tools::setView(*button, 4, 0, ui::Color::clearColor());
  Tools::setView(*captchaButton, 2, 0, ui::Color::clearColor());
  captchaButton->addTarget(this, [this](ui::Control&) { captchaButtonAction(); }, ui::ControlEvent::TouchUpInside);
  button->addTarget(this, [this](ui::Control&) { resettingButtonAction(); }, ui::ControlEvent::TouchUpInside);
  view()->addSubview(captchaButton);
  view()->addSubview(button);
}

void ForgetPasswordController::captchaButtonAction() {
  const std::string mobile = phoneTextField->text();
  // A refused start ends here, so no code is requested. The record passed must be the one
  // viewDidLoad resumes from, or a reopened page would not pick up the running countdown.
  if (!startSmsCodeCountdown(mobile, *captchaButton, countdown_, GiftCardModel::payPasswordCode())) return;
  // The number was read once above, so the countdown and the request use the same one even if the
  // field changes.
  keep(fnd::cancelling(GiftCardModel::forgetPayPasswordCaptcha(mobile, smsCodeSent)));
}

// Called by countdown_ with what is left of the count; the look of the button for that value is
// decided in showSmsCodeCountdown.
void ForgetPasswordController::timerScheduleAction(std::int32_t left) { showSmsCodeCountdown(*captchaButton, left); }

// Checks run from top to bottom and stop at the first empty field, before the spinner appears, so
// a refused tap leaves nothing to undo.
void ForgetPasswordController::resettingButtonAction() {
  if (phoneTextField->text().empty()) return Tools::alertWithMessage("请填写您的手机号");
  if (captchaTextField->text().empty()) return Tools::alertWithMessage("请填写验证码");
  if (passwordNew->text().empty()) return Tools::alertWithMessage("请填写新密码");
  if (againPassword->text().empty()) return Tools::alertWithMessage("请填确认密码");
  // The store keeps pay passwords in upper case.
  const fnd::Value parameters = {{"mobileNum", phoneTextField->text()},
                                 {"captcha", captchaTextField->text()},
                                 {"newPwd", fnd::uppercase(passwordNew->text())},
                                 {"confirmPwd", fnd::uppercase(againPassword->text())}};
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  // The member's new pay password goes on when the page is left first; only the page's own
  // update ends with it.
  std::weak_ptr<ForgetPasswordController> weak = self<ForgetPasswordController>();
  GiftCardModel::PayPasswordAmend(
      parameters,
      [weak](bool ok) {
        // Locked once and held to the end of the callback, so the page can't vanish between hiding
        // the spinner and popping. It is null when the page has gone.
        auto p = weak.lock();
        if (p) sdk::ProgressHUD::hideAllHUDsForView(*p->view(), true);
        if (!ok) return;  // the store's message was shown; the texts stay
        // Shown even when the page has gone, since the password was changed all the same. That is
        // why this callback takes a weak pointer and tests it itself, unlike the no-reply one
        // below.
        Tools::alertWithMessage("修改支付密码成功!");
        // Both a page that is gone and one outside a navigation stack give null here, and then
        // nothing is popped.
        if (auto* nav = p ? p->navigationController() : nullptr) nav->popViewControllerAnimated(true);
      },
      // No reply: the spinner goes, the page stays for another try.
      fnd::weakly(self<ForgetPasswordController>(),
                  [](auto p) { sdk::ProgressHUD::hideAllHUDsForView(*p->view(), true); }));
}

}  // namespace mall
