/*
 * Checks a T码 typed by the member and, once it is accepted, passes it to the order page and goes
 * back. The scene function builds the field and the button, and viewDidLoad places and connects
 * them, so the page has to be made through its storyboard entry. The route then supplies diction,
 * the order's part of the request, and orderPage, the object under which the result is posted. The
 * waiting state spans the request and keeps a second one from starting.
 */
#include "giftcard/MyTYardController.h"

#include <utility>

#include "foundation/http_client.h"
#include "foundation/notification_center.h"
#include "kit/NavigationExtensions.h"
#include "kit/Router.h"
#include "kit/routes/TCodeRoute.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/gesture.h"
#include "ui/scene.h"

namespace mall {

namespace {

// Stands in for the storyboard scene: the controls exist before the view loads, and viewDidLoad
// uses them without a test for null.
std::shared_ptr<ui::ViewController> makeTYardScene() {
  auto page = ui::make<MyTYardController>();
  const double W = ui::Screen::main().bounds().width();
  page->textField = ui::make<ui::TextField>(ui::Rect(15, 20, W - 30, 44));
  page->textField->setBackgroundColor(ui::Color::whiteColor());
  page->textField->font = ui::Font::systemFont(14);
  page->textField->setPlaceholder("请输入T码");
  page->textField->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
  page->submitBut = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(15, 124, W - 30, 44));
  page->submitBut->setTitle("提交", ui::ControlState::Normal);
  page->submitBut->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  page->submitBut->setBackgroundColor(ui::Color::rgb255(33, 150, 243));
  return page;
}

}  // namespace

void MyTYardController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  setNavigationBarTitle("T码");
  const double W = ui::Screen::main().bounds().width();
  auto hint = Tools::labelWithFrame(ui::Rect(15, 72, W - 30, 40), "T码由字母和数字组成，每个订单限用一个",
                                    ui::Color::grayColor(), ui::TextAlignment::Left, ui::Font::systemFont(12));
  view()->addSubview(hint);
  submitBut->layer().cornerRadius = 4;
  submitBut->layer().masksToBounds = true;
  textField->setDelegate(self<MyTYardController>());
  // The page owns the button and the recognizer through its view, and both keep their closures. A
  // strong reference in there would form a cycle and the page would never be freed.
  std::weak_ptr<MyTYardController> weak = self<MyTYardController>();
  submitBut->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->SubmitTMa();
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(textField);
  view()->addSubview(submitBut);
  auto tap = ui::make<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto page = weak.lock()) page->fingerTapped();
  });
  // Lets a touch reach the control under it as well: a tap on the submit button both puts the
  // keyboard away and submits.
  tap->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap);
}

void MyTYardController::fingerTapped() { textField->resignFirstResponder(); }

void MyTYardController::SubmitTMa() {
  if (textField->text().empty()) {
    Tools::alertWithMessage(kEmptyCodeText);
    return;
  }
  // One check at a time: a second accepted answer would go back past the order page.
  if (isWaiting()) return;
  // A diction that is not an object is replaced by an empty one, so the request then carries the
  // code alone. A "couponCode" already in diction gives way to the text typed.
  fnd::Value parameters = diction.is_object() ? diction : fnd::Value::object();
  parameters["couponCode"] = textField->text();
  // Both blocks below must end this state: a refusal reaches the first one with ok false, while a
  // transport failure runs only the second.
  startWaiting();
  auto page = self<MyTYardController>();
  // The answer counts only while the person is on the page: a code they went back from is not
  // applied, nor its refusal shown over the order page.
  GiftCardModel::TYardSubmit(parameters,
                             whileAnswerCounts(page,
                                               [](auto page, bool ok, std::shared_ptr<TYardModel> code) {
                                                 // Ended before the result is looked at, so that
                                                 // after a refusal the member can correct the code
                                                 // and submit again.
                                                 page->endWaiting();
                                                 if (!ok || !code) return;
                                                 // The values in order; an empty one ends the list.
                                                 fnd::AnyMap info;
                                                 // The value is looked at only when there is a code.
                                                 // "A1" with "50" sends both, "A1" with no value
                                                 // sends the code alone, and an empty code sends an
                                                 // empty map even if a value came with it.
                                                 if (!code->couponCode.empty()) {
                                                   info.set("couponCode", code->couponCode);
                                                   if (!code->couponValue.empty())
                                                     info.set("couponValue", code->couponValue);
                                                 }
                                                 // Posted with the order page as its object, so an
                                                 // observer can tell which order the code is for. If
                                                 // that page is gone nothing is posted, but the code
                                                 // is still kept and the page still goes back.
                                                 if (auto order = page->orderPage.lock())
                                                   fnd::NotificationCenter::defaultCenter().postFrom(
                                                       kTMarNotification, order, std::move(info));
                                                 // Moved only now, because the map above is filled
                                                 // from the same object.
                                                 page->tYard = std::move(code);
                                                 // Back to the order page only from the page still showing.
                                                 if (isTopOfNavigation(*page)) page->backAction(nullptr);
                                               }),
                             whileAnswerCounts(page, [](auto page) { page->endWaiting(); }), answerCounts(page));
}

void registerTYardScreens() {
  ui::Storyboard::registerController(MyTYardController::kStoryboard, MyTYardController::kIdentifier, makeTYardScene);
  Router::implement<TCodeRoute>([](const TCodeRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::Storyboard::instantiateAs<MyTYardController>(MyTYardController::kStoryboard,
                                                                 MyTYardController::kIdentifier);
    // The inputs go in before the page is handed over, so they are in place when the member
    // submits. If the scene could not be made, the empty pointer is returned as it is.
    if (page) {
      page->setDiction(route.diction);
      page->orderPage = route.orderPage;
    }
    return page;
  });
}

}  // namespace mall
