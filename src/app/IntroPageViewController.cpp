/*
 * Lays out the intro in viewDidLoad and afterwards reacts to callbacks. A settled scroll and a
 * tapped dot both lead to showPage, which keeps the dots and the skip button in step. The swipe,
 * the skip button and a scroll past the last picture all lead to closeView, which hands over to
 * the application delegate.
 */
#include "app/IntroPageViewController.h"

#include <cmath>
#include <string>

#include "app/AppDelegate.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/gesture.h"

namespace mall {

void IntroPageViewController::viewDidLoad() {
  RootViewController::viewDidLoad();
  const double W = view()->frame().width(), H = view()->frame().height();
  scrollView = ui::make<ui::ScrollView>(view()->bounds());
  view()->addSubview(scrollView);
  // The page owns the views whose handlers are made below; strong captures would form a cycle and
  // keep it alive.
  std::weak_ptr<IntroPageViewController> weak = self<IntroPageViewController>();
  for (int k = 1; k <= kPictureCount; ++k) {
    auto picture = ui::make<ui::ImageView>(ui::Rect(W * (k - 1), 0, W, H));
    picture->setImageNamed("introduction_" + std::to_string(k) + ".png");
    picture->setUserInteractionEnabled(true);
    scrollView->addSubview(picture);
  }
  auto swipe = ui::make<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto page = weak.lock()) page->closeView();
  });
  swipe->direction = ui::SwipeDirection::Left;
  scrollView->addGestureRecognizer(swipe);
  scrollView->showsHorizontalScrollIndicator = false;
  scrollView->showsVerticalScrollIndicator = false;
  // One width more than the pictures need. With bounces off, a 375-point view would otherwise stop
  // at offset 1125, and the scroll that ends the intro could not happen.
  scrollView->setContentSize({(kPictureCount + 1) * W, H});
  scrollView->pagingEnabled = true;
  scrollView->bounces = false;
  scrollView->setBackgroundColor(ui::Color::clearColor());
  scrollView->setDelegate(self<IntroPageViewController>());

  control = ui::make<ui::PageControl>();
  control->setNumberOfPages(kPictureCount);
  control->setBounds({0, 0, 200, 50});
  control->setCenter({W * 0.5, H - 50});
  control->setCurrentPage(0);
  control->layer().cornerRadius = 8;
  control->pageIndicatorTintColor = ui::Color::lightGrayColor();
  control->currentPageIndicatorTintColor = *ui::Color::named("orange");
  control->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->onPointClick();
      },
      ui::ControlEvent::ValueChanged);
  view()->addSubview(control);

  const ui::Rect screen = ui::Screen::main().bounds();
  skip_btn = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(screen.width() - 70, screen.height() - 40, 60, 30));
  skip_btn->setTitle("跳过", ui::ControlState::Normal);
  skip_btn->setTitleColor(ui::Color::lightGrayColor(), ui::ControlState::Normal);
  skip_btn->setBackgroundColor(ui::Color::clearColor());
  skip_btn->addTarget(
      this,
      [weak](ui::Control& sender) {
        if (auto page = weak.lock()) page->jumpBtnClicked(sender);
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(skip_btn);
}

void IntroPageViewController::jumpBtnClicked(ui::Control&) { closeView(); }

void IntroPageViewController::closeView() {
  if (ended_) return;
  // Set before the handover, so that scroll events arriving while the root is swapped do not build
  // it twice.
  ended_ = true;
  auto keep = self();  // the tab root replaces this page as the window's root
  if (auto delegate = AppDelegate::sharedDelegate()) delegate->initRootViewCtrlByTabBar();
}

void IntroPageViewController::onPointClick() {
  std::weak_ptr<ui::ScrollView> scroll = scrollView;
  const int page = control->currentPage();
  ui::Animation::animate(0.3, [scroll, page] {
    if (auto s = scroll.lock()) s->setContentOffset({page * s->frame().width(), 0});
  });
  // An animated move ends no deceleration: the page shown is set here.
  showPage(page);
}

void IntroPageViewController::showPage(int page) {
  // Pages count from 0, so the fourth picture is page 3.
  skip_btn->setHidden(page == kPictureCount - 1);
  control->setCurrentPage(page);
}

void IntroPageViewController::scrollViewDidScroll(ui::ScrollView& scroll) {
  // Should setting the offset call back into this method, x is 0 by then and the nesting stops.
  if (scroll.contentOffset().x < 0) scroll.setContentOffset({0, scroll.contentOffset().y});
  // At width 375 the fourth picture rests at 1125 and the intro ends beyond 1130. The 3 is the
  // last picture's index and must follow kPictureCount; the pages are laid out by the view's
  // width, which has to match the screen's.
  if (scroll.contentOffset().x > 3 * ui::Screen::main().bounds().width() + 5) closeView();
}

void IntroPageViewController::scrollViewDidEndDecelerating(ui::ScrollView& scroll) {
  const double width = scroll.frame().width();
  // At width 375, offset 750 gives page 2. A view without width counts as page 0 instead of
  // dividing by zero.
  showPage(width > 0 ? static_cast<int>(std::floor(scroll.contentOffset().x / width)) : 0);
}

}  // namespace mall
