#pragma once
// The three steps that registration and password recovery share: the mobile number with the
// picture-rotation check (a code is sent), the SMS code with its resend countdown (the code is
// checked), the password (the flow's request). Each flow's pages derive from these and add what
// differs: the texts, the agreement, where a step leads.
#include <cstdint>
#include <memory>
#include <string>

#include "kit/BaseViewController.h"
#include "account/AccountViews.h"
#include "account/Qev_RotateView.h"
#include "kit/TextInputs.h"

namespace mall {

// Step 1: the phone field, "换一组", the rotation check and "下一步". Each appearance draws the
// check again. Submit checks (the flow's own test first), then the number ("请填入正确的手机号"),
// then the check as the view answers now ("请将验证图调整到正确方向"), and requests a code.
class PhoneCheckStep : public BaseViewController {
 public:
  std::shared_ptr<Qev_CustomTextField> customTextField;
  std::shared_ptr<Qev_RotateView> rotateView;
  std::shared_ptr<ui::Button> but_next;
  bool directionsAllRight = false;  // the last pass state the check reported
  std::string phoneNum;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // "换一组": a new draw.
  void changeAnother();
  void nextAction();

 protected:
  virtual std::string pageTitle() const = 0;
  // true: "member/captcha.json"; false: "member/captchaForFindPaw.json".
  virtual bool isRegister() const = 0;
  // The flow's test before the number's; false stops (after its toast).
  virtual bool acceptsSubmit() { return true; }
  // The code went out: the next step.
  virtual void codeSent() = 0;
};

// Step 2: "主人，短信验证码已发送至%@,请查收~" with the masked number, the code field whose right
// button resends (disabled until the first countdown ends, "%d 秒" while counting, "重新发送"
// after), and "下一步", which checks the code with the store.
class SmsCodeStep : public BaseViewController {
 public:
  SmsCodeStep();
  std::string phoneNum, smsCode;
  std::shared_ptr<Qev_CustomTextField> customTextField;
  std::shared_ptr<ui::Button> but_next;
  std::int32_t timerNum() const { return countdown_.timerNum; }
  const std::shared_ptr<fnd::Timer>& timer() const { return countdown_.timer; }

  void setPhoneNum(std::string phone) { phoneNum = std::move(phone); }
  void viewDidLoad() override;
  // The right button: another code (the countdown starts again on success; "发送验证码失败" after
  // the reply's own toast on failure).
  void resend();
  void nextAction();

 protected:
  virtual std::string pageTitle() const = 0;
  virtual bool isRegister() const = 0;
  // The code was right: the next step.
  virtual void codeChecked() = 0;

 private:
  void tick(std::int32_t left);
  SmsCountdown countdown_;
};

// Step 3: the password field with "显示密码"/"隐藏密码", the rule's hint and the flow's button.
class NewPasswordStep : public BaseViewController {
 public:
  std::shared_ptr<Qev_CustomTextField> customTextField;
  std::shared_ptr<ui::Button> but_next;
  std::string phoneNumber, smsCode, password;

  void setPhoneNumber(std::string phone) { phoneNumber = std::move(phone); }
  void setSmsCode(std::string code) { smsCode = std::move(code); }
  void viewDidLoad() override;
  // The right button: the text in clear or hidden, the title saying what a tap does next.
  void showPassword();
  // The rule, then the flow's request.
  void submit();

 protected:
  virtual std::string pageTitle() const = 0;
  virtual std::string noteText() const = 0;
  virtual std::string submitTitle() const = 0;
  // The password passed the rule: the flow's request.
  virtual void send() = 0;
};

}  // namespace mall
