/*
 * Sets up what pushed screens share: the bar and back button, a spinner cover with a count of open
 * waits, the prompt, the login and chat entries and the more-menu. viewDidLoad computes viewH, so
 * a subclass calls it before laying out by that height. The actions given to the back button, the
 * prompt, the menu rows and the search page hold the screen weakly and do nothing once it is gone.
 * Each startWaiting needs its endWaiting, or the cover comes back at every appearance.
 */
#include "kit/BaseViewController.h"

#include <algorithm>

#include "foundation/log.h"
#include "kit/AlertViews.h"
#include "kit/AppShell.h"
#include "kit/ChatSettings.h"
#include "kit/PPHudView.h"
#include "kit/ScreenRegistry.h"
#include "kit/Tools.h"
#include "network/CommonModel.h"
#include "network/LoginModel.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/scene.h"
#include "kit/NavigationExtensions.h"
#include "kit/routes/LoginRoute.h"
#include "kit/Router.h"
#include "kit/routes/ProductListRoute.h"

namespace mall {

namespace {
constexpr double kMoreRowHeight = 40;
const ui::Color kBackTitleColor = ui::Color::rgb255(33, 150, 243);
}  // namespace

void BaseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdge::None;
  setupBackButton();
  if (auto* navigation = navigationController()) navigation->navigationBar().barTintColor = ui::Color::whiteColor();
  // A screen 667 points high gives 603. Until this line has run viewH is 0.
  viewH = static_cast<float>(ui::Screen::main().bounds().height() - 64);
}

void BaseViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  hiddenNavigationBarLine(false);
  // viewWillDisappear took the cover away but left the count, so a wait still open is covered
  // again here.
  if (isWaiting()) showCover();
}

void BaseViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  hideCover();
}

void BaseViewController::showCover() { showCover(PPHudView::cover(barArea())); }

void BaseViewController::startWaiting() {
  // The old count is compared, so just the first of several overlapping waits raises the cover.
  if (waiting_++ == 0) showCover();
}

void BaseViewController::endWaiting() {
  // With two waits open the first end leaves 1 and the cover stays; the second takes it away. A
  // surplus call finds 0 and changes nothing, so the count cannot go below zero.
  if (waiting_ > 0 && --waiting_ == 0) hideCover();
}

ui::Rect navigationBarArea(const ui::ViewController& page) {
  auto* navigation = page.navigationController();
  // A bar that is in no window has no place in one to measure, so it counts as no bar.
  if (!navigation || navigation->isNavigationBarHidden() || !navigation->navigationBar().window()) return {};
  const ui::Rect bar = navigation->navigationBar().frameInWindow();
  // Starts at the window's corner and not at the bar's own, so the strip above the bar belongs to
  // it: a bar at y 20 and 44 high gives a height of 64.
  return ui::Rect(0, 0, bar.maxX(), bar.maxY());
}

std::shared_ptr<ui::Button> backChevronButton() {
  const double screenWidth = ui::Screen::main().bounds().width();
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, 44, 44));
  button->setBackgroundColor(ui::Color::clearColor());
  button->setImage(ui::Image::named(kBackChevron), ui::ControlState::Normal);
  button->setTitle("返回", ui::ControlState::Normal);
  button->setTitleColor(kBackTitleColor, ui::ControlState::Normal);
  // The font grows with the screen: 17 at a width of 375, about 18.8 at 414.
  button->titleLabel().setFont(ui::Font::named("PingFangSC-Regular", 17 * (screenWidth / 375)));
  button->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
  button->setImageEdgeInsets({0, 0, 0, -10});
  button->setTitleEdgeInsets({0, 4, 0, -20});
  button->setContentEdgeInsets({0, -10, 0, 14});
  return button;
}

void setBackChevronItems(ui::ViewController& page, std::function<void(ui::Control& sender)> action) {
  auto button = backChevronButton();
  button->addTarget(&page, std::move(action), ui::ControlEvent::TouchUpInside);
  page.navigationItem().setLeftBarButtonItems(
      {ui::BarButtonItem::fixedSpace(4), ui::BarButtonItem::withCustomView(button)});
}

void BaseViewController::setupBackButton() {
  auto* navigation = navigationController();
  // The first screen of a stack has nothing to go back to. The stack is looked at while the view
  // loads, so a screen whose view is loaded before it is pushed gets no button.
  if (!navigation || navigation->viewControllers().size() < 2) return;
  std::weak_ptr<BaseViewController> weak = self<BaseViewController>();
  setBackChevronItems(*this, [weak](ui::Control& sender) {
    if (auto screen = weak.lock()) screen->backAction(&sender);
  });
}

