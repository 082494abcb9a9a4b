#pragma once
// Small shell pieces: the app-wide offline flag, the keyboard state, the cart badge of the tab
// root as a hook, the table cell with separator lines, the navigation controller the login and
// registration screens are presented in, and the app's system font.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "foundation/lifetime.h"
#include "ui/controls.h"
#include "ui/navigation.h"
#include "ui/table_view.h"

namespace mall {

// Whether the network was last reported unreachable (set by the reachability handler, read by
// the Home tab's refresh). NO at first.
class OverallModel {
 public:
  static OverallModel& shareInstance();
  bool offline = false;

 private:
  OverallModel() = default;
};

// Whether the keyboard is on screen, from the platform's did-show and did-hide notifications.
class KeyboardUtilies {
 public:
  static KeyboardUtilies& defaultKeyboard();
  bool isShow = false;
  // Asks whatever holds the keyboard to resign.
  void hideKeyboard();

 private:
  KeyboardUtilies();
  fnd::Subscription didShow_, didHide_;
};

// The cart badge of the tab root: the application delegate installs the setter; until then
// setting it does nothing.
class ShoppingCartBadge {
 public:
  static void install(std::function<void(const std::string& value)> setter);
  static void setBadgeValueForShoppingCart(const std::string& value);
};

// A table cell with a top and a bottom separator line (0.5 high, "c8c7cc", the screen's width),
// both hidden; a cell that wants one shows it (and moves bottomLine to its bottom edge).
class TableViewCellWithLine : public ui::TableViewCell {
 public:
  explicit TableViewCellWithLine(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = {});
  // The row height of the plain cell; subclasses compute their own.
  static float cellHeightWithContent(const std::any& content);

  std::shared_ptr<ui::Label> topLine, bottomLine;
};

// A placeholder for a cell's own set-up from data: only writes a note to the console.
void configWithData(ui::TableViewCell& cell, const std::any& data);

// The navigation controller of the presented login and registration screens: every push shows
// the bar again (animated) with the default background and no shadow image.
class PNavigationController : public ui::NavigationController {
 public:
  using ui::NavigationController::NavigationController;
  void pushViewController(std::shared_ptr<ui::ViewController> vc, bool animated) override;
};

// Helvetica for every system font of a size, Helvetica-Bold for one of a size and weight; the
// bold system font stays the platform's. Installed with the kit's hooks.
void installAppSystemFont();

}  // namespace mall
