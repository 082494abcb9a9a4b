/*
 * Shows the coupon events as cards, lets the member claim them and leads to the goods they apply
 * to. The page loads the list, keeps it in listDataArray and fills one card per event; a card
 * reports its taps through a weak delegate, and the page finds the event again by the card's
 * position. A successful claim posts a notification, which open events pages answer by loading the
 * list again, so the counts on the cards come from a fresh reply. Registration with the router at
 * the end lets other screens open the page without naming its class.
 */
#include "coupon/CouponEventListController.h"

#include <cctype>

#include "core/NotificationNames.h"
#include "coupon/CouponSearchGoodsController.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "kit/AppShell.h"
#include "kit/NavigationExtensions.h"
#include "kit/ScreenRegistry.h"
#include "kit/Tools.h"
#include "kit/routes/ProductListRoute.h"
#include "kit/Router.h"
#include "kit/routes/CouponEventListRoute.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/tab_bar.h"

namespace mall {

namespace {

// These texts are compared with the event's category as they are, so they must equal what the
// interface sends, character for character.
constexpr const char* kProductScope = "限产品";
constexpr const char* kCategoryScope = "限品类";
constexpr const char* kStoreScope = "全场通用";
// Counted in UTF-16 units, the length of "距离开抢".
constexpr std::size_t kCountdownPrefixLength = 4;

bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  // The unsigned type matters: isdigit is undefined for negative values, which the bytes of
  // Chinese text can be where char is signed.
  for (unsigned char c : text)
    if (!std::isdigit(c)) return false;
  return true;
}

std::shared_ptr<ui::Label> addEventCardLabel(ui::View& card, ui::Rect frame, double size) {
  auto label = ui::make<ui::Label>(frame);
  label->setFont(ui::Font::named("PingFangSC-Regular", size));
  card.addSubview(label);
  return label;
}

std::shared_ptr<ui::Button> addEventCardButton(ui::View& card, ui::Rect frame, std::function<void()> action) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, frame);
  // The button is its own target; what the tap does is held in the action moved into the handler.
  button->addTarget(
      button.get(), [action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
  card.addSubview(button);
  return button;
}

}  // namespace

// Shortens a countdown to days, or to the time alone on the last day. "距离开抢3天05:10:20" splits at
// "天", leaves "3" after the four-character prefix and gives "距离开抢3天"; with "0" in place of "3" it
// gives "距离开抢05:10:20". A text of another shape comes back unchanged.
std::string couponEventCountdownText(const std::string& remainingTime) {
  const auto pieces = fnd::componentsSeparatedBy(remainingTime, "天");
  const std::string& first = pieces.front();
  if (fnd::utf16Length(first) < kCountdownPrefixLength) return remainingTime;
  const std::string days = fnd::substringFromIndex(first, kCountdownPrefixLength);
  // Also catches a text that ends right after the prefix, since an empty rest does not count as
  // digits.
  if (!allDigits(days)) return remainingTime;
  if (fnd::intValue(std::string_view(days)) != 0) return first + "天";
  return pieces.size() > 1 ? "距离开抢" + pieces[1] : remainingTime;
}

