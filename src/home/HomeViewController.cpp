/*
 * Shows the Home tab: a two-column grid of goods whose section header holds the banner, menu,
 * promotion and recommendation blocks, with a bar that colours as the grid scrolls. One request
 * fills the header sections and another fetches the goods page by page; on failure the cached
 * replies stand in. The requests start before the grid is built, so their results wait in arrays
 * that the grid and the LoopView read later. goodsGeneration_ is raised at each refresh, and a
 * goods reply asked for under an older value is dropped. Taps on goods, header items, the search
 * box, scanned links and the city button lead to other screens.
 */
#include "home/HomeViewController.h"

#include "core/NotificationNames.h"
#include "foundation/bundle.h"
#include "foundation/http_client.h"
#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "home/HomeReplyCache.h"
#include "kit/AlertViews.h"
#include "kit/AppStore.h"
#include "kit/BaseViewController.h"
#include "kit/NavigationExtensions.h"
#include "kit/ScreenRegistry.h"
#include "kit/ShellSingletons.h"
#include "kit/ViewControllerProgressHUD.h"
#include "kit/routes/ProductRoute.h"
#include "kit/Router.h"
#include "kit/routes/LoginRoute.h"
#include "kit/routes/ProductListRoute.h"
#include "kit/routes/WebRoute.h"
#include "kit/routes/CouponEventListRoute.h"
#include "kit/routes/LocateRoute.h"
#include "network/HttpServer.h"
#include "network/LoginModel.h"
#include "services/qr_scanner.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/bar_item.h"
#include "ui/image.h"
#include "ui/navigation.h"

