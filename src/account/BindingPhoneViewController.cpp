/*
 * Lets a member who has just logged in bind a mobile number, or skip it, and then closes the whole
 * login stack. The form is the table's header view, built once by headTable, which also creates
 * the fields and buttons that the other methods use. Asking for a code starts a countdown that
 * drives the code button through timerScheduleMethod. Binding sends both texts through
 * BindingPhoneModel and, on success, writes the number into the locally stored member. Success,
 * skipping and the back button all end in closeLoginStack.
 */
#include "account/BindingPhoneViewController.h"

#include "account/BindingPhoneModel.h"
#include "account/MessageAuthenticationModel.h"
#include "foundation/lifetime.h"
#include "foundation/text.h"
#include "kit/Tools.h"
#include "network/LoginModel.h"
#include "ui/application.h"
#include "ui/gesture.h"
#include "ui/navigation.h"

namespace mall {

namespace {

std::shared_ptr<ui::View> rule(const ui::Rect& frame) {
  auto line = ui::make<ui::View>(frame);
  line->setBackgroundColor(ui::Color::hex("c8c7cc"));
  return line;
}

std::shared_ptr<ui::ImageView> formIcon(const ui::Rect& frame, const std::string& image) {
  auto icon = ui::make<ui::ImageView>(frame);
  icon->setImageNamed(image);
  icon->setContentMode(ui::ContentMode::ScaleAspectFit);
  icon->setClipsToBounds(true);
  return icon;
}

// Both fields take digits only from the keypad, which does not validate pasted text; clickGetCode
// and the model check the number themselves.
std::shared_ptr<ui::TextField> formField(const ui::Rect& frame, const std::string& placeholder, long tag) {
  auto field = ui::make<ui::TextField>(frame);
  field->setBackgroundColor(ui::Color::clearColor());
  field->textColor = ui::Color::grayColor();
  field->font = ui::Font::systemFont(14);
  field->setAttributedPlaceholder(
      ui::AttributedString(placeholder, ui::TextAttributes{ui::Font::systemFont(14), ui::Color::grayColor()}));
  field->keyboardType = ui::KeyboardType::NumberPad;
  field->returnKeyType = ui::ReturnKeyType::Done;
  field->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
  field->setTag(tag);
  return field;
}

}  // namespace

// ---- BindingTableViewCell ----

BindingTableViewCell::BindingTableViewCell(std::string reuseIdentifier)
    : FormRowCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier),
                  ui::Rect(48, 0, accountScreenWidth() - 58, 44)),
      titleImageView(icon),
      titleField(field) {}

// Any row other than 0 is treated as the code row, and its text is hidden.
void BindingTableViewCell::setInfo(std::int64_t row) {
  if (row == 0) setRow(0, "register_phone", "您的手机号", false);
  else setRow(1, "register_messCode", "短信验证码", true);
}

// ---- BindingPhoneViewController ----

BindingPhoneViewController::BindingPhoneViewController()
    : countdown_([this](std::int32_t left) { timerScheduleMethod(left); }) {}

void BindingPhoneViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::hex("f1f2f3"));
  setTitle("绑定手机号");
  if (auto* nav = navigationController()) {
    nav->navigationBar().barTintColor = ui::Color::hex("fafafa");
    nav->navigationBar().titleTextAttributes =
        ui::TextAttributes{ui::Font::boldSystemFont(18), ui::Color::hex("2e3033")};
  }
  Tools::customNavTitle(navigationItem(), "绑定手机号", 18, ui::Color::hex("2e3033"), ui::Color::clearColor());

  tableView = ui::make<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
  tableView->setDataSource(self<BindingPhoneViewController>());
  tableView->setDelegate(self<BindingPhoneViewController>());
  // headTable creates inputPhoneTextField, codeTextField, codeButton and bindingBtn, so the
  // handlers that use them depend on this call.
  tableView->setTableHeaderView(headTable());
  tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView->setBackgroundColor(ui::Color::hex("f1f2f3"));
  auto tap = ui::make<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { view()->endEditing(true); });
  // Without this the recognizer would take the touch away from the buttons in the header, and a
  // tap would only close the keyboard.
  tap->setCancelsTouchesInView(false);
  tableView->addGestureRecognizer(tap);
  view()->addSubview(tableView);
}

