/*
 * Keeps a stack of controllers under a bar, with the last child on top. Pushing, popping and
 * replacing change children_ first and then go through transition(), which swaps the views, has
 * refreshBar() hand the new top's item and back title to the bar, and lays everything out. The bar
 * rebuilds its row of item views in layoutSubviews(), while layoutContent() sizes the top
 * controller's view and insets its scroll view. Until the view is loaded only the stack changes,
 * and viewDidLoad() catches up. The functions at the end find the navigation controller on show.
 */
#include "ui/navigation.h"

#include <algorithm>
#include <cmath>

#include "foundation/thread_check.h"
#include "ui/alert.h"
#include "ui/scroll_view.h"
#include "ui/tab_bar.h"

namespace ui {

namespace {

constexpr double kStatusBar = 20;
constexpr double kEdge = 8;
const char* kAutoInsetKey = "ui.autoInset";

Color defaultBarColor() { return Color::white(0.97, 1); }

// Applies the bars' insets to a controller's scroll view that runs under them, keeping what the
// screen set on top of what was applied before.
void adjustScrollInsets(ViewController& vc, double top, double bottom) {
  if (!vc.automaticallyAdjustsScrollViewInsets || !vc.isViewLoaded()) return;
  auto v = vc.view();
  auto* scroll = dynamic_cast<ScrollView*>(v.get());
  if (!scroll && !v->subviews().empty()) scroll = dynamic_cast<ScrollView*>(v->subviews().front().get());
  if (!scroll) return;
  Rect f = scroll->frameInWindow();
  // Only the overlap counts: with the bar ending at 64, a scroll view at y 0 wants 64 and one at y
  // 64 wants nothing.
  double wantTop = std::max(0.0, top - f.y());
  double wantBottom = std::max(0.0, f.maxY() - bottom);
  // An overlap taller than the view means it starts below the bottom line, where an inset has no
  // use.
  if (wantBottom > f.height()) wantBottom = 0;
  EdgeInsets applied;
  bool first = true;
  if (auto a = scroll->attached().get<EdgeInsets>(kAutoInsetKey)) {
    applied = *a;
    first = false;
  }
  if (!first && applied.top == wantTop && applied.bottom == wantBottom) return;
  EdgeInsets e = scroll->contentInset();
  // Adding the difference keeps the screen's own part: an inset of 74 with 64 applied becomes 10
  // when the wanted top drops to 0.
  e.top += wantTop - applied.top;
  e.bottom += wantBottom - applied.bottom;
  scroll->attached().set(kAutoInsetKey, EdgeInsets{wantTop, 0, wantBottom, 0});
  scroll->setContentInset(e);
  // Only the first pass moves content resting at 0 to just below the bar; later passes leave the
  // offset alone.
  if (first && scroll->contentOffset().y == 0) scroll->setContentOffset({scroll->contentOffset().x, -e.top});
}

}  // namespace

// --- NavigationBar ---

NavigationBar::NavigationBar() : View(Rect(0, kStatusBar, Screen::main().bounds().width(), height)) {
  background_ = make<View>();
  background_->setUserInteractionEnabled(false);
  hairline_ = make<ImageView>();
  hairline_->setBackgroundColor(Color::white(0, 0.3));
  background_->addSubview(hairline_);
  addSubview(background_);
  title_ = make<Label>();
  title_->setTextAlignment(TextAlignment::Center);
  applyAppearance();
}

// Runs once, from the constructor, so later changes to the shared bar appearance don't reach a bar
// that exists. Unset entries keep the bar's defaults, but the title attributes are replaced as a
// whole.
void NavigationBar::applyAppearance() {
  const auto& a = Appearance::shared().navigationBar;
  if (a.barTintColor) barTintColor = a.barTintColor;
  if (a.tintColor) tintColorOverride = a.tintColor;
  titleTextAttributes = a.titleTextAttributes;
  if (a.backgroundImage) backgroundImage_ = a.backgroundImage;
  if (a.shadowImage) {
    shadowImage_ = a.shadowImage;
    shadowImageSet_ = true;
  }
  if (a.translucent) translucent = *a.translucent;
}

void NavigationBar::setBackgroundImage(std::shared_ptr<Image> image, BarMetrics) {
  backgroundImage_ = std::move(image);
  setNeedsLayout();
}

void NavigationBar::setShadowImage(std::shared_ptr<Image> image) {
  shadowImage_ = std::move(image);
  // Remembers that a shadow was given even when it is null, which differs from none having been
  // set.
  shadowImageSet_ = true;
  setNeedsLayout();
}

void NavigationBar::showItem(const std::shared_ptr<ViewController>& owner, std::optional<std::string> backTitle,
                             std::function<void()> back) {
  owner_ = owner;
  backTitle_ = std::move(backTitle);
  backAction_ = std::move(back);
  if (owner) {
    // The item keeps this callback, so it holds the bar weakly. A former owner's callback stays
    // set and at most causes another layout of the current owner's item.
    std::weak_ptr<View> weak = shared();
    owner->navigationItem().onChange = [weak] {
      if (auto bar = weak.lock()) bar->setNeedsLayout();
    };
  }
  setNeedsLayout();
  layoutIfNeeded();
}

bool NavigationBar::pressBack() {
  if (!back_ || back_->superview() != this || !backAction_) return false;
  // The copy is needed because popping reaches showItem(), which replaces backAction_ while the
  // call is still running.
  auto action = backAction_;
  action();
  return true;
}

void NavigationBar::layoutSubviews() {
  const double w = bounds().width();
  if (tintColorOverride) setTintColor(tintColorOverride);
  background_->setFrame({0, -kStatusBar, w, height + kStatusBar});
  // The bar tint reaches the background when it changes; a colour a screen gives the
  // background itself stays until then.
  if (!tintApplied_ || !(appliedTint_ == barTintColor)) {
    background_->setBackgroundColor(barTintColor.value_or(defaultBarColor()));
    appliedTint_ = barTintColor;
    // Without this flag an unset tint would equal the unset appliedTint_, and the default colour
    // would never be applied.
    tintApplied_ = true;
  }
  bool emptyShadow = shadowImageSet_ && (!shadowImage_ || shadowImage_->isEmpty());
  if (emptyShadow && backgroundImage_) hairline_->setHidden(true);
  hairline_->setFrame({0, height + kStatusBar, w, 0.5});
  if (shadowImage_ && !shadowImage_->isEmpty()) hairline_->setImage(shadowImage_);

  // Views already in the bar stay in it (a field there keeps its editing); the ones the item no
  // longer shows leave once the new set is known.
  std::vector<std::shared_ptr<View>> previous;
  previous.swap(itemViews_);
  auto removeLeftovers = [&] {
    for (auto& v : previous)
      if (v->superview() == this && std::find(itemViews_.begin(), itemViews_.end(), v) == itemViews_.end())
        v->removeFromSuperview();
  };
  const auto owner = owner_.lock();
  if (!owner) return removeLeftovers();
  NavigationItem* shown = &owner->navigationItem();
  auto show = [&](const std::shared_ptr<View>& v) {
    addSubview(v);  // a view already here moves to the top without leaving
    itemViews_.push_back(v);
  };
  auto place = [&](const std::shared_ptr<View>& v, double x) {
    Rect f = v->frame();
    // A view without height gets the bar's full 44 and a taller one is cut to it; one of 30 is
    // centred at y 7.
    double h = std::min(f.height() > 0 ? f.height() : height, height);
    v->setFrame({x, (height - h) / 2, f.width(), h});
    show(v);
  };

  // Left side: the back button, then the left items.
  double left = kEdge;
  // No back title means the root. Left items replace the back button unless the item says they
  // supplement it.
  bool showBack = backTitle_ && !shown->hidesBackButton() &&
                  (shown->leftBarButtonItems().empty() || shown->leftItemsSupplementBackButton);
  if (showBack) {
    if (!back_) {
      back_ = make<Button>(ButtonType::System);
      std::weak_ptr<View> weak = shared();
      back_->addTarget(
          this,
          [weak](Control&) {
            if (auto bar = weak.lock()) static_cast<NavigationBar&>(*bar).pressBack();
          },
          ControlEvent::TouchUpInside);
    }
    Size offset = Appearance::shared().barButtonItem.backButtonTitlePositionAdjustment;
    // A large offset drops the back title: on a bar 320 wide, a shift of 160 or more to either
    // side leaves only the "<".
    bool titleOffBar = std::fabs(offset.width) >= w / 2 || std::fabs(offset.height) >= height;
    back_->setTitle(titleOffBar || backTitle_->empty() ? "<" : "< " + *backTitle_, ControlState::Normal);
    back_->setTitleEdgeInsets({offset.height, offset.width, -offset.height, -offset.width});
    back_->sizeToFit();
    place(back_, left);
    left += back_->frame().width();
  }
  for (auto& item : shown->leftBarButtonItems()) {
    if (item->isSpace()) {
      left += item->width;
      continue;
    }
    if (auto v = item->barView()) {
      place(v, left);
      left += v->frame().width();
    }
  }
  // Right side, from the edge inwards.
  double right = w - kEdge;
  for (auto& item : shown->rightBarButtonItems()) {
    if (item->isSpace()) {
      right -= item->width;
      continue;
    }
    if (auto v = item->barView()) {
      // The width comes off first because x is the left edge: on a bar 320 wide, right starts at
      // 312, a view 30 wide goes to 282 and a following one of 40 to 242.
      right -= v->frame().width();
      place(v, right);
    }
  }
  // The title in the middle.
  if (auto tv = shown->titleView()) {
    Rect f = tv->frame();
    tv->setFrame({(w - f.width()) / 2, (height - f.height()) / 2, f.width(), f.height()});
    show(tv);
  } else if (!shown->title().empty()) {
    title_->setText(shown->title());
    title_->setFont(titleTextAttributes.font.value_or(Font::boldSystemFont(17)));
    title_->setTextColor(titleTextAttributes.color.value_or(Color::blackColor()));
    Size s = title_->sizeThatFits({0, 0});
    // Centring needs equal room on both sides, so the wider side counts twice. With w = 320, left
    // = 80 and right = 290 the title gets at most 320 - 2 × 80 = 160.
    double tw = std::min(s.width, std::max(0.0, w - 2 * std::max(left, w - right)));
    title_->setFrame({(w - tw) / 2, (height - s.height) / 2, tw, s.height});
    show(title_);
  }
  removeLeftovers();
}

// --- NavigationController ---

class NavigationController::ContainerView : public View {
 public:
  using View::View;
  void layoutSubviews() override {
    if (auto vc = ownerController()) static_cast<NavigationController&>(*vc).layoutContent();
  }
};

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
  if (root) addChildViewController(std::move(root));
}

