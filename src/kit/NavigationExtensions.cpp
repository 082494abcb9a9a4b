/*
 * Gives a screen its bar items, its search box and its way back, and changes pages with a fade.
 * The functions that add items hand them to the navigation-item overloads, which go through addOne
 * or addMany to setSide; the back-button helpers set the left side directly. showSearchView gets
 * its page from Router and passes it to pushSearchPageViewController. The colour layer behind a
 * bar lives in that bar's attached values, so later calls find it again. Screen classes are
 * compared by their demangled names.
 */
#include "kit/NavigationExtensions.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "kit/GlobalUtil.h"
#include "kit/ImageExtensions.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/SearchPageRoute.h"
#include "kit/Router.h"
#include "ui/animation.h"
#include "ui/application.h"

namespace mall {

namespace {

// The layer is stored and looked up under this one key, so setAlphaView and alphaView must both
// use it.
constexpr const char* kAlphaViewKey = "mall.alphaView";
constexpr double kCustomViewGap = -12;
// As long as the fade in popSearchPageViewController, but the two values are separate: changing
// one leaves the other as it is.
constexpr double kSearchKeywordDelay = 0.1;

// The screen's action, doing nothing once the screen is gone.
ui::BarButtonItem::Action screenAction(ui::ViewController& screen, std::function<void(ui::ViewController&)> action) {
  // Weak, because the action ends up in an item held by the screen's own navigation item; a strong
  // pointer would make the screen keep itself alive.
  std::weak_ptr<ui::ViewController> weak = screen.self();
  return [weak, action = std::move(action)](ui::BarButtonItem&) {
    if (auto strong = weak.lock()) action(*strong);
  };
}

// System 7.0 or later, as the version's number × 10000.
bool gapForCustomViews() {
  // "7.0" gives 70000 and passes, "6.1" gives 61000 and does not.
  return fnd::doubleValue(std::string_view(ui::Application::shared().systemVersion)) * 10000 >= 70000;
}

void setSide(ui::NavigationItem& item, bool left, ui::BarButtonItems items, bool animated) {
  if (left) item.setLeftBarButtonItems(std::move(items), animated);
  else item.setRightBarButtonItems(std::move(items), animated);
}

void addOne(ui::NavigationItem& item, bool left, std::shared_ptr<ui::BarButtonItem> barItem, bool animated) {
  // The negative space goes first, next to the bar's edge, and so pulls the custom view 12 points
  // towards it. A null item gets no space but is still handed on.
  if (gapForCustomViews() && barItem && barItem->customView())
    setSide(item, left, {ui::BarButtonItem::fixedSpace(kCustomViewGap), std::move(barItem)}, animated);
  else setSide(item, left, {std::move(barItem)}, animated);
}

void addMany(ui::NavigationItem& item, bool left, const ui::BarButtonItems& items, bool animated) {
  // An empty list leaves the side's present items in place; it does not clear them.
  if (items.empty()) return;
  ui::BarButtonItems shown = items;
  // The first item alone decides: a custom view further back in the list brings no space.
  if (gapForCustomViews() && items.front() && items.front()->customView())
    shown.insert(shown.begin(), ui::BarButtonItem::fixedSpace(kCustomViewGap));
  setSide(item, left, std::move(shown), animated);
}

// The 40 × 30 button of an image over a title.
std::shared_ptr<ui::BarButtonItem> imageTitleItem(std::shared_ptr<ui::Image> image, const std::string& title,
                                                  std::function<void()> action) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, 40, 30));
  button->setImage(std::move(image), ui::ControlState::Normal);
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  button->titleLabel().setFont(ui::Font::systemFont(10));
  // Comes after the image, title and font are set, so that it arranges the button's final
  // contents.
  GlobalUtil::centerImageAndTitleInButton(*button, 0);
  // Without an action the button is still shown, but a tap does nothing.
  if (action)
    button->addTarget(
        button.get(), [action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
  return ui::BarButtonItem::withCustomView(button);
}

}  // namespace

// ---- Screens ----

std::shared_ptr<ui::TextField> showNavigationBarSearchBox(ui::ViewController& screen) {
  auto field = ui::make<ui::TextField>(ui::Rect(0, 0, ui::Screen::main().bounds().width() - 60, 30));
  field->font = ui::Font::systemFont(14);
  field->setPlaceholder("搜索家电产品");
  field->borderStyle = ui::TextBorderStyle::RoundedRect;
  field->setBackgroundColor(ui::Color::white(1, 0.8));
  // The 15-point icon sits in the middle of this 30-point square: 7.5 + 15 + 7.5 = 30.
  auto left = ui::make<ui::View>(ui::Rect(0, 0, 30, 30));
  auto icon = ui::make<ui::ImageView>(ui::Rect(7.5, 7.5, 15, 15));
  icon->setImage(GlobalUtil::setImage(*ui::Image::named("search_icon"), ui::Color::grayColor()));
  left->addSubview(icon);
  field->setLeftView(left);
  field->leftViewMode = ui::TextFieldViewMode::Always;
  field->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
  screen.navigationItem().setTitleView(field);
  return field;
}