// Built on the first call and returned unchanged afterwards, which keeps the typed text and the
// button states. Each frame hangs on the one above: the phone field ends at 16.5 + 44 = 60.5, the
// middle rule lies at 61 to 61.5, the code field ends at 105.5 and the closing rule at 106.5.
const std::shared_ptr<ui::View>& BindingPhoneViewController::headTable() {
  if (headTable_) return headTable_;
  const double W = accountScreenWidth();
  headTable_ = ui::make<ui::View>(ui::Rect(0, 0, W, 200));
  headTable_->setBackgroundColor(ui::Color::hex("f1f2f3"));
  auto band = ui::make<ui::View>(ui::Rect(0, 16, W, 90));
  band->setBackgroundColor(ui::Color::whiteColor());
  headTable_->addSubview(band);
  headTable_->addSubview(rule(ui::Rect(0, 16, W, 0.5)));
  headTable_->addSubview(formIcon(ui::Rect(18, 26, 16, 23), "register_phone"));
  inputPhoneTextField = formField(ui::Rect(52, 16.5, W - 62, 44), "您的手机号", 0);
  headTable_->addSubview(inputPhoneTextField);
  auto middle = rule(ui::Rect(52, inputPhoneTextField->frame().maxY() + 0.5, W - 52, 0.5));
  headTable_->addSubview(middle);
  headTable_->addSubview(formIcon(ui::Rect(15, middle->y() + 12.5, 25, 19), "register_messCode"));
  // Leaves room for the code button: at a width of 375 the field runs from 52 to 273 and the
  // button from 283 to 363, 10 points after the field and 12 before the edge.
  codeTextField = formField(ui::Rect(52, middle->frame().maxY(), W - 154, 44), "短信验证码", 1);
  codeTextField->textContentType = ui::TextContentType::OneTimeCode;
  headTable_->addSubview(codeTextField);

  codeButton = makeBlueButton(ui::Rect(W - 92, codeTextField->y() + 10, 80, 24), "获取验证码");
  codeButton->titleLabel().setFont(ui::Font::systemFont(12));
  codeButton->addTarget(
      this, [this](ui::Control& c) { clickGetCode(static_cast<ui::Button*>(&c)); }, ui::ControlEvent::TouchUpInside);
  headTable_->addSubview(codeButton);
  headTable_->addSubview(rule(ui::Rect(0, codeTextField->frame().maxY() + 0.5, W, 0.5)));

  // Lies at 105.5 + 12.5 = 118 and ends at 162; the skip button below takes 167 to 197 and so
  // still fits the header's height of 200. A taller form needs a taller header.
  bindingBtn = makeBlueButton(wideButtonFrame(codeTextField->frame().maxY() + 12.5), "绑定");
  bindingBtn->addTarget(
      this, [this](ui::Control& c) { clickBinding(static_cast<ui::Button*>(&c)); }, ui::ControlEvent::TouchUpInside);
  headTable_->addSubview(bindingBtn);

  auto skip = makeLinkButton(ui::Rect(W - 105, bindingBtn->frame().maxY() + 5, 100, 30), "跳过",
                             [this](ui::Button& sender) { clickPass(&sender); });
  headTable_->addSubview(skip);
  return headTable_;
}

void BindingPhoneViewController::scrollViewWillBeginDragging(ui::ScrollView&) { view()->endEditing(true); }

