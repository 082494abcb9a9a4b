/*
 * Drives the key window for tests: it finds views by walking the view tree, acts on them through
 * the toolkit's user-input calls, and reads back what is shown. window() supplies the key window
 * and makes one when there is none, so showing or finding something needs no other setup. settle()
 * is the step the actions share: it runs queued main-loop work and then lays out, so the next
 * lookup sees the outcome. Text lookups go through all(), which settles and flattens the tree, and
 * findAll() filters and orders that list. A failure is recorded without throwing, so callers still
 * get a null or false result to handle.
 */
#include "support/ui_driver.h"

#include <gtest/gtest.h>

#include "foundation/run_loop.h"
#include "ui/animation.h"
#include "ui/bar_item.h"
#include "ui/controls.h"
#include "ui/font.h"
#include "ui/gesture.h"
#include "ui/image.h"

using namespace ui;

namespace {

// The texts a view shows that a lookup by text matches.
std::vector<std::string> textsOf(const View& v) {
  if (auto* l = dynamic_cast<const Label*>(&v)) return {l->text()};
  if (auto* b = dynamic_cast<const Button*>(&v)) return {b->currentTitle()};
  // Both strings count, so a field that already holds text is still found by its placeholder.
  if (auto* f = dynamic_cast<const TextField*>(&v)) return {f->text(), f->placeholder()};
  if (auto* t = dynamic_cast<const TextView*>(&v)) return {t->text()};
  if (auto* tab = dynamic_cast<const TabBarButton*>(&v)) return {tab->item()->title};
  return {};
}

// Shown: not hidden or transparent up the tree, and on the screen.
bool isShown(const View& v) {
  // A view's own flags say nothing about its parents, so the whole chain is checked. Alphas are
  // tested one by one and not multiplied: 0.05 inside 0.05 still counts as shown.
  for (const View* p = &v; p; p = p->superview())
    if (p->isHidden() || p->alpha() < 0.01) return false;
  // Overlapping the screen is enough; a view covered by another one still passes.
  return v.frameInWindow().intersects(Screen::main().bounds());
}

// Parents come before their subviews, and siblings keep their order. findAll() depends on this
// when it reads the list backwards to get the topmost view first.
void collect(const std::shared_ptr<View>& v, std::vector<std::shared_ptr<View>>& out) {
  out.push_back(v);
  for (auto& s : v->subviews()) collect(s, out);
}

}  // namespace

void UiDriver::reset() {
  AlertBase::resetVisible();
  Application::shared().reset();
  Appearance::reset();
  Font::setSystemFontReplacement({});
  ImageView::setLoader({});
  Image::resetNamed();
  Animation::clearLog();
  used_ = false;
}

std::shared_ptr<Window> UiDriver::window() {
  used_ = true;
  auto w = Application::shared().keyWindow();
  if (!w) {
    w = make<Window>();
    w->makeKeyAndVisible();
  }
  return w;
}

// Queued work runs before the layout because it may change the views. Without a key window only
// the queue is run; no window is made here.
void UiDriver::settle() {
  used_ = true;
  fnd::RunLoop::main().runPending();
  if (auto w = Application::shared().keyWindow()) {
    if (auto root = std::dynamic_pointer_cast<ViewController>(w->rootViewController()))
      if (auto* vc = root->visibleController()) vc->layoutViewIfNeeded();
    w->layoutIfNeeded();
  }
}

void UiDriver::show(std::shared_ptr<ViewController> vc) {
  window()->setRootViewController(std::move(vc));
  settle();
}

// The call to window() is for its side effect: a key window must exist before keyRootController()
// looks for its root. navigation() and tabBar() do the same.
ViewController* UiDriver::top() {
  window();
  auto* root = keyRootController();
  return root ? root->visibleController() : nullptr;
}

NavigationController* UiDriver::navigation() {
  window();
  return showingNavigationController(keyRootController());
}

TabBarController* UiDriver::tabBar() {
  window();
  return showingTabBarController(keyRootController());
}

