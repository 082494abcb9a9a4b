#pragma once
// An unfinished panel of an event's goods: a banner placeholder, a horizontal strip of twelve
// empty goods items, and a page control that follows the strip. The events page can place two of
// them (createGoodsView), but nothing in the app asks it to.
#include <memory>

#include "kit/BaseViewController.h"
#include "ui/collection_view.h"
#include "ui/controls.h"

namespace mall {

// One goods item of the strip: picture, name and price, left empty.
class CouponEventHomeGoodsCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kIdentifier = "CouponEventHomeGoodsCell";
  static constexpr double kWidth = 110, kHeight = 150;
  CouponEventHomeGoodsCell();
  std::shared_ptr<ui::ImageView> goodsImage;
  std::shared_ptr<ui::Label> goodsName, goodsPrice;
};

class CouponEventGoodsController : public BaseViewController,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegate {
 public:
  static constexpr int kItemCount = 12;
  static constexpr double kBannerHeight = 100;
  // The panel's height: banner, strip and page control.
  static double panelHeight();

  void viewDidLoad() override;
  int numberOfItemsInSection(ui::CollectionView&, int) override { return kItemCount; }
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&, ui::IndexPath) override;
  // The page control shows the page of the strip scrolled to.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  std::shared_ptr<ui::ImageView> bannerView;
  std::shared_ptr<ui::CollectionView> collectionView;
  std::shared_ptr<ui::PageControl> pageControl;
};

}  // namespace mall
