/*
 * Links the demo pages to the app's login state: it opens the member storage, shows the login page
 * only while nobody is logged in, and words the current member as one line.
 */
#include "demo_account.h"

#include <string>

#include "account/LoginViewController.h"
#include "kit/ShellSingletons.h"
#include "kit/Tools.h"
#include "network/LoginModel.h"
#include "storage/LocalResourceModel.h"

namespace tarvomall {

using namespace ui;

void openMemberDatabase() {
  // A database file name already set counts as opened, so repeated calls skip both steps below.
  if (!mall::LocalResourceModel::getVtDataBaseFile().empty()) return;
  auto& files = mall::LocalResourceModel::sharedLocalResourceModel();
  files.initWithCommonFile();
  files.initWithUserID(fnd::Value(""));
}

void presentLoginPage(ViewController& from) {
  openMemberDatabase();
  // As the app's screens do: the login page is for a shopper nobody is logged in as.
  if (mall::LoginModel::isLogin()) return mall::Tools::alertWithMessage("已登录，请先退出登录");
  from.presentViewController(make<mall::PNavigationController>(make<mall::LoginViewController>()), true);
}

std::string demoMemberLine() {
  auto member = mall::LoginModel::isLogin() ? mall::LoginModel::getLoginUserInfoFromLocal() : nullptr;
  if (!member) return "会员：未登录";
  // With no nickname the user name stands in: "li" without a mobile gives "会员：li（未绑定手机）".
  const std::string name = member->nickName.empty() ? member->userName : member->nickName;
  return "会员：" + name + (member->mobile.empty() ? "（未绑定手机）" : "（" + member->mobile + "）");
}

}  // namespace tarvomall
