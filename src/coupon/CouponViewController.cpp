/*
 * Loads the member's coupons each time the page appears and shows them in a segmented container.
 * An answer runs through requestMyCouponData, configData and setUpUI in that order: the lists go
 * to the three tab controllers, then a new container is built from their views and counts. The tab
 * controllers are made once and kept across reloads, while the container is replaced. The spinner
 * ends with the answer or when the page disappears, whichever comes first.
 */
#include "coupon/CouponViewController.h"

#include "coupon/CouponEventListController.h"
#include "coupon/CouponRule.h"
#include "foundation/log.h"
#include "kit/BaseViewController.h"
#include "kit/ColorExtensions.h"
#include "kit/PPHudView.h"
#include "kit/Tools.h"
#include "kit/routes/MyCouponsRoute.h"
#include "kit/Router.h"
#include "network/NetWorkTools.h"
#include "network/ServerEnvironment.h"
#include "ui/application.h"
#include "ui/bar_item.h"
#include "ui/navigation.h"

namespace mall {

// Made on first use and then kept, like the two below, so a reload refills the same controller and
// its place as a child of the page stays valid.
std::shared_ptr<UnusedVc> CouponViewController::unUsedVc() {
  if (!unused_) unused_ = ui::make<UnusedVc>();
  return unused_;
}
std::shared_ptr<OutOfDataCouponVc> CouponViewController::outOfDataVc() {
  if (!expired_) expired_ = ui::make<OutOfDataCouponVc>();
  return expired_;
}
std::shared_ptr<UsedCouponVc> CouponViewController::usedCouponVc() {
  if (!used_) used_ = ui::make<UsedCouponVc>();
  return used_;
}

void CouponViewController::viewDidLoad() {
  setTitle(kTitle);
  addnavigationBarBtn();
  view()->setBackgroundColor(ui::Color::whiteColor());
  // The container is placed by hand from y = 64 down; an automatic inset would be added on top of
  // that.
  automaticallyAdjustsScrollViewInsets = false;
}

void CouponViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  requestMyCouponData();
}

void CouponViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Its own spinner only: a page pushed over this one may have shown the spinner since.
  cover_.end();
}

void CouponViewController::addnavigationBarBtn() {
  // The closures hold the page weakly so that its own bar buttons do not keep it alive.
  std::weak_ptr<CouponViewController> weak = self<CouponViewController>();
  addCouponBarButtons(
      *this,
      [weak] {
        if (auto page = weak.lock()) page->CouponBack();
      },
      [weak] {
        if (auto page = weak.lock()) page->ruleBtnClick();
      });
  // The bar is the navigation controller's, so this colour and the hidden hairline are not
  // confined to this page.
  if (auto* navigation = navigationController()) navigation->navigationBar().barTintColor = ui::Color::rgb255(255, 255, 255);
  hiddenNavigationBarLine();
}

void CouponViewController::hiddenNavigationBarLine() {
  if (auto* navigation = navigationController()) navigation->navigationBar().hairline().setHidden(true);
}

void CouponViewController::requestMyCouponData() {
  cover_ = PPHudView::cover(navigationBarArea(*this));
  auto& tools = NetWorkTools::sharedTools();
  tools.requestSerializer = NetWorkTools::customHeader();
  // Each appearance asks anew, in place of a request still out: an answer to an earlier one may
  // come in last and predate what the member changed meanwhile (a coupon claimed on a page above).
  request_ = fnd::cancelling(tools.request(
      1, ServerEnvironment::apiUrl(kListPath), fnd::Value::object(),
      fnd::weakly(self<CouponViewController>(), [](auto page, std::optional<fnd::Value> reply,
                                                   std::optional<fnd::Error>) {
        const bool ok = reply && reply->is_object() && fnd::boolValue(reply->value("success", fnd::Value(false)));
        // A failure returns before any list is touched, so the tabs of an earlier answer stay on
        // screen.
        if (!ok) {
          page->cover_.end();
          Tools::alertWithMessage(kFailureText);
          const fnd::Value message =
              reply && reply->is_object() ? reply->value("message", fnd::Value("")) : fnd::Value("");
          fnd::log(std::string("请求数据失败!errorMessage = ") + fnd::textForm(message));
          return;
        }
        const fnd::Value& data = (*reply)["data"];
        // A `data` that is not an object becomes an empty one, which gives three empty lists and
        // counts of 0.
        page->dataDic_ = data.is_object() ? data : fnd::Value::object();
        // Has to precede setUpUI, which reads the counts from the tabs and asks the unused tab for
        // the view that this call has just dropped.
        page->configData();
        page->cover_.end();
        page->setUpUI();
      })));
}

void CouponViewController::configData() {
  unUsedVc()->setUnusedCoupons(couponListOf(dataDic_, "unusedCoupons"));
  outOfDataVc()->setExpiredCoupons(couponListOf(dataDic_, "expiredCoupons"));
  usedCouponVc()->setUsedCoupons(couponListOf(dataDic_, "usedCoupons"));
}

void CouponViewController::setUpUI() {
  std::vector<std::shared_ptr<ui::ViewController>> tabs{unUsedVc(), outOfDataVc(), usedCouponVc()};
  // The controllers outlive each reload, so only those not yet children are added; otherwise every
  // appearance would add them again.
  for (const auto& tab : tabs)
    if (tab->parentViewController() != this) addChildViewController(tab);
  // The unused tab is asked for its view, not its table, because with no coupons that view is the
  // empty state. The other two show a table even for an empty list.
  std::vector<std::shared_ptr<ui::View>> views{unUsedVc()->view(), outOfDataVc()->tableView(), usedCouponVc()->tableView()};
  const ui::Rect bounds = view()->bounds();
  // In a page 667 high the container gets 603, of which the tag bar takes 40 and each tab the
  // remaining 563.
  auto container = SegmentScrollView::initWithFrame(
      ui::Rect(0, 64, bounds.width(), bounds.height() - 64), {"未使用", "已过期", "已使用"}, views,
      {fnd::Value(unUsedVc()->unusedCoupons().size()), fnd::Value(outOfDataVc()->expiredCoupons().size()),
       fnd::Value(usedCouponVc()->usedCoupons().size())});
  // Null on the first load; later this takes away the container of the previous answer.
  if (segment_) segment_->removeFromSuperview();
  segment_ = container;
  view()->addSubview(container);
}

void CouponViewController::CouponBack() { leaveCouponPage(*this); }

void CouponViewController::ruleBtnClick() {
  fnd::log("优惠券使用规则...");
  CouponRule::showInKeyWindow(0);
}

void registerCouponScreens() {
  // The route is given a maker, not a page, so each call builds a fresh controller.
  Router::implement<MyCouponsRoute>(
      [](const MyCouponsRoute&) -> std::shared_ptr<ui::ViewController> { return ui::make<CouponViewController>(); });
  registerCouponEventScreens();
}

}  // namespace mall
