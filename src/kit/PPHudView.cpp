/*
 * Shows and hides one shared spinner over the key window. The static calls go to the shared view,
 * where showHud counts the showing, resets the uncovered area and builds a new box. The count lets
 * the subscription from cover tell whether its own showing is still the current one.
 */
#include "kit/PPHudView.h"

#include "ui/application.h"
#include "ui/font.h"

namespace mall {

PPHudView::PPHudView() : ui::View(ui::Screen::main().bounds()) {
  setBackgroundColor(ui::Color::rgb255(240, 240, 240, 0.3));
}

PPHudView& PPHudView::sharedHud() {
  static const std::shared_ptr<PPHudView> shared = ui::make<PPHudView>();
  return *shared;
}

void PPHudView::show() { sharedHud().showHud(); }
void PPHudView::dismiss() { sharedHud().removeHudUI(); }

void PPHudView::show(ui::Rect uncovered) {
  show();
  // Set after show(), because showHud clears the area.
  sharedHud().uncovered_ = uncovered;
}

fnd::Subscription PPHudView::cover(ui::Rect uncovered) {
  show(uncovered);
  // The count is taken after showing. If this was showing 5 and someone shows again, the count is
  // 6 and ending this subscription dismisses nothing.
  return fnd::Subscription([showing = sharedHud().showings_] {
    if (sharedHud().showings_ == showing) dismiss();
  });
}

// Touches in the uncovered area miss this view and reach those beneath.
bool PPHudView::pointInside(ui::Point p) const { return ui::View::pointInside(p) && !uncovered_.contains(p); }

void PPHudView::showHud() {
  ++showings_;
  uncovered_ = {};
  if (auto window = ui::Application::shared().keyWindow()) window->addSubview(shared());
  makeHudUI();
}

void PPHudView::makeHudUI() {
  if (hudView) hudView->removeFromSuperview();
  hudView = ui::make<ui::View>(ui::Rect(0, 0, 90, 90));
  hudView->setBackgroundColor(ui::Color::blackColor());
  hudView->layer().cornerRadius = 5;
  hudView->layer().masksToBounds = true;
  hudView->setAlpha(0.5);
  hudView->setCenter({bounds().width() / 2, bounds().height() / 2});
  indicatorView = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
  indicatorView->setFrame({30, 30, 30, 30});
  indicatorView->startAnimating();
  hudLabel = ui::make<ui::Label>(ui::Rect(0, 50, 90, 40));
  // The title is read here, so a new one appears with the next box.
  hudLabel->setText(title);
  hudLabel->setTextAlignment(ui::TextAlignment::Center);
  hudLabel->setFont(ui::Font::systemFont(14));
  hudLabel->setTextColor(ui::Color::whiteColor());
  hudView->addSubview(indicatorView);
  hudView->addSubview(hudLabel);
  addSubview(hudView);
}

void PPHudView::removeHudUI() {
  removeFromSuperview();
  if (indicatorView) indicatorView->stopAnimating();
}

}  // namespace mall
