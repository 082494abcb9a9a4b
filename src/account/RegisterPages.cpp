/*
 * Carries a registration from phone number to logged-in member through three pages, each pushing
 * the next onto the same navigation stack. Values only travel forward: the number goes to the code
 * page, then number and code go to the password page, where the request is sent. The base steps
 * run the forms and call back into codeSent, codeChecked and send. A successful reply closes the
 * whole flow at once, by dismissal or by popping.
 */
#include "account/RegisterPages.h"

#include "account/LoginViewController.h"
#include "account/RegisterModel.h"
#include "foundation/bundle.h"
#include "foundation/lifetime.h"
#include "kit/Tools.h"
#include "services/browser_view.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "kit/NavigationExtensions.h"

namespace mall {

namespace {
// The end of a registration: a presented flow is dismissed; on a tab's stack, the pages from
// the login page up are popped.
void closeRegistration(ui::ViewController& page) {
  auto* nav = page.navigationController();
  if (!nav) return;
  if (nav->presentingViewController()) return nav->dismissViewControllerAnimated(true);
  // On the stack [tab page, login, number, code, password] the login page is found at i = 1 and
  // everything above index 0 goes. The search starts at 1 because stack[i - 1] must exist; with no
  // login page above the root, the flow pops to the root.
  const auto& stack = nav->viewControllers();
  for (std::size_t i = 1; i < stack.size(); ++i)
    if (std::dynamic_pointer_cast<LoginViewController>(stack[i])) {
      nav->popToViewController(stack[i - 1].get(), true);
      return;
    }
  nav->popToRootViewControllerAnimated(true);
}
}  // namespace

// ---- RegisterView ----

void RegisterView::viewDidLoad() {
  PhoneCheckStep::viewDidLoad();
  if (isMember) {
    Tools::customNavButton(navigationItem(), "left", "", kBackChevron, ui::Color::blackColor(), ui::Color::clearColor())
        ->addTarget(
            this, [this](ui::Control& sender) { backAction(&sender); }, ui::ControlEvent::TouchUpInside);
  }
  // Placed right under but_next, so the base class's viewDidLoad has to have built that button
  // first.
  userProtocal = ui::make<Qev_userProtocal>(ui::Rect(0, but_next->frame().maxY(), accountScreenWidth(), 40));
  userProtocal->choose_leftSpace = 12;
  userProtocal->choose_imageNameNor = "register_protocalNor";
  userProtocal->choose_imageNameSel = "register_protocalSel";
  userProtocal->imageWidth = userProtocal->imageHeight = 20;
  userProtocal->read_leftSpace = 5;
  userProtocal->read_text = "我已阅读并同意";
  userProtocal->protocal_text = "《塔沃商城用户协议》";
  userProtocal->isSelected = acceptProtocal;
  userProtocal->drawView();
  userProtocal->lab_read->setTextColor(ui::Color::grayColor());
  // The page owns userProtocal, which owns these blocks; a strong capture would keep both alive
  // for good.
  std::weak_ptr<RegisterView> weak = self<RegisterView>();
  userProtocal->selectBlock = [weak](bool chosen) {
    if (auto page = weak.lock()) page->acceptProtocal = chosen;
  };
  userProtocal->selectProtocal = [weak] {
    if (auto page = weak.lock()) pushAccountPage(*page, ui::make<UserProtocalCtr>(), true);
  };
  view()->addSubview(userProtocal);
}

void RegisterView::backAction(ui::Control* sender) {
  if (!isMember) return PhoneCheckStep::backAction(sender);
  if (auto* nav = navigationController()) nav->dismissViewControllerAnimated(true);
}

bool RegisterView::acceptsSubmit() {
  if (acceptProtocal) return true;
  Tools::alertWithMessage("您需要阅读并同意《塔沃商城用户协议》");
  return false;
}

void RegisterView::codeSent() {
  auto next = ui::make<RegisterSMSExamine>();
  next->setPhoneNum(phoneNum);
  pushAccountPage(*this, next, false);
}

// ---- Steps 2 and 3 ----

void RegisterSMSExamine::codeChecked() {
  // The code is carried along because the registration request sends it together with the
  // password.
  auto next = ui::make<RegisterSetPassword>();
  next->setPhoneNumber(phoneNum);
  next->setSmsCode(smsCode);
  pushAccountPage(*this, next, false);
}

void RegisterSetPassword::send() {
  showAccountHud(*this);
  // The registration goes on when this step is left first: the store makes the member either
  // way, and the client logs it in with the answer; only the step's own update ends with it.
  RegisterModel::registerUserWithPhone(
      phoneNumber, password, smsCode,
      fnd::weakly(self<RegisterSetPassword>(), [](auto page, bool ok, std::shared_ptr<TZLoginUser>) {
        // The hud goes on both outcomes; after a failure the page stays, so the member can try
        // again.
        hideAccountHud(*page);
        if (ok) closeRegistration(*page);
      }));
}

// ---- The agreement ----

void UserProtocalCtr::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("用户服务协议");
  setNavigationBarTitle("用户服务协议");
  auto web = ui::make<sdk::BrowserView>(ui::Rect(0, 0, accountScreenWidth(), viewH));
  view()->addSubview(web);
  auto& bundle = fnd::Bundle::mainBundle();
  // Without the bundled file the web view stays empty. The file's own path as base URL lets
  // relative references in the page resolve beside it.
  if (auto path = bundle.pathForResource("用户服务协议", "html"))
    web->loadHTMLString(bundle.dataForResource("用户服务协议", "html").value_or(""), "file://" + path->string());
}

}  // namespace mall
