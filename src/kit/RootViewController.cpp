/*
 * Turns the steps of a pan into movement of the navigation bar. followScrollView attaches the
 * recogniser and lays the overlay on the bar. From then on handlePan passes each step to moveBar,
 * which clamps it and sets the end flags, and gives the distance really moved to
 * updateSizingWithDelta for the alphas and the container's height. At the end of a drag
 * checkForPartialScroll runs the same pair inside an animation. The bar's frame is the record of
 * its place, read afresh at each step.
 */
#include "kit/RootViewController.h"

#include <algorithm>

#include "foundation/log.h"
#include "ui/animation.h"
#include "ui/navigation.h"
#include "ui/scroll_view.h"

namespace mall {

void RootViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::pattern("bg"));
}

void RootViewController::handleSwipeGesture() {
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// A second call takes the former recogniser and overlay off first, so they do not pile up. The
// overlay is made only when the page is already in a navigation controller.
void RootViewController::followScrollView(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  if (panGesture)
    if (auto* old = panGesture->view()) old->removeGestureRecognizer(panGesture.get());
  scrollableView = view;
  // Weak, because the page owns the recogniser and the recogniser owns this callback.
  std::weak_ptr<RootViewController> weak = self<RootViewController>();
  panGesture = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto page = weak.lock()) page->handlePan(static_cast<ui::PanGestureRecognizer&>(g));
  });
  panGesture->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self<RootViewController>()));
  view->addGestureRecognizer(panGesture);

  auto* navigation = navigationController();
  if (!navigation) return;
  auto& bar = navigation->navigationBar();
  if (overlay) overlay->removeFromSuperview();
  overlay = ui::make<ui::View>(ui::Rect{0, 0, bar.bounds().width(), bar.bounds().height()});
  if (bar.barTintColor) overlay->setBackgroundColor(*bar.barTintColor);
  else fnd::log("Warning: no bar tint color set");
  overlay->setUserInteractionEnabled(false);
  overlay->setAlpha(0);
  bar.addSubview(overlay);
}

double RootViewController::moveBar(double delta) {
  auto* navigation = navigationController();
  if (!navigation) return 0;
  auto& bar = navigation->navigationBar();
  ui::Rect frame = bar.frame();
  // With the bar at 20 and a delta of 50, y stops at -24 and the distance moved is 44, so the
  // callers adjust by what the bar did and not by the finger.
  const double y = std::clamp(frame.y() - delta, kCollapsedBarY, kExpandedBarY);
  const double moved = frame.y() - y;
  frame.origin.y = y;
  bar.setFrame(frame);
  if (y == kCollapsedBarY) {
    isCollapsed = true;
    isExpanded = false;
  } else if (y == kExpandedBarY) {
    isExpanded = true;
    isCollapsed = false;
  }
  return moved;
}

void RootViewController::handlePan(ui::PanGestureRecognizer& gesture) {
  auto view = scrollableView.lock();
  if (!view) return;
  const float translation = static_cast<float>(gesture.translationInView(view->superview()).y);
  // The translation adds up over the drag, so a step is the difference from the last one: from -10
  // to -25 gives 15, which moves the bar up.
  const double delta = lastContentOffset - translation;
  lastContentOffset = translation;
  if ((delta > 0 && !isCollapsed) || (delta < 0 && !isExpanded)) {
    const double moved = moveBar(delta);
    updateSizingWithDelta(moved);
    // The content stays where it is while the bar takes up the drag.
    if (auto* scroll = dynamic_cast<ui::ScrollView*>(view.get()); scroll && moved != 0) {
      const ui::Point offset = scroll->contentOffset();
      scroll->setContentOffset({offset.x, offset.y - moved});
    }
  }
  if (gesture.state() == ui::GestureState::Ended || gesture.state() == ui::GestureState::Cancelled) {
    lastContentOffset = 0;
    checkForPartialScroll();
  }
}

void RootViewController::checkForPartialScroll() {
  auto* navigation = navigationController();
  if (!navigation) return;
  const double y = navigation->navigationBar().frame().y();
  const double target = y >= kSnapOpenFromY ? kExpandedBarY : kCollapsedBarY;
  std::weak_ptr<RootViewController> weak = self<RootViewController>();
  ui::Animation::animate(kSnapSeconds, [weak, y, target] {
    // From y = 5 the delta is 5 - 20 = -15, which opens the bar; from -10 it is 14, which closes
    // it.
    if (auto page = weak.lock()) page->updateSizingWithDelta(page->moveBar(y - target));
  });
}

void RootViewController::updateSizingWithDelta(double delta) {
  auto* navigation = navigationController();
  if (!navigation) return;
  auto& bar = navigation->navigationBar();
  const double height = bar.frame().height();
  // For a bar 44 high this is 1 at y = 20, 0.5 at -2 and 0 at -24.
  const double shown = height > 0 ? (bar.frame().y() - kCollapsedBarY) / height : 1;
  if (overlay) overlay->setAlpha(1 - shown);
  std::optional<ui::Color> tint = bar.tintColorOverride ? bar.tintColorOverride : bar.tintColor();
  if (tint) {
    bar.tintColorOverride = tint->withAlpha(shown);
    bar.setNeedsLayout();
  }
  if (delta == 0) return;
  if (auto view = scrollableView.lock())
    if (auto* container = view->superview()) {
      ui::Rect frame = container->frame();
      frame.size.height += delta;
      container->setFrame(frame);
    }
}

}  // namespace mall