void UiDriver::pushController(std::shared_ptr<ViewController> vc) {
  // With no navigation controller showing, the new one replaces the window's whole root.
  if (auto* nav = navigation()) nav->pushViewController(std::move(vc), false);
  else show(make<NavigationController>(std::move(vc)));
  settle();
}

// --- Finding ---

View* UiDriver::root(View* in) { return in ? in : window().get(); }

std::vector<std::shared_ptr<View>> UiDriver::all(View* in) {
  settle();
  std::vector<std::shared_ptr<View>> out;
  auto r = root(in)->shared();
  if (r) collect(r, out);
  return out;
}

// Pass 0 takes the tappable views and pass 1 the rest, each from the end of the list. For a label,
// a button and a second label with the same text, in tree order, the result is button, second
// label, first label.
std::vector<std::shared_ptr<View>> UiDriver::findAll(const std::string& text, View* in) {
  std::vector<std::shared_ptr<View>> out;
  auto views = all(in);
  // Topmost (drawn last) first, tappable ones before the rest.
  for (int pass = 0; pass < 2; ++pass)
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
      auto& v = *it;
      if (v->isTappable() != (pass == 0) || !isShown(*v)) continue;
      auto texts = textsOf(*v);
      if (std::find(texts.begin(), texts.end(), text) != texts.end()) out.push_back(v);
    }
  return out;
}

std::shared_ptr<View> UiDriver::findOrNull(const std::string& text, View* in) {
  auto found = findAll(text, in);
  return found.empty() ? nullptr : found.front();
}

std::shared_ptr<View> UiDriver::find(const std::string& text, View* in) {
  auto v = findOrNull(text, in);
  if (!v) ADD_FAILURE() << "nothing shows \"" << text << "\" on the screen:\n" << screen();
  return v;
}

// Lookups by tag or identifier ignore visibility and return null without failing the test.
std::shared_ptr<View> UiDriver::byTag(long tag, View* in) {
  settle();
  View* v = root(in)->viewWithTag(tag);
  return v ? v->shared() : nullptr;
}

std::shared_ptr<View> UiDriver::byId(const std::string& identifier, View* in) {
  for (auto& v : all(in))
    if (v->accessibilityIdentifier() == identifier) return v;
  return nullptr;
}

// --- Acting ---

void UiDriver::tap(const std::shared_ptr<View>& view) {
  // Null is accepted so that tap(find(text)) does nothing more once find() has recorded the
  // failure.
  if (!view) return;
  settle();
  ui::tapReachable(*view);
  settle();
}

bool UiDriver::tapNumber(int n) {
  settle();
  auto shown = renderTree(*window());
  // Numbers start at 1, so 1 is tappable[0]. A number out of range returns false and records no
  // failure.
  if (n < 1 || n > static_cast<int>(shown.tappable.size())) return false;
  // The rendered list does not own its views; locking the entry keeps this one alive through the
  // tap.
  auto v = shown.tappable[static_cast<std::size_t>(n - 1)].lock();
  if (!v) return false;
  tap(v);
  return true;
}

namespace {
// The cast gives null both for a null view and for one that takes no text.
TextInput* inputOf(const std::shared_ptr<View>& v) { return dynamic_cast<TextInput*>(v.get()); }
}  // namespace

void UiDriver::type(const std::shared_ptr<View>& view, const std::string& text, bool perCharacter) {
  auto* input = inputOf(view);
  if (!input) {
    ADD_FAILURE() << "not a text input:\n" << screen();
    return;
  }
  if (!view->isFirstResponder()) view->becomeFirstResponder();
  if (!perCharacter) {
    input->insertText(text);
  } else {
    // One user-perceived character at a time (a multi-byte character stays whole).
    std::size_t i = 0;
    while (i < text.size()) {
      auto c = static_cast<unsigned char>(text[i]);
      // The lead byte gives the length of the UTF-8 sequence: "é" starts with 0xC3 and takes 2
      // bytes, "€" starts with 0xE2 and takes 3. At the end of the text substr() stops at the last
      // byte.
      std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      input->insertText(text.substr(i, n));
      i += n;
    }
  }
  settle();
}

