/*
 * Shows the fixed result of a successful payment and ends the purchase when the user goes back.
 * The texts are constants and nothing about the order is passed in, so callers must have settled
 * that it is paid before they call pushPaySuccessPage.
 */
#include "pay/PaySuccessViewController.h"

#include "kit/AppShell.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/image.h"
#include "ui/navigation.h"
#include "ui/tab_bar.h"

namespace mall {

void PaySuccessViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("支付结果");
  loadUI();
}

void PaySuccessViewController::loadUI() {
  const double w = ui::Screen::main().bounds().width();
  view()->setBackgroundColor(colorWithHex("F2F2F2"));
  // The dash of the picture's name is the full-width hyphen.
  imageView = ui::make<ui::ImageView>(ui::Rect((w - 104) / 2, 64, 104, 104));
  imageView->setImage(ui::Image::named("im\uff0dexpress"));
  view()->addSubview(imageView);
  titleLabel = Tools::labelWithFrame(ui::Rect(0, 64 + 104 + 16, w, 30), std::string("付款成功"), colorWithHex("454547"),
                                     ui::TextAlignment::Center, ui::Font::systemFont(18));
  view()->addSubview(titleLabel);
  // Starts where the title ends, at 64 + 104 + 16 + 30 = 214; the text holds one line break, hence
  // the two lines allowed below.
  messageLabel = Tools::labelWithFrame(ui::Rect(0, titleLabel->frame().maxY(), w, 40),
                                       std::string("主人，您的宝物正加急呈送中\n若无劫匪出没，不日便可到达"),
                                       colorWithHex("8E8E93"), ui::TextAlignment::Center, ui::Font::systemFont(14));
  messageLabel->setNumberOfLines(2);
  view()->addSubview(messageLabel);
}

void PaySuccessViewController::backAction(ui::Control*) {
  // The page may be released by the pop: keep it for the rest of the call.
  auto keep = self<PaySuccessViewController>();
  // The pop comes first and without animation, so the stack is already at its root when the tab
  // changes. Without a shell or tab controller only the pop happens.
  if (auto* navigation = navigationController()) navigation->popToRootViewControllerAnimated(false);
  auto shell = AppShell::current();
  if (auto tabs = shell ? shell->tabBarViewController() : nullptr) tabs->setSelectedIndex(0);
}

void pushPaySuccessPage(ui::ViewController& from) {
  // A page outside a navigation controller pushes nothing.
  if (auto* navigation = from.navigationController())
    navigation->pushViewController(ui::make<PaySuccessViewController>(), true);
}

}  // namespace mall
