/*
 * Builds the login form's rows, header strip and footer, and passes button presses on to a weakly
 * held delegate; once the delegate is gone a press does nothing. The footer is laid out on first
 * use from top to bottom, its parts placed by the frames above them. It ends with three social
 * buttons, whose slots are saved so that displayThirdPartyButton can show and move them again for
 * a new code.
 */
#include "account/LoginView.h"

#include "kit/Tools.h"
#include "kit/SharePanelView.h"
#include "ui/application.h"

namespace mall {

// ---- LoginCell ----

LoginCell::LoginCell()
    : FormRowCell(ui::TableViewCellStyle::Value1, "LoginCell", ui::Rect(48, 5, accountScreenWidth() - 58, 34)),
      titleImageV(icon),
      inputTField(field) {
  selectionStyle = ui::TableViewCellSelectionStyle::None;
}

void LoginCell::setInfo(std::int64_t row) {
  if (row == 0) setRow(0, "ic_personal", "手机/邮箱", false);
  else setRow(1, "register_password", "输入密码", true);
}

// ---- LoginView ----

const std::shared_ptr<ui::View>& LoginView::headTable() {
  if (!headTable_) {
    const double W = accountScreenWidth();
    headTable_ = ui::make<ui::View>(ui::Rect(0, 0, W, 16));
    headTable_->setBackgroundColor(ui::Color::hex("f1f2f3"));
    // 15.5 + 0.5 = 16, so the line lies on the bottom edge, just inside the strip.
    auto rule = ui::make<ui::View>(ui::Rect(0, 15.5, W, 0.5));
    rule->setBackgroundColor(ui::Color::hex("c8c7cc"));
    headTable_->addSubview(rule);
  }
  return headTable_;
}

const std::shared_ptr<ui::View>& LoginView::footTable() {
  if (footTable_) return footTable_;
  const double W = accountScreenWidth();
  footTable_ = ui::make<ui::View>(ui::Rect(0, 0, W, 240));
  footTable_->setBackgroundColor(ui::Color::hex("f1f2f3"));
  footTable_->setUserInteractionEnabled(true);

  auto login = makeBlueButton(wideButtonFrame(10), "登录");
  login->addTarget(
      this, [this](ui::Control& c) { clickLogin(static_cast<ui::Button&>(c)); }, ui::ControlEvent::TouchUpInside);
  footTable_->addSubview(login);

  auto forget = makeLinkButton(ui::Rect(W - 110, login->frame().maxY() + 5, 100, 30), "忘记密码",
                               [this](ui::Button& sender) { clickForgetPsd(sender); });
  footTable_->addSubview(forget);

  auto rule = ui::make<ui::View>(ui::Rect(10, forget->frame().maxY() + 40, W - 20, 0.5));
  rule->setBackgroundColor(ui::Color::hex("8e8e93"));
  footTable_->addSubview(rule);

  const std::string caption = "第三方账号快速登录";
  const double captionWidth = Tools::sizeForText(caption, ui::Font::systemFont(14)).width + 15;
  // The label is 20 high and starts 10 above the rule, so the rule runs behind its middle. Its
  // background matches the footer and it is added after the rule, which makes the line break
  // around the caption; the extra 15 leaves 7.5 points on either side.
  titleLabel = Tools::labelWithFrame(ui::Rect((W - captionWidth) / 2, rule->y() - 10, captionWidth, 20), caption,
                                     ui::Color::hex("8e8e93"), ui::TextAlignment::Center, ui::Font::systemFont(14));
  titleLabel->setBackgroundColor(ui::Color::hex("f1f2f3"));
  footTable_->addSubview(titleLabel);

  // Has to come before displayThirdPartyButton, which returns at once while there are no buttons.
  thirdPartyObj(*footTable_, titleLabel->frame().maxY() + 10);
  // The installed social apps as the application last announced them (its tagThirdPartyType).
  displayThirdPartyButton(SharePanelView::installedAppCode());
  return footTable_;
}

void LoginView::thirdPartyObj(ui::View& footer, double y) {
  const double W = accountScreenWidth();
  // The three arrays run in parallel, and the index also becomes the tag that clickThirdParty
  // hands to the delegate, so a new order here changes what the delegate receives.
  const char* images[] = {"wecat_login", "qq_login", "sina_login"};
  std::shared_ptr<ui::Button>* buttons[] = {&wecatButton, &qqButton, &sinaButton};
  ui::Rect* rects[] = {&wecatRect, &qqRect, &sinaRect};
  for (int i = 0; i < 3; ++i) {
    const ui::Rect frame(i * W / 3, y, W / 3, 70);
    auto button = ui::make<ui::Button>(ui::ButtonType::Custom, frame);
    button->setBackgroundColor(ui::Color::clearColor());
    button->setImage(ui::Image::named(images[i]), ui::ControlState::Normal);
    // The right inset depends on the slot width: at W 375 a slot is 125 wide and the inset is
    // -3.75, at W 320 it is about +0.83.
    button->setImageEdgeInsets({0, 0, 0, -((frame.width() - 70) * 0.25 - 10)});
    button->setTag(i);
    button->addTarget(
        this, [this](ui::Control& c) { clickThirdParty(static_cast<ui::Button&>(c)); },
        ui::ControlEvent::TouchUpInside);
    footer.addSubview(button);
    *buttons[i] = button;
    *rects[i] = frame;
  }
}

void LoginView::displayThirdPartyButton(std::int64_t code) {
  if (!wecatButton) return;
  // Hiding all three first means a code outside 1 to 4 shows none. Buttons go to the saved slots,
  // not to their present frames, because an earlier call may have moved them: code 2 puts qqButton
  // on the left, and a later code 4 returns it to the middle.
  for (auto* button : {&wecatButton, &qqButton, &sinaButton}) (*button)->setHidden(true);
  auto place = [](const std::shared_ptr<ui::Button>& button, const ui::Rect& at) {
    button->setFrame(at);
    button->setHidden(false);
  };
  // A lone button takes the middle slot and a pair takes the outer two, which keeps the row
  // symmetric.
  switch (code) {
    case 1:
      place(sinaButton, qqRect);
      break;
    case 2:
      place(qqButton, wecatRect);
      place(sinaButton, sinaRect);
      break;
    case 3:
      place(wecatButton, wecatRect);
      place(sinaButton, sinaRect);
      break;
    case 4:
      place(wecatButton, wecatRect);
      place(qqButton, qqRect);
      place(sinaButton, sinaRect);
      break;
    default:
      break;
  }
}

void LoginView::clickLogin(ui::Button&) {
  if (auto d = delegate.lock()) d->loginByAccount();
}

void LoginView::clickForgetPsd(ui::Button&) {
  if (auto d = delegate.lock()) d->forgetPassWord();
}

void LoginView::clickThirdParty(ui::Button& sender) {
  if (auto d = delegate.lock()) d->thirdPartyByLogin(sender.tag());
}

}  // namespace mall