void UiDriver::clear(const std::shared_ptr<View>& view) {
  auto* input = inputOf(view);
  if (!input) return;
  if (!view->isFirstResponder()) view->becomeFirstResponder();
  // The range is counted in UTF-16 units, not bytes: "a😀" is 5 bytes long but 3 units.
  input->replaceCharacters({0, utf16Length(input->text())}, "");
  settle();
}

void UiDriver::pressReturn(const std::shared_ptr<View>& view) {
  if (auto* f = dynamic_cast<TextField*>(view.get())) f->returnKey();
  else if (auto* t = dynamic_cast<TextView*>(view.get())) t->returnKey();
  settle();
}

void UiDriver::scroll(ScrollView& view, double dy) {
  settle();
  view.scrollBy(dy);
  settle();
}

void UiDriver::scrollTo(ScrollView& view, Point offset) {
  settle();
  view.dragToOffset(offset, true);
  settle();
}

void UiDriver::drag(const std::shared_ptr<View>& view, double dx, double dy) {
  if (!view) return;
  settle();
  // The frame is read after settling and in window coordinates, which the drag uses. The end point
  // is not clamped: from a centre at x 50, a dx of -60 ends at -10.
  Rect r = view->frameInWindow();
  ui::drag(*window(), {r.midX(), r.midY()}, {r.midX() + dx, r.midY() + dy});
  settle();
}

void UiDriver::selectRow(TableView& table, IndexPath path) {
  settle();
  if (!table.userSelectRow(path)) ADD_FAILURE() << "row " << path.section << "/" << path.row << " cannot be selected";
  settle();
}

void UiDriver::selectItem(CollectionView& collection, IndexPath path) {
  settle();
  if (!collection.userSelectItem(path))
    ADD_FAILURE() << "item " << path.section << "/" << path.row << " cannot be selected";
  settle();
}

bool UiDriver::selectTab(int index) {
  auto* tab = tabBar();
  if (!tab) {
    ADD_FAILURE() << "no tab bar on the screen:\n" << screen();
    return false;
  }
  // A refused tab only returns false, while a missing tab bar also fails the test.
  bool ok = tab->userSelect(index);
  settle();
  return ok;
}

std::shared_ptr<AlertBase> UiDriver::visibleAlert() const {
  auto shown = AlertBase::visible();
  return shown.empty() ? nullptr : shown.back();
}

bool UiDriver::pressAlert(const std::string& title) {
  // This reference keeps the alert alive while its own button dismisses it.
  auto alert = visibleAlert();
  if (!alert || !alert->pressButton(title)) {
    ADD_FAILURE() << "no alert button \"" << title << "\" on the screen:\n" << screen();
    return false;
  }
  settle();
  return true;
}

bool UiDriver::pressAlert(int index) {
  auto alert = visibleAlert();
  if (!alert || !alert->pressButton(index)) {
    ADD_FAILURE() << "no alert button " << index << " on the screen:\n" << screen();
    return false;
  }
  settle();
  return true;
}

bool UiDriver::back() {
  auto* nav = navigation();
  bool ok = nav && nav->navigationBar().pressBack();
  if (!ok) ADD_FAILURE() << "no back button on the screen:\n" << screen();
  settle();
  return ok;
}

// --- Reading ---

std::vector<std::string> UiDriver::toasts() const { return Application::shared().shownTitles("toast"); }

std::vector<ShownItem> UiDriver::alerts() const {
  std::vector<ShownItem> out;
  // Whatever is not a toast is listed, so a new kind of item would appear here too.
  for (auto& item : Application::shared().shown())
    if (item.kind != "toast") out.push_back(item);
  return out;
}

std::string UiDriver::screen() {
  used_ = true;
  // Failure messages call screen(), so reporting a failure can itself run queued work.
  fnd::RunLoop::main().runPending();
  return render();
}
