/*
 * Holds app-wide state in singletons made on first use, and adapts a few UI classes for the shell.
 * Platform notifications drive the keyboard flag, while the cart badge passes through a hook that
 * has to be installed before a value reaches the tab root. The font replacement likewise affects
 * system fonts once it is installed.
 */
#include "kit/ShellSingletons.h"

#include <optional>

#include "core/Hook.h"
#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "kit/ColorExtensions.h"
#include "ui/application.h"
#include "ui/font.h"

namespace mall {

// The instance is never deleted, so references to it stay valid until exit. The test reset
// restores the field instead of building a new object, for the same reason.
OverallModel& OverallModel::shareInstance() {
  static OverallModel* model = [] {
    auto* created = new OverallModel();
    fnd::registerTestReset([created] { created->offline = false; });
    return created;
  }();
  return *model;
}

// Tracking begins with the first call, which creates the subscriptions; a keyboard already on
// screen by then is not noticed until its next notification.
KeyboardUtilies& KeyboardUtilies::defaultKeyboard() {
  static KeyboardUtilies* keyboard = [] {
    auto* created = new KeyboardUtilies();
    fnd::registerTestReset([created] { created->isShow = false; });
    return created;
  }();
  return *keyboard;
}

// The handlers capture this, which needs no guard because the single instance is never destroyed.
KeyboardUtilies::KeyboardUtilies()
    : didShow_(fnd::subscribe(ui::KeyboardDidShowNotification, [this](const fnd::Notification&) { isShow = true; })),
      didHide_(fnd::subscribe(ui::KeyboardDidHideNotification, [this](const fnd::Notification&) { isShow = false; })) {}

void KeyboardUtilies::hideKeyboard() { ui::Application::shared().endEditing(); }

namespace {
Hook<void(const std::string&)>& badgeSetter() {
  static Hook<void(const std::string&)> hook;
  return hook;
}
}  // namespace

void ShoppingCartBadge::install(std::function<void(const std::string& value)> setter) {
  badgeSetter().install(std::move(setter));
}

void ShoppingCartBadge::setBadgeValueForShoppingCart(const std::string& value) {
  if (auto setter = badgeSetter().get()) setter(value);
}

TableViewCellWithLine::TableViewCellWithLine(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double width = ui::Screen::main().bounds().width();
  for (auto* line : {&topLine, &bottomLine}) {
    *line = ui::make<ui::Label>(ui::Rect(0, 0, width, 0.5));
    (*line)->setBackgroundColor(colorWithHex("c8c7cc"));
    addSubview(*line);
    (*line)->setHidden(true);
  }
}

float TableViewCellWithLine::cellHeightWithContent(const std::any&) { return 44; }

void configWithData(ui::TableViewCell&, const std::any&) {
  fnd::log("configWithData: the cell should set itself up from the data");
}

void PNavigationController::pushViewController(std::shared_ptr<ui::ViewController> vc, bool animated) {
  ui::NavigationController::pushViewController(std::move(vc), animated);
  setNavigationBarHidden(false, true);
  navigationBar().setBackgroundImage(nullptr, ui::BarMetrics::Default);
  navigationBar().setShadowImage(nullptr);
}

void installAppSystemFont() {
  // The value of a given weight is ignored: size 15 with a light weight still gives Helvetica-Bold
  // 15.
  ui::Font::setSystemFontReplacement([](double size, std::optional<double> weight) -> std::optional<ui::Font> {
    return ui::Font::named(weight ? "Helvetica-Bold" : "Helvetica", size);
  });
}

}  // namespace mall
