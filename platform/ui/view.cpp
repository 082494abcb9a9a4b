/*
 * Keeps the view tree and what travels through it: first-responder changes, touches, coordinates,
 * hit tests, layout marks and gesture ownership. Tree edits that bring in a view go through
 * insertAt, and those that take one out of its superview go through detach, which keep subviews_
 * and the superview_ back pointers in step and call the hooks. Geometry is stored as bounds,
 * center and transform, and the frame is derived from them. Layout marks climb the superviews when
 * set, and layoutIfNeeded follows them down again.
 */
#include "ui/view.h"

#include <algorithm>

#include "foundation/thread_check.h"
#include "ui/application.h"
#include "ui/gesture.h"

namespace ui {

// --- Responder ---

Responder::~Responder() = default;

bool Responder::isFirstResponder() const { return Application::shared().firstResponder() == this; }

bool Responder::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  auto& app = Application::shared();
  Responder* current = app.firstResponder();
  if (current == this) return true;
  if (current) {
    // The flag is up just while the old responder resigns, and is lowered before the result is
    // looked at, so a refusal does not leave it set.
    app.handingOver_ = true;
    bool resigned = current->resignFirstResponder();
    app.handingOver_ = false;
    if (!resigned) return false;
  }
  // The application gets a weak reference, which is empty for a responder that no shared_ptr owns.
  app.setFirstResponder(weak_from_this());
  return true;
}

bool Responder::resignFirstResponder() {
  // A responder that is not first has nothing to give up, so this counts as success.
  if (!isFirstResponder()) return true;
  if (!canResignFirstResponder()) return false;
  Application::shared().setFirstResponder({});
  // The hook runs after the application's first responder has been cleared.
  didResignFirstResponder();
  return true;
}

// By default the touch methods pass the event up the responder chain until an override takes it;
// at the end of the chain it is dropped.
void Responder::touchesBegan(const Touches& t) {
  if (auto* n = nextResponder()) n->touchesBegan(t);
}
void Responder::touchesMoved(const Touches& t) {
  if (auto* n = nextResponder()) n->touchesMoved(t);
}
void Responder::touchesEnded(const Touches& t) {
  if (auto* n = nextResponder()) n->touchesEnded(t);
}
void Responder::touchesCancelled(const Touches& t) {
  if (auto* n = nextResponder()) n->touchesCancelled(t);
}

Point Touch::locationInView(const View* v) const {
  return v ? v->convertPointFrom(windowLocation, nullptr) : windowLocation;
}
Point Touch::previousLocationInView(const View* v) const {
  return v ? v->convertPointFrom(previousWindowLocation, nullptr) : previousWindowLocation;
}

// --- View ---

View::View(Rect frame) {
  FND_CHECK_MAIN_THREAD();
  // Virtual calls made during construction do not reach a subclass, so a setFrame override does
  // not see the initial frame.
  View::setFrame(frame);
}

View::~View() {
  FND_CHECK_MAIN_THREAD();
  // Subviews and recognizers may outlive this view through other owners, so their back pointers
  // are cleared here.
  for (auto& s : subviews_) s->superview_ = nullptr;
  for (auto& g : gestures_) g->view_ = nullptr;
}

// The box is laid around the origin, transformed, then moved to the center. Bounds of 100 by 50
// with center (60, 35) and no transform give the frame (10, 10, 100, 50).
Rect View::frame() const {
  const double w = bounds_.width(), h = bounds_.height();
  Rect r = transform_.isIdentity() ? Rect(-w / 2, -h / 2, w, h) : transform_.apply(Rect(-w / 2, -h / 2, w, h));
  return r.offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& f) {
  FND_CHECK_MAIN_THREAD();
  Size old = bounds_.size;
  // Under a transform the frame's size is not the bounds' size, so just the center follows and the
  // bounds stay.
  if (transform_.isIdentity()) bounds_.size = f.size;
  center_ = {f.midX(), f.midY()};
  if (!(old == bounds_.size)) setNeedsLayout();
}

void View::setBounds(const Rect& b) {
  FND_CHECK_MAIN_THREAD();
  if (!(b.size == bounds_.size)) setNeedsLayout();
  // The center stays put, so a new size grows both ways: without a transform, widening from 100 to
  // 120 moves the frame's left edge 10 to the left.
  bounds_ = b;
}

void View::setX(double v) {
  Rect f = frame();
  f.origin.x = v;
  // Goes through the virtual setFrame, so subclass overrides see changes to a single component
  // too.
  setFrame(f);
}
void View::setY(double v) {
  Rect f = frame();
  f.origin.y = v;
  setFrame(f);
}
void View::setWidth(double v) {
  Rect f = frame();
  f.size.width = v;
  setFrame(f);
}
void View::setHeight(double v) {
  Rect f = frame();
  f.size.height = v;
  setFrame(f);
}

