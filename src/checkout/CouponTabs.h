#pragma once
// The two tabs of the checkout's coupon chooser: the coupons usable for the order, of which the
// shopper picks at most one, and the unusable ones, shown for information. One card a section,
// the sections apart by a gap that scrolls away with the cards.
#include <functional>
#include <memory>
#include <optional>

#include "coupon/CouponModel.h"
#include "ui/table_view_controller.h"

namespace mall {

class CouponTabTable : public ui::TableViewController {
 public:
  void viewDidLoad() override;
  int numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int>(coupons().size()); }
  int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return sectionGap(); }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int) override;
  // Keeps the top gap from sticking: the content inset follows the offset up to one gap.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  // The gap between cards: 8 points on a screen 667 high.
  static double sectionGap();

 protected:
  virtual const CouponList& coupons() const = 0;
};

class UseCouponVc : public CouponTabTable {
 public:
  // (the chosen coupon or nothing, its index or −1).
  using SelectedCouponBlock = std::function<void(std::shared_ptr<CouponModel>, long index)>;
  static constexpr const char* kChooseFirstUntickToast = "请先取消已勾选优惠卷再进行选择!";

  void setUseCoupons(CouponList coupons) { useCoupons = std::move(coupons); }
  // The coupon chosen before the chooser opened (−1 for none): marked chosen unless the index
  // is outside the list.
  void setNormalSelectedCouponTag(long index);
  void setSelectedCouponBlock(SelectedCouponBlock block) { selectedCouponBlock = std::move(block); }
  // A tap on a card's choose button (its tag is the coupon's index).
  void chooseBtnClick(ui::Button& button);

  CouponList useCoupons;
  long normalSelectedCouponTag = -1;
  std::shared_ptr<ui::Button> selectedBtn;
  SelectedCouponBlock selectedCouponBlock;

  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

 protected:
  const CouponList& coupons() const override { return useCoupons; }
};

class UnUseCouponVc : public CouponTabTable {
 public:
  void setUnUseCoupons(CouponList coupons) { unUseCoupons = std::move(coupons); }
  CouponList unUseCoupons;

  void viewDidLoad() override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

 protected:
  const CouponList& coupons() const override { return unUseCoupons; }
};

}  // namespace mall
