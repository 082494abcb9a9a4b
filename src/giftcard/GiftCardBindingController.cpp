/*
 * Builds the page that binds a gift card to the account and runs its requests. The code button
 * starts the countdown and asks for an SMS code for the number in the phone field; the bind button
 * checks the three fields and sends them. The code request is tied to the page, while a binding
 * under way finishes even if the page is left, and its callback updates the page only if it still
 * exists. Edits of the card password pass through the shared grouping rule, which needs this page
 * as the field's delegate.
 */
#include "giftcard/GiftCardBindingController.h"

#include "foundation/lifetime.h"
#include "foundation/text.h"
#include "giftcard/CardPasswordField.h"
#include "giftcard/GiftCardModel.h"
#include "giftcard/SmsCodeButton.h"
#include "kit/Tools.h"
#include "network/LoginModel.h"
#include "network/TZLoginUser.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/gesture.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {

const ui::Color kBindingBlue = ui::Color::rgb255(33, 150, 243);

// Spans the screen less 15 on each side; the code field is made narrower afterwards.
std::shared_ptr<ui::TextField> bindingField(double y, const std::string& placeholder) {
  return giftCardField(ui::Rect(15, y, ui::Screen::main().bounds().width() - 30, 44), placeholder);
}

}  // namespace

void registerGiftCardStoryboard() {
  ui::Storyboard::registerController(GiftCardBindingController::kStoryboard, GiftCardBindingController::kIdentifier,
                                     [] {
                                       auto page = ui::make<GiftCardBindingController>();
                                       const double W = ui::Screen::main().bounds().width();
                                       page->passwardTextField = bindingField(20, "请输入卡密码");
                                       page->passwardTextField->textContentType = ui::TextContentType::Password;
                                       page->phoneTextField = bindingField(74, "请输入手机号");
                                       page->phoneTextField->keyboardType = ui::KeyboardType::NumberPad;
                                       page->captchaTextField = bindingField(128, "请输入验证码");
                                       // Replaces the full width from bindingField to make room
                                       // for the code button. With W = 375 the field ends at 15 +
                                       // 240 = 255 and the button starts at 265.
                                       page->captchaTextField->setFrame(ui::Rect(15, 128, W - 135, 44));
                                       page->captchaTextField->keyboardType = ui::KeyboardType::NumberPad;
                                       page->captchaTextField->textContentType = ui::TextContentType::OneTimeCode;
                                       // The offset of 7 from the field's top centres the button
                                       // on it: (44 - 30) / 2 = 7, so 128 + 7 = 135.
                                       page->button = ui::make<ui::Button>(ui::ButtonType::Custom,
                                                                           ui::Rect(W - 110, 135, 95, 30));
                                       page->button->setTitle("获取验证码", ui::ControlState::Normal);
                                       page->button->setTitleColor(kBindingBlue, ui::ControlState::Normal);
                                       page->bindinBut = ui::make<ui::Button>(ui::ButtonType::Custom,
                                                                              ui::Rect(15, 200, W - 30, 44));
                                       page->bindinBut->setTitle("绑定", ui::ControlState::Normal);
                                       page->bindinBut->setBackgroundColor(kBindingBlue);
                                       // The cast gives the lambda the base pointer as its return
                                       // type, in place of the concrete page's.
                                       return std::static_pointer_cast<ui::ViewController>(page);
                                     });
}

// Plain this is enough here, as countdown_ is a member of the page; a shared pointer stored in it
// would make the page own itself.
GiftCardBindingController::GiftCardBindingController()
    : countdown_([this](std::int32_t left) { timerScheduleAction(left); }) {}