namespace mall {

namespace {
// A header item whose address contains this text opens the coupon event screen and not a web page.
constexpr const char* kCouponEventMarker = "getCanUseCoupons.json";
// The title also identifies the button: scanned puts it on the alert, and clickedButtonAtIndex
// compares against it.
constexpr const char* kOpenLinkButton = "打开";
const ui::Color kBarBlue = ui::Color::hex("32beff");

// A flash-sale slot's promotion index, or -1 for another tag.
int promotionIndexOfTag(long tag) {
  // Left, right and bottom give 0, 1 and 2, the positions in promotionsDataArray. The -1 for
  // another tag is turned away by the range check in wireHeaderTaps.
  return tag == ThreePieceView::kLeftTag
             ? 0
             : (tag == ThreePieceView::kRightTag ? 1 : (tag == ThreePieceView::kBottomTag ? 2 : -1));
}

// The goods id of a "每日小荐" link: its last path piece up to the first ".".
std::string goodsIdOfLink(const std::string& url) {
  // "goods/list/123.html" gives "123.html" here and "123" on the next line. Without a slash the
  // whole text is used, and without a dot the whole last piece is kept, as substr takes npos for
  // the rest of the text.
  const std::string last = url.substr(url.find_last_of('/') == std::string::npos ? 0 : url.find_last_of('/') + 1);
  return last.substr(0, last.find('.'));
}

bool isWebAddress(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string scheme = fnd::lowercase(text.substr(0, colon));
  return (scheme == "http" || scheme == "https") && text.size() > colon + 3 && text.compare(colon, 3, "://") == 0;
}

std::string textOfObject(const std::any& object) {
  // The pointer form of any_cast gives null on another type and does not throw, so both ways of
  // posting a text are tried and anything else ends as an empty string.
  if (auto text = std::any_cast<std::string>(&object)) return *text;
  if (auto text = std::any_cast<const char*>(&object)) return *text;
  return {};
}
}  // namespace

// pageNum has to be 1 before createDataSource reads it. The two requests go out ahead of
// createCollectionView, so code that handles their replies must cope with a grid and a LoopView
// that do not exist yet.
void HomeViewController::viewDidLoad() {
  bannerDataArray.clear();
  menuDataArray.clear();
  promotionsDataArray.clear();
  recommendDataArray.clear();
  hotshowDataArray.clear();
  listDataArray.clear();
  pageNum = 1;
  view()->setBackgroundColor(ui::Color::whiteColor());
  fetchHeaderViewData();
  createDataSource();
  createCollectionView();
  setNavBarBtn();
}

// ---- Requests ----

namespace {
fnd::Value headerParameters() { return fnd::Value::object(); }
// Shared by the prefetch and the real request, so that both ask with the same parameters. Page 3
// asks for pageIndex 3 with ten goods.
fnd::Value goodsPageParameters(std::int64_t page) { return fnd::Value{{"pageIndex", page}, {"pageSize", 10}}; }
}  // namespace

// Asks for the header and for page 1 of the goods, the same two requests that viewDidLoad makes.
void HomeViewController::prefetchFirstRequests() {
  HttpServer::prefetchHomePage(headerParameters(), goodsPageParameters(1));
}

void HomeViewController::fetchHeaderViewData() {
  auto self = std::static_pointer_cast<HomeViewController>(shared_from_this());
  auto handle = HttpServer::apiFetchHomePageDataWithPara(
      headerParameters(),
      fnd::weakly(self,
                  [](const std::shared_ptr<HomeViewController>& page, const fnd::Value& reply) {
                    // A reply that came but did not succeed changes nothing: the sections on
                    // screen stay and the cache keeps its last good header.
                    if (!reply.is_object() || fnd::intValue(reply.value("success", fnd::Value())) != 1) return;
                    HomeReplyCache::storeHomeReply(reply);
                    page->configInterfaceWithData(reply.value("data", fnd::Value()));
                  }),
      fnd::weakly(self, [](const std::shared_ptr<HomeViewController>& page, const fnd::Error&) {
        // Without a usable cache a null value is passed on, which empties all five sections.
        page->configInterfaceWithData(HomeReplyCache::homeData().value_or(fnd::Value()));
      }));
  keep(fnd::cancelling(handle));
}

// Replaces the five section arrays as a whole, from a fresh reply or from the cache, so nothing of
// the earlier header remains. Anything but a dictionary leaves them all empty.
void HomeViewController::configInterfaceWithData(const fnd::Value& data) {
  bannerDataArray.clear();
  menuDataArray.clear();
  promotionsDataArray.clear();
  recommendDataArray.clear();
  hotshowDataArray.clear();
  // A key that is missing or holds no list gives an empty array, so the loops below need no checks
  // of their own. The result is a copy that lives until its loop ends.
  auto section = [&data](const char* key) {
    return data.is_object() && data.contains(key) && data[key].is_array() ? data[key] : fnd::Value::array();
  };
  // The order of the reply is kept, because taps come back as positions: a banner by its index, a
  // promotion by its slot.
  for (const auto& item : section("banner")) bannerDataArray.push_back(HeaderModel::bannerWithDictionary(item));
  for (const auto& item : section("menu")) menuDataArray.push_back(HeaderModel::withDictionary(item));
  for (const auto& item : section("promotions")) promotionsDataArray.push_back(HeaderModel::withDictionary(item));
  for (const auto& item : section("recommend")) recommendDataArray.push_back(HeaderModel::withDictionary(item));
  for (const auto& item : section("hotshow")) hotshowDataArray.push_back(HeaderModel::withDictionary(item));
  if (mainCollectionView) mainCollectionView->reloadData();
  // Before createCollectionView has run there is no LoopView. The arrays keep the data and are
  // handed over when it is made.
  if (!loopView) return;
  loopView->setBannerArray(bannerDataArray);
  loopView->setMenuArray(menuDataArray);
  loopView->setPromoArray(promotionsDataArray);
  loopView->setRecomendArray(recommendDataArray);
  loopView->setHotShowArray(hotshowDataArray);
}

void HomeViewController::createDataSource() {
  startLoading(*this);
  // Page and generation are copied as they are now, because pageNum and goodsGeneration_ may both
  // have moved on when the reply comes. A request sent under generation 0 finds 1 after a refresh,
  // and its reply is dropped.
  const std::int64_t page = pageNum;
  const std::uint64_t generation = goodsGeneration_;
  auto self = std::static_pointer_cast<HomeViewController>(shared_from_this());
  auto handle = HttpServer::apiFetchHomePageListDataWithPara(
      goodsPageParameters(page),
      fnd::weakly(self,
                  [generation](const std::shared_ptr<HomeViewController>& screen, fnd::Value reply) {
                    // A page of the list before a refresh (a further page asked just before it,
                    // say) would land in the new list.
                    if (generation != screen->goodsGeneration_) return;
                    // One shared, constant reply serves both the cache and the screen, so a large
                    // page is not copied. Nothing may change it from here on.
                    auto kept = std::make_shared<const fnd::Value>(std::move(reply));
                    // Cached whatever its "success": an empty reply is what ends the paging next time too.
                    if (kept->is_object()) HomeReplyCache::storeGoodsReply(kept);
                    screen->showGoodsReply(std::move(kept));
                  }),
      fnd::weakly(self, [page, generation](const std::shared_ptr<HomeViewController>& screen, const fnd::Error&) {
        // A late failure must not touch the new list either: goodsFailed could put cached goods
        // into it or step its page number back.
        if (generation != screen->goodsGeneration_) return;
        screen->goodsFailed(page);
        stopLoading(*screen);
      }));
  keep(fnd::cancelling(handle));
}

void HomeViewController::goodsFailed(std::int64_t page) {
  if (page == 1) {
    const auto cached = HomeReplyCache::goodsReply();
    // Without a cached reply the null pointer leads to an empty list of goods, which puts the
    // footer into its no-more-data state.
    configNiceSelectedWithData(cached ? &*cached : nullptr);
    return;
  }
  // A later page: asked again by the next load; the cache holds some other page.
  if (pageNum == page) pageNum = page - 1;
}

namespace {
// Pages with more goods than this make their records off the main loop.
constexpr std::size_t kGoodsMadeInBackground = 2000;

// The result points into the reply and is valid only while the reply lives. It is null for a null
// reply, for one that is no dictionary, and for a "data" that is missing or no list.
const fnd::Value* goodsList(const fnd::Value* reply) {
  const fnd::Value* goods = reply && reply->is_object() && reply->contains("data") ? &(*reply)["data"] : nullptr;
  return goods && goods->is_array() ? goods : nullptr;
}

// Touches nothing but the reply it is given, which lets showGoodsReply run it on the background
// queue. A reply without a list of goods gives an empty vector.
std::vector<std::shared_ptr<YXListModel>> goodsOf(const fnd::Value* reply) {
  std::vector<std::shared_ptr<YXListModel>> goods;
  if (const fnd::Value* list = goodsList(reply)) {
    goods.reserve(list->size());
    for (const auto& item : *list) goods.push_back(YXListModel::withDictionary(item));
  }
  return goods;
}
}  // namespace

void HomeViewController::configNiceSelectedWithData(const fnd::Value* reply) { applyGoods(goodsOf(reply)); }

void HomeViewController::showGoodsReply(std::shared_ptr<const fnd::Value> reply) {
  const fnd::Value* list = goodsList(reply.get());
  // Up to 2000 goods are turned into records right here, and so is a reply without a list, which
  // has to reach applyGoods to end the paging.
  if (!list || list->size() <= kGoodsMadeInBackground) {
    configNiceSelectedWithData(reply.get());
    stopLoading(*this);
    return;
  }
  using Goods = std::vector<std::shared_ptr<YXListModel>>;
  const std::uint64_t generation = goodsGeneration_;
  fnd::dispatch::background<Goods>(
      [reply = std::move(reply)] { return goodsOf(reply.get()); },
      fnd::weakly(std::static_pointer_cast<HomeViewController>(shared_from_this()),
                  [generation](const std::shared_ptr<HomeViewController>& screen, Goods goods) {
                    // The generation is checked a second time because a refresh can also happen
                    // after the reply arrived, while the records were being made.
                    if (generation != screen->goodsGeneration_) return;  // the list started again meanwhile
                    screen->applyGoods(std::move(goods));
                    stopLoading(*screen);
                  }));
}

// Adds a page to the end of the list. Only an empty page ends the paging, not a short one: 25
// goods come as 10, 10 and 5, and the empty fourth page sets the footer to no more data.
void HomeViewController::applyGoods(std::vector<std::shared_ptr<YXListModel>> goods) {
  if (!goods.empty()) {
    // An empty list takes over the whole vector; otherwise the shared pointers are moved in one by
    // one, without touching their reference counts.
    if (listDataArray.empty()) listDataArray = std::move(goods);
    else listDataArray.insert(listDataArray.end(), std::make_move_iterator(goods.begin()),
                              std::make_move_iterator(goods.end()));
    if (mainCollectionView) mainCollectionView->reloadData();
    // Lifts a no-more-data state left by an earlier empty page, for instance when a refresh brings
    // goods again.
    if (refreshFooter) refreshFooter->resetNoMoreData();
    return;
  }
  // The reload is needed even though nothing was added: refreshData emptied the list without
  // reloading, and the cells of the old goods would stay on the grid.
  if (mainCollectionView) mainCollectionView->reloadData();
  if (refreshFooter) refreshFooter->endRefreshingWithNoMoreData();
}

// pageNum and goodsGeneration_ must both be set before createDataSource, which copies them for its
// request. The header sections stay on screen until their own reply replaces them.
void HomeViewController::refreshData() {
  pageNum = 1;
  fetchHeaderViewData();
  // A list of a large page takes a while to let go: the background queue does it.
  if (listDataArray.size() > kGoodsMadeInBackground) fnd::dispatch::global([gone = std::move(listDataArray)] {});
  // Needed on both paths: a smaller list is released here, and a vector that was moved from is
  // only certain to be empty after clear.
  listDataArray.clear();
  ++goodsGeneration_;
  createDataSource();
}

void HomeViewController::loadMoreData() {
  // Raised before the request, because createDataSource asks for the page in pageNum; goodsFailed
  // takes the step back if that page fails.
  pageNum += 1;
  createDataSource();
}

// ---- Grid and bar ----

void HomeViewController::createCollectionView() {
  const auto screen = ui::Screen::main().bounds();
  const double w = screen.width();
  const double headerHeight = LoopView::headerHeight();
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->scrollDirection = ui::ScrollDirection::Vertical;
  // Two columns share the width left after 30 points: 10 on each side and 10 between them. A width
  // of 375 gives cells of 172.5 by 232, a width of 320 cells of 145 by 172.
  layout->itemSize = {(w - 30) / 2, w > 320 ? 232.0 : 172.0};
  layout->sectionInset = {10, 10, 10, 10};
  layout->headerReferenceSize = {320, headerHeight};
  mainCollectionView = ui::make<ui::CollectionView>(ui::Rect{0, 0, w, screen.height()}, layout);
  mainCollectionView->setBackgroundColor(ui::Color::clearColor());
  // The negative top inset moves the start of the content 64 points up.
  mainCollectionView->setContentInset({-64, 0, 0, 0});
  auto self = std::static_pointer_cast<HomeViewController>(shared_from_this());
  mainCollectionView->setDataSource(self);
  mainCollectionView->setDelegate(self);
  // "cellId" here and "head" below must match the names used when cells and headers are dequeued.
  mainCollectionView->registerClass<HomeListCollectionViewCell>("cellId");
  mainCollectionView->registerSupplementaryClass<ui::CollectionReusableView>(ui::CollectionElementKindSectionHeader,
                                                                             "head");
  view()->addSubview(mainCollectionView);
  // One LoopView serves the page for its whole life. It is not added to the view here;
  // viewForSupplementaryElementOfKind puts it into the section header.
  loopView = LoopView::create({0, 0, w, headerHeight});
  // Data that arrived before the grid existed.
  if (!bannerDataArray.empty() || !menuDataArray.empty() || !promotionsDataArray.empty() ||
      !recommendDataArray.empty() || !hotshowDataArray.empty()) {
    loopView->setBannerArray(bannerDataArray);
    loopView->setMenuArray(menuDataArray);
    loopView->setPromoArray(promotionsDataArray);
    loopView->setRecomendArray(recommendDataArray);
    loopView->setHotShowArray(hotshowDataArray);
  }

  refreshHeader = sdk::RefreshHeader::attach(*mainCollectionView,
                                             fnd::weakly(self, [](const std::shared_ptr<HomeViewController>& page) {
                                               // Offline, the pull asks for nothing and the list
                                               // stays. In both cases the header stops at once and
                                               // does not wait for the replies.
                                               if (!OverallModel::shareInstance().offline) page->refreshData();
                                               page->refreshHeader->endRefreshing();
                                             }));
  refreshHeader->lastUpdatedTimeLabelHidden = true;
  refreshHeader->stateLabelHidden = true;
  refreshHeader->lastUpdatedTimeLabel()->setHidden(true);
  refreshHeader->stateLabel()->setHidden(true);
  refreshFooter = sdk::RefreshAutoFooter::attach(*mainCollectionView,
                                                 fnd::weakly(self, [](const std::shared_ptr<HomeViewController>& page) {
                                                   // The page number must not rise while offline, since
                                                   // no request would follow that could fail and take
                                                   // it back.
                                                   if (!OverallModel::shareInstance().offline) page->loadMoreData();
                                                   page->refreshFooter->endRefreshing();
                                                 }));
  refreshFooter->setTitle(kNoMoreDataTitle, sdk::RefreshFooterState::NoMoreData);
  // Goods that arrived before the grid was there are in listDataArray already, and this first
  // reload shows them.
  mainCollectionView->reloadData();
}

std::shared_ptr<ui::CollectionViewCell> HomeViewController::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                   ui::IndexPath path) {
  auto cell = view.dequeueReusableCellWithReuseIdentifier("cellId", path);
  // The list can be shorter than the grid believes, as refreshData empties it and the reload comes
  // only with the reply. A path past its end returns the cell without new data and reads nothing
  // outside the list.
  if (auto goods = std::dynamic_pointer_cast<HomeListCollectionViewCell>(cell);
      goods && path.item() < static_cast<int>(listDataArray.size()))
    goods->configData(*listDataArray[static_cast<std::size_t>(path.item())]);
  return cell;
}

