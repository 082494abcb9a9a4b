/*
 * Gives the after-sales pages their right bar buttons, the toggling of their drop menu, the
 * failure panel over a list and the texts for prices and times. A page passes in its callbacks
 * and, by reference, its menu flag; nothing is kept here between calls. The menu functions read
 * the page's `moreView` and write the flag back, so the view decides and the flag reports.
 */
#include "aftersale/AftersaleBars.h"

#include <memory>
#include <utility>

#include "foundation/numbers.h"
#include "kit/TRPromptHUD.h"
#include "kit/Tools.h"
#include "ui/bar_item.h"
#include "ui/image.h"

namespace mall {

namespace {

// The tap calls `action` without testing it, so it must hold a function: calling an empty
// std::function throws.
std::shared_ptr<ui::Button> aftersaleImageButton(double width, double height, const char* image,
                                                 std::function<void()> action) {
  auto button = Tools::buttonWithFrame(ui::Rect(0, 0, width, height), std::string(), std::nullopt);
  button->setBackgroundImage(ui::Image::named(image), ui::ControlState::Normal);
  button->addTarget(
      button.get(), [action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
  return button;
}

}  // namespace

void setAftersaleBarButtons(BaseViewController& page, std::function<void()> more, std::function<void()> chat) {
  ui::BarButtonItems items{ui::BarButtonItem::withCustomView(aftersaleImageButton(20, 18, "ic-more.png", std::move(more)))};
  if (chat) {
    items.push_back(ui::BarButtonItem::fixedSpace(25));
    items.push_back(ui::BarButtonItem::withCustomView(aftersaleImageButton(24, 22, "ic-kf.png", std::move(chat))));
  }
  page.navigationItem().setRightBarButtonItems(std::move(items));
}

void toggleAftersaleMore(BaseViewController& page, bool& butIsSelect) {
  // The flag is overwritten before it is read, so a stale value does no harm: with the flag still
  // true but the menu hidden, this gives false and the menu opens.
  butIsSelect = page.moreView && !page.moreView->isHidden();
  if (butIsSelect) return dismissAftersaleMore(page, butIsSelect);
  page.showMore({"ic-Ellipse.png", "IC-CAR.png", "ic-home.png"}, {"查找", "购物车", "首页"});
  butIsSelect = true;
}

void dismissAftersaleMore(BaseViewController& page, bool& butIsSelect) {
  page.dismissMore();
  butIsSelect = false;
}

void showAftersaleLoadFailure(ui::View& list, std::function<void()> reload) {
  // Held weakly so that the panel's action does not keep the list alive; once the list is gone, a
  // tap does nothing.
  std::weak_ptr<ui::Responder> weak = list.shared_from_this();
  TRPromptHUD::showLoadFailureInView(list, [weak, reload = std::move(reload)] {
    auto view = std::dynamic_pointer_cast<ui::View>(weak.lock());
    if (!view) return;
    const auto again = reload;  // the panel goes first, and this action with it
    TRPromptHUD::hideAllHUDInView(*view, false);
    again();
  });
}

std::string aftersalePriceText(const std::string& amount) {
  if (auto money = fnd::Money::parse(amount)) return "￥" + money->twoDecimals();
  return "￥" + amount + ".00";
}

std::optional<fnd::Value> aftersaleSeconds(const std::string& seconds) {
  // "0" still becomes a value, so a caller that takes zero for no time has to test for it.
  if (seconds.empty()) return std::nullopt;
  return fnd::Value(seconds);
}

}  // namespace mall
