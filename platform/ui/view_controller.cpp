/*
 * Gives a screen controller its lazily made view, its place in a tree of children and its place in
 * a chain of modal presentations. Owning links point downward as shared pointers (children_,
 * presented_), while parent_ and presenting_ are raw back pointers, so a change to one side has to
 * be matched on the other. Presenting and dismissing drive appearance_ through begin/end pairs,
 * which pass on to the children in view and to a presented controller. There is no locking; entry
 * points such as view() and presentViewController() check for the main thread instead.
 */
#include "ui/view_controller.h"

#include <algorithm>

#include "foundation/thread_check.h"
#include "ui/controls.h"
#include "ui/navigation.h"
#include "ui/scroll_view.h"
#include "ui/tab_bar.h"

namespace ui {

namespace {
// The sheet styles and CurrentContext count as covering, just like FullScreen: their presenter
// gets the disappear calls and its view is hidden.
bool coversPresenter(const ViewController& vc) {
  auto s = vc.modalPresentationStyle;
  return s != ModalPresentationStyle::OverFullScreen && s != ModalPresentationStyle::OverCurrentContext &&
         s != ModalPresentationStyle::Custom;
}
}  // namespace

// Children and a presented controller may have other owners and outlive this one, so their raw
// back pointers are cleared here.
ViewController::~ViewController() {
  auto& nc = fnd::NotificationCenter::defaultCenter();
  for (auto token : observers_) nc.removeToken(token);
  for (auto& t : timers_) t->invalidate();
  for (auto& c : children_) c->parent_ = nullptr;
  if (presented_) presented_->presenting_ = nullptr;
}

std::shared_ptr<View> ViewController::view() {
  FND_CHECK_MAIN_THREAD();
  if (!view_) {
    loadView();
    // Covers a loadView() override that set no view. The view is in place before viewDidLoad(), so
    // an override calling view() there gets it instead of loading again.
    if (!view_) setView(make<View>(Screen::main().bounds()));
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  FND_CHECK_MAIN_THREAD();
  if (view_ && view_ != view) {
    view_->setViewController(nullptr);
    if (!view) view_->removeFromSuperview();
  }
  view_ = std::move(view);
  // shared_from_this() needs a shared owner, so neither setView() nor a first view() call can be
  // made from a constructor.
  if (view_) view_->setViewController(std::static_pointer_cast<ViewControllerBase>(shared_from_this()));
}

void ViewController::loadView() { setView(make<View>(Screen::main().bounds())); }

void ViewController::layoutViewIfNeeded() {
  FND_CHECK_MAIN_THREAD();
  if (view_) view_->layoutIfNeeded();
}

void ViewController::setTitle(std::string title) {
  FND_CHECK_MAIN_THREAD();
  title_ = title;
  tabBarItem_.title = title;
  navigationItem_.setTitle(std::move(title));
}

std::string ViewController::screenTitle() const {
  // Recursive, so the top of a chain of covering presentations wins. An OverFullScreen
  // presentation without headsScreen leaves this controller's own title in force.
  if (presented_ && (coversPresenter(*presented_) || presented_->headsScreen)) return presented_->screenTitle();
  return contentTitle();
}

std::string ViewController::contentTitle() const {
  if (!navigationItem_.title().empty()) return navigationItem_.title();
  if (!title_.empty()) return title_;
  // A page titled by a label of its own in the bar (a bolder or coloured title) reads by that
  // label; another title view (a search box) is no title.
  if (auto* label = dynamic_cast<const Label*>(navigationItem_.titleView().get())) return label->text();
  return {};
}

void ViewController::setNeedsStatusBarAppearanceUpdate() {
  FND_CHECK_MAIN_THREAD();
  auto& app = Application::shared();
  app.statusBarStyle = preferredStatusBarStyle();
  app.statusBarHidden = prefersStatusBarHidden();
}

// --- Containment ---

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
  FND_CHECK_MAIN_THREAD();
  if (!child || child.get() == this) return;
  if (child->parent_ == this) return;
  // Leaving the old parent first keeps a child in one children_ list at a time; the by-value
  // pointer keeps it alive in between.
  child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void ViewController::removeFromParentViewController() {
  FND_CHECK_MAIN_THREAD();
  ViewController* p = parent_;
  if (!p) return;
  // The parent's list may hold the last reference; this one keeps the object alive through the
  // erase and the callback below.
  auto keep = self();
  auto& list = p->children_;
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& c) { return c.get() == this; }), list.end());
  parent_ = nullptr;
  didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() const {
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto* n = dynamic_cast<NavigationController*>(p)) return n;
  return nullptr;
}

TabBarController* ViewController::tabBarController() const {
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto* t = dynamic_cast<TabBarController*>(p)) return t;
  return nullptr;
}

std::vector<ViewController*> ViewController::appearanceChildren() {
  std::vector<ViewController*> out;
  if (!view_) return out;
  // Checking isViewLoaded() first avoids loading a view just to ask. A child whose view is not
  // inside this one gets no appearance calls.
  for (auto& c : children_)
    if (c->isViewLoaded() && c->view_->isDescendantOf(view_.get())) out.push_back(c.get());
  return out;
}

// With bounds 0,0,320,568 and bars of 64 and 49, a child extending under no edges gets
// 0,64,320,455; one extending under Top only gets 0,0,320,519.
Rect ViewController::contentFrame(const ViewController& child, const Rect& bounds, double topBar, double bottomBar) {
  double top = (child.edgesForExtendedLayout & RectEdge::Top) ? 0 : topBar;
  double bottom = (child.edgesForExtendedLayout & RectEdge::Bottom) ? 0 : bottomBar;
  return {bounds.x(), bounds.y() + top, bounds.width(), bounds.height() - top - bottom};
}