std::shared_ptr<ui::CollectionReusableView> HomeViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, ui::IndexPath path) {
  auto head = view.dequeueReusableSupplementaryViewOfKind(kind, "head", path);
  // The same LoopView goes into whichever header view is handed out, so its data and tap handlers
  // survive when header views are reused.
  if (loopView && kind == ui::CollectionElementKindSectionHeader) head->addSubview(loopView);
  return head;
}

void HomeViewController::setNavBarBtn() {
  searchTextField = showNavigationBarSearchBox(*this);
  searchTextField->setBackgroundColor(ui::Color::hex("E5E5E5"));
  searchTextField->returnKeyType = ui::ReturnKeyType::Search;
  // Being the delegate is what turns a tap on the box into a search screen, through
  // textFieldShouldBeginEditing.
  searchTextField->setDelegate(std::static_pointer_cast<HomeViewController>(shared_from_this()));

  auto left = ui::make<ui::View>(ui::Rect{0, 0, 30, 40});
  left->setBackgroundColor(ui::Color::clearColor());
  auto locate = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect{0, 0, 28, 30});
  locate->setBackgroundImage(ui::Image::named("nav_position.png"), ui::ControlState::Normal);
  locate->addTarget(
      this, [this](ui::Control&) { locateCurrentCity(); }, ui::ControlEvent::TouchUpInside);
  left->addSubview(locate);
  locationLabel = ui::make<ui::Label>(ui::Rect{0, 28, 28, 11});
  // Stands there until a city is known; the city picker and the two city notifications write over
  // it.
  locationLabel->setText("定位");
  locationLabel->setTextAlignment(ui::TextAlignment::Center);
  locationLabel->setTextColor(ui::Color::whiteColor());
  locationLabel->setFont(ui::Font::systemFont(11));
  left->addSubview(locationLabel);
  navigationItem().setLeftBarButtonItems({ui::BarButtonItem::withCustomView(left), ui::BarButtonItem::fixedSpace(0)});

  auto right = ui::make<ui::View>(ui::Rect{0, 0, 36, 40});
  right->setBackgroundColor(ui::Color::clearColor());
  auto scanButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect{5, 0, 30, 28});
  scanButton->setBackgroundImage(ui::Image::named("nav_scan.png"), ui::ControlState::Normal);
  scanButton->addTarget(
      this, [this](ui::Control&) { scan(); }, ui::ControlEvent::TouchUpInside);
  right->addSubview(scanButton);
  auto scanLabel = ui::make<ui::Label>(ui::Rect{2, 28, 36, 11});
  scanLabel->setText("扫一扫");
  scanLabel->setTextAlignment(ui::TextAlignment::Center);
  scanLabel->setTextColor(ui::Color::whiteColor());
  scanLabel->setFont(ui::Font::systemFont(11));
  right->addSubview(scanLabel);
  navigationItem().setRightBarButtonItems({ui::BarButtonItem::withCustomView(right), ui::BarButtonItem::fixedSpace(0)});
}

