/*
 * Holds the process-wide screen and application state and puts windows on show. A window registers
 * itself with the shared Application, which owns it from then on, while the key window and first
 * responder are held weakly and may vanish. The root controller gets its first appearance calls
 * from makeKeyAndVisible(); after that, setRootViewController() pairs them itself. Keyboard and
 * orientation changes update the state first and then notify, so observers read the new values.
 */
#include "ui/application.h"

#include <algorithm>
#include <utility>

#include "foundation/notification_center.h"
#include "foundation/recent.h"
#include "foundation/text.h"

namespace ui {

Screen& Screen::main() {
  static Screen s;
  return s;
}

// --- Window ---

Window::Window(Rect frame) : View(frame) {}

void Window::setRootViewController(std::shared_ptr<ViewControllerBase> vc) {
  if (root_ == vc) return;
  auto old = root_;
  // Read once, so that each begin call below is matched by its end call even if a callback hides
  // the window. Before the first showing there are no appearance calls at all.
  bool visible = shown_ && !isHidden();
  if (visible && old) old->beginAppearanceTransition(false, false);
  // Checking isViewLoaded() avoids loading a view just to remove it, and the superview check
  // spares a view that has since moved elsewhere.
  if (old && old->isViewLoaded()) {
    auto v = old->view();
    if (v && v->superview() == this) v->removeFromSuperview();
  }
  root_ = std::move(vc);
  if (root_) {
    auto v = root_->view();
    v->setFrame(bounds());
    // Index 0 puts the root's view behind the other subviews, overlays included.
    insertSubview(v, 0);
    if (visible) root_->beginAppearanceTransition(true, false);
  }
  if (visible && old) old->endAppearanceTransition();
  if (visible && root_) root_->endAppearanceTransition();
}

// The window must already be owned by a shared_ptr. It is registered and made key before the root
// appears, so the root's callbacks find it in place.
void Window::makeKeyAndVisible() {
  setHidden(false);
  Application::shared().addWindow(std::static_pointer_cast<Window>(shared()));
  makeKeyWindow();
  if (!shown_) {
    // Set before the callbacks, so a nested call does not start a second appearance. Hiding and
    // showing the window again does not repeat it either.
    shown_ = true;
    // The local copy keeps the controller alive if its own callback replaces the root.
    if (auto root = root_) {
      root->beginAppearanceTransition(true, false);
      root->endAppearanceTransition();
    }
  }
}

// Does not add the window to the application's list, and the key reference alone does not keep it
// alive.
void Window::makeKeyWindow() { Application::shared().key_ = std::static_pointer_cast<Window>(shared()); }

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::addOverlay(std::shared_ptr<View> view) {
  if (!view) return;
  // Drops dead entries and any earlier entry for this view, so adding it again leaves just one.
  overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(),
                                 [&](const std::weak_ptr<View>& w) { return w.expired() || w.lock() == view; }),
                  overlays_.end());
  insertSubview(view, subviews().size());
  overlays_.push_back(view);
}

// An overlay since taken out of this window no longer counts, even if its view is still alive.
bool Window::isOverlay(const View* v) const {
  for (auto& w : overlays_)
    if (auto s = w.lock(); s && s.get() == v && s->superview() == this) return true;
  return false;
}

// With subviews root, A and toast, where toast is an overlay, this gives 2, so a new view lands
// between A and toast.
std::size_t Window::topInsertionIndex() const {
  // Below the first overlay still in place.
  for (std::size_t i = 0; i < subviews().size(); ++i)
    if (isOverlay(subviews()[i].get())) return i;
  return subviews().size();
}

// --- Application ---

Application& Application::shared() {
  static Application app;
  return app;
}

void Application::addWindow(const std::shared_ptr<Window>& w) {
  if (std::find(windows_.begin(), windows_.end(), w) == windows_.end()) windows_.push_back(w);
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::vector<std::shared_ptr<Window>> out;
  for (auto& w : windows_)
    if (!w->isHidden()) out.push_back(w);
  // Stable, to keep the order of showing within a level: A at 0, B at 2000 and C at 0 come out as
  // A, C, B.
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->windowLevel < b->windowLevel; });
  return out;
}