// Allocates on first use. The const readers below return a shared default instead, so reading does
// not allocate; the non-const layer() and attached() do.
View::Rare& View::rare() {
  if (!rare_) rare_ = std::make_unique<Rare>();
  return *rare_;
}

const Layer& View::layer() const {
  static const Layer none;
  return rare_ ? rare_->layer : none;
}

const std::string& View::accessibilityIdentifier() const {
  static const std::string none;
  return rare_ ? rare_->accessibilityId : none;
}

const fnd::AnyMap& View::attached() const {
  static const fnd::AnyMap none;
  return rare_ ? rare_->attached : none;
}

std::optional<Color> View::tintColor() const {
  // The nearest view with a tint of its own wins, starting with this one; a fixed blue stands in
  // when the chain has none.
  for (const View* v = this; v; v = v->superview_)
    if (v->rare_ && v->rare_->tint) return v->rare_->tint;
  return Color::rgba(0, 122 / 255.0, 1);
}

View* View::viewWithTag(long tag) {
  if (tag_ == tag) return this;
  for (auto& s : subviews_)
    if (View* v = s->viewWithTag(tag)) return v;
  return nullptr;
}

// Returns subviews_.size() for a view that is not a direct subview; callers test for that value.
std::size_t View::indexOf(const View* v) const {
  for (std::size_t i = 0; i < subviews_.size(); ++i)
    if (subviews_[i].get() == v) return i;
  return subviews_.size();
}

void View::detach(View& child) {
  // The hook runs while the child is still in the list with its superview set. The caller must
  // hold a reference to the child, since the erase may drop the last one in the tree and the child
  // is written to afterwards.
  willRemoveSubview(child);
  std::size_t i = indexOf(&child);
  if (i < subviews_.size()) subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(i));
  child.superview_ = nullptr;
}

void View::insertAt(std::shared_ptr<View> view, std::size_t index) {
  FND_CHECK_MAIN_THREAD();
  // Refusing this view and its superviews keeps the tree free of cycles.
  if (!view || view.get() == this || isDescendantOf(view.get())) return;
  Window* oldWindow = view->window();
  if (view->superview_ == this) {
    // Moving within the same superview: the index counts the list without it.
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(indexOf(view.get())));
    // Reordering runs no hooks and marks no layout, since neither superview nor window changes.
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
    return;
  }
  if (view->superview_) view->superview_->detach(*view);
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->superview_ = this;
  setNeedsLayout();
  // A new view starts out marked, but had no superview to tell. Marking it again once superview_
  // is set carries the mark up the new tree; without this, layoutIfNeeded on a superview could
  // pass it by.
  view->setNeedsLayout();
  didAddSubview(*view);
  view->didMoveToSuperview();
  // A move between two superviews in the same window sends no window notice.
  if (view->window() != oldWindow) view->notifyMovedToWindow();
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
  // Iterates a copy because a hook may add or remove subviews; the copy also keeps them alive
  // meanwhile.
  for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->notifyMovedToWindow();
}

void View::addSubview(std::shared_ptr<View> view) {
  if (view && view->superview_ == this) {
    std::size_t top = topInsertionIndex();
    // The top index still counts this view, but insertAt takes it out first, so the index drops by
    // one. In a window listing A, B and an overlay, top is 2; A goes in at 1, giving B, A,
    // overlay.
    insertAt(std::move(view), top == subviews_.size() ? top : top - 1);
    return;
  }
  insertAt(std::move(view), topInsertionIndex());
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) { insertAt(std::move(view), index); }

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
  std::size_t i = indexOf(sibling);
  if (i == subviews_.size()) return addSubview(std::move(view));
  // Taking the view out from below the sibling shifts the sibling down by one. To put A above B in
  // A, B, C, i goes from 1 to 0 and A is inserted at 1, giving B, A, C.
  if (view && view->superview_ == this && indexOf(view.get()) < i) --i;
  insertAt(std::move(view), i + 1);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
  std::size_t i = indexOf(sibling);
  if (i == subviews_.size()) return addSubview(std::move(view));
  if (view && view->superview_ == this && indexOf(view.get()) < i) --i;
  insertAt(std::move(view), i);
}

