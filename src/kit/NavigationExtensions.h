#pragma once
// Navigation-bar helpers any screen can use, whatever its base: the search box in the bar, back
// buttons, bar items from image items, the search-page entry; bar items with the 12-point gap
// that custom-view items need; a colour layer behind the bar; the fade push and pop of the search
// page.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ui/bar_item.h"
#include "ui/navigation.h"

namespace mall {

// The image of the pages' back items.
inline constexpr const char* kBackChevron = "Back Chevron";

// ---- Screens ----

// A (screen width − 60) × 30 field in the system font of 14 with the placeholder "搜索家电产品", a
// rounded border, white at 80 %, the grey "search_icon" on its left and a clear button while
// editing; it becomes the screen's title view and is returned for the caller's delegate.
std::shared_ptr<ui::TextField> showNavigationBarSearchBox(ui::ViewController& screen);
// The left item: "Back Chevron" in its own colours (bordered) whose action is backAction.
void showBackButton(ui::ViewController& screen);
// The left item: "Back Chevron" (plain) with `action`, or backAction when none is given.
void showBackButtonWithAction(ui::ViewController& screen, std::function<void()> action = {});
// A fixed space of −30 and an empty plain item: neither the platform's back button nor a gap.
void hideBackButton(ui::ViewController& screen);
// Pops the top screen when the navigation stack holds more than one; otherwise dismisses the
// screen when it was presented; otherwise nothing.
void backAction(ui::ViewController& screen);
// The items converted (convertIconBarItemToButtonBarItem) and set on that side with the gap.
void addLeftBarButtonItems(ui::ViewController& screen, const ui::BarButtonItems& items);
void addRightBarButtonItems(ui::ViewController& screen, const ui::BarButtonItems& items);
// Two or more items: each image item becomes a custom button (image tinted with the item's tint,
// else the bar's; bounds image width + 8 by 30; the item's action and tag). Fewer come back as given.
ui::BarButtonItems convertIconBarItemToButtonBarItem(ui::ViewController& screen, const ui::BarButtonItems& items);
// A 40 × 30 button with the image over the title (white system font of 10) whose tap runs
// `action`, added on that side.
void showLeftBarItemWithImage(ui::ViewController& screen, std::shared_ptr<ui::Image> image, const std::string& title,
                              std::function<void()> action);
void showRightBarItemWithImage(ui::ViewController& screen, std::shared_ptr<ui::Image> image, const std::string& title,
                               std::function<void()> action);
// Placeholders for a screen's own set-up from data, presentation and alert: each only writes a note
// to the console.
void configWithData(ui::ViewController& screen, const std::any& data);
void presentMode(ui::ViewController& screen, const std::any& mode, const std::any& data);
void showAlert(ui::ViewController& screen, const std::any& message);

// The search page ("SearchPageViewController" of the screen registry) reports a chosen keyword
// through the route's block, after it has closed itself.
using SearchBlock = std::function<void(const std::string& keyword)>;
// Opens the search page (SearchPageRoute) with the keyword (the bottom bar hidden) with the fade
// push; a keyword it reports reaches `completion` on the main loop 0.1 s later.
void showSearchView(ui::ViewController& screen, const std::optional<std::string>& keyword, SearchBlock completion);

// ---- Navigation items ----

// The side's items become a −12 fixed space and the item when the item has a custom view (system
// 7.0 or later), else the item alone; earlier items of that side are replaced.
void addLeftBarButtonItem(ui::NavigationItem& item, std::shared_ptr<ui::BarButtonItem> barItem, bool animated = false);
void addRightBarButtonItem(ui::NavigationItem& item, std::shared_ptr<ui::BarButtonItem> barItem, bool animated = false);
// Nothing for no items; else the side's items become the items, after a −12 fixed space when the
// first has a custom view (system 7.0 or later).
void addLeftBarButtonItems(ui::NavigationItem& item, const ui::BarButtonItems& items, bool animated = false);
void addRightBarButtonItems(ui::NavigationItem& item, const ui::BarButtonItems& items, bool animated = false);

// ---- Navigation bars ----

std::shared_ptr<ui::View> alphaView(ui::NavigationBar& bar);
void setAlphaView(ui::NavigationBar& bar, std::shared_ptr<ui::View> view);
// On first use the bar's background image becomes an empty image and a (screen width × 64) view
// goes behind all of the bar's subviews; every call gives that view the colour.
void alphaNavigationBarView(ui::NavigationBar& bar, const ui::Color& color);

// ---- Navigation controllers ----

// The class name of a screen without its namespaces ("ShoppingCartViewController").
std::string screenClassName(const ui::ViewController& screen);
// The screen nearest the root of the stack whose class is `className`; null when there is none.
ui::ViewController* lowestScreenOfClass(const ui::NavigationController& navigation, std::string_view className);
// True while the screen is the top of its navigation stack: the page a person sees there, or comes
// back to there (from a tab or a presented screen). False for a screen on no stack.
bool isTopOfNavigation(const ui::ViewController& screen);

// ---- Answers to a choice made on a page ----

// The answer to a choice the person made on `screen` (a code to check, a card or invoice details
// sent) counts while the screen is on its navigation stack: once they went back from it, the
// request still ends (what it saved stays saved), but its answer is neither applied nor its
// refusal shown over another screen.
inline bool answerCountsFor(const ui::ViewController* screen) {
  return screen && screen->navigationController() != nullptr;
}
template <class Screen>
std::function<bool()> answerCounts(const std::shared_ptr<Screen>& screen) {
  return [weak = std::weak_ptr<ui::ViewController>(screen)] { return answerCountsFor(weak.lock().get()); };
}
// A completion that runs `f(screen, args...)` while the answer counts (as above), and does nothing
// after.
template <class Screen, class F>
auto whileAnswerCounts(const std::shared_ptr<Screen>& screen, F f) {
  return [weak = std::weak_ptr<Screen>(screen), f = std::move(f)](auto&&... args) {
    if (auto shown = weak.lock(); answerCountsFor(shown.get())) f(shown, std::forward<decltype(args)>(args)...);
  };
}

// A 0.25 s fade (ease in, ease out) on the navigation controller's view, then a push without the slide.
void pushSearchPageViewController(ui::NavigationController& navigation, std::shared_ptr<ui::ViewController> screen);
// A 0.1 s fade, then a pop without the slide.
void popSearchPageViewController(ui::NavigationController& navigation);

}  // namespace mall
