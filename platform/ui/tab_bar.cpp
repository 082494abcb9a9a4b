/*
 * Shows one child view controller at a time above a row of tab buttons. Code selection and user
 * taps both end in show(), which records the index in the controller and the bar before it touches
 * views, so a choice made before the view is loaded is carried out later by loadView(). Replacing
 * the children rebuilds the buttons, and each button captures its position in the child list. The
 * container view's layout pass calls back into layoutContent(), which places the bar and the
 * selected child together.
 */
#include "ui/tab_bar.h"

#include <algorithm>

#include "foundation/thread_check.h"
#include "ui/navigation.h"
#include "ui/render.h"

namespace ui {

// --- TabBarButton ---

std::optional<std::string> TabBarButton::renderText() const {
  std::string s = quotedText(item_->title);
  // A tab with an empty title is described by its image name instead. A selected one with an image
  // named home reads: image home (selected).
  if (s == "\"\"" && item_->image) s = "image " + item_->image->name();
  if (isSelected()) s += " (selected)";
  if (item_->badgeValue()) s += " badge " + quotedText(*item_->badgeValue());
  return s;
}

// --- TabBar ---

TabBar::TabBar() : View(Rect(0, Screen::main().bounds().height() - height, Screen::main().bounds().width(), height)) {
  const auto& a = Appearance::shared().tabBar;
  barTintColor = a.barTintColor;
  tintColorOverride = a.tintColor;
  backgroundImage = a.backgroundImage;
  shadowImage = a.shadowImage;
  selectionIndicatorImage = a.selectionIndicatorImage;
  // Unset in the appearance leaves the member's own default, true, in place.
  if (a.translucent) translucent = *a.translucent;
  setBackgroundColor(Color::white(0.97, 1));
}

void TabBar::layoutSubviews() {
  if (barTintColor) setBackgroundColor(barTintColor);
  const double n = static_cast<double>(buttons_.size());
  // With no buttons the division below would have a zero divisor. With 4 tabs on a 320 wide bar
  // each is 80 wide and the third starts at x = 160.
  if (n == 0) return;
  const double w = bounds().width() / n;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    auto& b = buttons_[i];
    b->setFrame({w * static_cast<double>(i), 0, w, height});
    b->setSelected(static_cast<int>(i) == selected_);
    b->setEnabled(b->item()->enabled);
  }
}

// --- TabBarController ---

class TabBarController::ContainerView : public View {
 public:
  using View::View;
  void layoutSubviews() override {
    if (auto vc = ownerController()) static_cast<TabBarController&>(*vc).layoutContent();
  }
};

void TabBarController::loadView() {
  setView(make<ContainerView>(Screen::main().bounds()));
  // Comes after setView(), because the bar is attached only to a loaded view, and before show(),
  // which inserts the child's view below the bar.
  tabBar();
  if (selected_ >= 0) show(selected_, false);
}

TabBar& TabBarController::tabBar() {
  if (!bar_) {
    bar_ = make<TabBar>();
    rebuildButtons();
  }
  if (isViewLoaded() && bar_->superview() != view().get()) view()->addSubview(bar_);
  return *bar_;
}

void TabBarController::rebuildButtons() {
  if (!bar_) return;
  for (auto& b : bar_->buttons_) b->removeFromSuperview();
  bar_->buttons_.clear();
  auto& vcs = viewControllers();
  for (std::size_t i = 0; i < vcs.size(); ++i) {
    auto b = make<TabBarButton>(&vcs[i]->tabBarItem(), static_cast<int>(i));
    // The button is held by the bar and the bar by this controller, so a strong pointer here would
    // close an ownership cycle.
    std::weak_ptr<TabBarController> weak = self<TabBarController>();
    int index = static_cast<int>(i);
    b->addTarget(
        this,
        [weak, index](Control&) {
          if (auto tab = weak.lock()) tab->userSelect(index);
        },
        ControlEvent::TouchUpInside);
    std::weak_ptr<View> weakBar = bar_;
    vcs[i]->tabBarItem().onChange = [weakBar] {
      if (auto bar = weakBar.lock()) bar->setNeedsLayout();
    };
    // Below any extra subviews a screen added (badges stay on top).
    bar_->insertSubview(b, i);
    bar_->buttons_.push_back(b);
  }
  bar_->selected_ = selected_;
  bar_->setNeedsLayout();
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated) {
  FND_CHECK_MAIN_THREAD();
  auto old = selectedViewController();
  bool onScreen = isVisible() || appearance_ == Appearing;
  if (old && onScreen) old->beginAppearanceTransition(false, animated);
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
  // Removing a child changes the child list, so the loop runs over a copy.
  for (auto& c : std::vector(childViewControllers())) c->removeFromParentViewController();
  for (auto& c : vcs)
    if (c) addChildViewController(c);
  if (old && onScreen) old->endAppearanceTransition();
  // The old child has already had its disappearance above. Clearing the index makes show(0) find
  // no previous child and not send it again.
  selected_ = -1;
  rebuildButtons();
  if (!viewControllers().empty()) show(0, animated);
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  auto& vcs = viewControllers();
  return selected_ >= 0 && selected_ < static_cast<int>(vcs.size()) ? vcs[static_cast<std::size_t>(selected_)]
                                                                    : nullptr;
}