void NavigationController::loadView() {
  auto v = make<ContainerView>(Screen::main().bounds());
  setView(v);
}

void NavigationController::viewDidLoad() {
  navigationBar();
  // Controllers pushed before the view existed were not installed, so the top one is now; the bar
  // comes first so that the content can go beneath it.
  if (auto top = topViewController()) install(*top);
  refreshBar();
}

NavigationBar& NavigationController::navigationBar() {
  if (!bar_) bar_ = make<NavigationBar>();
  // The bar can be had and styled before the view is loaded; it is attached on a later call, once
  // there is a view.
  if (isViewLoaded() && bar_->superview() != view().get()) view()->addSubview(bar_);
  return *bar_;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  auto& c = childViewControllers();
  return c.empty() ? nullptr : c.back();
}

ViewController* NavigationController::visibleViewController() {
  auto top = topViewController();
  if (presentedViewController()) return presentedViewController().get();
  return top ? top.get() : nullptr;
}

std::string NavigationController::contentTitle() const {
  auto top = topViewController();
  return top ? top->screenTitle() : std::string();
}

std::vector<ViewController*> NavigationController::appearanceChildren() {
  auto top = topViewController();
  if (top && top->isViewLoaded()) return {top.get()};
  return {};
}

void NavigationController::install(ViewController& vc) {
  auto v = vc.view();
  if (v->superview() != view().get()) {
    if (bar_ && bar_->superview() == view().get()) view()->insertSubviewBelow(v, bar_.get());
    else view()->addSubview(v);
  }
  view()->setNeedsLayout();
}

