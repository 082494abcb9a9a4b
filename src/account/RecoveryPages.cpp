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
  keep(RIAWebRequestLib::cancelling(ResetPasswordModel::resetPwdWithPhone(
      phoneNumber, smsCode, password,
      fnd::weakly(self<ResetPwdCtr>(), [](auto page, bool ok, std::shared_ptr<BaseData>) {
        hideAccountHud(*page);
        if (!ok) return;
        Tools::alertWithMessage("密码重置成功！");
        auto* nav = page->navigationController();
        if (!nav) return;
        // The login page the recovery started from; the stack's root when it is gone.
        if (auto login = page->loginCtr.lock()) nav->popToViewController(login.get(), true);
        else nav->popToRootViewControllerAnimated(true);
      }))));
}

}  // namespace mall
