/*
 * Runs one product page from loading to ordering. viewDidLoad queues loadGoods, whose reply fills
 * singleGoodsObj and builds the pager in goodsArrived; a stock reply for a district builds the
 * bottom bar, whose codes lead to the cart, notice, booking and buying methods. isDeposit and
 * activityType, set from the product reply, decide both the bar's shape and whether buying passes
 * through the cart. Requests that only read are handed to keep, while cart and favourite changes
 * are not, because those go on after the page is left.
 */
#include "product/SingleGoodsCtr.h"

#include <vector>

#include "cart/ShoppingModel.h"
#include "cart/TZShoppingCartProduct.h"
#include "core/NotificationNames.h"
#include "foundation/notification_center.h"
#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "kit/AppShell.h"
#include "kit/ScreenRegistry.h"
#include "kit/Tools.h"
#include "kit/ViewControllerProgressHUD.h"
#include "kit/routes/ProductRoute.h"
#include "kit/Router.h"
#include "kit/routes/ShoppingCartRoute.h"
#include "kit/routes/ShoppingOrderRoute.h"
#include "network/InterfaceManager.h"
#include "network/LoginModel.h"
#include "network/ServerEnvironment.h"
#include "product/HaveGoodsNotice.h"
#include "region/HomePageModel.h"
#include "region/RegionPickers.h"
#include "services/progress_hud.h"
#include "services/social_client.h"
#include "ui/application.h"
#include "ui/bar_item.h"
#include "ui/image.h"
#include "ui/navigation.h"

namespace mall {

namespace {

constexpr const char* kPageTitle = "商品详情";
constexpr double kBlockedPopDelay = 1.85;
constexpr std::int32_t kCartLimit = 99;  // a row holding more than this takes no further unit

// Acts on the key window, so switching touches off stops the whole window and not just this page.
// Each call with false needs a later call with true; goodsArrived and viewWillDisappear both see
// to that.
void setWindowTouches(bool enabled) {
  if (auto window = ui::Application::shared().keyWindow()) window->setUserInteractionEnabled(enabled);
}

std::shared_ptr<ui::Button> barButton(const std::string& image) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, 20, 22));
  button->setTitle("", ui::ControlState::Normal);
  button->setBackgroundImage(ui::Image::named(image), ui::ControlState::Normal);
  return button;
}

}  // namespace

// goodsArrived makes the two sub-pages by these names, so the strings must match there and this
// must have run before a product page loads.
void registerProductScreens() {
  Router::implement<ProductRoute>([](const ProductRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<SingleGoodsCtr>();
    page->setGoodsId(route.goodsId);
    page->setIsDeposit(route.isDeposit);
    return page;
  });
  ScreenRegistry::registerScreen<GoodsImgAndIntroduceCtr>("GoodsImgAndIntroduceCtr");
  ScreenRegistry::registerScreen<GoodsStanderParCtr>("GoodsStanderParCtr");
}

void SingleGoodsCtr::setPageTitle(const std::string& title) {
  setTitle(title);
  setNavigationBarTitle(title);
}

// The titled back button is expected as the second left item. With fewer items, or a custom view
// that is not a button, the call does nothing.
void SingleGoodsCtr::setBackButtonTitle(const std::string& title) {
  const auto& items = navigationItem().leftBarButtonItems();
  if (items.size() < 2 || !items[1]) return;
  if (auto button = std::dynamic_pointer_cast<ui::Button>(items[1]->customView()))
    button->setTitle(title, ui::ControlState::Normal);
}

void SingleGoodsCtr::viewDidLoad() {
  BaseViewController::viewDidLoad();
  ui::Application::shared().statusBarStyle = ui::StatusBarStyle::Default;
  setPageTitle(kPageTitle);
  // The request starts on a later turn of the main loop, once the view is set up.
  std::weak_ptr<SingleGoodsCtr> weak = self<SingleGoodsCtr>();
  fnd::dispatch::main([weak] {
    if (auto page = weak.lock()) page->loadGoods();
  });
}