void NavigationController::layoutContent() {
  Rect b = view()->bounds();
  navigationBar();
  bar_->setHidden(barHidden_);
  bar_->setFrame({0, kStatusBar, b.width(), NavigationBar::height});
  auto top = topViewController();
  if (!top || !top->isViewLoaded()) return;
  double topBar = barHidden_ ? 0 : kStatusBar + NavigationBar::height;
  double bottomBar = 0;
  if (auto* tab = tabBarController(); tab && !tab->tabBar().isHidden()) bottomBar = TabBar::height;
  ViewController& vc = *top;
  unsigned edges = vc.edgesForExtendedLayout;
  // An opaque bar takes the Top edge away for the frame calculation only; the controller's own
  // setting is put back right after.
  if (!bar_->translucent && !vc.extendedLayoutIncludesOpaqueBars) vc.edgesForExtendedLayout &= ~RectEdge::Top;
  Rect f = contentFrame(vc, b, topBar, bottomBar);
  vc.edgesForExtendedLayout = edges;
  auto v = vc.view();
  if (!(v->frame() == f)) v->setFrame(f);
  // Needs the frame set above, since the overlap is measured from it.
  adjustScrollInsets(vc, topBar, b.height() - bottomBar);
}

void NavigationController::refreshBar() {
  if (!isViewLoaded()) return;
  auto top = topViewController();
  auto& stack = childViewControllers();
  std::optional<std::string> backTitle;
  if (stack.size() > 1) {
    auto& below = *stack[stack.size() - 2];
    auto& bi = below.navigationItem();
    // The back button item's title wins, then the item's title, then the controller's. An empty
    // result takes a fixed word, since the bar reads a missing title as being at the root.
    backTitle = bi.backBarButtonItem ? bi.backBarButtonItem->title : (bi.title().empty() ? below.title() : bi.title());
    if (backTitle->empty()) backTitle = "返回";
  }
  // The controller owns the bar and the bar owns this callback, so a strong reference would form a
  // cycle.
  std::weak_ptr<NavigationController> weak = self<NavigationController>();
  navigationBar().showItem(top, backTitle, [weak] {
    if (auto nav = weak.lock()) nav->popViewControllerAnimated(true);
  });
  if (auto* tab = tabBarController()) tab->updateTabBarVisibility();
  view()->setNeedsLayout();
}