// The pointer is only compared, not dereferenced, so it need not outlive the erase. No other
// window becomes key in its place.
void Application::removeWindow(const Window* w) {
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [&](auto& x) { return x.get() == w; }),
                 windows_.end());
  if (key_.lock().get() == w) key_.reset();
}

bool Application::canOpenURL(const std::string& url) const {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string scheme = fnd::asciiLowercase(std::string_view(url).substr(0, colon));
  return scheme == "http" || scheme == "https" || schemes_.count(scheme) != 0;
}

bool Application::openURL(const std::string& url) {
  // Recorded before the check, so refused URLs are in the list too.
  opened_.push_back(url);
  return canOpenURL(url);
}

Responder* Application::firstResponder() const { return first_.lock().get(); }

void Application::setFirstResponder(std::weak_ptr<Responder> r) { first_ = std::move(r); }

bool Application::endEditing() {
  auto r = first_.lock();
  return !r || r->resignFirstResponder();
}

// On a 667-point screen with a height of 216, the top is at 451 when shown and at 667, just below
// the edge, when hidden.
Rect Application::keyboardFrame() const {
  Rect s = Screen::main().bounds();
  return keyboardVisible_ ? Rect(0, s.height() - keyboardHeight, s.width(), keyboardHeight)
                          : Rect(0, s.height(), s.width(), keyboardHeight);
}

// Both notifications go out back to back; the duration is only reported, not waited for.
void Application::postKeyboard(const char* will, const char* did, Rect begin, Rect end) {
  fnd::AnyMap info{{KeyboardFrameBeginUserInfoKey, begin},
                   {KeyboardFrameEndUserInfoKey, end},
                   {KeyboardAnimationDurationUserInfoKey, keyboardDuration},
                   {KeyboardAnimationCurveUserInfoKey, 7}};
  auto& nc = fnd::NotificationCenter::defaultCenter();
  nc.post(will, {}, info);
  nc.post(did, {}, info);
}

void Application::showKeyboard() {
  if (keyboardVisible_) return;
  // Must be read before the flag flips, since keyboardFrame() depends on it.
  Rect begin = keyboardFrame();
  keyboardVisible_ = true;
  postKeyboard(KeyboardWillShowNotification, KeyboardDidShowNotification, begin, keyboardFrame());
}

void Application::hideKeyboard() {
  if (!keyboardVisible_) return;
  Rect begin = keyboardFrame();
  keyboardVisible_ = false;
  postKeyboard(KeyboardWillHideNotification, KeyboardDidHideNotification, begin, keyboardFrame());
}

void Application::recordShown(ShownItem item) { fnd::appendRecent(shown_, std::move(item), kMaxShown); }

std::vector<std::string> Application::shownTitles(std::string_view kind) const {
  std::vector<std::string> out;
  for (const auto& item : shown_)
    if (item.kind == kind) out.push_back(item.title);
  return out;
}

void Application::setStatusBarOrientation(InterfaceOrientation orientation) {
  if (orientation == statusBarOrientation_) return;
  const InterfaceOrientation previous = std::exchange(statusBarOrientation_, orientation);
  fnd::NotificationCenter::defaultCenter().post(
      ApplicationDidChangeStatusBarOrientationNotification, {},
      {{ApplicationStatusBarOrientationUserInfoKey, static_cast<int>(previous)}}, this);
}

void Application::reset() {
  delegate.reset();
  // Moved to a local so the windows are released only when the function returns, after the fields
  // below are back to their defaults. No keyboard or orientation notification is posted.
  auto windows = std::move(windows_);
  windows_.clear();
  key_.reset();
  first_.reset();
  opened_.clear();
  shown_.clear();
  schemes_.clear();
  statusBarStyle = StatusBarStyle::Default;
  statusBarHidden = false;
  statusBarOrientation_ = InterfaceOrientation::Portrait;
  applicationIconBadgeNumber = 0;
  networkActivityIndicatorVisible = false;
  systemVersion = "10.3";
  advertisingIdentifier = "5B2C3D4E-1F20-4A3B-8C9D-0E1F2A3B4C5D";
  keyboardHeight = 216;
  keyboardDuration = 0.25;
  keyboardVisible_ = false;
  Screen::main().reset();
}

}  // namespace ui
