/*
 * Takes an opinion and a contact, checks them and posts them to the store. submit first runs
 * infoValidate, which keeps the cleaned texts in feedbackContent and feedbackPhone, and sends
 * those. While the page is showing, the shared keyboard manager is off and the page moves its own
 * view instead: the editing callbacks slide it up and a tap on the view brings it back to y 64.
 */
#include "account/FeedbackCtr.h"

#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "foundation/text.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "kit/ViewControllerProgressHUD.h"
#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"
#include "services/keyboard_manager.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace mall {

RIAWebRequestLib::Handle FeedbackModel::feedbackWithPhone(const std::string& contact, const std::string& content,
                                                          std::function<void(bool)> block) {
  RequestModel request(ServerEnvironment::apiUrl("member/feedback.json"), {{"contact", contact}, {"content", content}},
                       RequestMethodPost);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
      request, [block = std::move(block)](std::shared_ptr<BaseData> reply) {
        if (block) block(reply->responseStatusCode == ResponseStatusSuccess);
      });
}

// Stops at the first problem, so empty content hides a bad contact until it is filled in. Lengths
// are in UTF-16 units: a common Chinese character counts as one and an emoji outside the basic
// plane as two, so 250 such emoji just fit. An '@' alone decides whether the contact is judged as
// a mail address or as a mobile number.
std::optional<std::string> FeedbackCtr::feedbackProblem(const std::string& content, const std::string& contact) {
  if (content.empty()) return "请填写问题和意见";
  if (fnd::utf16Length(content) > 500) return "内容最多500字";
  if (contact.empty()) return "请填写邮箱或电话";
  if (contact.find('@') == std::string::npos) {
    if (!Tools::validateMobile(contact)) return "请输入正确的手机号/邮箱";
  } else {
    if (!Tools::validateMail(contact)) return "请输入正确的手机号/邮箱";
    // 30 characters pass and 31 fail; a malformed address gets the format message first, whatever
    // its length.
    if (fnd::utf16Length(contact) > 30) return "邮箱不能多于30字符";
  }
  return std::nullopt;
}

void FeedbackCtr::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("意见反馈");
  view()->setBackgroundColor(colorWithHex("f4f4f4"));
  const double w = ui::Screen::main().bounds().width();
  std::weak_ptr<FeedbackCtr> weak = self<FeedbackCtr>();

  auto header = Tools::labelWithFrame(ui::Rect(10, 20, w - 20, 20), std::string("小塔在此恭候您的问题和意见"),
                                      ui::Color::grayColor(), ui::TextAlignment::Left, ui::Font::systemFont(14));
  view()->addSubview(header);

  customTextView = ui::make<TextViewWithLimitText>(ui::Rect(0, header->frame().maxY() + 2, w, 150));
  customTextView->setMaxTextNum(500);
  customTextView->setPlaceholder("请描述您的问题和意见（500字以内）");
  customTextView->setBackgroundColor(ui::Color::whiteColor());
  customTextView->textView->font = ui::Font::systemFont(14);
  customTextView->textView->returnKeyType = ui::ReturnKeyType::Next;
  customTextView->indicateLab->setHidden(true);
  customTextView->layer().borderWidth = 0.5;
  customTextView->layer().borderColor = ui::Color::lightGrayColor();
  view()->addSubview(customTextView);
  // The limit view is the text view's delegate; its start of editing is observed instead.
  keep(fnd::subscribe(
      ui::TextViewTextDidBeginEditingNotification,
      [weak](const fnd::Notification&) {
        if (auto page = weak.lock()) page->textViewDidBeginEditing(*page->customTextView->textView);
      },
      customTextView->textView.get()));

  // The label ends at 40 and the limit view spans 42 to 192, so this field runs from 187 to 231
  // and, being added later, covers the last 5 points of that view.
  textField = ui::make<ui::TextField>(ui::Rect(0, customTextView->frame().maxY() - 5, w, 44));
  textField->setBackgroundColor(ui::Color::whiteColor());
  textField->setPlaceholder("请输入您的邮箱或电话");
  textField->font = ui::Font::systemFont(14);
  textField->layer().borderWidth = 0.5;
  textField->layer().borderColor = ui::Color::lightGrayColor();
  textField->setLeftView(ui::make<ui::View>(ui::Rect(0, 0, 10, 44)));
  textField->leftViewMode = ui::TextFieldViewMode::Always;
  textField->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
  textField->keyboardType = ui::KeyboardType::EmailAddress;
  textField->returnKeyType = ui::ReturnKeyType::Done;
  textField->setDelegate(self<FeedbackCtr>());
  view()->addSubview(textField);

  const bool wide = w == 621;
  but_submit = ui::make<ui::Button>(ui::ButtonType::Custom,
                                    ui::Rect(wide ? 12 : 8, textField->frame().maxY() + 8, w - (wide ? 24 : 16), 44));
  but_submit->setTitle("提交", ui::ControlState::Normal);
  but_submit->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  but_submit->setBackgroundColor(colorWithHex("32beff"));
  Tools::setView(*but_submit, 4, 1, ui::Color::clearColor());
  but_submit->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->submit();
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(but_submit);
  // The button spans 239 to 283, which makes this 293; textFieldDidBeginEditing uses it to work
  // out how far to move the page.
  viewHeight = static_cast<float>(but_submit->frame().maxY() + 10);

  tap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto page = weak.lock()) page->hideKeyboard();
  });
  // Otherwise a recognised tap would cancel the touch under it, and a press on a control in the
  // view could be lost.
  tap_->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap_);
}