void NavigationController::transition(ViewController* from, ViewController* to, bool animated) {
  if (!isViewLoaded()) return;
  // Callbacks below may drop the last other reference to `from`.
  auto keepFrom = from ? from->self() : nullptr;
  bool onScreen = isVisible() || appearance_ == Appearing;
  if (to) install(*to);
  // Same top: only controllers beneath it changed, which can still alter the back title.
  if (from == to) {
    refreshBar();
    return;
  }
  // The first halves of both appearance changes run before the views are swapped, the second
  // halves after the new content has been laid out. While this controller is off the screen,
  // neither is sent.
  if (onScreen && from) from->beginAppearanceTransition(false, animated);
  if (onScreen && to) to->beginAppearanceTransition(true, animated);
  if (from && from->isViewLoaded() && from->view()->superview() == view().get()) from->view()->removeFromSuperview();
  refreshBar();
  layoutViewIfNeeded();
  if (onScreen && from) from->endAppearanceTransition();
  if (onScreen && to) to->endAppearanceTransition();
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated) {
  FND_CHECK_MAIN_THREAD();
  if (!vc || vc.get() == this) return;
  auto& stack = childViewControllers();
  if (std::find(stack.begin(), stack.end(), vc) != stack.end()) return;
  auto from = topViewController();
  // The flag spans the transition, so appearance callbacks can tell a push from a return to an
  // uncovered controller.
  vc->movingToParent_ = true;
  addChildViewController(vc);
  transition(from.get(), vc.get(), animated);
  vc->movingToParent_ = false;
  vc->didMoveToParentViewController(this);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  FND_CHECK_MAIN_THREAD();
  auto& stack = childViewControllers();
  if (stack.size() <= 1) return nullptr;
  auto popped = popToViewController(stack[stack.size() - 2].get(), animated);
  return popped.empty() ? nullptr : popped.back();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* vc,
                                                                                       bool animated) {
  FND_CHECK_MAIN_THREAD();
  auto stack = childViewControllers();  // a copy: the list changes below
  auto it = std::find_if(stack.begin(), stack.end(), [&](auto& c) { return c.get() == vc; });
  if (it == stack.end() || it + 1 == stack.end()) return {};
  // With A, B, C, D and target B this holds C and D, keeping them alive after they leave the
  // stack. Only D takes part in the transition; C gets just the parent callbacks.
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack.end());
  auto top = stack.back();
  for (auto& p : popped) {
    p->movingFromParent_ = true;
    p->willMoveToParentViewController(nullptr);
  }
  // The controllers leave the stack first, so the bar shows the new top's item.
  for (auto& p : popped) {
    // Erased directly so that parent_ stays set until the transition is over.
    auto& list = children_;
    list.erase(std::remove(list.begin(), list.end(), p), list.end());
  }
  transition(top.get(), it->get(), animated);
  for (auto& p : popped) {
    p->parent_ = nullptr;
    p->movingFromParent_ = false;
    p->didMoveToParentViewController(nullptr);
  }
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  auto& stack = childViewControllers();
  if (stack.empty()) return {};
  return popToViewController(stack.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated) {
  FND_CHECK_MAIN_THREAD();
  auto from = topViewController();
  auto old = childViewControllers();
  for (auto& c : old)
    if (std::find(vcs.begin(), vcs.end(), c) == vcs.end()) {
      c->willMoveToParentViewController(nullptr);
      children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
    }
  children_.clear();
  for (auto& c : vcs) {
    if (!c) continue;
    // Controllers that stay get no parent callbacks; a new one first leaves its former parent.
    bool isNew = c->parent_ != this;
    if (isNew) {
      c->removeFromParentViewController();
      c->willMoveToParentViewController(this);
    }
    c->parent_ = this;
    children_.push_back(c);
  }
  auto to = topViewController();
  transition(from.get(), to.get(), animated);
  // Dropped controllers lose their parent after the transition; one that a callback gave to
  // another parent is left alone.
  for (auto& c : old)
    if (c->parent_ == this && std::find(children_.begin(), children_.end(), c) == children_.end()) {
      c->parent_ = nullptr;
      c->didMoveToParentViewController(nullptr);
    }
  for (auto& c : old)
    if (std::find(children_.begin(), children_.end(), c) == children_.end() && c->parent_ == this) c->parent_ = nullptr;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  FND_CHECK_MAIN_THREAD();
  (void)animated;
  // Recorded even without a bar or view; layoutContent() applies it later. The change is immediate
  // whatever `animated` says.
  barHidden_ = hidden;
  if (bar_) bar_->setHidden(hidden);
  if (isViewLoaded()) {
    view()->setNeedsLayout();
    layoutViewIfNeeded();
  }
}

