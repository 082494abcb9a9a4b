#pragma once
// Password recovery in three pushed steps, all titled "找回密码": the number with the rotation
// check (ForgetPassWordViewController), the SMS code (GetPwdSMSCodeCheck), the new password
// (ResetPwdCtr). A reset shows "密码重置成功！" and returns to the login page; it logs nobody in.
// Each step hands the login page (loginCtr) on to the next.
#include <memory>
#include <string>

#include "account/AccountSteps.h"

namespace mall {

// The login page the recovery returns to, handed from step to step.
struct RecoveryLoginPage {
  std::weak_ptr<ui::ViewController> loginCtr;
  void setLoginCtr(std::weak_ptr<ui::ViewController> ctr) { loginCtr = std::move(ctr); }
};

class ForgetPassWordViewController : public PhoneCheckStep, public RecoveryLoginPage {
 protected:
  std::string pageTitle() const override { return "找回密码"; }
  bool isRegister() const override { return false; }
  void codeSent() override;
};

class GetPwdSMSCodeCheck : public SmsCodeStep, public RecoveryLoginPage {
 protected:
  std::string pageTitle() const override { return "找回密码"; }
  bool isRegister() const override { return false; }
  void codeChecked() override;
};

class ResetPwdCtr : public NewPasswordStep, public RecoveryLoginPage {
 protected:
  std::string pageTitle() const override { return "找回密码"; }
  std::string noteText() const override { return "验证已成功，可以设置新的密码啦"; }
  std::string submitTitle() const override { return "完成"; }
  void send() override;
};

}  // namespace mall
