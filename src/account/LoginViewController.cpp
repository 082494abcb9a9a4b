/*
 * Runs the login form: a two-row table between the header and footer that LoginView supplies,
 * whose buttons call back through the delegate methods. The text field callbacks keep track of the
 * two fields and their texts; loginByAccount then reads the fields themselves and hands the texts
 * to LoginModel. A social login first asks the social client for the account's info and passes
 * that on to LoginModel. Replies reach the page through a weak hold, so they do nothing to a page
 * that is gone. A successful reply leads to closeAfterLogin, or to the phone binding page when a
 * social member has no mobile number.
 */
#include "account/LoginViewController.h"

#include "account/BindingPhoneViewController.h"
#include "account/RecoveryPages.h"
#include "account/RegisterPages.h"
#include "foundation/lifetime.h"
#include "kit/Tools.h"
#include "kit/UMLoginPublicClass.h"
#include "kit/SharePanelView.h"
#include "kit/WSAlertCenter.h"
#include "network/LoginModel.h"
#include "network/UserManager.h"
#include "ui/navigation.h"
#include "kit/NavigationExtensions.h"

namespace mall {

void LoginViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::hex("f1f2f3"));
  setTitle("登录");
  observe(kDetectionThirdPartyApp, [this](const fnd::Notification&) { updateThirdPartyButton(); });
  observe(BROADCAST_BINDING_SUCCESS_NAME, [this](const fnd::Notification&) { bindingPhoneCallBack(); });

  if (auto* nav = navigationController()) {
    nav->navigationBar().barTintColor = ui::Color::hex("fafafa");
    nav->navigationBar().titleTextAttributes =
        ui::TextAttributes{ui::Font::boldSystemFont(18), ui::Color::hex("2e3033")};
  }
  Tools::customNavTitle(navigationItem(), "登录", 18, ui::Color::hex("2e3033"), ui::Color::clearColor());
  auto back = Tools::customNavButton(navigationItem(), "left", "", kBackChevron, ui::Color::whiteColor(),
                                     ui::Color::clearColor());
  back->addTarget(
      this, [this](ui::Control& sender) { backAction(&sender); }, ui::ControlEvent::TouchUpInside);
  back->setHidden(hiddenBack);
  auto signUp =
      Tools::customNavButton(navigationItem(), "right", "注册", "1", ui::Color::hex("2e3033"), ui::Color::clearColor());
  signUp->addTarget(
      this, [this](ui::Control& sender) { registerAction(&sender); }, ui::ControlEvent::TouchUpInside);

  loginView = ui::make<LoginView>();
  loginView->delegate = self<LoginViewController>();
  tableView = ui::make<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
  tableView->setDataSource(self<LoginViewController>());
  tableView->setDelegate(self<LoginViewController>());
  tableView->setTableHeaderView(loginView->headTable());
  tableView->setTableFooterView(loginView->footTable());
  tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView->setBackgroundColor(ui::Color::hex("f1f2f3"));
  view()->addSubview(tableView);
}

std::shared_ptr<ui::TableViewCell> LoginViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                              ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<LoginCell>(table.dequeueReusableCellWithIdentifier("LoginCell"));
  if (!cell) cell = ui::make<LoginCell>();
  cell->setInfo(path.row);
  // Set on new and reused cells alike: without the delegate the page would learn neither the texts
  // nor which fields to read at login.
  cell->inputTField->setDelegate(self<LoginViewController>());
  return cell;
}

void LoginViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
}

// ---- The fields ----

bool LoginViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range, const std::string&) {
  auto shared = std::static_pointer_cast<ui::TextField>(field.shared());
  // Asked before the edit is applied, so field.text() is still the old text: typing "c" after "ab"
  // stores "ab" here. What matters more is the weak pointer to the field, from which
  // loginByAccount later reads the finished text.
  if (field.tag() == 0) {
    accountStr = field.text();
    tempAccountField = shared;
  } else {
    psdStr = field.text();
    tempPsdField = shared;
  }
  return true;
}

