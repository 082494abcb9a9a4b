#pragma once
// The login page's pieces: the form rows (LoginCell), the table's header and footer with the
// login button, "忘记密码" and the social buttons (LoginView), the page's side of the footer
// (ThirdPartyLoginDelegate) and the keys of the social-account login request.
#include <cstdint>
#include <memory>
#include <string>

#include "account/AccountViews.h"
#include "core/FieldTable.h"
#include "ui/controls.h"

namespace mall {

// The social-account login request's keys.
struct ThirdLoginRequestModel : Fielded {
  std::string userId, userName, loginType, token, icon;
  MALL_FIELDS(ThirdLoginRequestModel, userId, userName, loginType, token, icon)
};

class ThirdPartyLoginDelegate {
 public:
  virtual ~ThirdPartyLoginDelegate() = default;
  // A social button: 0 WeChat, 1 QQ, 2 Weibo.
  virtual void thirdPartyByLogin(std::int64_t index) = 0;
  virtual void loginByAccount() = 0;
  virtual void forgetPassWord() = 0;
};

// Row 0 the account ("ic_personal", "手机/邮箱"), row 1 the password ("register_password",
// "输入密码", hidden text). Reuse identifier "LoginCell".
class LoginCell : public FormRowCell {
 public:
  LoginCell();
  std::shared_ptr<ui::ImageView> titleImageV;
  std::shared_ptr<ui::TextField> inputTField;
  void setInfo(std::int64_t row);
};

class LoginView : public ui::View {
 public:
  LoginView() = default;

  std::weak_ptr<ThirdPartyLoginDelegate> delegate;
  std::shared_ptr<ui::Label> titleLabel;  // "第三方账号快速登录"
  std::shared_ptr<ui::Button> wecatButton, qqButton, sinaButton;
  ui::Rect wecatRect, qqRect, sinaRect;  // where the social buttons were built

  // (0, 0, W, 16) with a rule at its bottom; built on first use.
  const std::shared_ptr<ui::View>& headTable();
  // (0, 0, W, 240): the login button, "忘记密码", the caption over a rule, the social buttons;
  // built on first use.
  const std::shared_ptr<ui::View>& footTable();

  // The three social buttons at `y` of the footer, each a third of the width.
  void thirdPartyObj(ui::View& footer, double y);
  // Which social buttons show for an installed-app code (1 neither QQ nor WeChat, 2 only QQ,
  // 3 only WeChat, 4 both): Weibo alone in the middle; QQ left and Weibo right; WeChat left and
  // Weibo right; all three. Any other code shows none.
  void displayThirdPartyButton(std::int64_t code);

  void clickLogin(ui::Button& sender);
  void clickForgetPsd(ui::Button& sender);
  void clickThirdParty(ui::Button& sender);

 private:
  std::shared_ptr<ui::View> headTable_, footTable_;
};

}  // namespace mall