void FeedbackCtr::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  auto& keyboard = sdk::KeyboardManager::sharedManager();
  // Saved so that leaving puts back the manager's earlier state. Appearing and disappearing must
  // alternate: a second appearance in between would save false and leave the manager off
  // afterwards.
  keyboardManagerWasOn_ = keyboard.enable;
  keyboard.enable = false;
}

void FeedbackCtr::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  sdk::KeyboardManager::sharedManager().enable = keyboardManagerWasOn_;
}

bool FeedbackCtr::infoValidate() {
  const std::string content = Tools::deleteSpaceAnReturnChatacter(customTextView->textView->text());
  const std::string contact = Tools::deleteSpaceAnReturnChatacter(textField->text());
  if (auto problem = feedbackProblem(content, contact)) {
    Tools::alertWithMessage(*problem);
    return false;
  }
  // Set only once both texts pass, so what is sent is exactly what was checked.
  feedbackContent = content;
  feedbackPhone = contact;
  return true;
}

void FeedbackCtr::submit() {
  if (!infoValidate()) return;
  stopLoading(*this);
  startLoading(*this);
  FeedbackModel::feedbackWithPhone(feedbackPhone, feedbackContent,
                                   fnd::weakly(self<FeedbackCtr>(), [](auto page, bool success) {
                                     stopLoading(*page);
                                     // After a failure the spinner is gone and the texts are still
                                     // in their fields, so the member can submit again.
                                     if (!success) return;
                                     page->view()->endEditing(true);
                                     Tools::alertWithMessage("提交成功！");
                                     // The member may go back during the delay; a weak pointer
                                     // lets the page be freed, and then nothing is popped.
                                     std::weak_ptr<FeedbackCtr> weak = page;
                                     fnd::dispatch::after(2, [weak] {
                                       if (auto p = weak.lock()) p->backMethod();
                                     });
                                   }));
}

void FeedbackCtr::backMethod() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void FeedbackCtr::moveViewTo(double y) {
  std::weak_ptr<FeedbackCtr> weak = self<FeedbackCtr>();
  ui::Animation::animate(0.3, [weak, y] {
    if (auto page = weak.lock()) page->view()->setY(y);
  });
}

void FeedbackCtr::hideKeyboard() {
  view()->endEditing(true);
  moveViewTo(64);
}

void FeedbackCtr::textViewDidBeginEditing(ui::TextView&) {
  // On a 480-point screen the view rises 42 points, from 64 to 22.
  if (ui::Screen::main().bounds().height() < 568) moveViewTo(22);
}

void FeedbackCtr::textFieldDidBeginEditing(ui::TextField&) {
  // With viewHeight 293 this is the screen height minus 549: 19 on a 568-point screen, so the view
  // moves up, but 118 on a 667-point one, where moving would push it down and it is left alone.
  const double y = ui::Screen::main().bounds().height() - (viewHeight + 320) + 64;
  if (y < 64) moveViewTo(y);
}

}  // namespace mall