void SingleGoodsCtr::loadGoods() {
  showCover();
  auto handle = SingleGoodsModule::getGoodsInfoWithId(
      goodsId, GoodsInfoTypeBase,
      fnd::weakly(self<SingleGoodsCtr>(),
                  [](const std::shared_ptr<SingleGoodsCtr>& page, bool success, std::shared_ptr<BaseData> reply) {
                    // A reply of another type becomes null in the cast, and goodsArrived then
                    // stops after hiding the cover.
                    page->goodsArrived(success, std::dynamic_pointer_cast<SingleGoodsData>(reply));
                  }));
  keep(RIAWebRequestLib::cancelling(handle));
}

void SingleGoodsCtr::goodsArrived(bool success, const std::shared_ptr<SingleGoodsData>& reply) {
  hideCover();
  // Tested before the success flag, so a refusal closes the page whichever value that flag has.
  if (reply && reply->errorCode == "1201") {
    setWindowTouches(false);
    std::weak_ptr<SingleGoodsCtr> weak = self<SingleGoodsCtr>();
    fnd::dispatch::after(kBlockedPopDelay, [weak] {
      // Touches come back before the page is looked up, so the window works again even when the
      // page is already gone.
      setWindowTouches(true);
      auto page = weak.lock();
      if (!page) return;
      // A page that is the only one on its stack stays, since there is nothing to go back to.
      if (auto* navigation = page->navigationController(); navigation && navigation->viewControllers().size() >= 2)
        navigation->popViewControllerAnimated(true);
    });
  }
  if (!success || !reply) return;
  singleGoodsObj = reply;
  // The reply overrides the isDeposit given by the route, and a deposit wins over an activity. For
  // example, advance "1" with activityType "1" gives isDeposit true and activityType 0, while
  // advance "0" with activityType "-1" gives false and 0.
  if (fnd::intValue(std::string_view(reply->advance)) >= 1) {
    isDeposit = true;
    activityType = 0;  // a deposit product has no activity route
  } else {
    const std::int32_t type = fnd::intValue(std::string_view(reply->activityType));
    activityType = type >= 1 ? type : 0;
    isDeposit = false;
  }
  const ui::Rect screen = ui::Screen::main().bounds();
  dragView = GoodsDetailScrollView::initWithFrame(ui::Rect(0, 0, screen.width(), screen.height() - 64),
                                                  self<SingleGoodsCtr>(), singleGoodsObj);
  dragView->setSegmentTitles({"图文介绍", "规格参数"});
  std::vector<std::shared_ptr<SGCI_BaseCtr>> pages;
  // The names stand in the order of the segment titles above: pictures first, then specifications.
  for (const char* name : {"GoodsImgAndIntroduceCtr", "GoodsStanderParCtr"}) {
    auto page = std::dynamic_pointer_cast<SGCI_BaseCtr>(ScreenRegistry::make(name));
    if (!page) continue;
    page->goodsId = goodsId;
    pages.push_back(std::move(page));
  }
  dragView->setCategoryCtrArray(std::move(pages));
  // Called once the titles and the pages are both set.
  dragView->configComplete();
  // Index 0 puts the pager beneath whatever the page's view already holds.
  view()->insertSubview(dragView, 0);
}

