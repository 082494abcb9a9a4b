/*
 * Builds and runs the checkout page that pays with a card typed in by hand. One factory makes the
 * page for both the storyboard and the route, and the route also hands over the order page.
 * viewDidLoad then wires the outlets, so the factory must have filled them first. Edits of the
 * card password go through the shared grouping rule, while the confirm button checks the texts,
 * starts the waiting state and passes the card to sendCardForOrder. That call later ends the wait
 * and, for an accepted card, returns to the order page.
 */
#include "giftcard/EmployNewCardController.h"

#include "foundation/lifetime.h"
#include "foundation/text.h"
#include "giftcard/CardPasswordField.h"
#include "giftcard/EmployNewCardNotification.h"
#include "giftcard/GiftCardModel.h"
#include "giftcard/MyGiftCardController.h"
#include "kit/Router.h"
#include "kit/routes/NewGiftCardRoute.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/gesture.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {

const ui::Color kNewCardBlue = ui::Color::rgb255(32, 150, 243);

std::shared_ptr<ui::TextField> newCardField(double y, const std::string& placeholder) {
  return giftCardField(ui::Rect(15, y, ui::Screen::main().bounds().width() - 30, 44), placeholder);
}

std::shared_ptr<ui::Button> newCardButton(const ui::Rect& frame, const std::string& title, const ui::Color& colour) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, frame);
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitleColor(colour, ui::ControlState::Normal);
  return button;
}

// A page made through the storyboard keeps an empty orderPage; orderPageBelow then finds the order
// page by its class name instead. The rows are 44 high with gaps of 10, so the second field starts
// at 20 + 44 + 10 = 74.
std::shared_ptr<EmployNewCardController> makeEmployNewCardScene() {
  auto page = ui::make<EmployNewCardController>();
  const double W = ui::Screen::main().bounds().width();
  page->Password = newCardField(20, "请输入卡密码");
  page->Password->textContentType = ui::TextContentType::Password;
  page->payPassword = newCardField(74, "请输入支付密码");
  page->payPassword->setSecureTextEntry(true);
  page->isBindingBut = newCardButton(ui::Rect(15, 128, 160, 30), "绑定到我的账户", ui::Color::hex("6e6e6e"));
  page->isBindingBut->setImage(ui::Image::named("danxuanN.png"), ui::ControlState::Normal);
  page->isBindingBut->setImage(ui::Image::named("danxuanH.png"), ui::ControlState::Selected);
  page->ForgetPassword = newCardButton(ui::Rect(W - 115, 128, 100, 30), "忘记支付密码?", kNewCardBlue);
  page->DetermineBut = newCardButton(ui::Rect(15, 190, W - 30, 44), "确定", ui::Color::whiteColor());
  page->DetermineBut->setBackgroundColor(kNewCardBlue);
  return page;
}

}  // namespace

void registerEmployNewCardScene() {
  ui::Storyboard::registerController(kGiftCardAndHStoryboard, kEmployNewCardScene, [] { return makeEmployNewCardScene(); });
  Router::implement<NewGiftCardRoute>([](const NewGiftCardRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = makeEmployNewCardScene();
    page->orderPage = route.orderPage;
    return page;
  });
}

void EmployNewCardController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  setNavigationBarTitle("使用新卡");
  // A shared pointer to this page, as the fields' delegate; the button handlers below capture
  // plain this instead.
  auto self = this->self<EmployNewCardController>();
  for (const auto& field : {Password, payPassword}) {
    field->setDelegate(self);
    view()->addSubview(field);
  }
  Password->keyboardType = ui::KeyboardType::NamePhonePad;
  bindFlag = 0;
  Tools::setView(*DetermineBut, 4, 0, ui::Color::clearColor());
  isBindingBut->addTarget(
      this, [this](ui::Control& c) { isBindingAction(static_cast<ui::Button&>(c)); }, ui::ControlEvent::TouchUpInside);
  ForgetPassword->addTarget(this, [this](ui::Control&) { ForgetPasswordAction(); }, ui::ControlEvent::TouchUpInside);
  DetermineBut->addTarget(this, [this](ui::Control&) { DetermineAction(); }, ui::ControlEvent::TouchUpInside);
  for (const auto& button : {isBindingBut, ForgetPassword, DetermineBut}) view()->addSubview(button);
  auto tap = ui::make<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { fingerTapped(); });
  // The recognizer covers the whole page, buttons included. With cancelling off, a tap that closes
  // the keyboard still reaches the button under it.
  tap->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap);
}

void EmployNewCardController::fingerTapped() {
  Password->resignFirstResponder();
  payPassword->resignFirstResponder();
}

bool EmployNewCardController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                            const std::string& replacement) {
  // Fields are told apart by address. The pay password takes its edits as typed, without grouping
  // or the length limit.
  if (&field != Password.get()) return true;
  return applyCardPasswordChange(field, range, replacement);
}

void EmployNewCardController::isBindingAction(ui::Button& sender) {
  sender.setSelected(!sender.isSelected());
  // Read back from the button after the toggle, so the flag follows the picture shown: the first
  // tap gives 1, the second 0.
  bindFlag = sender.isSelected() ? 1 : 0;
}

void EmployNewCardController::ForgetPasswordAction() {
  auto page = ui::Storyboard::instantiate(kGiftCardAndHStoryboard, kForgetPasswordScene);
  // This page stays on the stack beneath the new one, so its typed texts are still there on
  // return.
  if (page && navigationController()) navigationController()->pushViewController(page, false);
}

void EmployNewCardController::DetermineAction() {
  // One check at a time: each wrong pay password counts toward the account's lock.
  if (isWaiting()) return;
  // The checks stop at the first empty field, so one message shows at a time and nothing is sent.
  if (Password->text().empty()) return Tools::alertWithMessage("请填写卡密码");
  const std::string payPwd = payPassword->text();
  if (payPwd.empty()) return Tools::alertWithMessage("请填写支付密码");
  // The card password is passed on with its dashes, in upper case: "ab12-cd34-ef56-gh78" becomes
  // "AB12-CD34-EF56-GH78".
  const fnd::Value parameters = {
      {"bindFlag", bindFlag}, {"cardPassword", fnd::uppercase(Password->text())}, {"payPwd", payPwd}};
  // Comes after the checks, since their early returns would leave the page waiting with no answer
  // due, and before the send, so that the callback has a wait to end.
  startWaiting();
  auto page = self<EmployNewCardController>();
  // The nullopt says that the card has no index in the bound-card list, which keeps "seleNumber"
  // out of the notification.
  sendCardForOrder(page, orderPage, parameters, std::nullopt, fnd::weakly(page, [](auto page) { page->endWaiting(); }));
}

}  // namespace mall