// ---- Appearance ----

void HomeViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) {
    auto& bar = navigation->navigationBar();
    // The bar's own background and shadow are made clear, so that the colour seen comes from
    // barImageView, whose alpha follows the scrolling.
    bar.setBackgroundImage(ui::Image::withColor(ui::Color::clearColor()));
    bar.setShadowImage(ui::Image::withColor(ui::Color::clearColor()));
    // The overlay is made anew on each appearance: the old one was turned clear by
    // viewWillDisappear, and leaving it in the bar would pile up views.
    if (barImageView) barImageView->removeFromSuperview();
    barImageView = ui::make<ui::View>(ui::Rect{0, 0, bar.bounds().width(), bar.bounds().height()});
    barImageView->setBackgroundColor(kBarBlue);
    barImageView->setAlpha(0);
    // The overlay covers the whole bar and must not take the taps meant for its buttons.
    barImageView->setUserInteractionEnabled(false);
    bar.insertSubview(barImageView, 0);
  }
  // Goes back to the place recorded in scrollViewDidScroll. The flag is lowered only after that,
  // so the move itself is not recorded over a position frozen by a goods tap.
  if (mainCollectionView) mainCollectionView->setContentOffset({0, content_Y}, false);
  isRecordY = false;
  ui::Application::shared().statusBarHidden = false;
  // This method runs at each appearance, but the subscriptions below are made once; otherwise each
  // notification would be handled several times. Work meant for each appearance has to stand above
  // this line.
  if (observing_) return;
  observing_ = true;
  auto self = std::static_pointer_cast<HomeViewController>(shared_from_this());
  auto showCity = fnd::weakly(self, [](const std::shared_ptr<HomeViewController>& page, const fnd::Notification& note) {
    // The text is taken out of the notification before the hop to the main loop, so the posted
    // block carries only a string and a weak pointer and does not keep the page alive.
    const std::string city = textOfObject(note.object);
    // The region store may post from a background queue: the label changes on the main loop.
    fnd::dispatch::main([weak = std::weak_ptr<HomeViewController>(page), city] {
      if (auto screen = weak.lock(); screen && screen->locationLabel) screen->locationLabel->setText(city);
    });
  });
  keep(fnd::subscribe(kAddressChangeSuccess, showCity));
  keep(fnd::subscribe(kCurrentCityName, showCity));
}

