#pragma once
// "使用优惠劵": the checkout's coupon chooser. Its opener hands over the order's coupon map, the
// index of the coupon applied now and a choice block; the page shows the usable and unusable
// coupons in two counted tabs and forwards every tick and untick of the usable list to the
// opener. "使用规则" shows the coupon rules.
#include <memory>

#include "checkout/CouponTabs.h"
#include "coupon/CouponModel.h"
#include "coupon/SegmentScrollView.h"
#include "foundation/value.h"
#include "ui/view_controller.h"

namespace mall {

class UseCouponViewController : public ui::ViewController {
 public:
  static constexpr const char* kTitle = "使用优惠劵";
  static constexpr const char* kUsableTitle = "可用优惠卷";
  static constexpr const char* kUnusableTitle = "不可用优惠卷";

  // Set before the map: the coupon to show ticked (−1 for none).
  void setSelectedCouponTag(long index) { selectedCouponTag = index; }
  // Keeps the map and builds the whole page from it.
  void setDataDic(fnd::Value map);
  void setChoosedCoupon(CouponChoiceBlock block) { choosedCoupon = std::move(block); }

  void viewDidLoad() override;
  // The two lists from the map; a missing or non-array list is empty.
  void configData();
  void setUpUI();
  void addnavigationBarBtn();
  void CouponBack();
  void ruleBtnClick();

  std::shared_ptr<UseCouponVc> useCouponVc();
  std::shared_ptr<UnUseCouponVc> unUseCouponVc();
  const std::shared_ptr<SegmentScrollView>& segmentView() const { return segment_; }

  fnd::Value dataDic = fnd::Value::object();
  long selectedCouponTag = -1;
  CouponChoiceBlock choosedCoupon;

 private:
  std::shared_ptr<UseCouponVc> useCouponVc_;
  std::shared_ptr<UnUseCouponVc> unUseCouponVc_;
  std::shared_ptr<SegmentScrollView> segment_;
};

// Registers the chooser under its class name; parameters as CouponChooser names them.
void registerCouponChooser();

}  // namespace mall
