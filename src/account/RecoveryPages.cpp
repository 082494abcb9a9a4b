#include "account/RecoveryPages.h"

#include "account/ResetPasswordModel.h"
#include "foundation/lifetime.h"
#include "kit/Tools.h"
#include "ui/navigation.h"

namespace mall {

void ForgetPassWordViewController::codeSent() {
  auto next = ui::make<GetPwdSMSCodeCheck>();
  next->setPhoneNum(phoneNum);
  next->setLoginCtr(loginCtr);
  pushAccountPage(*this, next, false);
}

void GetPwdSMSCodeCheck::codeChecked() {
  auto next = ui::make<ResetPwdCtr>();
  next->setPhoneNumber(phoneNum);
  next->setSmsCode(smsCode);
  next->setLoginCtr(loginCtr);
  pushAccountPage(*this, next, false);
}

void ResetPwdCtr::send() {
  showAccountHud(*this);
  // The new password holds when the page is left first: the request goes on and its success is
  // told; only the page's own update ends with it.
  std::weak_ptr<ResetPwdCtr> weak = self<ResetPwdCtr>();
  ResetPasswordModel::resetPwdWithPhone(phoneNumber, smsCode, password, [weak](bool ok, std::shared_ptr<BaseData>) {
    auto page = weak.lock();
    if (page) hideAccountHud(*page);
    if (!ok) return;
    Tools::alertWithMessage("密码重置成功！");
    auto* nav = page ? page->navigationController() : nullptr;
    if (!nav) return;
    // The login page the recovery started from; the stack's root when it is gone.
    if (auto login = page->loginCtr.lock()) nav->popToViewController(login.get(), true);
    else nav->popToRootViewControllerAnimated(true);
  });
}

}  // namespace mall