void showBackButton(ui::ViewController& screen) {
  auto image = ui::Image::named(kBackChevron)->withAlwaysOriginal();
  screen.navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withImage(
      image, screenAction(screen, [](ui::ViewController& s) { backAction(s); }), ui::BarButtonItemStyle::Bordered));
}

void showBackButtonWithAction(ui::ViewController& screen, std::function<void()> action) {
  // A given action is stored as it is, so one that holds the screen strongly would keep it alive
  // through its own bar item. The fallback holds the screen weakly.
  ui::BarButtonItem::Action tap = action ? ui::BarButtonItem::Action([action](ui::BarButtonItem&) { action(); })
                                         : screenAction(screen, [](ui::ViewController& s) { backAction(s); });
  screen.navigationItem().setLeftBarButtonItem(
      ui::BarButtonItem::withImage(ui::Image::named(kBackChevron), std::move(tap), ui::BarButtonItemStyle::Plain));
}

void hideBackButton(ui::ViewController& screen) {
  screen.navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-30), ui::BarButtonItem::withTitle("")});
}

void backAction(ui::ViewController& screen) {
  // The root of a stack cannot be popped, so a stack of one goes on to the dismissal below.
  if (auto* navigation = screen.navigationController(); navigation && navigation->viewControllers().size() > 1) {
    navigation->popViewControllerAnimated(true);
    return;
  }
  // The presenter may be known to a container and not to the screen itself. For the root page of a
  // presented navigation controller, the walk finds it one step up, at the parent.
  for (ui::ViewController* c = &screen; c; c = c->parentViewController()) {
    if (c->presentingViewController()) {
      screen.dismissViewControllerAnimated(true);
      return;
    }
  }
}

void addLeftBarButtonItems(ui::ViewController& screen, const ui::BarButtonItems& items) {
  // Converted image items have custom views, so with two or more items a leading image item also
  // gets the −12 space. A single image item is not converted and gets none.
  addLeftBarButtonItems(screen.navigationItem(), convertIconBarItemToButtonBarItem(screen, items));
}

void addRightBarButtonItems(ui::ViewController& screen, const ui::BarButtonItems& items) {
  addRightBarButtonItems(screen.navigationItem(), convertIconBarItemToButtonBarItem(screen, items));
}

ui::BarButtonItems convertIconBarItemToButtonBarItem(ui::ViewController& screen, const ui::BarButtonItems& items) {
  // A copy of the list: the caller's list keeps its own items, while entries that are not
  // converted are shared by both.
  ui::BarButtonItems result = items;
  if (items.size() < 2) return result;
  std::optional<ui::Color> barTint;
  if (auto* navigation = screen.navigationController()) barTint = navigation->navigationBar().tintColorOverride;
  // By reference, because the assignment at the end of the loop replaces the entry in the result.
  for (auto& item : result) {
    // Null entries and items without an image, such as titles and spaces, keep their place
    // unchanged.
    if (!item || !item->image) continue;
    // The item's own tint wins over the bar's; with neither, the image keeps its colours.
    const std::optional<ui::Color> tint = item->tintColor ? item->tintColor : barTint;
    auto image = tint ? imageWithColor(*item->image, *tint) : item->image;
    auto button = ui::make<ui::Button>(ui::ButtonType::Custom);
    // An image 22 wide gives a button 30 wide.
    button->setBounds({0, 0, image->size().width + 8, 30});
    button->setImage(image, ui::ControlState::Normal);
    button->setTag(item->tag);
    // The capture takes the original item before the entry is replaced below. It keeps that item
    // alive for its action, which receives the original and not the converted one.
    button->addTarget(
        button.get(),
        [original = item](ui::Control&) {
          if (original->action) original->action(*original);
        },
        ui::ControlEvent::TouchUpInside);
    auto converted = ui::BarButtonItem::withCustomView(button);
    converted->tag = item->tag;
    item = converted;
  }
  return result;
}

void showLeftBarItemWithImage(ui::ViewController& screen, std::shared_ptr<ui::Image> image, const std::string& title,
                              std::function<void()> action) {
  // The built item has a custom view, so addOne puts the −12 space before it where the system
  // version asks for it.
  addLeftBarButtonItem(screen.navigationItem(), imageTitleItem(std::move(image), title, std::move(action)));
}

void showRightBarItemWithImage(ui::ViewController& screen, std::shared_ptr<ui::Image> image, const std::string& title,
                               std::function<void()> action) {
  addRightBarButtonItem(screen.navigationItem(), imageTitleItem(std::move(image), title, std::move(action)));
}

// The data is left unnamed because it is not read; the note holds the screen's class name alone.
void configWithData(ui::ViewController& screen, const std::any&) {
  fnd::log("configWithData: " + screenClassName(screen) + " does not set itself up from data");
}

void presentMode(ui::ViewController& screen, const std::any&, const std::any&) {
  fnd::log("presentMode: " + screenClassName(screen) + " has no presentation of its own");
}