// Tag 0 is the account field; any other tag counts as the password.
void LoginViewController::takeText(ui::TextField& field) { (field.tag() == 0 ? accountStr : psdStr) = field.text(); }

void LoginViewController::textFieldDidEndEditing(ui::TextField& field) { takeText(field); }

bool LoginViewController::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  takeText(field);
  return true;
}

// ---- Actions ----

void LoginViewController::backAction(ui::Control*) {
  if (auto* nav = navigationController()) nav->dismissViewControllerAnimated(true);
}

void LoginViewController::registerAction(ui::Control*) { pushAccountPage(*this, ui::make<RegisterView>(), true); }

void LoginViewController::forgetPassWord() {
  auto recovery = ui::make<ForgetPassWordViewController>();
  recovery->setLoginCtr(self<LoginViewController>());
  pushAccountPage(*this, recovery, true);
}

void LoginViewController::closeAfterLogin(bool animatedPop) {
  auto* nav = navigationController();
  if (!nav) return;
  // A strong hold on the navigation controller: the pop can release this page, so from here on
  // neither `this` nor the raw pointer is relied on.
  auto keep = nav->self<ui::NavigationController>();
  keep->popViewControllerAnimated(animatedPop);
  keep->dismissViewControllerAnimated(true);
}

void LoginViewController::loginByAccount() {
  auto account = tempAccountField.lock();
  auto password = tempPsdField.lock();
  // The texts come from the live fields, because the stored copies can lag by one edit. A field
  // that was never typed into, or is gone, gives an empty string.
  accountStr = account ? account->text() : std::string();
  psdStr = password ? password->text() : std::string();
  showAccountHud(*this);
  // The login goes on when the page is left first: the store makes the session either way, and
  // the facade stores it with the answer; only the page's own follow-up ends with the page.
  LoginModel::loginTarvoMall(
      accountStr, psdStr,
      fnd::weakly(self<LoginViewController>(), [](auto page, bool ok, std::shared_ptr<TZLoginUser>) {
        // The HUD goes on either answer; a failure leaves the page open for another try.
        hideAccountHud(*page);
        if (ok) page->closeAfterLogin(false);
      }));
}

void LoginViewController::thirdPartyByLogin(std::int64_t index) {
  // The button index selects the platform name: 0 gives "wxsession", 2 gives "sina". With the
  // three default entries, -1 or 3 is ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= loginPlats.size()) return;
  UMLoginPublicClass::loginWithThirdPlat(
      loginPlats[static_cast<std::size_t>(index)], *this,
      fnd::weakly(self<LoginViewController>(), [](auto page, const std::optional<fnd::Value>& info) {
        // Without account info there is nothing to log in with: the alert is shown and no request
        // is sent.
        if (!info || info->is_null()) return WSAlertCenter::defaultCenter().postAlertWithMessage("登录失败");
        // As the password login: not cancelled with the page.
        LoginModel::thirdPartyLoginTarvoMall(
            *info, fnd::weakly(page, [](auto page, bool ok, std::shared_ptr<TZLoginUser> user) {
              if (!ok || !user) return;
              // The text "<null>" counts as no mobile number, just like an empty one: both go on
              // to the phone binding instead of closing.
              if (!user->mobile.empty() && user->mobile != "<null>") return page->closeAfterLogin(true);
              if (auto* nav = page->navigationController())
                nav->pushViewController(ui::make<BindingPhoneViewController>(), false);
            }));
      }));
}

void LoginViewController::updateThirdPartyButton() {
  // The observer is registered in viewDidLoad before loginView is made, hence the null check.
  if (loginView) loginView->displayThirdPartyButton(SharePanelView::installedAppCode());
}

void LoginViewController::bindingPhoneCallBack() { backAction(nullptr); }

void LoginViewController::loginSuccessCompleteAction(const std::shared_ptr<UserInfoModel>& info, const std::string&) {
  UserManager::shareManager().saveUserInfo(info);
  // The password is never stored: the account name alone.
  UserManager::shareManager().saveUserName(accountStr);
}

}  // namespace mall