// The favourite state is asked for on each appearance with a known member, so a change made on
// another screen shows on return. Without a member the buttons are drawn at once from the present
// isCollection.
void SingleGoodsCtr::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // After a relaunch the session is empty until a login, while the member stays logged in: the
  // stored member row tells who it is, or the star would do nothing.
  const std::string member = LoginModel::memberId();
  if (member.empty()) {
    refreshRightButtons();
    return;
  }
  userID = member;
  // Remembers how many favourite changes were confirmed when the question was sent. If it is 0
  // here and a tap is confirmed before the answer comes, the counter is 1, the two differ and the
  // answer is dropped; otherwise it could turn the star back.
  const std::uint64_t changes = collectionChanges_;
  auto handle = InterfaceManager::getProductCollectionState(
      goodsId, userID,
      fnd::weakly(self<SingleGoodsCtr>(),
                  [changes](const std::shared_ptr<SingleGoodsCtr>& page, bool success, const InterfaceData& data,
                            const std::optional<fnd::Error>&, const std::optional<std::string>&) {
                    if (!success || changes != page->collectionChanges_) return;
                    const fnd::Value* value = data.json();
                    // Only the exact JSON string counts as a favourite; a missing value or another
                    // type gives false.
                    page->isCollection = value && value->is_string() && value->get<std::string>() == "COLLECTED";
                    page->refreshRightButtons();
                  }));
  keep(RIAWebRequestLib::cancelling(handle));
}

void SingleGoodsCtr::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // Undoes the block set by goodsArrived if the page is left before its delay runs out.
  setWindowTouches(true);
  // The social client is shared and keeps the picture that shareGoods gave it, so the resource is
  // replaced on leaving.
  sdk::SocialClient::shared().urlResource = sdk::SocialUrlResource{"image", ""};
}

// Makes new buttons each time instead of changing the old ones, so callers set isCollection first
// and must not hold on to an earlier button.
void SingleGoodsCtr::refreshRightButtons() {
  but_chat = barButton("ic-kf");
  but_share = barButton("singleGoods_goodsDetail_share");
  but_collection = barButton(isCollection ? "ic-collection2" : "ic-collection");
  // The page owns the buttons through its members, so a strong capture in their closures would
  // form a cycle.
  std::weak_ptr<SingleGoodsCtr> weak = self<SingleGoodsCtr>();
  auto bind = [&](ui::Button& button, void (SingleGoodsCtr::*action)()) {
    button.addTarget(
        this,
        [weak, action](ui::Control&) {
          if (auto page = weak.lock()) ((*page).*action)();
        },
        ui::ControlEvent::TouchUpInside);
  };
  bind(*but_chat, &SingleGoodsCtr::chat);
  bind(*but_share, &SingleGoodsCtr::shareGoods);
  bind(*but_collection, &SingleGoodsCtr::collectionProduct);
  navigationItem().setRightBarButtonItems({ui::BarButtonItem::withCustomView(but_chat),
                                           ui::BarButtonItem::withCustomView(but_share),
                                           ui::BarButtonItem::fixedSpace(12),
                                           ui::BarButtonItem::withCustomView(but_collection)});
}

// The result block is not called on a failed request, an empty reply or an outdated one, so a
// caller must not wait for it. If district A is asked and then B, a late answer for A differs from
// latestStockRegion_ and changes nothing.
void SingleGoodsCtr::getGoodsStockWithRegion(const std::string& regionId, StockResult result) {
  latestStockRegion_ = regionId;
  auto handle = SingleGoodsModule::getGoodsStockWithId(
      goodsId, regionId,
      fnd::weakly(self<SingleGoodsCtr>(), [regionId, result = std::move(result)](
                                              const std::shared_ptr<SingleGoodsCtr>& page, bool success,
                                              std::shared_ptr<SingleGoodsStock> stock) {
        // Replies may come in any order: only the district asked last counts.
        if (!success || !stock || regionId != page->latestStockRegion_) return;
        // Stock wins over booking. hasStock "1" gives StockStateHave whatever canBook says;
        // hasStock "0" with canBook "1" gives StockStateBookable; with neither at 1 the state
        // stays StockStateNone.
        std::int32_t state = StockStateNone;
        if (fnd::intValue(std::string_view(stock->hasStock)) == 1) state = StockStateHave;
        else if (fnd::intValue(std::string_view(stock->canBook)) == 1) state = StockStateBookable;
        page->addShoppingBarViewWithStock(state);
        const std::string& site = stock->minisite;
        // rfind with position 0 can match only at the start, so this is a prefix test. It is
        // case-sensitive, and an empty address gives false.
        page->haveStock = site.rfind("http://", 0) == 0 || site.rfind("https://", 0) == 0;
        if (page->dragView && page->dragView->baseInfoView) page->dragView->baseInfoView->tableHeightWithStore(page->haveStock);
        if (result) result(true, stock);
      }));
  keep(RIAWebRequestLib::cancelling(handle));
}