void BaseViewController::backAction(ui::Control*) {
  // The shared spinner lies over the window and not in this page, so a pop alone would leave it
  // standing over the screen below.
  PPHudView::dismiss();
  if (auto* navigation = navigationController(); navigation && navigation->viewControllers().size() >= 2)
    navigation->popViewControllerAnimated(true);
}

void BaseViewController::setNavigationBarTitle(const std::string& title) {
  const ui::Font font = ui::Font::boldSystemFont(17);
  // The label gets exactly the size its text takes in this font, so measuring and drawing must use
  // the same one.
  const ui::Size size = Tools::sizeForText(title, font);
  navigationItem().setTitleView(Tools::labelWithFrame(ui::Rect({0, 0}, size), title, ui::Color::rgb255(46, 48, 51),
                                                      ui::TextAlignment::Center, font));
}

void BaseViewController::hiddenNavigationBarLine(bool hidden) {
  if (auto* navigation = navigationController()) navigation->navigationBar().hairline().setHidden(hidden);
}

void BaseViewController::addPromptView(const fnd::Value& dictionary) {
  auto [cover, card] = showPromptCover();
  // Kept before the card is checked, so that removeBagView can take away even a cover that came
  // without its card.
  bagView = std::move(cover);
  if (!card) return;
  auto text = [&](const char* key) {
    // For a value that is no object the iterator is end() itself, so the text comes out empty, as
    // it does for a missing key.
    auto it = dictionary.is_object() ? dictionary.find(key) : dictionary.end();
    return it != dictionary.end() ? fnd::textForm(*it) : std::string();
  };
  if (card->TitleLabel) card->TitleLabel->setText(text("title"));
  if (card->ContentLabel) card->ContentLabel->setText(text("content"));
  std::weak_ptr<BaseViewController> weak = self<BaseViewController>();
  if (card->DetermineBut)
    card->DetermineBut->addTarget(
        this,
        [weak](ui::Control&) {
          if (auto page = weak.lock()) page->removeBagView();
        },
        ui::ControlEvent::TouchUpInside);
}

void BaseViewController::removeBagView() {
  // With the flag set the cover is not touched here; closing it is left to the delegate.
  if (bagViewAction) {
    if (auto d = delegate.lock()) d->conditionRemove();
    return;
  }
  if (bagView) bagView->removeFromSuperview();
}

// Returns at once, also when it asks for the login page. Nothing here resumes the caller's action
// after a login, so a caller that gets false simply stops.
bool BaseViewController::isLoginStat() {
  if (LoginModel::isLogin()) return true;
  loginMethod();
  return false;
}

void presentLoginPage(ui::ViewController& presenter) {
  // The page comes from the router, so screens need not know its class. When the router has none,
  // the call logs and presents nothing.
  auto login = Router::make(LoginRoute{});
  if (!login) {
    fnd::log("loginMethod: no login page");
    return;
  }
  presenter.presentViewController(ui::make<ui::NavigationController>(login), true);
}

void BaseViewController::loginMethod() { presentLoginPage(*this); }

void BaseViewController::invokeChat(sdk::ChatGoodsInfo goods, const std::string&) {
  // For someone not logged in the goods are dropped; the chat has to be asked for again after the
  // login.
  if (isLoginStat()) pushChat(std::move(goods));
}

// Makes no login check of its own; invokeChat does that first. `goods` is this function's copy, so
// setting its two types changes nothing for the caller.
void BaseViewController::pushChat(sdk::ChatGoodsInfo goods) {
  // Texts are moved in as strings: GCC 12 misreads the length of a literal assigned here
  // (-Wstringop-overflow).
  goods.appGoodsInfoType = std::string("1");
  goods.clientGoodsInfoType = std::string("1");
  auto chat = ui::make<sdk::ChatWindowController>();
  chat->productInfo = std::move(goods);
  chat->settingId = kChatSettingId;
  chat->erpParam = chatFlashServerUrl();
  chat->kefuId.clear();
  chat->isSingle = std::string("0");
  chat->pageURLString.clear();
  chat->pageTitle.clear();
  chat->pushOrPresent = false;
  presentViewController(ui::make<ui::NavigationController>(chat), true);
}

void BaseViewController::goodsDetail(const std::string& title, const sdk::ChatGoodsInfo& goods) {
  sdk::CustomerServiceChat::goodsDetail(title, "", goods.goodsId, goods.goodsPrice, "1", goods.goodsAddress);
}

