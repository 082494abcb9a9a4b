/*
 * Runs the three-step flow of phone number, SMS code and new password, with the order of work
 * fixed here and the texts and next pages left to virtual methods. Each step copies its field's
 * text into a member, checks it on the device, and only then goes on to a request. A successful
 * reply calls the step's hook (codeSent, codeChecked), which finds the entered values in those
 * members. In the last step the request itself is the hook, send. The values from earlier steps
 * have to be set on a page before they are used: the second step reads its phone number while the
 * view loads.
 */
#include "account/AccountSteps.h"

#include "account/MessageAuthenticationModel.h"
#include "foundation/lifetime.h"
#include "foundation/text.h"
#include "kit/Tools.h"
#include "ui/application.h"

namespace mall {

// ---- Step 1 ----

void PhoneCheckStep::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(pageTitle());
  setNavigationBarTitle(pageTitle());
  const double W = accountScreenWidth();
  // Only a height of exactly 480 selects the compact layout; the pictures, their frame and the
  // button below all follow this one flag.
  const bool small = accountScreenHeight() == 480;
  auto root = view();

  customTextField = makeInputRow(ui::Rect(0, 17, W, 44), "register_phone", 16, 23, "输入您的手机号", false,
                                 ui::KeyboardType::NumberPad);
  root->addSubview(customTextField);

  auto note = makeNoteLabel(customTextField->frame().maxY() + 10, "主人，请把我们转到正确方向~", 14);
  root->addSubview(note);
  auto another = Tools::buttonWithFrame(ui::Rect(W - 70, note->y(), 60, 20), "换一组", ui::Color::hex(kAccountBlue));
  another->titleLabel().setFont(ui::Font::systemFont(14));
  another->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Right;
  another->addTarget(
      this, [this](ui::Control&) { changeAnother(); }, ui::ControlEvent::TouchUpInside);
  root->addSubview(another);

  const ui::Rect checkFrame =
      small ? ui::Rect(15, note->frame().maxY() + 5, W - 30, 50) : ui::Rect(10, note->frame().maxY() + 10, W - 20, 70);
  rotateView = Qev_RotateView::initWithFrame(checkFrame, 4);
  rotateView->itemWidth = rotateView->itemHeight = small ? 50 : 70;
  // Spreads four pictures over the frame: they take 4 × 70 = 280 of its W - 20 points, and the
  // rest is split over the three gaps. A width of 375 leaves 75, so 25 each. In the compact layout
  // 4 × 50 + 3 × 30 = 290, which is W - 30 at a width of 320.
  rotateView->itemSpace = small ? 30 : static_cast<float>((W - 20 - 280) / 3);
  rotateView->drawView();
  root->addSubview(rotateView);
  // The page owns the rotation view and the view keeps this block, so a strong pointer here would
  // form a cycle that keeps both alive.
  std::weak_ptr<PhoneCheckStep> weak = self<PhoneCheckStep>();
  rotateView->setClickImageBlock([weak](bool passed) {
    if (auto page = weak.lock()) page->directionsAllRight = passed;
  });
  // The block reports changes; the state of the first draw has to be read from the view itself.
  directionsAllRight = rotateView->getDefaultState();

  but_next = makeBlueButton(
      small ? wideButtonFrame(rotateView->frame().maxY() + 9, 40) : wideButtonFrame(rotateView->frame().maxY() + 14),
      "下一步");
  but_next->addTarget(
      this, [this](ui::Control&) { nextAction(); }, ui::ControlEvent::TouchUpInside);
  root->addSubview(but_next);
}

// Coming back from the next step also passes through here, so a check solved earlier does not
// count for a second code.
void PhoneCheckStep::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  changeAnother();
}

void PhoneCheckStep::changeAnother() {
  // Nothing to draw before viewDidLoad has made the view.
  if (!rotateView) return;
  rotateView->changeAnother();
  // A new draw makes the old pass state stale, so it is read again at once.
  directionsAllRight = rotateView->getDefaultState();
}

// The number is stored before the checks run, so acceptsSubmit and later codeSent can read it from
// phoneNum. The first check that fails ends the method, which means at most one toast per tap and
// no request for a bad number.
void PhoneCheckStep::nextAction() {
  phoneNum = customTextField->textField->text();
  if (!acceptsSubmit()) return;
  if (!Tools::validateMobile(phoneNum)) return Tools::alertWithMessage("请填入正确的手机号");
  // Asks the view for its present state instead of using the stored directionsAllRight.
  if (!rotateView->directionsAllRright()) return Tools::alertWithMessage("请将验证图调整到正确方向");
  showAccountHud(*this);
  // isRegister picks which kind of code is requested. The spinner is taken down for either result,
  // before the next page is pushed by codeSent.
  keep(RIAWebRequestLib::cancelling(MessageAuthenticationModel::getRegisterSMSCodeWithPhone(
      phoneNum, isRegister(), fnd::weakly(self<PhoneCheckStep>(), [](auto page, bool ok, std::shared_ptr<BaseData>) {
        hideAccountHud(*page);
        if (ok) page->codeSent();
      }))));
}

// ---- Step 2 ----

SmsCodeStep::SmsCodeStep() : countdown_([this](std::int32_t left) { tick(left); }) {}

