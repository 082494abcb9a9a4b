#pragma once
// "优惠券活动": the coupon events the member can claim from, one card per event. A card's claim
// state sends a claim within the member's limit; its see-goods control opens what the coupon
// applies to (the goods page, the category list, or the Home tab for a store-wide coupon).
#include <memory>
#include <string>

#include "coupon/CouponEventGoodsController.h"
#include "coupon/CouponEventModel.h"
#include "foundation/lifetime.h"
#include "services/refresh_header.h"
#include "kit/BaseViewController.h"
#include "ui/collection_view.h"
#include "ui/controls.h"

namespace mall {

class CouponEventARowStyleCell;

// How a card reports its taps to the page.
class CouponStatusDelegate {
 public:
  virtual ~CouponStatusDelegate() = default;
  virtual void statusLabelTape(CouponEventARowStyleCell& cell) = 0;  // claim
  virtual void seeGoods(CouponEventARowStyleCell& cell) = 0;
};

// The text of a card whose claiming opens later: "<first piece>天" while days remain, else
// "距离开抢<rest>". A piece shorter than four characters, one not numeric after them, or no rest to
// show leaves `remainingTime` as it came.
std::string couponEventCountdownText(const std::string& remainingTime);

class CouponEventARowStyleCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kIdentifier = "CouponEventARowStyleCell";
  static constexpr const char* kGoneText = "已抢光";
  static constexpr const char* kClaimText = "立即领取";

  CouponEventARowStyleCell();
  // Fills the card: the scope's look, threshold, period of use, value and claim state.
  void setModel(const CouponEventListModel& event);
  void statusButtonAction();
  void seeGoodsButtonAction();

  std::weak_ptr<CouponStatusDelegate> statusDelegate;
  std::shared_ptr<ui::ImageView> backImage;
  std::shared_ptr<ui::Label> couponType, suffixText, condition, useDate, yuan, price;
  std::shared_ptr<ui::View> circleBack;
  std::shared_ptr<ui::Label> status;
  std::shared_ptr<ui::Button> statusButton;
  std::shared_ptr<ui::Label> SeeGoodsLab;
  std::shared_ptr<ui::Button> seeGoodsButton, seeGoodsBigBut;
};

// Pushes the product list of a category (the bottom bar hidden): the goods of a category-limited
// coupon or coupon event.
void pushCategoryGoods(ui::NavigationController& navigation, const std::string& categoryId);

class CouponEventListController : public BaseViewController,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegate,
                                  public CouponStatusDelegate {
 public:
  static constexpr const char* kTitle = "优惠券活动";
  static constexpr const char* kEmptyText = "暂无优惠券活动";

  void viewDidLoad() override;
  // Loads the events; `showSpinner` for the first load, which any answer ends.
  void requestCouponList(bool showSpinner);

  void statusLabelTape(CouponEventARowStyleCell& cell) override;
  void seeGoods(CouponEventARowStyleCell& cell) override;

  int numberOfItemsInSection(ui::CollectionView&, int) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&, ui::IndexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath) override;

  // Places two goods panels in the scroll view, below the cards (nothing in the app calls it).
  void createGoodsView();
  // Empties the list, builds the (empty) data source and ends the pull-to-refresh header when
  // there is one (nothing in the app calls it, and the page has no header).
  void refreshData();
  void createDataSource() {}

  // Whether a claim is on its way (taps on claim states are ignored until it answers).
  bool isClaiming() const { return claiming_; }

  CouponEventList listDataArray;
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::CollectionView> collectionView;
  // The child goods panel: nothing fills it.
  std::shared_ptr<CouponEventGoodsController> goodsController;
  std::shared_ptr<sdk::RefreshHeader> refreshHeader;  // none is made

 private:
  // The event of a card, found by the card's position; null for a card not in the list.
  std::shared_ptr<CouponEventListModel> eventOfCell(const CouponEventARowStyleCell& cell) const;
  fnd::Subscription list_;
  bool claiming_ = false;  // a claim is on its way (it goes on when the page is left)
};

void registerCouponEventScreens();

}  // namespace mall