// Viewing the page always follows viewDidLoad, so the LoopView is there to receive its handlers.
void HomeViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  wireHeaderTaps();
}

void HomeViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The weak pointer is to the overlay of this appearance. If the page comes back before the block
  // runs, viewWillAppear has made a new overlay, and that one keeps its blue.
  std::weak_ptr<ui::View> bar = barImageView;
  fnd::dispatch::main([bar] {
    if (auto view = bar.lock()) view->setBackgroundColor(ui::Color::clearColor());
  });
  // Leaves the grid at the top. When isRecordY is set by a goods tap, this move does not overwrite
  // content_Y and the old place is restored on return.
  if (mainCollectionView) mainCollectionView->setContentOffset({0, 0}, false);
}

void HomeViewController::touchesBegan(const ui::Touches&) { view()->endEditing(true); }

void HomeViewController::scrollViewDidScroll(ui::ScrollView& scrolled) {
  const double y = scrolled.contentOffset().y;
  // isRecordY set to true stops the recording, contrary to how it reads. Other scroll views
  // reporting here never change content_Y.
  if (&scrolled == mainCollectionView.get() && !isRecordY) content_Y = y;
  if (barImageView) {
    // The bar fades in over 150 points. At y = 30 alpha is 0.2 and the tint is blue, at y = 150 it
    // is 1 and the tint is white; in between the tint keeps its last colour.
    const double alpha = y / 150;
    barImageView->setAlpha(alpha);
    if (auto* navigation = navigationController()) {
      if (alpha >= 1) navigation->navigationBar().tintColorOverride = ui::Color::whiteColor();
      else if (alpha <= 0.2) navigation->navigationBar().tintColorOverride = kBarBlue;
    }
  }
  if (searchTextField) {
    std::weak_ptr<ui::TextField> field = searchTextField;
    // The search box fades out when the grid is pulled down by more than 40 points: y = -41 gives
    // 0, y = -40 still gives 1.
    const double target = y < -40 ? 0 : 1;
    ui::Animation::animate(0.3, [field, target] {
      if (auto f = field.lock()) f->setAlpha(target);
    });
  }
  // The page is the grid's delegate, so the footer learns of the scrolling only because it is
  // passed on here.
  if (refreshFooter && &scrolled == mainCollectionView.get()) refreshFooter->scrollViewDidScroll(scrolled);
}

