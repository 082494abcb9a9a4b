// The application delegate's tab root: the five tabs, their rules and the cart badge.
#include <array>

#include "app/AppDelegate.h"
#include "cart/ShoppingCartViewController.h"
#include "cart/TZShoppingCartProduct.h"
#include "foundation/log.h"
#include "kit/ColorExtensions.h"
#include "kit/GlobalUtil.h"
#include "kit/ScreenRegistry.h"
#include "kit/ShellSingletons.h"
#include "network/LoginModel.h"
#include "network/ServerEnvironment.h"
#include "storage/VTDAOBase.h"
#include "ui/navigation.h"
#include "web/WebViewController.h"

namespace mall {

namespace {

// One row of the tab table. A row has either a className or a communityPath: makeRootScreen looks
// at className first and reads communityPath only when className is null, so a row with neither
// would append a null path.
struct TabSpec {
  const char* className;  // from the screen registry; nullptr: a web page of the community site
  const char* communityPath;
  const char* title;
  int number;  // the k of the item images "Tabbaritem_n<k>" and "Tabbaritem_s<k>"
  ui::EdgeInsets imageInsets;
  ui::Size titleOffset;
};

// The order here is the order in the tab bar. The badge frame in showShoppingCartTotal counts on
// it: the cart is the fourth of five, so its slot starts at three fifths of the width.
const std::array<TabSpec, 5> kTabs = {{
    {"HomeViewController", nullptr, "首页", 1, {0, 0, 0, 0}, {1, 0}},
    {nullptr, "mobile/productItem", "分类", 2, {0, 0, 0, 0}, {0, 0}},
    {nullptr, "Circle/CircleIndex.html", "圈子", 3, {0, -2, 0, 2}, {3, 0}},
    {"ShoppingCartViewController", nullptr, "购物车", 4, {0, 0, 0, 0}, {1, 0}},
    {"MemberCenterViewController", nullptr, "我的", 5, {0, 0, 0, 0}, {1, 0}},
}};

// Has to remain a part of the Circle row's path in kTabs. shouldSelectViewController knows that
// tab by this text alone, and without a match it would be selected like the others.
constexpr const char* kCircleMarker = "Circle/CircleIndex";
constexpr const char* kSelectedTitleHex = "32beff";
constexpr const char* kBarTintHex = "fafafa";

std::shared_ptr<ui::ViewController> makeRootScreen(const TabSpec& tab) {
  if (!tab.className) {
    auto web = ui::make<WebViewController>();
    web->setUrl(ServerEnvironment::CommunityBaseUrl() + "/" + tab.communityPath);
    return web;
  }
  if (auto screen = ScreenRegistry::make(tab.className)) return screen;
  fnd::log(std::string("tab root: no screen registered as ") + tab.className);
  // An empty screen holds the place, so the tabs after it keep their positions and the badge still
  // sits over the cart.
  return ui::make<ui::ViewController>();
}

void configureItem(ui::TabBarItem& item, const TabSpec& tab) {
  item.title = tab.title;
  item.imageInsets = tab.imageInsets;
  item.titlePositionAdjustment = tab.titleOffset;
  item.image = ui::Image::named("Tabbaritem_n" + std::to_string(tab.number))->withAlwaysOriginal();
  item.selectedImage = ui::Image::named("Tabbaritem_s" + std::to_string(tab.number))->withAlwaysOriginal();
}

// A count text that hides the badge: missing, blank, "<null>", or an integer value of 0 or less.
bool hidesBadge(const std::string& value) {
  return value.empty() || value == "<null>" || fnd::intValue(std::string_view(value)) <= 0;
}

}  // namespace

std::shared_ptr<ui::Window> AppDelegate::appWindow() const {
  return window ? window : ui::Application::shared().keyWindow();
}

void AppDelegate::initRootViewCtrlByTabBar() {
  std::vector<std::shared_ptr<ui::ViewController>> stacks;
  for (const auto& tab : kTabs) {
    auto screen = makeRootScreen(tab);
    screen->setTitle(tab.title);
    configureItem(screen->tabBarItem(), tab);
    auto navigation = ui::make<ui::NavigationController>(screen);
    configureItem(navigation->tabBarItem(), tab);  // the tab bar shows the stack's item
    auto& bar = navigation->navigationBar();
    bar.barTintColor = colorWithHex(kBarTintHex);
    bar.titleTextAttributes.color = colorWithHex("2e3033");
    bar.titleTextAttributes.font = ui::Font::boldSystemFont(18);
    stacks.push_back(navigation);
  }
  auto& itemLook = ui::Appearance::shared().tabBarItem.titleTextAttributes;
  itemLook[ui::ControlState::Normal] = {ui::Font::systemFont(11), ui::Color::grayColor()};
  itemLook[ui::ControlState::Selected] = {ui::Font::systemFont(11), colorWithHex(kSelectedTitleHex)};

  auto tabs = ui::make<ui::TabBarController>();
  tabs->setDelegate(std::weak_ptr<ui::TabBarControllerDelegate>(self()));
  tabs->tabBar().setBackgroundColor(ui::Color::whiteColor());
  tabs->tabBar().barTintColor = colorWithHex(kBarTintHex);
  tabs->setViewControllers(std::move(stacks));
  tabBarViewController_ = tabs;

  // The badge callback holds the delegate weakly, so the installed function does not keep it alive
  // and does nothing once it is gone.
  std::weak_ptr<AppDelegate> weak = self();
  ShoppingCartBadge::install([weak](const std::string& value) {
    if (auto delegate = weak.lock()) delegate->setBadgeValueForShoppingCart(value);
  });
  cartTableObserver_ = VTDAOBase::addTableChangedBroadCast<TZShoppingCartProduct>(
      fnd::weakly(self(), [](auto delegate, const fnd::Notification&) { delegate->showShoppingCartTotal(); }));
  orderSubmittedObserver_ = fnd::subscribe(
      kSubmitGoodsSucceed,
      fnd::weakly(self(), [](auto delegate, const fnd::Notification&) { delegate->showShoppingCartTotal(); }));
  // A new window is made only when there is neither a launch window nor a key window. During
  // launch the window exists but is not yet shown, so it becomes key here.
  auto shown = appWindow();
  if (!shown) {
    window = ui::make<ui::Window>();
    shown = window;
  }
  shown->setRootViewController(tabs);
  if (!shown->isKeyWindow()) shown->makeKeyAndVisible();
  // Comes last because the badge is added to the bar of tabBarViewController_, which must already
  // be the new one.
  showShoppingCartTotal();
}

bool AppDelegate::shouldSelectViewController(ui::TabBarController& tabs, ui::ViewController& tab) {
  // The page judged is the one visible in the tapped tab's stack, not its root, so the rule
  // follows whatever URL that page has now.
  auto* stack = dynamic_cast<ui::NavigationController*>(&tab);
  auto* page = stack ? dynamic_cast<WebViewController*>(stack->visibleViewController()) : nullptr;
  if (page && GlobalUtil::isContainString(kCircleMarker, page->url())) {
    // A fresh page is pushed, as the tab's own one stays in its own stack. Returning false then
    // leaves the current tab selected, and selectedVC is unchanged.
    auto circle = ui::make<WebViewController>();
    circle->setUrl(page->url());
    circle->setTitle(page->title());
    circle->hidesBottomBarWhenPushed = true;
    if (auto* current = dynamic_cast<ui::NavigationController*>(tabs.selectedViewController().get()))
      current->pushViewController(circle, true);
    return false;
  }
  // selectedVC is null until a first tap is let through, so that tap passes even when logged out,
  // also on the tab already showing. After login, repeated taps pass too.
  if (selectedVC && selectedVC.get() == &tab && !LoginModel::isLogin()) return false;
  selectedVC = tab.self();
  return true;
}

void AppDelegate::didSelectViewController(ui::TabBarController&, ui::ViewController&) {
  // While nobody is logged in the page stays remembered, and a later tap takes it away.
  if (!flagLoginVC || !LoginModel::isLogin()) return;
  // A local owner keeps the login page alive while the pops below may drop the stack's reference
  // to it.
  auto login = flagLoginVC;
  if (auto* stack = login->navigationController(); stack && !stack->viewControllers().empty())
    if (auto* visible = stack->visibleViewController())
      if (auto* visibleStack = visible->navigationController()) visibleStack->popToRootViewControllerAnimated(true);
  // The stack is asked for again because the pop to the root may already have removed the login
  // page from it.
  if (auto* stack = login->navigationController()) stack->popViewControllerAnimated(true);
  flagLoginVC.reset();
}

void AppDelegate::showShoppingCartTotal() {
  if (!badgeV) {
    badgeV = ui::make<ui::BadgeView>();
    badgeV->setValue("");
    badgeV->setBackgroundColor(colorWithHex(kSelectedTitleHex));
    const double width = ui::Screen::main().bounds().width();
    // Places the badge right of the middle of the cart's slot. At a width of 375 the slot runs
    // from 225 to 300, and x is 225 + (75 * 0.75 - 15) = 266.25. The width is read once, when the
    // badge is made.
    badgeV->setFrame({width * 3 / 5 + (width / 5 * 0.25 * 3 - 15), 0, 18, 18});
    // Lets taps on the badge reach the tab beneath it.
    badgeV->setUserInteractionEnabled(false);
  }
  // Over the Cart tab of the root shown now (a root built again takes the one badge along).
  if (tabBarViewController_ && badgeV->superview() != &tabBarViewController_->tabBar())
    tabBarViewController_->tabBar().addSubview(badgeV);
  // Hidden until the count arrives, so an outdated number does not show meanwhile;
  // setBadgeValueForShoppingCart decides whether it reappears.
  badgeV->setHidden(true);
  TZShoppingCartProduct::getShoppingCartProductTotal(
      [this](int total) { setBadgeValueForShoppingCart(std::to_string(total)); });
}

void AppDelegate::setBadgeValueForShoppingCart(const std::string& value) {
  // A value that arrives before the first showShoppingCartTotal is dropped; that call makes the
  // badge and counts afresh.
  if (!badgeV) return;
  badgeV->setValue(value);
  // Decided anew for each value: "3" shows the badge again after "0" has hidden it.
  badgeV->setHidden(hidesBadge(value));
}

}  // namespace mall