// --- Appearance ---

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  FND_CHECK_MAIN_THREAD();
  if (appearing) {
    // A repeat in the same direction stops here, children included; a call in the opposite
    // direction may interrupt an unfinished transition.
    if (appearance_ == Appearing || appearance_ == Appeared) return;
    // Loads the view before the state changes, so viewDidLoad() comes ahead of viewWillAppear().
    view();
    appearance_ = Appearing;
    animatedTransition_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Disappearing || appearance_ == Disappeared) return;
    appearance_ = Disappearing;
    animatedTransition_ = animated;
    viewWillDisappear(animated);
  }
  for (auto* c : appearanceChildren()) c->beginAppearanceTransition(appearing, animated);
  // Only disappearance is passed on. dismissPresented() makes the presenter appear while
  // presented_ is still set, and forwarding that would turn the departing controller back to
  // Appearing.
  if (presented_ && appearing == false) presented_->beginAppearanceTransition(false, animated);
}

void ViewController::endAppearanceTransition() {
  FND_CHECK_MAIN_THREAD();
  if (appearance_ == Appearing) {
    appearance_ = Appeared;
    // Layout runs before viewDidAppear(), so that callback sees settled frames.
    layoutViewIfNeeded();
    viewDidAppear(animatedTransition_);
  } else if (appearance_ == Disappearing) {
    appearance_ = Disappeared;
    viewDidDisappear(animatedTransition_);
  } else {
    return;
  }
  for (auto* c : appearanceChildren()) c->endAppearanceTransition();
  if (presented_) presented_->endAppearanceTransition();
}

// --- Presentation ---

void ViewController::presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                                           std::function<void()> completion) {
  FND_CHECK_MAIN_THREAD();
  if (!vc || vc->presenting_ || vc.get() == this) {
    if (completion) completion();
    return;
  }
  // Climbs to the root container, then to the top of its presentation chain. If a page's
  // navigation controller already presents A, presenting B from that page makes A the presenter of
  // B.
  ViewController* host = this;
  while (host->parent_) host = host->parent_;
  while (host->presented_) host = host->presented_.get();
  host->presented_ = vc;
  vc->presenting_ = host;
  Window* w = host->isViewLoaded() ? host->view_->window() : nullptr;
  // Sampled before the transitions below, which change the host's state.
  bool onScreen = host->appearance_ == Appearing || host->appearance_ == Appeared;
  bool covers = coversPresenter(*vc);
  auto v = vc->view();
  if (w) {
    v->setFrame(w->bounds());
    w->addSubview(v);
  }
  if (onScreen && covers) host->beginAppearanceTransition(false, animated);
  if (onScreen) vc->beginAppearanceTransition(true, animated);
  if (onScreen && covers) {
    host->endAppearanceTransition();
    // Out of sight under a full-screen presentation.
    if (host->view_) host->view_->setHidden(true);
  }
  // When the host was covered, its own end call has already passed through presented_ and finished
  // vc, so this returns at once. It does the work when the host stays in view.
  if (onScreen) vc->endAppearanceTransition();
  if (completion) completion();
}

void ViewController::dismissPresented(bool animated) {
  // A local reference keeps the controller alive after presented_ is reset.
  auto vc = presented_;
  if (!vc) return;
  // Unwinds from the top down. With A, B and C stacked full screen, dismissing C brings B back to
  // Appeared, so onScreen must be read afterwards or B and A would miss their callbacks.
  if (vc->presented_) vc->dismissPresented(animated);
  bool onScreen = vc->appearance_ == Appearing || vc->appearance_ == Appeared;
  bool covers = coversPresenter(*vc);
  if (covers && view_) view_->setHidden(false);
  if (onScreen) vc->beginAppearanceTransition(false, animated);
  if (onScreen && covers) beginAppearanceTransition(true, animated);
  if (vc->isViewLoaded()) vc->view_->removeFromSuperview();
  presented_.reset();
  vc->presenting_ = nullptr;
  if (onScreen) vc->endAppearanceTransition();
  if (onScreen && covers) endAppearanceTransition();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  FND_CHECK_MAIN_THREAD();
  // The presenter may hold the last reference to this controller, and the code below still runs
  // after it lets go.
  auto keep = self();
  ViewController* host = nullptr;
  if (presented_) {
    host = this;
  } else {
    // Looks up through the parents, so a page inside a presented navigation controller dismisses
    // that whole container.
    for (ViewController* c = this; c && !host; c = c->parent_)
      if (c->presenting_) host = c->presenting_;
  }
  if (host) host->dismissPresented(animated);
  if (completion) completion();
}

ViewController* ViewController::visibleController() {
  ViewController* c = this;
  for (;;) {
    // A presentation takes precedence over a container's own content; a container with nothing to
    // show is itself the answer.
    if (c->presented_) c = c->presented_.get();
    else if (auto* n = dynamic_cast<NavigationController*>(c); n && n->topViewController())
      c = n->topViewController().get();
    else if (auto* t = dynamic_cast<TabBarController*>(c); t && t->selectedViewController())
      c = t->selectedViewController().get();
    else return c;
  }
}

// --- Observers ---

std::uint64_t ViewController::observe(const std::string& name, fnd::NotificationCenter::Block block) {
  auto token = fnd::NotificationCenter::defaultCenter().addObserver(this, name, std::move(block));
  // The destructor removes the observation by this token, so callers may ignore the returned one.
  observers_.push_back(token);
  return token;
}

Responder* ViewController::nextResponder() const {
  if (view_ && view_->superview()) return view_->superview();
  return parent_;
}

}  // namespace ui
