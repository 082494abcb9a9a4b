/*
 * Builds the rules pop-up and the bar buttons and back action that coupon pages share. A
 * constructor runs build, which creates the subviews and then places them by hand from the screen
 * size. Sizes are written for a 375 by 667 screen and scaled by width or height. The pop-up stays
 * in its parent until its button removes it.
 */
#include "coupon/CouponRule.h"

#include "kit/BaseViewController.h"
#include "kit/ColorExtensions.h"
#include "kit/PPHudView.h"
#include "ui/application.h"
#include "ui/bar_item.h"
#include "ui/navigation.h"

namespace mall {

CouponRule::CouponRule(ui::Rect frame, int type) : ui::View(frame) { build(type); }

// The text has to be stored before build runs, because setupUI reads contentStr for type 2.
CouponRule::CouponRule(ui::Rect frame, int type, std::string text) : ui::View(frame), contentStr(std::move(text)) {
  build(type);
}

std::shared_ptr<CouponRule> CouponRule::showInKeyWindow(int type, std::string text) {
  auto rule = ui::make<CouponRule>(ui::Screen::main().bounds(), type, std::move(text));
  // Without a key window the pop-up is still made and returned, but it is not on screen.
  if (auto window = ui::Application::shared().keyWindow()) window->addSubview(rule);
  return rule;
}

const char* CouponRule::titleFor(int type) {
  switch (type) {
    case 0:
      return "优惠卷使用规则";
    case 1:
      return "礼品卡使用规则";
    default:
      return "增值税发票";
  }
}

const std::string& CouponRule::rulesText(int type) {
  static const std::string coupons =
      "1. 一张优惠券只能使用一次，多次使用无效。\n"
      "2. 优惠券不支持定金+尾款形式的订单支付。\n"
      "3. 使用优惠券抵扣的金额不开具发票。\n"
      "4. 单品的总额需高于活动现金券的面值，才可以使用该现金券。\n"
      "5. 优惠券不支持QUORVI彩电及其配件的订单支付。\n"
      "6. 输入优惠券号码点击确认形成订单后，如果取消该订单，优惠券也会相应失效，请谨慎使用。\n";
  static const std::string giftCards =
      "1、一张礼品卡在使用有效期内可以支付多次直至余额为0，但不可在同一个订单上叠加使用；\n"
      "2、如果出现异常提示请刷新页面；\n"
      "3、如页面提示“支付密码错误”，请前往“修改支付密码”处修改支付密码后使用即可；\n"
      "4、礼品卡不支持定金+尾款形式的订单支付。\n"
      "5、使用礼品卡支付的金额不开具发票。\n";
  return type == 1 ? giftCards : coupons;
}

void CouponRule::build(int type) {
  setBackgroundColor(ui::Color::blackColor().withAlpha(0.7));
  // The subviews must exist with their text and fonts before the layout step, which measures the
  // title and sets frames on them.
  setupUI(type);
  configConstraint();
}

void CouponRule::setupUI(int type) {
  const ui::Size screen = ui::Screen::main().bounds().size;
  containerView = ui::make<ui::View>();
  containerView->setBackgroundColor(ui::Color::whiteColor());
  containerView->layer().cornerRadius = 4;
  containerView->layer().masksToBounds = true;
  addSubview(containerView);

  couponRuleTitle = ui::make<ui::Label>();
  couponRuleTitle->setTextColor(colorWithHex("19191A"));
  couponRuleTitle->setText(titleFor(type));
  couponRuleTitle->setFont(ui::Font::named("PingFangSC-Regular", screen.width * 16 / 375));
  containerView->addSubview(couponRuleTitle);

  couponRuleContent = ui::make<ui::Label>();
  // Only type 2 shows the caller's text; text passed with type 0 or 1 is kept in contentStr but
  // not displayed.
  const std::string text = type == 2 ? contentStr : rulesText(type);
  const ui::Font font = ui::Font::named("PingFangSC-Regular", screen.height * 14 / 667);
  const ui::Color ink = colorWithHex("646466");
  couponRuleContent->setText(text);
  couponRuleContent->setTextColor(ink);
  // Zero lines means no line limit, so the rules can wrap over as many lines as the label has room
  // for.
  couponRuleContent->setNumberOfLines(0);
  couponRuleContent->setFont(font);
  contentLineSpacing = screen.height * 10 / 667;
  couponRuleContent->setAttributedText(ui::AttributedString(text, ui::TextAttributes{font, ink, false}));
  containerView->addSubview(couponRuleContent);

  yesBtn = ui::make<ui::Button>(ui::ButtonType::Custom);
  yesBtn->setTitle(kCloseTitle, ui::ControlState::Normal);
  yesBtn->setTitleColor(colorWithHex("2196f3"), ui::ControlState::Normal);
  yesBtn->titleLabel().setFont(ui::Font::named("PingFangSC-Regular", screen.width * 14 / 375));
  yesBtn->addTarget(
      this, [this](ui::Control&) { yesBtnClick(); }, ui::ControlEvent::TouchUpInside);
  containerView->addSubview(yesBtn);
}

void CouponRule::configConstraint() {
  const ui::Size screen = ui::Screen::main().bounds().size;
  const double sw = screen.width / 375, sh = screen.height / 667;
  // The margins come off the pop-up's own size, while the scale comes from the screen. At 375 by
  // 667 the card is 375 - 48 = 327 wide and 667 - 118 - 137 = 412 high.
  const double cardW = width() - 48 * sw, cardH = height() - 118 * sh - 137 * sh;
  containerView->setFrame(ui::Rect(24 * sw, 118 * sh, cardW, cardH));
  // The very large width lets the title be measured on one line, and the result is used to centre
  // it in the card.
  const double titleW = couponRuleTitle->sizeThatFits(ui::Size(1e6, 19 * sh)).width;
  couponRuleTitle->setFrame(ui::Rect((cardW - titleW) / 2, 30 * sh, titleW, 19 * sh));
  // The text takes what the title above and the button below leave. In the 412-high card it is 412
  // - 65 - 80 = 267 high and ends at 332, so the button starts at 372 and ends at 389.
  const ui::Rect text(15 * sw, 65 * sh, cardW - 30 * sw, cardH - 65 * sh - 80 * sh);
  couponRuleContent->setFrame(text);
  yesBtn->setFrame(ui::Rect(136 * sw, text.maxY() + 40 * sh, 66 * sw, 17 * sh));
}

void CouponRule::yesBtnClick() { removeFromSuperview(); }

void addCouponBarButtons(ui::ViewController& page, std::function<void()> back, std::function<void()> rules) {
  const ui::Size screen = ui::Screen::main().bounds().size;
  setBackChevronItems(page, [back = std::move(back)](ui::Control&) { back(); });
  auto rule = ui::make<ui::Button>(ui::ButtonType::Custom,
                                   ui::Rect(0, 0, screen.width * 68 / 375, screen.height * 44 / 667));
  rule->setTitle("使用规则", ui::ControlState::Normal);
  rule->setTitleColor(colorWithHex("969699"), ui::ControlState::Normal);
  rule->titleLabel().setFont(ui::Font::named("PingFangSC-Regular", screen.width * 17 / 375));
  rule->addTarget(
      &page, [rules = std::move(rules)](ui::Control&) { rules(); }, ui::ControlEvent::TouchUpInside);
  page.navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(rule));
}

void leaveCouponPage(ui::ViewController& page) {
  // The spinner is dismissed before the stack is checked, so it goes away even when there is no
  // page to pop.
  PPHudView::dismiss();
  if (auto* navigation = page.navigationController(); navigation && navigation->viewControllers().size() > 1)
    navigation->popViewControllerAnimated(true);
}

}  // namespace mall
