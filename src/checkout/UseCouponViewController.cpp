/*
 * Builds the coupon chooser in one pass once the coupon map arrives: the two child lists are
 * filled first, then the navigation bar and the tabs are made from them. A choice in the usable
 * list goes through this page to the opener's block. The registered factory at the end runs the
 * setters in the order this needs.
 */
#include "checkout/UseCouponViewController.h"

#include "coupon/CouponRule.h"
#include "foundation/log.h"
#include "kit/PPHudView.h"
#include "kit/Router.h"
#include "kit/routes/CouponChooserRoute.h"
#include "ui/navigation.h"

namespace mall {

// Made on first call and then kept, so configData and setUpUI work on the same child.
std::shared_ptr<UseCouponVc> UseCouponViewController::useCouponVc() {
  if (!useCouponVc_) useCouponVc_ = ui::make<UseCouponVc>();
  return useCouponVc_;
}

std::shared_ptr<UnUseCouponVc> UseCouponViewController::unUseCouponVc() {
  if (!unUseCouponVc_) unUseCouponVc_ = ui::make<UnUseCouponVc>();
  return unUseCouponVc_;
}

void UseCouponViewController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::whiteColor());
  automaticallyAdjustsScrollViewInsets = false;
}

void UseCouponViewController::setDataDic(fnd::Value map) {
  dataDic = std::move(map);
  configData();
  setUpUI();
}

void UseCouponViewController::configData() {
  useCouponVc()->setUseCoupons(couponListOf(dataDic, "available"));
  // The tag is read only here, so it must be set before the map to show as ticked.
  useCouponVc()->setNormalSelectedCouponTag(selectedCouponTag);
  unUseCouponVc()->setUnUseCoupons(couponListOf(dataDic, "unavailable"));
}

void UseCouponViewController::setUpUI() {
  setTitle(kTitle);
  addnavigationBarBtn();
  // The page keeps the list and the list keeps this block; a strong reference would form a cycle.
  std::weak_ptr<UseCouponViewController> weak = self<UseCouponViewController>();
  useCouponVc()->setSelectedCouponBlock([weak](std::shared_ptr<CouponModel> coupon, long index) {
    auto page = weak.lock();
    // The block is looked up at each choice, so it may be set after the page is built.
    if (page && page->choosedCoupon) page->choosedCoupon(std::move(coupon), index);
  });
  addChildViewController(useCouponVc());
  addChildViewController(unUseCouponVc());
  const ui::Rect bounds = view()->bounds();
  // The tab counts are taken now, so configData must have run. The height loses the top offset:
  // 667 gives 603.
  segment_ = SegmentScrollView::initWithFrame(
      ui::Rect(0, 64, bounds.width(), bounds.height() - 64), {kUsableTitle, kUnusableTitle},
      {useCouponVc()->tableView(), unUseCouponVc()->tableView()},
      {fnd::Value(useCouponVc()->useCoupons.size()), fnd::Value(unUseCouponVc()->unUseCoupons.size())});
  view()->addSubview(segment_);
}

void UseCouponViewController::addnavigationBarBtn() {
  std::weak_ptr<UseCouponViewController> weak = self<UseCouponViewController>();
  addCouponBarButtons(
      *this,
      [weak] {
        if (auto page = weak.lock()) page->CouponBack();
      },
      [weak] {
        if (auto page = weak.lock()) page->ruleBtnClick();
      });
}

void UseCouponViewController::CouponBack() { leaveCouponPage(*this); }

void UseCouponViewController::ruleBtnClick() {
  fnd::log("优惠券使用规则...");
  CouponRule::showInKeyWindow(0);
}

void registerCouponChooser() {
  Router::implement<CouponChooserRoute>([](const CouponChooserRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<UseCouponViewController>();
    page->setSelectedCouponTag(route.selectedCouponTag);
    page->setDataDic(route.dataDic);
    if (route.choosedCoupon) page->setChoosedCoupon(route.choosedCoupon);
    return page;
  });
}

}  // namespace mall
