#pragma once
// What the after-sales pages share: their image-only bar buttons, the more-menu toggle, the
// failure panel of their lists and the fixed texts of their rows.
#include <functional>
#include <optional>
#include <string>

#include "foundation/value.h"
#include "kit/BaseViewController.h"

namespace mall {

// The page's right bar buttons, from the right edge: the more button ("ic-more.png", 20 × 18)
// calling `more`, then, when `chat` is given, a fixed space of 25 and the chat button
// ("ic-kf.png", 24 × 22) calling it.
void setAftersaleBarButtons(BaseViewController& page, std::function<void()> more, std::function<void()> chat);

// The more button: hides the drop menu when it shows, else opens it with "查找", "购物车" and
// "首页". `butIsSelect` follows what is on screen, so a menu hidden by a drag, an appearance or a
// chosen entry opens again on the next tap.
void toggleAftersaleMore(BaseViewController& page, bool& butIsSelect);
// Hides the drop menu and clears the flag.
void dismissAftersaleMore(BaseViewController& page, bool& butIsSelect);

// A list whose load got no answer: the failure panel over `list` (no network, or the server's
// error); its "重新加载" takes the panel away and runs `reload`.
void showAftersaleLoadFailure(ui::View& list, std::function<void()> reload);

// A unit price or an amount as the after-sales pages show it: "￥" + the text + ".00", where an
// amount with a fraction shows its two decimals ("1999" -> "￥1999.00", "1999.5" -> "￥1999.50").
std::string aftersalePriceText(const std::string& amount);
// A time text (seconds since 1970) as an optional value for the time conversions; none when empty.
std::optional<fnd::Value> aftersaleSeconds(const std::string& seconds);

}  // namespace mall

namespace mall {

// The storyboard of the after-sales scenes.
inline constexpr const char* kPayAboutStoryboard = "PayAboutStoryboard";
// The service hotline the after-sales notice names, and the chat's name on its contact button.
inline constexpr const char* kAftersaleHotline = "400-699-9999";
inline constexpr const char* kAftersaleChatName = "在线客服";

}  // namespace mall
