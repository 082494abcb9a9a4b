#pragma once
// The three tabs of the my-coupons page: coupons not yet used, expired and used, one card per
// coupon with a gap above each. Only the unused tab acts on a tap (a product-limited coupon opens
// its goods, a store-wide one the Home tab) and invites the member to claim more coupons, with a
// footer button, or with the empty-state view when it holds none.
#include <cstdint>
#include <functional>
#include <memory>

#include "coupon/CouponModel.h"
#include "foundation/lifetime.h"
#include "ui/controls.h"
#include "ui/table_view_controller.h"

namespace mall {

// The empty state of the unused tab: a picture, two lines of text and "去抢劵".
class NotCouponView : public ui::View {
 public:
  static constexpr const char* kText = "一张劵都没有呢\n  快去抢几张吧";
  static constexpr const char* kButtonTitle = "去抢劵";

  explicit NotCouponView(ui::Rect frame);
  void setupUI();
  // Places the picture, text and button from the view's own bottom edge.
  void configConstraint();
  void layoutSubviews() override { configConstraint(); }
  void goRushCouponClick();

  std::function<void()> rushCoupon;
  std::shared_ptr<ui::ImageView> noImageView;
  std::shared_ptr<ui::Label> textLabel;
  std::shared_ptr<ui::Button> goRushCoupon;
};

// What the three tabs share: the table's set-up, one section per coupon, the gap that scrolls
// away with the cards.
class CouponStateTab : public ui::TableViewController {
 public:
  explicit CouponStateTab(std::uint64_t cellType) : cellType_(cellType) {}

  int numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int>(coupons_.size()); }
  int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return gapHeight(); }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int) override;
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  static double gapHeight();

 protected:
  void loadView() override;
  // The table's footer view.
  virtual std::shared_ptr<ui::View> footerView();
  virtual void didSelectCoupon(const std::shared_ptr<CouponModel>& coupon);
  // Stores the list and has the table show it.
  void replaceCoupons(CouponList coupons);

  CouponList coupons_;

 private:
  std::uint64_t cellType_;
};

class UnusedVc : public CouponStateTab {
 public:
  static constexpr const char* kMoreTitle = "更多活动可以领卷享受优惠";
  static constexpr const char* kInfoPath = "memberCoupon/couponInfo.json";

  UnusedVc() : CouponStateTab(CouponCellUnused) {}
  // Stores the list and drops the current view, so that the next use makes the table, or the
  // empty-state view for no coupon.
  void setUnusedCoupons(CouponList coupons);
  const CouponList& unusedCoupons() const { return coupons_; }
  std::shared_ptr<ui::View> creatFooterView();
  void moreBtnClick();
  // Whether a coupon's goods are being fetched (taps on cards are ignored until the answer).
  bool isFetchingGoods() const { return info_.active(); }

 protected:
  void loadView() override;
  std::shared_ptr<ui::View> footerView() override { return creatFooterView(); }
  void didSelectCoupon(const std::shared_ptr<CouponModel>& coupon) override;

 private:
  void pushEventsPage();
  fnd::Subscription info_;
  fnd::Subscription infoCover_;  // the spinner while the goods come; it goes with the tab
};

class OutOfDataCouponVc : public CouponStateTab {
 public:
  OutOfDataCouponVc() : CouponStateTab(CouponCellExpired) {}
  void setExpiredCoupons(CouponList coupons) { replaceCoupons(std::move(coupons)); }
  const CouponList& expiredCoupons() const { return coupons_; }
};

class UsedCouponVc : public CouponStateTab {
 public:
  UsedCouponVc() : CouponStateTab(CouponCellUsed) {}
  void setUsedCoupons(CouponList coupons) { replaceCoupons(std::move(coupons)); }
  const CouponList& usedCoupons() const { return coupons_; }
};

}  // namespace mall