void GiftCardBindingController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  setNavigationBarTitle("绑定礼品卡");
  auto self = this->self<GiftCardBindingController>();
  // The three fields share one delegate, so shouldChangeCharactersInRange has to tell them apart.
  for (const auto& field : {passwardTextField, phoneTextField, captchaTextField}) {
    field->setDelegate(self);
    view()->addSubview(field);
  }
  // The member's bound mobile number is the one the code goes to: filled in and fixed.
  if (auto member = LoginModel::getLoginUserInfoFromLocal(); member && !member->mobile.empty()) {
    // Set before the countdown is resumed, which reads the number back from this field. When no
    // number is stored, the member types one.
    phoneTextField->setText(member->mobile);
    phoneTextField->setEnabled(false);
  }
  // A code sent from this page before it was last closed still counts down: the store refuses
  // another until then.
  resumeSmsCodeCountdown(GiftCardModel::bindingCode(), phoneTextField->text(), *button, countdown_);
  Tools::setView(*bindinBut, 4, 0, ui::Color::clearColor());
  Tools::setView(*button, 4, 0.5, ui::Color::rgb255(33, 150, 243, 0.7));
  // The casts in these two handlers hold because each is attached to a ui::Button and receives the
  // control that fired. The methods themselves ignore the argument and work on the outlets.
  button->addTarget(
      this, [this](ui::Control& c) { AcquireCaptcha(static_cast<ui::Button*>(&c)); }, ui::ControlEvent::TouchUpInside);
  bindinBut->addTarget(
      this, [this](ui::Control& c) { bindingAction(static_cast<ui::Button*>(&c)); }, ui::ControlEvent::TouchUpInside);
  view()->addSubview(button);
  view()->addSubview(bindinBut);
  auto tap = ui::make<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { fingerTapped(); });
  // Lets the same tap close the keyboard and still press a button; otherwise the page-wide
  // recognizer could swallow the press.
  tap->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap);
}

void GiftCardBindingController::fingerTapped() {
  // Asks each field in turn, so there is no need to track which one is being edited.
  for (const auto& field : {passwardTextField, phoneTextField, captchaTextField}) field->resignFirstResponder();
}

bool GiftCardBindingController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                               const std::string& replacement) {
  // The phone and code fields apply their edits themselves; grouping with dashes is for the card
  // password alone.
  if (&field != passwardTextField.get()) return true;
  return applyCardPasswordChange(field, range, replacement);
}

void GiftCardBindingController::AcquireCaptcha(ui::Button*) {
  const std::string mobile = phoneTextField->text();
  // When the countdown doesn't start, no request goes out. The same bindingCode record is used on
  // reopening the page, which is how a running countdown is found again.
  if (!startSmsCodeCountdown(mobile, *button, countdown_, GiftCardModel::bindingCode())) return;
  // The request is handed to the page through keep, unlike the binding below, whose result matters
  // after the page is left.
  keep(fnd::cancelling(GiftCardModel::SendGiftcardCaptcha(mobile, smsCodeSent)));
}

void GiftCardBindingController::timerScheduleAction(std::int32_t left) { showSmsCodeCountdown(*button, left); }

void GiftCardBindingController::bindingAction(ui::Button*) {
  // The order follows the fields on the page, and the first empty one ends the attempt before any
  // spinner is shown.
  if (passwardTextField->text().empty()) return Tools::alertWithMessage("请填写卡密码");
  if (phoneTextField->text().empty()) return Tools::alertWithMessage("请填写您的手机号");
  if (captchaTextField->text().empty()) return Tools::alertWithMessage("请填写验证码");
  // Upper case is applied to the copy being sent, so the field keeps what was typed. The dashes go
  // along: "ab12-" followed by more groups becomes "AB12-" and so on.
  const fnd::Value parameters = {{"cardPassword", fnd::uppercase(passwardTextField->text())},
                                 {"mobileNum", phoneTextField->text()},
                                 {"captcha", captchaTextField->text()}};
  // Clears any spinner left from an earlier attempt, without animation, so that two never lie on
  // top of each other.
  sdk::ProgressHUD::hideAllHUDsForView(*view(), false);
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  // The binding goes on when the page is left first; only the page's own update ends with it.
  std::weak_ptr<GiftCardBindingController> weak = self<GiftCardBindingController>();
  GiftCardModel::BindingGiftcard(
      parameters,
      [weak](bool ok, std::optional<std::string>) {
        // Null once the page is gone. While it is set, the local pointer keeps the page alive
        // through the pop at the end.
        auto p = weak.lock();
        if (p) sdk::ProgressHUD::hideAllHUDsForView(*p->view(), true);
        if (!ok) return;  // the store's message was shown; the fields stay for a retry
        // Comes before the page is tested again, so the member learns of the success after leaving
        // the page too.
        Tools::alertWithMessage("绑定礼品卡成功");
        if (auto* nav = p ? p->navigationController() : nullptr) nav->popViewControllerAnimated(true);
      },
      // No reply: the page stays as it is, ready for another try.
      fnd::weakly(self<GiftCardBindingController>(),
                  [](auto p) { sdk::ProgressHUD::hideAllHUDsForView(*p->view(), true); }));
}

}  // namespace mall
