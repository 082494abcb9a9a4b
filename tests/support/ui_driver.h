#pragma once
// The UI driver: shows screens in a key window and acts on them as a shopper would (tap, type,
// scroll, pick rows and tabs, press alert buttons, go back), then reads what is shown. Every
// action lays the window out first and runs the main-loop work queued so far afterwards (the
// virtual clock does not move; call advance() for timers). A lookup that finds nothing fails
// the test with the rendered screen.
//
// In AppTest it is `ui_`; it costs nothing until used, and a failing test that used it prints
// the screen.

#include <memory>
#include <string>
#include <vector>

#include "ui/alert.h"
#include "ui/application.h"
#include "ui/collection_view.h"
#include "ui/navigation.h"
#include "ui/render.h"
#include "ui/tab_bar.h"
#include "ui/table_view.h"

class UiDriver {
 public:
  // Back to a clean stand-in: no windows, alerts, appearance, font hook, image loader or
  // named images; an empty animation log.
  void reset();
  bool used() const { return used_; }

  // --- Showing screens ---
  // The key window (made and shown on first use).
  std::shared_ptr<ui::Window> window();
  // Makes `vc` the key window's root.
  void show(std::shared_ptr<ui::ViewController> vc);
  // Pushes a new T onto the visible navigation controller (a new one becomes the root when
  // there is none).
  template <class T, class... A>
  std::shared_ptr<T> push(A&&... args) {
    auto vc = ui::make<T>(std::forward<A>(args)...);
    pushController(vc);
    return vc;
  }
  void pushController(std::shared_ptr<ui::ViewController> vc);
  // The controller on top (following presentations, navigation tops and tabs).
  ui::ViewController* top();
  // The innermost navigation controller that is showing, or nullptr.
  ui::NavigationController* navigation();
  ui::TabBarController* tabBar();

  // --- Finding (in the key window, or within `in`) ---
  // The visible view showing exactly `text` (label, button title, field text or placeholder,
  // tab title), topmost first and tappable ones preferred. Fails the test when none.
  std::shared_ptr<ui::View> find(const std::string& text, ui::View* in = nullptr);
  std::shared_ptr<ui::View> findOrNull(const std::string& text, ui::View* in = nullptr);
  std::vector<std::shared_ptr<ui::View>> findAll(const std::string& text, ui::View* in = nullptr);
  bool exists(const std::string& text, ui::View* in = nullptr) { return findOrNull(text, in) != nullptr; }
  std::shared_ptr<ui::View> byTag(long tag, ui::View* in = nullptr);
  std::shared_ptr<ui::View> byId(const std::string& identifier, ui::View* in = nullptr);
  // The n-th view of class T (depth first), or nullptr.
  template <class T>
  std::shared_ptr<T> byClass(ui::View* in = nullptr, std::size_t n = 0) {
    for (auto& v : all(in))
      if (auto t = std::dynamic_pointer_cast<T>(v))
        if (n-- == 0) return t;
    return nullptr;
  }

  // --- Acting ---
  // A finger tap on the view where it can be reached (target-actions, gestures, row
  // selection): its centre, or a point of it not under a bar.
  void tap(const std::shared_ptr<ui::View>& view);
  void tap(const std::string& text) { tap(find(text)); }
  // Taps element [n] of the rendered screen.
  bool tapNumber(int n);
  // Types into a field or text view (it takes the keyboard first): one change, or one per
  // character, each through the delegate.
  void type(const std::shared_ptr<ui::View>& input, const std::string& text, bool perCharacter = false);
  void clear(const std::shared_ptr<ui::View>& input);
  // Presses the return key of the field or text view.
  void pressReturn(const std::shared_ptr<ui::View>& input);
  // Scrolls as a drag that lets go (decelerating to rest).
  void scroll(ui::ScrollView& view, double dy);
  void scrollTo(ui::ScrollView& view, ui::Point offset);
  // A finger drag by (dx, dy) from the view's centre.
  void drag(const std::shared_ptr<ui::View>& view, double dx, double dy);
  void selectRow(ui::TableView& table, ui::IndexPath path);
  void selectItem(ui::CollectionView& collection, ui::IndexPath path);
  // A user's tap on tab `index` of the showing tab bar controller.
  bool selectTab(int index);
  // Presses a button of the topmost alert or sheet; fails the test when there is none.
  bool pressAlert(const std::string& title);
  bool pressAlert(int index);
  // The back button of the showing navigation bar.
  bool back();

  // --- Reading ---
  // Texts the toast component recorded, in order.
  std::vector<std::string> toasts() const;
  // Alerts and sheets shown so far, in order.
  std::vector<ui::ShownItem> alerts() const;
  std::shared_ptr<ui::AlertBase> visibleAlert() const;
  std::string screen();
  // Lays out the window and runs queued main-loop work.
  void settle();

 private:
  std::vector<std::shared_ptr<ui::View>> all(ui::View* in);
  ui::View* root(ui::View* in);
  bool used_ = false;
};