// ---- Taps ----

void HomeViewController::presentLogin() {
  // Presents from the navigation controller when there is one, while loginMethod presents from the
  // page itself.
  presentLoginPage(navigationController() ? static_cast<ui::ViewController&>(*navigationController()) : *this);
}

// A false result means that the login page has just been presented. It does not wait for the
// login, so the caller has to stop there.
bool HomeViewController::isLoginState() {
  if (LoginModel::isLogin()) return true;
  loginMethod();
  return false;
}

void HomeViewController::loginMethod() { presentLoginPage(*this); }

void HomeViewController::didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
  if (path.item() < 0 || path.item() >= static_cast<int>(listDataArray.size())) return;
  // Set before the product opens, so that the scroll to the top in viewWillDisappear is not taken
  // for the user's position.
  isRecordY = true;
  mall::open(*this, ProductRoute{listDataArray[static_cast<std::size_t>(path.item())]->productId});
}

void HomeViewController::openHeaderItem(const HeaderModel& item, bool asBanner) {
  if (item.url.find(kCouponEventMarker) != std::string::npos) {
    // Without a login the tap ends at the login page; the coupon screen is not opened afterwards,
    // so it takes another tap.
    if (LoginModel::isLogin()) mall::open(*this, CouponEventListRoute{});
    else presentLogin();
    return;
  }
  // The item's title goes into title for a banner and into originTitle for any other item; the
  // field not chosen keeps its default.
  WebRoute web{.url = item.url, .showShare = true};
  (asBanner ? web.title : web.originTitle) = item.title;
  mall::open(*this, web);
}