// Replaces the bar as a whole, since a bar is built for one state. It sits on the pager's bottom
// edge: on a screen 667 high the pager ends at 603 and the bar starts at 559.
void SingleGoodsCtr::addShoppingBarViewWithStock(std::int32_t stockState) {
  if (shoppingBarView) shoppingBarView->removeFromSuperview();
  const double bottom = dragView ? dragView->frame().maxY() : view()->bounds().height();
  shoppingBarView =
      ShoppingBarView::initWithFrame(ui::Rect(0, bottom - 44, ui::Screen::main().bounds().width(), 44), stockState);
  if (dragView) view()->insertSubviewAbove(shoppingBarView, dragView.get());
  else view()->addSubview(shoppingBarView);
  UpdateShoppingBarGoodsNumber();
  // Comes after the count update, because that update can show the label which this call hides.
  if (isDeposit || activityType == 1) shoppingBarView->onlyShowBuyButton();
  // A new bar starts without a block, so it has to be set after each rebuild or taps would do
  // nothing.
  shoppingBarView->setOperationBlock(fnd::weakly(self<SingleGoodsCtr>(), [](const std::shared_ptr<SingleGoodsCtr>& page,
                                                                             std::int32_t code) {
    switch (code) {
      case ShoppingBarOperationNotice: page->noticeMeWhenHaveGoods(); break;
      case ShoppingBarOperationCart: page->goToShoppingCarCtr(); break;
      case ShoppingBarOperationAdd: page->addGoodsToShoppingCarWithAlert(true, [](bool) {}); break;
      case ShoppingBarOperationBook: page->buyGoodsNow(1); break;
      case ShoppingBarOperationBuyNow: page->buyGoodsNow(0); break;
      default: break;
    }
  }));
}

void SingleGoodsCtr::UpdateShoppingBarGoodsNumber() {
  if (!shoppingBarView) return;
  // Cleared and hidden before asking, so no old count stays visible after a logout or while the
  // total is unknown.
  shoppingBarView->lab_goodsNumber->setText("");
  shoppingBarView->lab_goodsNumber->setHidden(true);
  if (!LoginModel::isLogin()) return;
  TZShoppingCartProduct::getShoppingCartProductTotal([this](int total) {
    if (!shoppingBarView) return;
    shoppingBarView->lab_goodsNumber->setHidden(false);
    shoppingBarView->lab_goodsNumber->setText(std::to_string(total));
  });
}

