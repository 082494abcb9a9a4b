/*
 * Builds the page shown after an order is submitted and handles the ways off it. The view stacks
 * its texts downwards from the picture, each starting from the bottom of the one before, so moving
 * one moves all below it. A tap on the button runs from checkAction through the block to
 * actionWithPayNow, which pushes the order list. A WeChat payment pending for this page, once
 * confirmed, reaches notice, and the back button pops down the stack.
 */
#include "pay/OrderSubmitSucceedCtr.h"

#include "pay/PaySuccessViewController.h"
#include "pay/WeChatPayment.h"
#include "kit/ColorExtensions.h"
#include "kit/ScreenRegistry.h"
#include "kit/Tools.h"
#include "kit/routes/OrderListRoute.h"
#include "kit/Router.h"
#include "ui/application.h"
#include "ui/image.h"
#include "ui/navigation.h"

namespace mall {

OrderSubmitSucceedView::OrderSubmitSucceedView(ui::Rect frame, const fnd::Value& par, ActionBlock block)
    : ui::View(frame), actionBlock(std::move(block)) {
  const double w = ui::Screen::main().bounds().width();
  const double h = frame.height();
  // The left edge of the message texts, 20 points left of the picture's. With w = 375 it is 115.5,
  // and their width w - 2 * x comes to 144, as it does for any w.
  const double x = (w - 104) / 2 - 20;
  const ui::Color dark = colorWithHex("454547"), grey = colorWithHex("8E8E93"), rose = colorWithHex("EB2E66");
  img_successSign = ui::make<ui::ImageView>(ui::Rect((w - 104) / 2, 75, 104, 104));
  img_successSign->setImage(ui::Image::named("im-tijiao"));
  addSubview(img_successSign);
  lab_successTitle = Tools::labelWithFrame(ui::Rect(0, img_successSign->frame().maxY() + 16, w, 30),
                                           std::string("订单提交成功"), dark, ui::TextAlignment::Center,
                                           ui::Font::boldSystemFont(16));
  addSubview(lab_successTitle);
  lab_greeting = Tools::labelWithFrame(ui::Rect(x, lab_successTitle->frame().maxY() + 10, w - 2 * x, 18),
                                       std::string("  主人："), grey, ui::TextAlignment::Left, ui::Font::systemFont(13));
  addSubview(lab_greeting);
  lab_mess = ui::make<DetailTextView>(ui::Rect(x, lab_greeting->frame().maxY(), w - 2 * x, 18));
  lab_mess->setText("请您在24小时内付款哦", ui::Font::systemFont(13), colorWithHex("6E6E6E"), 0);
  lab_mess->setNumberOfLines(0);
  lab_mess->setText("您的订单已经提交成功", ui::Font::systemFont(13), grey, 0);
  addSubview(lab_mess);
  lab_notice = Tools::labelWithFrame(ui::Rect(x, lab_mess->frame().maxY(), w - 2 * x, 18),
                                     std::string("  否则订单会自动取消哒"), grey, ui::TextAlignment::Left,
                                     ui::Font::systemFont(13));
  lab_notice->setHidden(true);  // its space stays reserved
  addSubview(lab_notice);
  // A reply that is not an object gives a null value here instead of being searched for the key.
  lab_orderCode = Tools::labelWithFrame(ui::Rect(0, lab_notice->frame().maxY() + 20, w, 18),
                                        "订单编号:" + fnd::textForm(par.is_object() ? par.value("orderSn", fnd::Value())
                                                                                   : fnd::Value()),
                                        dark, ui::TextAlignment::Center, ui::Font::systemFont(14));
  addSubview(lab_orderCode);
  const fnd::Value amount = par.is_object() ? par.value("orderAmount", fnd::Value()) : fnd::Value();
  // Without a formatted amount only the caption and the ￥ sign remain.
  lab_orderCash = Tools::labelWithFrame(ui::Rect(0, lab_orderCode->frame().maxY(), w, 18),
                                        "应付金额:￥" + Tools::stringSegmentation(amount).value_or(""), rose,
                                        ui::TextAlignment::Center, ui::Font::systemFont(14));
  addSubview(lab_orderCash);
  // Placed from the bottom of the frame, not from the texts: 38 high from h - 46, it ends 8 points
  // above the edge.
  but_action = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(8, h - 46, w - 16, 38));
  but_action->setTitle("查看订单", ui::ControlState::Normal);
  but_action->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  but_action->titleLabel().setFont(ui::Font::systemFont(15));
  but_action->setBackgroundColor(rose);
  but_action->layer().cornerRadius = 4;
  but_action->layer().borderWidth = 0;
  but_action->addTarget(this, [this](ui::Control&) { checkAction(); }, ui::ControlEvent::TouchUpInside);
  addSubview(but_action);
}

void OrderSubmitSucceedView::checkAction() {
  if (actionBlock) actionBlock(false);
}

void OrderSubmitSucceedCtr::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The block may use this directly, since observe runs it only while holding the page.
  WeChatPayment::observe(*this, [this] { notice(); });
  setNavigationBarTitle("订单信息");
  view()->setBackgroundColor(ui::Color::whiteColor());
  loadUI();
}

void OrderSubmitSucceedCtr::loadUI() {
  const double w = ui::Screen::main().bounds().width();
  // The page owns the view and the view keeps the block, so a strong pointer in the block would
  // keep all three alive.
  std::weak_ptr<OrderSubmitSucceedCtr> weak = self<OrderSubmitSucceedCtr>();
  successView = ui::make<OrderSubmitSucceedView>(ui::Rect(0, 0, w, viewH), succeedPar, [weak](bool payNow) {
    if (auto page = weak.lock()) page->actionWithPayNow(payNow);
  });
  view()->addSubview(successView);
}

// The flag changes nothing; without a navigation controller or a page from the router nothing is
// pushed.
void OrderSubmitSucceedCtr::actionWithPayNow(bool) {
  auto* navigation = navigationController();
  auto list = Router::make(OrderListRoute{});
  if (navigation && list) navigation->pushViewController(list, true);
}

void OrderSubmitSucceedCtr::notice() { pushPaySuccessPage(*this); }

void OrderSubmitSucceedCtr::backAction(ui::Control*) {
  auto* navigation = navigationController();
  if (!navigation) return;
  // The pop may release this page, so it is held until the call ends.
  auto keep = self<OrderSubmitSucceedCtr>();
  const auto& stack = navigation->viewControllers();
  if (stack.size() < 3) {
    navigation->popToRootViewControllerAnimated(true);
    return;
  }
  // With four pages size() - 3 is index 1, so this page and the one under it go; with three it is
  // index 0, the root.
  navigation->popToViewController(stack[stack.size() - 3].get(), true);
}

}  // namespace mall