void View::bringSubviewToFront(const View* v) {
  FND_CHECK_MAIN_THREAD();
  std::size_t i = indexOf(v);
  if (i == subviews_.size()) return;
  auto keep = subviews_[i];
  subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(i));
  // The top index is asked for after the erase, so it counts the list without this view and needs
  // no correction.
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(topInsertionIndex(), subviews_.size())),
                   keep);
}

void View::sendSubviewToBack(const View* v) {
  FND_CHECK_MAIN_THREAD();
  std::size_t i = indexOf(v);
  if (i == subviews_.size()) return;
  auto keep = subviews_[i];
  subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(i));
  subviews_.insert(subviews_.begin(), keep);
}

void View::exchangeSubviews(std::size_t a, std::size_t b) {
  FND_CHECK_MAIN_THREAD();
  if (a < subviews_.size() && b < subviews_.size()) std::swap(subviews_[a], subviews_[b]);
}

void View::removeFromSuperview() {
  FND_CHECK_MAIN_THREAD();
  if (!superview_) return;
  auto keep = shared();  // the superview may hold the last reference
  // Read before detaching, because window() finds the window by climbing the superviews.
  bool hadWindow = window() != nullptr;
  // A view leaving the screen stops editing, with everything inside it.
  if (hadWindow) endEditing(true);
  superview_->setNeedsLayout();
  superview_->detach(*this);
  didMoveToSuperview();
  if (hadWindow) notifyMovedToWindow();
}

void View::removeAllSubviews() {
  FND_CHECK_MAIN_THREAD();
  // Each removal edits subviews_, so the loop runs over a copy.
  for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->removeFromSuperview();
}

bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

Window* View::window() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  // The topmost view is the window when the tree is in one; for a loose tree the cast gives null.
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

ViewControllerBase* View::viewController() {
  for (Responder* r = nextResponder(); r; r = r->nextResponder())
    if (r->isViewController()) return static_cast<ViewControllerBase*>(r);
  return nullptr;
}

Responder* View::nextResponder() const {
  // The lock ends on return, so the raw pointer is good just as long as another owner keeps the
  // controller.
  if (auto vc = ownerController()) return vc.get();
  return superview_;
}

// --- Coordinates ---

Point View::toSuperview(Point p) const {
  // Points are measured from the middle of the bounds, so a transform turns or scales about the
  // center. With bounds (0, 0, 100, 50) and center (60, 35), the point (0, 0) becomes (-50, -25)
  // and then (10, 10).
  Point q{p.x - bounds_.x() - bounds_.width() / 2, p.y - bounds_.y() - bounds_.height() / 2};
  if (!transform_.isIdentity()) q = transform_.apply(q);
  return {q.x + center_.x, q.y + center_.y};
}

Point View::fromSuperview(Point p) const {
  Point q{p.x - center_.x, p.y - center_.y};
  // Undoes toSuperview in reverse order, which needs a transform that can be inverted.
  if (!transform_.isIdentity()) q = transform_.inverted().apply(q);
  return {q.x + bounds_.x() + bounds_.width() / 2, q.y + bounds_.y() + bounds_.height() / 2};
}

Point View::convertPointTo(Point p, const View* to) const {
  // Stops at the root without applying the root's own center or transform, so window coordinates
  // are the root's own. Both views must share a root for the result to mean anything.
  for (const View* v = this; v->superview_; v = v->superview_) p = v->toSuperview(p);
  return to ? to->convertPointFrom(p, nullptr) : p;
}

Point View::convertPointFrom(Point p, const View* from) const {
  if (from) p = from->convertPointTo(p, nullptr);
  std::vector<const View*> chain;
  for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
  // The chain was gathered from this view upward, so it is walked backwards to go from the root
  // down.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->fromSuperview(p);
  return p;
}

AffineTransform View::transformToSuperview() const {
  const double ox = bounds_.x() + bounds_.width() / 2, oy = bounds_.y() + bounds_.height() / 2;
  if (transform_.isIdentity()) return AffineTransform::translation(center_.x - ox, center_.y - oy);
  // The matrix form of toSuperview: moving the middle of the bounds to the origin first equals
  // adding the transformed (-ox, -oy) to the translation.
  const Point shift = transform_.apply(Point{-ox, -oy});
  return {transform_.a, transform_.b, transform_.c, transform_.d, shift.x + center_.x, shift.y + center_.y};
}

AffineTransform View::windowTransform() const {
  std::vector<const View*> chain;
  for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
  AffineTransform t;
  // Each deeper view's step is joined in front of those above it, so a point passes through its
  // own view first. The root adds no step.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) t = (*it)->transformToSuperview().concat(t);
  return t;
}

