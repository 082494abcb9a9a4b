#pragma once
// The login page ("登录"): an account and a password, or a WeChat, QQ or Weibo account through
// the social login client. The checks, the requests and the storing of the member are the login
// facade's; the page shows a HUD and closes itself on success: it pops its top page and dismisses
// its navigation controller, which closes a presented login stack and, on the Cart tab, returns
// to the cart. A social login for a member without a mobile number goes on to the phone binding.
// Registration and password recovery are pushed from it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/AppShell.h"
#include "kit/BaseViewController.h"
#include "account/LoginView.h"
#include "network/UserInfoModel.h"
#include "ui/table_view.h"

namespace mall {

// Observed by the login page, which then closes (nothing posts it: the binding page closes the
// login stack itself).
inline constexpr const char* BROADCAST_BINDING_SUCCESS_NAME = "BROADCAST_BINDING_SUCCESS_NAME";

class LoginViewController : public BaseViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public ui::TextFieldDelegate,
                            public ThirdPartyLoginDelegate {
 public:
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<LoginView> loginView;
  std::string accountStr, psdStr;                               // the last known texts of the two fields
  std::weak_ptr<ui::TextField> tempAccountField, tempPsdField;  // the fields, once typed into
  std::vector<std::string> loginPlats{"wxsession", "qq", "sina"};
  bool hiddenBack = false;  // set before the page loads: no back button (the Cart tab's page)
  bool isBack = false;

  void setHiddenBack(bool hidden) { hiddenBack = hidden; }
  void viewDidLoad() override;

  // Dismisses the page's navigation controller (nothing on a tab's stack).
  void backAction(ui::Control* sender) override;
  // Pushes the registration (its first step), the tab bar hidden.
  void registerAction(ui::Control* sender);
  void forgetPassWord() override;
  void loginByAccount() override;
  void thirdPartyByLogin(std::int64_t index) override;
  // The social buttons for the installed-app code read again.
  void updateThirdPartyButton();
  void bindingPhoneCallBack();
  // Stores the member in the session mirror and the account as the last login name.
  void loginSuccessCompleteAction(const std::shared_ptr<UserInfoModel>& info, const std::string& platform);

  // The table: one section of the two form rows.
  int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

  // The fields' bookkeeping of accountStr and psdStr.
  bool shouldChangeCharactersInRange(ui::TextField& field, ui::Range range, const std::string& text) override;
  void textFieldDidEndEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

 private:
  void takeText(ui::TextField& field);
  // After a successful login: pop the top page, then dismiss the navigation controller.
  void closeAfterLogin(bool animatedPop);
};

}  // namespace mall
