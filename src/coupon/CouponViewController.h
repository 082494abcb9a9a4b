#pragma once
// "优惠劵": the member's coupons in three tabs (not yet used, expired, used), each title with its
// count, loaded on every appearance; "使用规则" on the bar.
#include <memory>

#include "coupon/CouponStateTabs.h"
#include "coupon/SegmentScrollView.h"
#include "foundation/lifetime.h"
#include "foundation/value.h"
#include "ui/view_controller.h"

namespace mall {

class CouponViewController : public ui::ViewController {
 public:
  static constexpr const char* kTitle = "优惠劵";
  static constexpr const char* kListPath = "memberCoupon/getCouponsList.json";
  static constexpr const char* kFailureText = "请求数据失败!";

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void requestMyCouponData();
  // The three lists of `dataDic` to their tabs (a missing list is empty).
  void configData();
  // A new tab container, first tab shown, in place of the one before.
  void setUpUI();
  void addnavigationBarBtn();
  void hiddenNavigationBarLine();
  void CouponBack();
  void ruleBtnClick();

  std::shared_ptr<UnusedVc> unUsedVc();
  std::shared_ptr<OutOfDataCouponVc> outOfDataVc();
  std::shared_ptr<UsedCouponVc> usedCouponVc();
  const fnd::Value& dataDic() const { return dataDic_; }
  const std::shared_ptr<SegmentScrollView>& segmentView() const { return segment_; }

 private:
  std::shared_ptr<UnusedVc> unused_;
  std::shared_ptr<OutOfDataCouponVc> expired_;
  std::shared_ptr<UsedCouponVc> used_;
  fnd::Value dataDic_ = fnd::Value::object();
  std::shared_ptr<SegmentScrollView> segment_;
  fnd::Subscription request_;
  fnd::Subscription cover_;  // the spinner while the lists load; it goes with the page's leaving
};

void registerCouponScreens();

}  // namespace mall