static Rect boxOf(Point a, Point b, Point c, Point d) {
  double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
  double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect View::convertRectTo(const Rect& r, const View* to) const {
  // A rotation may put any corner outermost, so all four are converted and boxed.
  return boxOf(convertPointTo({r.minX(), r.minY()}, to), convertPointTo({r.maxX(), r.minY()}, to),
               convertPointTo({r.minX(), r.maxY()}, to), convertPointTo({r.maxX(), r.maxY()}, to));
}

Rect View::convertRectFrom(const Rect& r, const View* from) const {
  return boxOf(convertPointFrom({r.minX(), r.minY()}, from), convertPointFrom({r.maxX(), r.minY()}, from),
               convertPointFrom({r.minX(), r.maxY()}, from), convertPointFrom({r.maxX(), r.maxY()}, from));
}

namespace {
// A count rather than a flag, so nested probes keep the state open until the last one ends; each
// thread has its own.
thread_local int openProbes = 0;
}  // namespace

TouchProbe::TouchProbe() { ++openProbes; }
TouchProbe::~TouchProbe() { --openProbes; }
bool TouchProbe::isOpen() { return openProbes > 0; }

bool View::pointInside(Point p) const { return bounds_.contains(p); }

std::shared_ptr<View> View::hitTest(Point p) {
  if (hidden_ || !interaction_ || alpha_ < 0.01 || !pointInside(p)) return nullptr;
  // The last subview is drawn on top, so the search runs from the end. A subview's part outside
  // these bounds is not reached, because pointInside was tested first.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    auto child = *it;
    if (auto hit = child->hitTest(child->fromSuperview(p))) return hit;
  }
  return shared();
}

// --- Layout ---

void View::setNeedsLayout() {
  FND_CHECK_MAIN_THREAD();
  needsLayout_ = true;
  // A superview marked already has its own superviews marked, or a layout pass under way has yet
  // to reach it.
  for (View* v = superview_; v && !v->subviewNeedsLayout_; v = v->superview_) v->subviewNeedsLayout_ = true;
}

void View::layoutIfNeeded() {
  FND_CHECK_MAIN_THREAD();
  if (needsLayout_) {
    // Cleared before layoutSubviews, so a mark made during it survives for the next pass.
    needsLayout_ = false;
    auto vc = ownerController();
    if (vc) vc->willLayoutView();
    layoutSubviews();
    if (vc) vc->didLayoutView();
  }
  if (!subviewNeedsLayout_) return;
  // Tested after layoutSubviews so that subviews it marked are laid out in this same pass, and
  // cleared before the walk so that later marks stick.
  subviewNeedsLayout_ = false;
  for (auto& s : std::vector<std::shared_ptr<View>>(subviews_))
    if (s->needsLayout_ || s->subviewNeedsLayout_) s->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const { return bounds_.size; }

void View::sizeToFit() {
  FND_CHECK_MAIN_THREAD();
  // The default sizeThatFits returns the current size, so this changes nothing for a view that
  // does not override it.
  Size s = sizeThatFits({0, 0});
  Rect f = frame();
  setFrame({f.origin, s});
}

bool View::endEditing(bool force) {
  FND_CHECK_MAIN_THREAD();
  auto& app = Application::shared();
  auto* v = dynamic_cast<View*>(app.firstResponder());
  // A first responder that is not a view, such as a controller, counts as nothing to end.
  if (!v || !v->isDescendantOf(this)) return true;
  if (force) {
    // Forcing skips canResignFirstResponder(), so the responder cannot refuse, but its hook still
    // runs.
    app.setFirstResponder({});
    v->didResignFirstResponder();
    return true;
  }
  return v->resignFirstResponder();
}

// --- Gestures ---

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g) {
  FND_CHECK_MAIN_THREAD();
  if (!g) return;
  // A recognizer belongs to one view at a time; adding it again to the same view moves it to the
  // end.
  if (View* old = g->view()) old->removeGestureRecognizer(g.get());
  g->view_ = this;
  gestures_.push_back(std::move(g));
}

void View::removeGestureRecognizer(const GestureRecognizer* g) {
  FND_CHECK_MAIN_THREAD();
  for (auto it = gestures_.begin(); it != gestures_.end(); ++it)
    if (it->get() == g) {
      (*it)->view_ = nullptr;
      // The back pointer is cleared first because the erase may free the recognizer.
      gestures_.erase(it);
      return;
    }
}

bool View::isTappable() const {
  for (auto& g : gestures_)
    if (g->isEnabled() && dynamic_cast<TapGestureRecognizer*>(g.get())) return true;
  return false;
}

}  // namespace ui