void BaseViewController::showMore(const std::vector<std::string>& imageNames, const std::vector<std::string>& texts) {
  // The menu is built once per screen, so the lists of later calls are ignored.
  if (moreView) {
    moreView->setHidden(false);
    return;
  }
  // Rows beyond the shorter list would lack a picture or a text. Three rows make the menu 120
  // high; on a screen 375 wide it starts at x 265 and ends 10 short of the edge.
  const std::size_t rows = std::min(imageNames.size(), texts.size());
  moreView = ui::make<ui::View>(
      ui::Rect(ui::Screen::main().bounds().width() - 110, 10, 100, kMoreRowHeight * static_cast<double>(rows)));
  moreView->setBackgroundColor(ui::Color::white(0, 0.8));
  std::weak_ptr<BaseViewController> weak = self<BaseViewController>();
  for (std::size_t i = 0; i < rows; ++i) {
    auto row = ui::make<ui::View>(ui::Rect(0, kMoreRowHeight * static_cast<double>(i), 100, kMoreRowHeight));
    // One point lower than the row, which leaves y 39 to the separator.
    auto button = ui::make<ui::Button>(ui::ButtonType::System, ui::Rect(0, 0, 100, 39));
    // The tag follows the position and not the text, so callers must list search, cart and home in
    // this order. A fourth row would get 373, for which moreAction just closes the menu.
    button->setTag(kMoreSearchTag + static_cast<long>(i));
    button->addTarget(
        this,
        [weak](ui::Control& sender) {
          if (auto page = weak.lock()) page->moreDiscoloration(static_cast<ui::Button&>(sender));
        },
        ui::ControlEvent::TouchDown);
    button->addTarget(
        this,
        [weak](ui::Control& sender) {
          if (auto page = weak.lock()) page->moreAction(static_cast<ui::Button&>(sender));
        },
        ui::ControlEvent::TouchUpInside);
    row->addSubview(button);
    auto icon = ui::make<ui::ImageView>(ui::Rect(20, 13, 14, 14));
    icon->setImageNamed(imageNames[i]);
    row->addSubview(icon);
    auto label = ui::make<ui::Label>(ui::Rect(43, 13, 50, 14));
    label->setText(texts[i]);
    label->setTextColor(ui::Color::whiteColor());
    label->setFont(ui::Font::systemFont(14));
    row->addSubview(label);
    auto separator = ui::make<ui::View>(ui::Rect(0, 39, 100, 1));
    separator->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
    row->addSubview(separator);
    moreView->addSubview(row);
  }
  view()->addSubview(moreView);
}

// Marks the row while it is pressed; moreAction clears the colour again.
void BaseViewController::moreDiscoloration(ui::Button& button) {
  button.setBackgroundColor(ui::Color::rgb255(92, 204, 255, 0.8));
}

void BaseViewController::moreAction(ui::Button& button) {
  auto keep = self();  // popping below may let go of this screen
  button.setBackgroundColor(ui::Color::clearColor());
  const long tag = button.tag();
  if (tag == kMoreSearchTag) {
    std::weak_ptr<BaseViewController> weak = self<BaseViewController>();
    showSearchView(std::nullopt, [weak](const std::string& keyword) {
      // The keyword arrives after the search page has closed. By then this screen may be gone or
      // off its stack, so both are looked up again and the keyword is dropped if either is
      // missing.
      auto page = weak.lock();
      auto* navigation = page ? page->navigationController() : nullptr;
      if (!navigation) return;
      auto list = Router::make(ProductListRoute{keyword});
      if (!list) return;
      // Has to be set before the push, which is when the flag is read.
      list->hidesBottomBarWhenPushed = true;
      navigation->pushViewController(list, true);
    });
  } else if (tag == kMoreCartTag || tag == kMoreHomeTag) {
    // The pop comes before the tab switch, so this stack is back at its first screen when the
    // person returns to its tab.
    if (auto* navigation = navigationController()) navigation->popToRootViewControllerAnimated(false);
    // This screen may have left its stack by now, so the tabs are reached through the application
    // delegate and not through the screen.
    auto shell = AppShell::current();
    if (auto tabs = shell ? shell->tabBarViewController() : nullptr)
      tabs->setSelectedIndex(tag == kMoreCartTag ? 3 : 0);
  }
  if (moreView) moreView->setHidden(true);
}

void BaseViewController::dismissMore() {
  if (moreView) moreView->setHidden(true);
}

void BaseViewController::showSearchView(const std::optional<std::string>& keyword, SearchBlock completion) {
  // The qualifier is needed: inside the class the plain name finds this member and hides the free
  // function.
  mall::showSearchView(*this, keyword, std::move(completion));
}

std::string BaseViewController::timeConverSion(const std::optional<fnd::Value>& seconds, std::int32_t type) const {
  // Type 2 has no format of its own and falls to the default with the unknown types.
  switch (type) {
    case 0:
      return CommonModel::deviceTimeText(seconds, "yyyy-MM-dd HH:mm");
    case 1:
      return CommonModel::deviceTimeText(seconds, "yyyy-MM-dd");
    case 3:
      return CommonModel::deviceTimeText(seconds, "yyyy-MM-dd HH:mm:ss");
    default:
      return CommonModel::deviceTimeText(seconds, std::nullopt);
  }
}

}  // namespace mall