CouponEventARowStyleCell::CouponEventARowStyleCell() {
  const double w = ui::Screen::main().bounds().width() - 20, h = 123;
  setFrame(ui::Rect(0, 0, w, h));
  ui::View& card = contentView();
  backImage = ui::make<ui::ImageView>(ui::Rect(0, 0, w, h));
  card.addSubview(backImage);
  circleBack = ui::make<ui::View>(ui::Rect(w - 116, 12, 100, 100));
  // Half of the side of 100, which makes the square a circle.
  circleBack->layer().cornerRadius = 50;
  circleBack->setBackgroundColor(ui::Color::whiteColor().withAlpha(0.3));
  card.addSubview(circleBack);
  couponType = addEventCardLabel(card, ui::Rect(16, 12, 120, 20), 14);
  yuan = addEventCardLabel(card, ui::Rect(16, 46, 16, 20), 16);
  yuan->setText("￥");
  price = addEventCardLabel(card, ui::Rect(32, 36, 110, 40), 34);
  price->setFont(ui::Font::named("PingFangSC-Medium", 34));
  suffixText = addEventCardLabel(card, ui::Rect(142, 48, 90, 20), 14);
  condition = addEventCardLabel(card, ui::Rect(16, 80, 150, 16), 12);
  useDate = addEventCardLabel(card, ui::Rect(16, 98, 200, 16), 12);
  status = addEventCardLabel(card, ui::Rect(w - 106, 40, 80, 24), 15);
  status->setTextAlignment(ui::TextAlignment::Center);
  // The button takes its frame from the label and is added after it, so it lies over the text and
  // receives the tap.
  statusButton = addEventCardButton(card, status->frame(), [this] { statusButtonAction(); });
  SeeGoodsLab = addEventCardLabel(card, ui::Rect(w - 106, 76, 80, 18), 12);
  SeeGoodsLab->setTextAlignment(ui::TextAlignment::Center);
  SeeGoodsLab->setText("查看商品");
  seeGoodsButton = addEventCardButton(card, SeeGoodsLab->frame(), [this] { seeGoodsButtonAction(); });
  // Covers the status area and stands in for both smaller buttons once the member has claimed all
  // they may; setModel switches between the two sets.
  seeGoodsBigBut = addEventCardButton(card, ui::Rect(w - 106, 36, 80, 50), [this] { seeGoodsButtonAction(); });
  seeGoodsBigBut->setTitle("去使用", ui::ControlState::Normal);
  seeGoodsBigBut->setHidden(true);
}

void CouponEventARowStyleCell::statusButtonAction() {
  // The card does not own the page; if the page is gone, the tap is dropped.
  if (auto delegate = statusDelegate.lock()) delegate->statusLabelTape(*this);
}

void CouponEventARowStyleCell::seeGoodsButtonAction() {
  if (auto delegate = statusDelegate.lock()) delegate->seeGoods(*this);
}

// Fills the card in two steps: picture, type and colours by the event's category, then the status
// by its timing and limits.
void CouponEventARowStyleCell::setModel(const CouponEventListModel& event) {
  struct ScopeLook {
    const char* category;
    const char* picture;
    const char* type;
    ui::Color colour;
  };
  static const ScopeLook looks[] = {
      {kProductScope, "单品券背景.png", "单品", ui::Color::rgb255(206, 148, 8)},
      {kCategoryScope, "品类券背景.png", "品类-", ui::Color::rgb255(212, 121, 138)},
      {kStoreScope, "全品通用券背景.png", "全场通用", ui::Color::rgb255(92, 154, 177)},
  };
  for (const auto& look : looks) {
    if (event.category != look.category) continue;
    backImage->setImageNamed(look.picture);
    couponType->setText(look.type);
    if (event.category == kProductScope) suffixText->setText("券");
    else if (event.category == kCategoryScope) suffixText->setText(event.productCateName + "券");
    else suffixText->setText("优惠券");
    for (auto* label : {couponType.get(), yuan.get(), price.get()}) label->setTextColor(look.colour);
  }
  condition->setText("满" + event.minOrderAmount + "可用");
  auto date = [](const std::string& seconds) {
    // A missing time gives an empty text instead of being converted, so an event with neither time
    // shows just "-".
    return seconds.empty() ? std::string() : CommonModel::timeConverSion(fnd::Value(seconds), 2);
  };
  useDate->setText(date(event.startTimeNum) + "-" + date(event.endTimeNum));

  bool limitReached = false;
  // Only the exact text "0" means that claiming is open; anything else is treated as a countdown.
  if (event.remainingTime == "0") {
    const bool gone = fnd::intValue(std::string_view(event.percent)) == 1 || event.percent.empty() ||
                      fnd::intValue(std::string_view(event.totalLimitNum)) == 0;
    // Being sold out is tested before the member's own limit, so a member who has used up the
    // limit still sees the sold-out text on such an event.
    if (gone) status->setText(kGoneText);
    else if (fnd::intValue(std::string_view(event.myReceiveNum)) == fnd::intValue(std::string_view(event.personLimitNum)))
      limitReached = true;
    else status->setText(kClaimText);
  } else {
    status->setText(couponEventCountdownText(event.remainingTime));
  }
  // All five flags are written on each call, because a reused card may come from an event in the
  // other state.
  status->setHidden(limitReached);
  statusButton->setHidden(limitReached);
  SeeGoodsLab->setHidden(limitReached);
  seeGoodsButton->setHidden(limitReached);
  seeGoodsBigBut->setHidden(!limitReached);
  price->setText(event.couponValue);
}

