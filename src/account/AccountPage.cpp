/*
 * Gives an account page its back button, white bar and title label. viewDidLoad decides from the
 * depth of the stack whether the button exists, and backAction tests the depth again at the tap,
 * because the stack can have changed in between.
 */
#include "account/AccountPage.h"

#include "kit/PPHudView.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace mall {

void AccountPage::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdge::None;
  if (auto* nav = navigationController()) {
    // The first page of a stack has nothing beneath it to pop to, so it gets no button.
    if (nav->viewControllers().size() >= 2) {
      auto back = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, 44, 44));
      back->setBackgroundColor(ui::Color::clearColor());
      back->setImage(ui::Image::named("Back Chevron"), ui::ControlState::Normal);
      back->setTitle("返回", ui::ControlState::Normal);
      back->setTitleColor(ui::Color::rgb255(33, 150, 243), ui::ControlState::Normal);
      back->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
      back->addTarget(this, [this](ui::Control& sender) { backAction(&sender); }, ui::ControlEvent::TouchUpInside);
      navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(4), ui::BarButtonItem::withCustomView(back)});
    }
    nav->navigationBar().barTintColor = ui::Color::whiteColor();
  }
  // Worked out once per load: a 667-point screen gives 667 - 64 = 603. It stays 0 until this line
  // has run.
  viewH = static_cast<float>(ui::Screen::main().bounds().height() - 64);
}

void AccountPage::backAction(ui::Control* /*sender*/) {
  // The spinner goes even when the page is not popped.
  PPHudView::dismiss();
  if (auto* nav = navigationController(); nav && nav->viewControllers().size() >= 2) nav->popViewControllerAnimated(true);
}

void AccountPage::setNavigationBarTitle(const std::string& title) {
  const ui::Font font = ui::Font::boldSystemFont(17);
  navigationItem().setTitleView(Tools::labelWithFrame(ui::Rect({0, 0}, Tools::sizeForText(title, font)), title,
                                                      ui::Color::hex("2e3033"), ui::TextAlignment::Center, font));
}

}  // namespace mall