// The handlers get the page through weakly, because the page owns the LoopView that stores them. A
// recommended item opens a product by the id cut out of its link, the others open by their
// address.
void HomeViewController::wireHeaderTaps() {
  if (!loopView) return;
  auto self = std::static_pointer_cast<HomeViewController>(shared_from_this());
  loopView->transferEachRecomend(
      fnd::weakly(self, [](const std::shared_ptr<HomeViewController>& page, const std::shared_ptr<HeaderModel>& item) {
        mall::open(*page, ProductRoute{goodsIdOfLink(item->url)});
      }));
  loopView->transmitCurrentSelectedIndex(
      fnd::weakly(self, [](const std::shared_ptr<HomeViewController>& page,
                           const std::shared_ptr<HeaderModel>& item) { page->openHeaderItem(*item, false); }),
      fnd::weakly(self, [](const std::shared_ptr<HomeViewController>& page, int index) {
        // The index comes from the view, and is checked against the array as it is now, which a
        // reload may have replaced.
        if (index < 0 || index >= static_cast<int>(page->bannerDataArray.size())) return;
        page->openHeaderItem(*page->bannerDataArray[static_cast<std::size_t>(index)], true);
      }));
  loopView->promotionSelected(fnd::weakly(self, [](const std::shared_ptr<HomeViewController>& page, long tag) {
    const int index = promotionIndexOfTag(tag);
    // A slot may have no promotion behind it: with two promotions loaded, a tap on the bottom slot
    // gives index 2 and is ignored.
    if (index < 0 || index >= static_cast<int>(page->promotionsDataArray.size())) return;
    const auto& promotion = *page->promotionsDataArray[static_cast<std::size_t>(index)];
    WebRoute web{.url = promotion.url, .showShare = true};
    // Only the bottom slot passes its title on; the left and right ones open with the route's
    // default title.
    if (index == 2) web.title = promotion.title;
    mall::open(*page, web);
  }));
}

bool HomeViewController::textFieldShouldBeginEditing(ui::TextField&) {
  std::weak_ptr<HomeViewController> weak = std::static_pointer_cast<HomeViewController>(shared_from_this());
  showSearchView(*this, std::nullopt, [weak](const std::string& keyword) {
    if (auto page = weak.lock()) mall::open(*page, ProductListRoute{keyword});
  });
  // Refusing the edit keeps the keyboard away from this box; the text is typed in the search view
  // opened above, which returns it as the keyword.
  return false;
}