void CouponEventListController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle(kTitle);
  view()->setBackgroundColor(ui::Color::whiteColor());
  listDataArray.clear();
  // Sent before the collection view exists, so the answer has to check for the view before
  // reloading it; the list itself is kept either way.
  requestCouponList(true);
  const ui::Rect screen = ui::Screen::main().bounds();
  scrollView = ui::make<ui::ScrollView>(ui::Rect(0, 0, screen.width(), screen.height()));
  scrollView->bounces = false;
  scrollView->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  view()->addSubview(scrollView);
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->itemSize = ui::Size(screen.width() - 20, 123);
  layout->sectionInset = ui::EdgeInsets(10, 10, 10, 10);
  // Made 70 shorter than the screen; createGoodsView stacks its panels from this lower edge.
  collectionView = ui::make<ui::CollectionView>(ui::Rect(0, 0, screen.width(), screen.height() - 70), layout);
  collectionView->setContentInset(ui::EdgeInsets(0, 0, 0, 0));
  collectionView->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  collectionView->registerClass<CouponEventARowStyleCell>(CouponEventARowStyleCell::kIdentifier);
  auto self = this->self<CouponEventListController>();
  collectionView->setDelegate(self);
  collectionView->setDataSource(self);
  scrollView->addSubview(collectionView);
  // A claim answered while this page is open, whichever events page sent it: the counts change.
  observe(kCouponClaimed,
          fnd::weakly(self, [](auto page, const fnd::Notification&) { page->requestCouponList(false); }));
}

// Adds two goods panels below the cards and lengthens the scroll area to hold them. It works only
// after viewDidLoad. On a 667-high screen the cards end at 597, so two panels of 290 bring the
// content height to 1177.
void CouponEventListController::createGoodsView() {
  if (!scrollView || !collectionView) return;
  double y = collectionView->frame().maxY();
  for (int i = 0; i < 2; ++i) {
    auto panel = ui::make<CouponEventGoodsController>();
    addChildViewController(panel);
    panel->view()->setFrame(ui::Rect(0, y, scrollView->bounds().width(), CouponEventGoodsController::panelHeight()));
    scrollView->addSubview(panel->view());
    // Closes the parent and child link opened by addChildViewController, after the panel's view is
    // in place.
    panel->didMoveToParentViewController(this);
    y += CouponEventGoodsController::panelHeight();
  }
  scrollView->setContentSize(ui::Size(scrollView->bounds().width(), y));
}

void CouponEventListController::refreshData() {
  listDataArray.clear();
  createDataSource();
  if (refreshHeader) refreshHeader->endRefreshing();
}

// Loads the events. The first load covers the page with a spinner, while the reload after a claim
// passes false and leaves the cards visible. The request is held in list_, so a later one takes
// its place.
void CouponEventListController::requestCouponList(bool showSpinner) {
  if (showSpinner) showCover();
  list_ = fnd::cancelling(CouponEventModel::memberCoupon(
      fnd::weakly(self<CouponEventListController>(), [](auto page, bool ok, const CouponEventList& events) {
        page->list_.release();
        // Any answer ends the first load's spinner (also a reload's that took its place); only a
        // list changes the cards.
        page->hideCover();
        if (!ok) return;
        // An empty list is a valid answer: the member is told and the old cards go. A failed
        // request has returned above and leaves them.
        if (events.empty()) Tools::alertWithMessage(kEmptyText);
        page->listDataArray = events;
        if (page->collectionView) page->collectionView->reloadData();
      })));
}

std::shared_ptr<CouponEventListModel> CouponEventListController::eventOfCell(
    const CouponEventARowStyleCell& cell) const {
  auto path = collectionView ? collectionView->indexPathForCell(cell) : std::nullopt;
  // The list may have been replaced since the card was filled, so the position is checked against
  // the present length; callers must expect null.
  if (!path || path->item() < 0 || static_cast<std::size_t>(path->item()) >= listDataArray.size()) return nullptr;
  return listDataArray[static_cast<std::size_t>(path->item())];
}