void showAlert(ui::ViewController& screen, const std::any&) {
  fnd::log("showAlert: " + screenClassName(screen) + " shows no alert of its own");
}

void showSearchView(ui::ViewController& screen, const std::optional<std::string>& keyword, SearchBlock completion) {
  // Wraps the caller's block so that the page can report at once while the caller hears later. The
  // delayed call owns copies of the block and the keyword, so it does not depend on the page still
  // existing. With no completion the keyword is dropped.
  SearchBlock reported = [completion = std::move(completion)](const std::string& chosen) {
    if (completion) fnd::dispatch::after(kSearchKeywordDelay, [completion, chosen] { completion(chosen); });
  };
  auto page = Router::make(SearchPageRoute{keyword.value_or(""), reported});
  // Without a page for the route nothing is pushed and the completion is not called.
  if (!page) {
    fnd::log("showSearchView: no search page");
    return;
  }
  // Set before the push, since the platform looks at it when the page is pushed.
  page->hidesBottomBarWhenPushed = true;
  // A screen outside a navigation controller has nowhere to push to: the page is released and
  // nothing opens.
  if (auto* navigation = screen.navigationController()) pushSearchPageViewController(*navigation, page);
}

// ---- Navigation items ----

void addLeftBarButtonItem(ui::NavigationItem& item, std::shared_ptr<ui::BarButtonItem> barItem, bool animated) {
  addOne(item, true, std::move(barItem), animated);
}

void addRightBarButtonItem(ui::NavigationItem& item, std::shared_ptr<ui::BarButtonItem> barItem, bool animated) {
  addOne(item, false, std::move(barItem), animated);
}

void addLeftBarButtonItems(ui::NavigationItem& item, const ui::BarButtonItems& items, bool animated) {
  addMany(item, true, items, animated);
}

void addRightBarButtonItems(ui::NavigationItem& item, const ui::BarButtonItems& items, bool animated) {
  addMany(item, false, items, animated);
}

// ---- Navigation bars ----

std::shared_ptr<ui::View> alphaView(ui::NavigationBar& bar) {
  // Null until a view has been stored for this bar.
  return bar.attached().get<std::shared_ptr<ui::View>>(kAlphaViewKey).value_or(nullptr);
}

// Stores the view without adding it to the bar. alphaNavigationBarView inserts only a view it made
// itself, so a view stored here beforehand gets the colour but must be placed by the caller.
void setAlphaView(ui::NavigationBar& bar, std::shared_ptr<ui::View> view) {
  bar.attached().set(kAlphaViewKey, std::move(view));
}

void alphaNavigationBarView(ui::NavigationBar& bar, const ui::Color& color) {
  auto view = alphaView(bar);
  if (!view) {
    // The empty image takes the place of the bar's own background, which would otherwise hide the
    // colour behind it.
    bar.setBackgroundImage(ui::make<ui::Image>(), ui::BarMetrics::Default);
    // The width is taken once, on first use; later calls change the colour and not the frame.
    view = ui::make<ui::View>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), 64));
    setAlphaView(bar, view);
    bar.insertSubview(view, 0);
  }
  view->setBackgroundColor(color);
}

// ---- Navigation controllers ----

namespace {
// Must run before the stack changes: the transition is put on the navigation controller's view and
// then covers the unanimated push or pop that follows.
void fade(ui::NavigationController& navigation, double duration) {
  ui::Transition transition("fade", {}, duration);
  transition.timingFunction = "easeInEaseOut";
  ui::addTransition(*navigation.view(), transition);
}
}  // namespace

void pushSearchPageViewController(ui::NavigationController& navigation, std::shared_ptr<ui::ViewController> screen) {
  fade(navigation, 0.25);
  // Not animated, or the platform's slide would run together with the fade.
  navigation.pushViewController(std::move(screen), false);
}

void popSearchPageViewController(ui::NavigationController& navigation) {
  fade(navigation, 0.1);
  navigation.popViewControllerAnimated(false);
}

std::string screenClassName(const ui::ViewController& screen) {
  // Applied to a reference to a polymorphic object, typeid gives the class the screen was made as,
  // not ui::ViewController.
  const std::type_info& type = typeid(screen);
  int status = 0;
  // The demangled name is allocated with malloc and belongs to the caller, hence free as the
  // deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  // Falls back to the raw type name when demangling fails.
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Cuts after the last "::": in "mall::ShoppingCartViewController" it is found at 4, and 4 + 2
  // characters go.
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

// Goes through the stack from the root up and returns the first match. The name must be equal, so
// a subclass does not count as its base. The pointer does not own the screen: use it while the
// stack still holds it.
ui::ViewController* lowestScreenOfClass(const ui::NavigationController& navigation, std::string_view className) {
  for (const auto& screen : navigation.viewControllers())
    if (screen && screenClassName(*screen) == className) return screen.get();
  return nullptr;
}

bool isTopOfNavigation(const ui::ViewController& screen) {
  const auto* navigation = screen.navigationController();
  // Compares identity, so another screen of the same class on top gives false.
  return navigation && navigation->topViewController().get() == &screen;
}

}  // namespace mall