// phoneNum must be set by now: the masked number goes into the note once and is not refreshed
// later.
void SmsCodeStep::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(pageTitle());
  setNavigationBarTitle(pageTitle());
  const double W = accountScreenWidth();
  auto root = view();
  auto note =
      makeNoteLabel(6.667, fnd::stringWithFormat("主人，短信验证码已发送至%@,请查收~", maskedPhone(phoneNum)), 13);
  root->addSubview(note);

  customTextField = makeInputRow(ui::Rect(0, note->frame().maxY() + 6.667, W, 44), "register_messCode", 23, 18,
                                 "输入短信验证码", true, ui::KeyboardType::NumberPad);
  customTextField->textField->textContentType = ui::TextContentType::OneTimeCode;
  // The row was made with a right button, which this reference and tick depend on.
  auto& resendButton = *customTextField->but_rightBut;
  resendButton.setTitle("", ui::ControlState::Normal);
  styleRoundButton(resendButton, ui::Color::lightGrayColor());
  // The first code is already on its way when this page opens, so resending has to wait until tick
  // receives 0.
  resendButton.setEnabled(false);
  customTextField->setClickRightBlock([this](int) { resend(); });
  root->addSubview(customTextField);

  but_next = makeBlueButton(wideButtonFrame(customTextField->frame().maxY() + 14), "下一步");
  but_next->addTarget(
      this, [this](ui::Control&) { nextAction(); }, ui::ControlEvent::TouchUpInside);
  root->addSubview(but_next);

  // Started last because tick writes to the row's right button, which must exist before the first
  // call.
  countdown_.start();
}

// Called by the countdown with the seconds left. A value such as 42 only changes the title to "42
// 秒"; 0 is the end and turns the button back into a blue, enabled "重新发送".
void SmsCodeStep::tick(std::int32_t left) {
  auto& button = *customTextField->but_rightBut;
  if (left != 0) {
    button.setTitle(fnd::stringWithFormat("%d 秒", left), ui::ControlState::Normal);
    return;
  }
  button.setTitle("重新发送", ui::ControlState::Normal);
  button.setBackgroundColor(ui::Color::hex(kAccountBlue));
  button.setEnabled(true);
}

// Asks for the code again with the same number and the same isRegister choice as the first step,
// so the new code belongs to the same flow.
void SmsCodeStep::resend() {
  showAccountHud(*this);
  keep(RIAWebRequestLib::cancelling(MessageAuthenticationModel::getRegisterSMSCodeWithPhone(
      phoneNum, isRegister(), fnd::weakly(self<SmsCodeStep>(), [](auto page, bool ok, std::shared_ptr<BaseData>) {
        hideAccountHud(*page);
        if (!ok) return Tools::alertWithMessage("发送验证码失败");
        // Only the colour is set here; the title changes with the ticks of the restarted
        // countdown.
        page->customTextField->but_rightBut->setBackgroundColor(ui::Color::lightGrayColor());
        page->countdown_.start();
      }))));
}

// Only an empty code is refused on the device; whether it is the right one is decided by the
// reply. smsCode keeps the text that was checked, so codeChecked can pass on exactly that value
// even if the field is edited meanwhile.
void SmsCodeStep::nextAction() {
  smsCode = customTextField->textField->text();
  if (Tools::stringIsEmpty(std::optional<std::string>(smsCode))) return Tools::alertWithMessage("请填写验证码");
  showAccountHud(*this);
  keep(RIAWebRequestLib::cancelling(MessageAuthenticationModel::checkMessageAuthCodeWithPhone(
      phoneNum, smsCode, fnd::weakly(self<SmsCodeStep>(), [](auto page, bool ok, std::shared_ptr<BaseData>) {
        hideAccountHud(*page);
        if (ok) page->codeChecked();
      }))));
}

// ---- Step 3 ----

void NewPasswordStep::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(pageTitle());
  setNavigationBarTitle(pageTitle());
  const double W = accountScreenWidth();
  auto root = view();
  auto note = makeNoteLabel(6.667, noteText(), 13);
  root->addSubview(note);

  customTextField = makeInputRow(ui::Rect(0, note->frame().maxY() + 6.667, W, 44), "register_password", 20, 23,
                                 "输入登录密码", true, ui::KeyboardType::Default);
  // Hidden text and the title "显示密码" form the starting pair that showPassword relies on.
  customTextField->textField->setSecureTextEntry(true);
  auto& toggle = *customTextField->but_rightBut;
  toggle.setTitle("显示密码", ui::ControlState::Normal);
  styleRoundButton(toggle, ui::Color::hex(kAccountBlue));
  customTextField->setClickRightBlock([this](int) { showPassword(); });
  root->addSubview(customTextField);

  auto hint = makeNoteLabel(customTextField->frame().maxY() + 5, "密码6-20位，只能由字母数字下划线组成", 11,
                            ui::Color::lightGrayColor());
  root->addSubview(hint);

  but_next = makeBlueButton(wideButtonFrame(hint->frame().maxY() + 14), submitTitle());
  but_next->addTarget(
      this, [this](ui::Control&) { submit(); }, ui::ControlEvent::TouchUpInside);
  root->addSubview(but_next);
}

// The button's title is the only record of the state. With "显示密码" showing, reveal is true: the
// title becomes "隐藏密码" and secure entry goes off; the next tap finds the other title and reverses
// both. The literals here and in viewDidLoad must therefore stay identical.
void NewPasswordStep::showPassword() {
  auto& toggle = *customTextField->but_rightBut;
  const bool reveal = toggle.currentTitle() == "显示密码";
  toggle.setTitle(reveal ? "隐藏密码" : "显示密码", ui::ControlState::Normal);
  customTextField->textField->setSecureTextEntry(!reveal);
}

// password is stored first because send takes no argument and reads the member. A refusal needs no
// branch here, since checkNewPassword shows its own toast.
void NewPasswordStep::submit() {
  password = customTextField->textField->text();
  if (checkNewPassword(password)) send();
}

}  // namespace mall
