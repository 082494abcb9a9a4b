#pragma once
// Registration in three pushed steps on one navigation stack: the number with the rotation check
// and the agreement (RegisterView), the SMS code (RegisterSMSExamine), the password
// (RegisterSetPassword), which registers and logs the new member in. The agreement itself is a
// page of its own (UserProtocalCtr).
#include <memory>
#include <string>

#include "account/AccountSteps.h"
#include "account/Qev_userProtocal.h"

namespace mall {

class RegisterView : public PhoneCheckStep {
 public:
  std::shared_ptr<Qev_userProtocal> userProtocal;
  bool acceptProtocal = true;  // the agreement box
  // True when the page is the root of a presented navigation controller: its back button then
  // dismisses the flow. Set before the page loads.
  bool isMember = false;
  void setIsMember(bool member) { isMember = member; }

  void viewDidLoad() override;
  void backAction(ui::Control* sender) override;

 protected:
  std::string pageTitle() const override { return "注册"; }
  bool isRegister() const override { return true; }
  // "您需要阅读并同意《塔沃商城用户协议》" while the box is cleared.
  bool acceptsSubmit() override;
  void codeSent() override;
};

class RegisterSMSExamine : public SmsCodeStep {
 protected:
  std::string pageTitle() const override { return "注册"; }
  bool isRegister() const override { return true; }
  void codeChecked() override;
};

class RegisterSetPassword : public NewPasswordStep {
 protected:
  std::string pageTitle() const override { return "注册"; }
  std::string noteText() const override { return "验证已成功，可以设置密码啦"; }
  std::string submitTitle() const override { return "注册"; }
  // Registers; on success the flow closes: a presented flow is dismissed, a flow on a tab's
  // stack goes back to the page below the login page.
  void send() override;
};

// The bundle page "用户服务协议.html" in a classic web view.
class UserProtocalCtr : public BaseViewController {
 public:
  void viewDidLoad() override;
};

}  // namespace mall