bool NavigationController::wantsBottomBarHidden() const {
  auto& stack = childViewControllers();
  // Starts above the root and looks at the whole stack, so the tab bar stays hidden when another
  // screen is pushed over the one that asked.
  for (std::size_t i = 1; i < stack.size(); ++i)
    if (stack[i]->hidesBottomBarWhenPushed) return true;
  return false;
}

ViewController* keyRootController() {
  auto w = Application::shared().keyWindow();
  return w ? dynamic_cast<ViewController*>(w->rootViewController().get()) : nullptr;
}

NavigationController* showingNavigationController(ViewController* root, bool beneathAlerts) {
  NavigationController* found = nullptr;
  for (ViewController* c = root; c;) {
    if (auto* n = dynamic_cast<NavigationController*>(c)) found = n;
    // When a tab controller presents an alert, following the alert finds no navigation controller
    // there; with beneathAlerts the walk goes on to the selected tab and the navigation controller
    // in it.
    if (auto shown = c->presentedViewController();
        shown && !(beneathAlerts && dynamic_cast<AlertController*>(shown.get())))
      c = shown.get();
    else if (auto* n = dynamic_cast<NavigationController*>(c)) c = n->topViewController().get();
    else if (auto* t = dynamic_cast<TabBarController*>(c)) c = t->selectedViewController().get();
    else c = nullptr;
  }
  return found;
}

}  // namespace ui
