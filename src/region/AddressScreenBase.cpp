/*
 * Gives an address page its white look and usable height when its view loads, and adds a back
 * button only when a page lies beneath it. The button leads to backAction, which a page can
 * override to do more before leaving.
 */
#include "region/AddressScreenBase.h"

#include "kit/ColorExtensions.h"
#include "kit/PPHudView.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace mall {

AddressScreenBase::AddressScreenBase() { edgesForExtendedLayout = ui::RectEdge::None; }

void AddressScreenBase::viewDidLoad() {
  viewH = ui::Screen::main().bounds().height() - 64;
  view()->setBackgroundColor(ui::Color::whiteColor());
  auto* nav = navigationController();
  if (!nav) return;
  nav->navigationBar().barTintColor = ui::Color::whiteColor();
  // The first page of a stack has nothing to go back to, so it gets no button; a page outside a
  // navigation controller has already returned above.
  if (nav->viewControllers().empty() || nav->viewControllers().front().get() == this) return;
  auto back = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, 44, 44));
  back->setImage(ui::Image::named("Back Chevron"), ui::ControlState::Normal);
  back->setTitle("返回", ui::ControlState::Normal);
  back->setTitleColor(ui::Color::rgb255(33, 150, 243), ui::ControlState::Normal);
  // The button ends up in this page's own navigation item, so a strong capture here would tie page
  // and button into a cycle.
  std::weak_ptr<AddressScreenBase> weak = self<AddressScreenBase>();
  back->addTarget(this, [weak](ui::Control&) {
    if (auto page = weak.lock()) page->backAction();
  }, ui::ControlEvent::TouchUpInside);
  navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
}

void AddressScreenBase::setNavigationBarTitle(const std::string& title) {
  auto label = ui::make<ui::Label>();
  label->setFont(ui::Font::boldSystemFont(17));
  label->setTextColor(colorWithHex("2e3033"));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(title);
  label->sizeToFit();
  navigationItem().setTitleView(label);
  navigationItem().setTitle(title);
}

void AddressScreenBase::backAction() {
  // The spinner is shared rather than owned by the page, so it goes first, even when nothing is
  // popped.
  PPHudView::dismiss();
  if (auto* nav = navigationController(); nav && nav->viewControllers().size() > 1) nav->popViewControllerAnimated(true);
}

}  // namespace mall