void TabBarController::setSelectedIndex(int index) {
  FND_CHECK_MAIN_THREAD();
  if (index < 0 || index >= static_cast<int>(viewControllers().size())) return;
  show(index, false);
}

void TabBarController::setSelectedViewController(const ViewController* vc) {
  FND_CHECK_MAIN_THREAD();
  auto& vcs = viewControllers();
  for (std::size_t i = 0; i < vcs.size(); ++i)
    if (vcs[i].get() == vc) return setSelectedIndex(static_cast<int>(i));
}

// Expects an index inside the child list; the callers check it or pass one known to exist.
void TabBarController::show(int index, bool animated) {
  auto& vcs = viewControllers();
  auto to = vcs[static_cast<std::size_t>(index)];
  // Must be read before selected_ changes, since it looks the child up by that index.
  auto from = selectedViewController();
  selected_ = index;
  if (bar_) {
    bar_->selected_ = index;
    bar_->setNeedsLayout();
  }
  if (!isViewLoaded()) return;
  // Showing the same tab again stops here only if its view is already in the container. On the
  // first load from and to are equal too, but the view still has to be inserted.
  if (from == to && to->isViewLoaded() && to->view()->superview() == view().get()) return;
  bool onScreen = isVisible() || appearance_ == Appearing;
  auto v = to->view();
  view()->insertSubviewBelow(v, bar_.get());
  if (onScreen && from && from != to) from->beginAppearanceTransition(false, animated);
  if (onScreen) to->beginAppearanceTransition(true, animated);
  if (from && from != to && from->isViewLoaded() && from->view()->superview() == view().get())
    from->view()->removeFromSuperview();
  updateTabBarVisibility();
  view()->setNeedsLayout();
  // Lays out now, so the new child has its frame before its appearance transition ends.
  layoutViewIfNeeded();
  if (onScreen && from && from != to) from->endAppearanceTransition();
  if (onScreen) to->endAppearanceTransition();
}

bool TabBarController::userSelect(int index) {
  auto& vcs = viewControllers();
  if (index < 0 || index >= static_cast<int>(vcs.size())) return false;
  // The delegate may drop the last outside reference to this controller during the calls below.
  auto keep = self();
  auto target = vcs[static_cast<std::size_t>(index)];
  auto d = delegate();
  if (d && !d->shouldSelectViewController(*this, *target)) return false;
  if (index == selected_) {
    if (auto* nav = dynamic_cast<NavigationController*>(target.get())) nav->popToRootViewControllerAnimated(true);
  } else {
    show(index, false);
  }
  // Read again, because the delegate may have been replaced or destroyed since the first question.
  if ((d = delegate())) d->didSelectViewController(*this, *target);
  return true;
}

void TabBarController::updateTabBarVisibility() {
  if (!bar_) return;
  auto sel = selectedViewController();
  auto* nav = dynamic_cast<NavigationController*>(sel.get());
  bar_->setHidden(nav && nav->wantsBottomBarHidden());
  if (isViewLoaded()) view()->setNeedsLayout();
}

void TabBarController::layoutContent() {
  Rect b = view()->bounds();
  // Makes the bar if there is none yet, which the use of bar_ below depends on.
  tabBar();
  bar_->setFrame({0, b.height() - TabBar::height, b.width(), TabBar::height});
  auto sel = selectedViewController();
  if (!sel || !sel->isViewLoaded()) return;
  double bottom = bar_->isHidden() ? 0 : TabBar::height;
  Rect f = contentFrame(*sel, b, 0, bottom);
  if (!(sel->view()->frame() == f)) sel->view()->setFrame(f);
  sel->view()->setNeedsLayout();
}

std::vector<ViewController*> TabBarController::appearanceChildren() {
  auto sel = selectedViewController();
  if (sel && sel->isViewLoaded()) return {sel.get()};
  return {};
}

std::string TabBarController::contentTitle() const {
  auto sel = selectedViewController();
  return sel ? sel->screenTitle() : std::string();
}

TabBarController* showingTabBarController(ViewController* root) {
  TabBarController* found = nullptr;
  // Follows the chain of presented controllers to its end, so the tab bar controller presented
  // last wins over one beneath it.
  for (ViewController* c = root; c; c = c->presentedViewController().get())
    if (auto* t = dynamic_cast<TabBarController*>(c)) found = t;
  return found;
}

}  // namespace ui