// Checks the number, then locks the button and starts the countdown before the request goes out,
// so a second tap cannot ask for another code while the reply is pending. A refused number returns
// earlier and leaves the button as it was.
void BindingPhoneViewController::clickGetCode(ui::Button*) {
  const std::string phone = inputPhoneTextField->text();
  if (isBlankAccountText(phone)) return Tools::alertWithMessage("请填写绑定的手机号码");
  if (!Tools::validateMobile(phone)) return Tools::alertWithMessage("请输入正确的手机号码");
  codeButton->setEnabled(false);
  countdown_.start();
  showAccountHud(*this);
  keep(RIAWebRequestLib::cancelling(MessageAuthenticationModel::getRegisterSMSCodeWithPhone(
      phone, true,
      fnd::weakly(self<BindingPhoneViewController>(), [phone](auto page, bool, std::shared_ptr<BaseData> reply) {
        hideAccountHud(*page);
        const fnd::Value& dic = reply->returnDic();
        // The success flag of the callback is ignored; the reply's own "success" field decides. It
        // is read through its text form, so it need not be a JSON boolean, and a missing field
        // goes the same way as null. On success the countdown simply runs on.
        if (dic.is_object() && fnd::boolValue(std::string_view(fnd::textForm(dic.value("success", fnd::Value()))))) {
          return Tools::alertWithMessage(fnd::stringWithFormat("已成功发送短信至 %@", phone));
        }
        // The countdown stops first, otherwise its next tick would put the seconds back over the
        // title set below. The button can then be used again without waiting.
        page->countdown_.pause();
        page->codeButton->setBackgroundColor(ui::Color::hex(kAccountBlue));
        page->codeButton->setTitle("重新获取", ui::ControlState::Normal);
        page->codeButton->setEnabled(true);
        // Without a "message" in the reply, or with a reply that is no object, the text is empty.
        Tools::alertWithMessage(dic.is_object() ? fnd::textForm(dic.value("message", fnd::Value(""))) : std::string());
      }))));
}

// While seconds are left it only restyles the button, for example "30 秒后重发" on grey; enabling is
// left to the call with 0. A failed request sets the same final look in clickGetCode, so change
// both together.
void BindingPhoneViewController::timerScheduleMethod(std::int32_t left) {
  if (left != 0) {
    codeButton->setBackgroundColor(ui::Color::lightGrayColor());
    codeButton->setTitle(fnd::stringWithFormat("%d 秒后重发", left), ui::ControlState::Normal);
    return;
  }
  codeButton->setBackgroundColor(ui::Color::hex(kAccountBlue));
  codeButton->setTitle("重新获取", ui::ControlState::Normal);
  codeButton->setEnabled(true);
}

void BindingPhoneViewController::clickBinding(ui::Button*) {
  showAccountHud(*this);
  // Must come before the call: the model answers a refused input at once, inside the call, and
  // that answer enables the button again.
  bindingBtn->setEnabled(false);
  // The binding goes on when the page is left first and the member row learns the number; only
  // the page's own update ends with it.
  std::weak_ptr<BindingPhoneViewController> weak = self<BindingPhoneViewController>();
  // The number is bound to the member logged in now: an answer that comes after that member
  // logged out is not written into another member's row.
  const std::string mid = LoginModel::storedMemberId();
  BindingPhoneModel::bindingPhoneForThirdPartyUser(
      inputPhoneTextField->text(), codeTextField->text(), "", [weak, mid](bool ok, std::optional<std::string> phone) {
        // Locked once and held to the end of the block, so the page cannot vanish between the two
        // places that use it.
        auto page = weak.lock();
        if (page) {
          hideAccountHud(*page);
          page->bindingBtn->setEnabled(true);
        }
        if (!ok) return;
        // The member is read again from local storage, because it may have been removed or
        // replaced since the request was sent. Only the row with the same mid gets the number.
        if (auto member = LoginModel::getLoginUserInfoFromLocal(); member && member->mid == mid) {
          member->mobile = phone.value_or("");
          LoginModel::writeLoginUserInfoToLocal(member);
        }
        // Runs after any successful binding, even when no local row was updated.
        if (page) page->closeLoginStack();
      });
}

// Skipping sends nothing and leaves the stored member as it is.
void BindingPhoneViewController::clickPass(ui::Button*) { closeLoginStack(); }

// Going back means leaving the login as a whole, not returning to the page before this one.
void BindingPhoneViewController::backAction(ui::Control*) { closeLoginStack(); }

// Does nothing outside a navigation stack.
void BindingPhoneViewController::closeLoginStack() {
  auto* nav = navigationController();
  if (!nav) return;
  // Dismissing and popping can release this page and the controller's other owners; the strong
  // pointer keeps the controller alive through both calls.
  auto keep = nav->self<ui::NavigationController>();
  keep->dismissViewControllerAnimated(true);
  // The dismissal closes a stack that was presented; the pop takes the stack back to its first
  // page.
  keep->popToRootViewControllerAnimated(true);
}

}  // namespace mall
