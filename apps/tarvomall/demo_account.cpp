#include "demo_account.h"

#include <string>

#include "account/LoginViewController.h"
#include "account/LogoutCleanUp.h"
#include "kit/ShellSingletons.h"
#include "kit/Tools.h"
#include "network/LoginModel.h"
#include "services/social_login.h"
#include "storage/LocalResourceModel.h"
#include "ui/controls.h"

namespace tarvomall {

namespace {

using namespace ui;

// Answers every open request of the social login client as its app would: the authorisation,
// then a sample account of that platform (the same one each time, so a bound number stays).
void answerSocial(bool granted) {
  for (int guard = 0; guard < 4 && sdk::SocialLogin::pendingRequests() > 0; ++guard) {
    if (!granted) {
      sdk::SocialLogin::answer({sdk::kSocialResponseCancel, nullptr, "cancel"});
      continue;
    }
    const std::string platform = sdk::SocialLogin::calls().back().platform;
    if (sdk::SocialLogin::pendingKind() == sdk::SocialLogin::Call::Kind::Login) {
      sdk::SocialLogin::answer({sdk::kSocialResponseSuccess, {{"accessToken", "demo-" + platform}}, ""});
    } else {
      sdk::SocialLogin::answer({sdk::kSocialResponseSuccess,
                                {{"access_token", "demo-" + platform},
                                 {"uid", "demo-" + platform},
                                 {"screen_name", platform == "sina" ? "微博用户"
                                                 : platform == "qq" ? "QQ用户"
                                                                    : "微信用户"},
                                 {"gender", "1"}},
                                ""});
    }
  }
}

// The login page with the social apps' answers under its form.
class DemoLogin : public mall::LoginViewController {
 public:
  void viewDidLoad() override {
    mall::LoginViewController::viewDidLoad();
    auto note = make<Label>(Rect(15, 400, 345, 20));
    note->setText("模拟第三方应用的授权（点社交按钮之后）：");
    note->setFont(Font::systemFont(13));
    view()->addSubview(note);
    int i = 0;
    for (bool granted : {true, false}) {
      auto button = make<Button>(ButtonType::System, Rect(15 + 180 * i++, 424, 165, 36));
      button->setTitle(granted ? "授权成功" : "取消授权", ControlState::Normal);
      button->addTarget(
          nullptr, [granted](Control&) { answerSocial(granted); }, ControlEvent::TouchUpInside);
      view()->addSubview(button);
    }
  }
};

}  // namespace

void openMemberDatabase() {
  if (!mall::LocalResourceModel::getVtDataBaseFile().empty()) return;
  auto& files = mall::LocalResourceModel::sharedLocalResourceModel();
  files.initWithCommonFile();
  files.initWithUserID(fnd::Value(""));
}

void presentDemoLogin(ViewController& from) {
  openMemberDatabase();
  // As the app's screens do: the login page is for a shopper nobody is logged in as.
  if (mall::LoginModel::isLogin()) return mall::Tools::alertWithMessage("已登录，请先退出登录");
  from.presentViewController(make<mall::PNavigationController>(make<DemoLogin>()), true);
}

void demoLogout() { mall::LogoutCleanUp::clickOutLogin(std::any(), nullptr); }

std::string demoMemberLine() {
  auto member = mall::LoginModel::isLogin() ? mall::LoginModel::getLoginUserInfoFromLocal() : nullptr;
  if (!member) return "会员：未登录";
  const std::string name = member->nickName.empty() ? member->userName : member->nickName;
  return "会员：" + name + (member->mobile.empty() ? "（未绑定手机）" : "（" + member->mobile + "）");
}

}  // namespace tarvomall