// Claims one coupon of the tapped event. Events that are sold out or already claimed up to the
// member's limit end here without a request or a message.
void CouponEventListController::statusLabelTape(CouponEventARowStyleCell& cell) {
  if (claiming_) return;  // one claim at a time: a second tap waits for the answer
  auto event = eventOfCell(cell);
  if (!event || fnd::intValue(std::string_view(event->percent)) == 1) return;
  const int limit = fnd::intValue(std::string_view(event->personLimitNum));
  const int claimed = fnd::intValue(std::string_view(event->myReceiveNum));
  if (claimed >= limit) return;
  // What remains after this claim: with a limit of 3 and 1 already claimed, 3 - 1 - 1 = 1. It is
  // worked out now because the list may have changed when the answer comes.
  const int left = limit - claimed - 1;
  // The member's coupon is claimed when the page is left first too; only the page's update ends.
  claiming_ = true;
  // A weak pointer lets the page be closed while the claim is under way; the message and the
  // notification below do not need it.
  std::weak_ptr<CouponEventListController> weak = self<CouponEventListController>();
  CouponEventModel::receiveCoupon(event->id, [weak, left](bool ok) {
    auto page = weak.lock();
    // Cleared before the result is looked at, so that a failed claim can be tried again.
    if (page) page->claiming_ = false;
    if (!ok) return;
    Tools::alertWithMessage("已成功领取优惠券,还可领" + std::to_string(left) + "张");
    // This page observes the same notification, so its own reload also starts here.
    fnd::NotificationCenter::defaultCenter().post(kCouponClaimed);
  });
}

void pushCategoryGoods(ui::NavigationController& navigation, const std::string& categoryId) {
  auto list = Router::make(ProductListRoute{categoryId, ProductListRoute::Category});
  // Without a screen for the route nothing is pushed.
  if (!list) return;
  // Set before the push, as it is read when the screen is pushed.
  list->hidesBottomBarWhenPushed = true;
  navigation.pushViewController(list, true);
}

// Leads to the goods by scope: a product coupon opens the products that came with the event, a
// category coupon the category's list, and a store-wide one the first tab. Another category does
// nothing.
void CouponEventListController::seeGoods(CouponEventARowStyleCell& cell) {
  auto event = eventOfCell(cell);
  auto* navigation = navigationController();
  if (!event || !navigation) return;
  if (event->category == kProductScope) {
    auto goods = ui::make<CouponSearchGoodsController>();
    goods->setDataArr(event->products);
    navigation->pushViewController(goods, false);
  } else if (event->category == kCategoryScope) {
    pushCategoryGoods(*navigation, event->productCateId);
  } else if (event->category == kStoreScope) {
    // The stack is unwound first, so that coming back to this tab later shows its root and not the
    // events page.
    navigation->popToRootViewControllerAnimated(false);
    auto shell = AppShell::current();
    if (auto tabs = shell ? shell->tabBarViewController() : nullptr) tabs->setSelectedIndex(0);
  }
}

int CouponEventListController::numberOfItemsInSection(ui::CollectionView&, int) {
  return static_cast<int>(listDataArray.size());
}

// The cast result is used without a check, so the identifier must stay registered for this card
// class in viewDidLoad.
std::shared_ptr<ui::CollectionViewCell> CouponEventListController::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                          ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<CouponEventARowStyleCell>(
      view.dequeueReusableCellWithReuseIdentifier(CouponEventARowStyleCell::kIdentifier, path));
  // Set each time, since a new card has no delegate and its buttons would do nothing.
  cell->statusDelegate = self<CouponEventListController>();
  if (static_cast<std::size_t>(path.item()) < listDataArray.size())
    cell->setModel(*listDataArray[static_cast<std::size_t>(path.item())]);
  return cell;
}

void CouponEventListController::didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
  fnd::log("cell被点击---" + std::to_string(path.item()));
}

// Must run before another screen asks the router for the events page. The goods screen is
// registered by name instead of by a route.
void registerCouponEventScreens() {
  Router::implement<CouponEventListRoute>([](const CouponEventListRoute&) -> std::shared_ptr<ui::ViewController> {
    return ui::make<CouponEventListController>();
  });
  ScreenRegistry::registerScreen<CouponSearchGoodsController>("CouponSearchGoodsController");
}

}  // namespace mall