// The chosen city is only written on the label here. The callback holds the page weakly, since the
// chooser may outlive it.
void HomeViewController::locateCurrentCity() {
  std::weak_ptr<HomeViewController> weak = std::static_pointer_cast<HomeViewController>(shared_from_this());
  std::function<void(const std::string&)> picked = [weak](const std::string& city) {
    if (auto page = weak.lock(); page && page->locationLabel) page->locationLabel->setText(city);
  };
  auto chooser = Router::make(LocateRoute{picked});
  // The router can give no chooser; then this is logged and nothing is presented.
  if (!chooser) {
    fnd::log("HomeViewController: no LocateViewController");
    return;
  }
  presentViewController(ui::make<ui::NavigationController>(chooser), true);
}

void HomeViewController::scan() {
  auto scanner = ui::make<sdk::QRScannerViewController>();
  scanner->titleColor = ui::Color::rgb255(225, 255, 255);
  scanner->tintColor = ui::Color::rgb255(225, 255, 255);
  std::weak_ptr<HomeViewController> weak = std::static_pointer_cast<HomeViewController>(shared_from_this());
  // The scanner keeps this callback, so it holds the page weakly and does nothing once the page is
  // gone.
  scanner->setCompletionCallBack([weak](const std::string& text) {
    if (auto page = weak.lock()) page->scanned(text);
  });
  presentViewController(scanner, true);
}

// A web address gets an alert with a cancel button and "打开"; any other text is only shown, with a
// single "确定". The scanned text travels as the alert's message, and clickedButtonAtIndex reads the
// address back from there, so the message must stay the bare text.
void HomeViewController::scanned(const std::string& text) {
  auto delegate = std::static_pointer_cast<HomeViewController>(shared_from_this());
  std::shared_ptr<ui::AlertView> alert;
  if (isWebAddress(text))
    alert =
        ui::make<ui::AlertView>("是否打开此链接", text, delegate, "取消", std::vector<std::string>{kOpenLinkButton});
  else alert = ui::make<ui::AlertView>("文本信息", text, delegate, std::nullopt, std::vector<std::string>{"确定"});
  alert->show();
}

void HomeViewController::clickedButtonAtIndex(ui::AlertView& alert, int index) {
  // Decided by title and not by index, so the order of the buttons does not matter. The alert for
  // plain text has no button of this title and never opens anything.
  if (alert.buttonTitleAtIndex(index) != kOpenLinkButton) return;
  mall::open(*this, WebRoute{.url = alert.message});
}

// ---- Store version ----

void HomeViewController::updateVersions() {
  std::weak_ptr<HomeViewController> weak = std::static_pointer_cast<HomeViewController>(shared_from_this());
  keep(lookUpStoreVersion([weak](const std::string& published) {
    auto page = weak.lock();
    // An empty version means the lookup found nothing to compare, and no prompt is shown.
    if (!page || published.empty()) return;
    if (isLaterVersion(published, fnd::Bundle::mainBundle().shortVersionString())) page->addBagAlertView();
  }));
}

void HomeViewController::addBagAlertView() {
  // A second prompt replaces the first one, so covers do not lie on top of each other.
  if (bagView) bagView->removeFromSuperview();
  auto prompt = showPromptCover();
  // Stored before the card is checked, so that a cover without a card or button can still be
  // removed by a later call.
  bagView = prompt.cover;
  if (!prompt.card || !prompt.card->DetermineBut) return;
  std::weak_ptr<HomeViewController> weak = std::static_pointer_cast<HomeViewController>(shared_from_this());
  prompt.card->DetermineBut->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->renewalVersion();
      },
      ui::ControlEvent::TouchUpInside);
}

// The cover goes away in either case, also when there is no store address to open.
void HomeViewController::renewalVersion() {
  if (const std::string page = appStorePageURL(); !page.empty()) ui::Application::shared().openURL(page);
  if (bagView) bagView->removeFromSuperview();
}

// The name given here is the one under which the registry creates the page.
void registerHomeScreens() { ScreenRegistry::registerScreen<HomeViewController>("HomeViewController"); }

}  // namespace mall