// Needs no login on this page, unlike the cart, adding, buying and favourite actions.
void SingleGoodsCtr::noticeMeWhenHaveGoods() {
  auto form = ui::make<HaveGoodsNoticeViewController>();
  form->setProductId(goodsId);
  form->hidesBottomBarWhenPushed = true;
  if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

void SingleGoodsCtr::goToShoppingCarCtr() {
  if (!isLoginStat()) return;
  mall::open(*this, ShoppingCartRoute{.fromItem = 1});
}

// Finds the local row, works out the new total, sends it, and restores the button with the answer.
// The block only ever receives true: without a login, at the limit or on a failure it is not
// called at all.
void SingleGoodsCtr::addGoodsToShoppingCarWithAlert(bool showMessage, std::function<void(bool)> block) {
  if (!isLoginStat()) return;
  // Keeps this very bar, since a stock reply may replace shoppingBarView during the request and
  // the button switched off here is the one to switch on again.
  auto bar = shoppingBarView;
  if (bar) bar->addToCar->setUserInteractionEnabled(false);
  std::shared_ptr<TZShoppingCartProduct> row;
  // The answer is written into a local variable by reference, so this step relies on the lookup
  // answering before it returns.
  TZShoppingCartProduct::getShoppingCartInfo(goodsId, [&row](std::shared_ptr<TZShoppingCartProduct> found) {
    row = std::move(found);
  });
  // The quantity sent is the new total, not an increase: without a row it is 1, and with 4 held it
  // is 5. A second tap before the answer would compute the same total, which is why the button is
  // off meanwhile.
  std::int32_t quantity = 1;
  if (row) {
    const std::int32_t held = fnd::intValue(std::string_view(row->number));
    // With 99 held the test passes and 100 is sent; with 100 held the add stops here.
    if (held > kCartLimit) {
      Tools::alertWithMessage("单件商品数量不能大于100件！");
      // This return skips the answer below, so the button must be switched on again here.
      if (bar) bar->addToCar->setUserInteractionEnabled(true);
      return;
    }
    quantity = held + 1;
  }
  // What the page knows of the product, for a row the cart does not have yet.
  TZShoppingCartProduct goods;
  goods.productId = goodsId;
  if (const auto& product = singleGoodsObj) {
    goods.price = product->price;
    goods.productTitle = product->productTitle;
    goods.productName = product->categoryName + " " + product->productName;
    if (!product->subImages.empty()) goods.imageUrl = product->subImages.front();
  }
  // An earlier HUD is removed first, so that they do not pile up on the view.
  sdk::ProgressHUD::hideAllHUDsForView(*view(), false);
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  // The member's cart changes when the page is left first too: the local row is saved with the
  // store's answer (the badge follows the table); only the page's update ends. An answer that
  // comes after the member logged out is not saved into the cart of the member logged in since,
  // and the page does not go on with it.
  std::weak_ptr<SingleGoodsCtr> weak = self<SingleGoodsCtr>();
  ShoppingModel::putGoodsInCart(
      goods, quantity, [weak, bar, showMessage, block = std::move(block)](const CartChange& change) {
        auto page = weak.lock();
        if (page) sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
        // The HUD and the button are restored before the success test, so a failed add can be
        // tried again.
        if (bar) bar->addToCar->setUserInteractionEnabled(true);
        if (!change.success) return;
        if (change.stored && page) page->UpdateShoppingBarGoodsNumber();
        if (showMessage) Tools::alertWithMessage("恭喜，成功添加到购物车！");
        if (page && block && change.sameMember) block(true);
      });
}

// Orders a single unit of this product: the list holds its id followed by the number as text. A
// member without a stored region sends an empty one.
void SingleGoodsCtr::pushOrderPage(std::int32_t isBook) {
  mall::open(*this, ShoppingOrderRoute{.id_numArray = {goodsId, "1"},
                                       .regionId = HomePageModel::getUserRegionsID().value_or(""),
                                       .isBook = isBook,
                                       .isGoodsDetails = true});
}

void SingleGoodsCtr::buyGoodsNow(std::int32_t type) {
  if (type != 0 && type != 1) return;
  if (!isLoginStat()) return;
  // Booking, deposit products and products of activity 1 go to the order page at once; the
  // others are added to the cart first.
  if (type == 1) return pushOrderPage(1);
  // The same test gives the bar its single button in addShoppingBarViewWithStock. The two must
  // stay in step, so that products without an add button also skip the cart when bought.
  if (isDeposit || activityType == 1) return pushOrderPage(0);
  std::weak_ptr<SingleGoodsCtr> weak = self<SingleGoodsCtr>();
  // The order page opens only from this block, so an add that fails or reaches the limit leaves
  // the person here. The success message is off because the next page follows at once.
  addGoodsToShoppingCarWithAlert(false, [weak](bool added) {
    if (auto page = weak.lock(); page && added) page->pushOrderPage(0);
  });
}

void SingleGoodsCtr::collectionProduct() {
  if (!isLoginStat()) return;
  // userID is filled in by viewWillAppear, so it is empty until the page has appeared with a known
  // member.
  if (goodsId.empty() || userID.empty()) return;
  // One change at a time: a second tap before the answer would send the same change again.
  if (changingFavourite_) return;
  changingFavourite_ = true;
  // The direction is fixed at the tap, because a state reply may change isCollection before the
  // answer comes.
  const bool removing = isCollection;
  std::weak_ptr<SingleGoodsCtr> weak = self<SingleGoodsCtr>();
  auto done = [weak, removing](bool success, const InterfaceData&, const std::optional<fnd::Error>&,
                               const std::optional<std::string>& message) {
    auto page = weak.lock();
    // Cleared on failure too, or the star would ignore later taps.
    if (page) page->changingFavourite_ = false;
    if (!success) {
      // The page keeps its state; the store's reason is shown where the person is.
      if (page) showTextPrompt(*page, message.value_or(""));
      else showTextPromptInWindows(message.value_or(""));
      return;
    }
    // Posted before the page is checked, so listeners hear of the change even when this page is
    // gone.
    fnd::NotificationCenter::defaultCenter().post(kFavouritesChanged);
    if (!page) return;
    ++page->collectionChanges_;
    page->isCollection = !removing;
    page->refreshRightButtons();
  };
  // The member's favourite changes when the page is left first too; only the page's update ends.
  if (removing) InterfaceManager::cancelProductCollection(goodsId, userID, done);
  else InterfaceManager::collectProduct(goodsId, userID, done);
}

// Works before the product has loaded: the texts are then empty, but the link still leads to the
// product, since it is built from goodsId.
void SingleGoodsCtr::shareGoods() {
  const SingleGoodsData empty;
  const SingleGoodsData& goods = singleGoodsObj ? *singleGoodsObj : empty;
  const std::string title = goods.categoryName + goods.productName;
  const std::string text = Tools::stringIsEmpty(std::optional<std::string>(goods.productActivityInfo)) ? goods.productTitle : goods.productActivityInfo;
  const std::string link = ServerEnvironment::ProductPageBaseUrl() + goodsId + ".html";
  auto& client = sdk::SocialClient::shared();
  std::shared_ptr<ui::Image> image;
  // Either the first picture's address or the local icon is shared, never both; resource is filled
  // only when image is null.
  if (!goods.subImages.empty() && !goods.subImages.front().empty()) client.urlResource = {"image", goods.subImages.front()};
  else image = ui::Image::named("icon");
  for (const char* platform : {"wxsession", "wxtimeline", "qq"}) {
    client.setTitle(platform, title);
    client.setUrl(platform, link);
  }
  // The loop above sets no link for this platform, so the link goes into its title.
  client.setTitle("sina", title + " " + link);
  std::optional<sdk::SocialUrlResource> resource;
  if (!image) resource = client.urlResource;
  client.postShare({"sina", "wxsession", "wxtimeline", "qq"}, text, image, resource, self<SingleGoodsCtr>(),
                   [](const sdk::SocialResponse&) {});
}

// Before the product has loaded the chat still opens, with goods left at its defaults.
void SingleGoodsCtr::chat() {
  sdk::ChatGoodsInfo goods;
  if (singleGoodsObj) {
    goods.goodsId = singleGoodsObj->productId;
    goods.goodsTitle = singleGoodsObj->productTitle;
  }
  invokeChat(goods, kPageTitle);
}

void SingleGoodsCtr::backAction(ui::Control* sender) {
  // While the district chooser is open, back closes the chooser and restores both titles instead
  // of leaving the page.
  if (!chooseAddressState) return BaseViewController::backAction(sender);
  setPageTitle(kPageTitle);
  setBackButtonTitle("返回");
  chooseAddressState = false;
  for (const auto& sub : view()->subviews())
    if (auto chooser = std::dynamic_pointer_cast<AreaSelectedAlertView>(sub)) chooser->removeSelectedAlertView();
}

}  // namespace mall
