/*
 * Lays out a goods panel from top to bottom: a banner, a sideways scrolling strip of fixed-size
 * items and a page control. The heights are constants, so a parent can ask panelHeight for the
 * space before the panel's view exists. The panel is both data source and delegate of its strip;
 * scrolling comes back through scrollViewDidScroll, which moves the page control.
 */
#include "coupon/CouponEventGoodsController.h"

#include <cmath>

#include "ui/application.h"

namespace mall {

namespace {
constexpr double kItemSpacing = 10;
// The item height plus the section inset above and below: 150 + 20 = 170.
constexpr double kStripHeight = CouponEventHomeGoodsCell::kHeight + 2 * kItemSpacing;
constexpr double kPageControlHeight = 20;
}  // namespace

CouponEventHomeGoodsCell::CouponEventHomeGoodsCell() {
  setFrame(ui::Rect(0, 0, kWidth, kHeight));
  // The picture is a square of 110; the name follows at 114 and the price at 132, which ends
  // exactly at the item's height of 150.
  goodsImage = ui::make<ui::ImageView>(ui::Rect(0, 0, kWidth, kWidth));
  goodsName = ui::make<ui::Label>(ui::Rect(0, kWidth + 4, kWidth, 18));
  goodsName->setFont(ui::Font::systemFont(13));
  goodsPrice = ui::make<ui::Label>(ui::Rect(0, kWidth + 22, kWidth, 18));
  goodsPrice->setFont(ui::Font::systemFont(13));
  goodsPrice->setTextColor(ui::Color::rgb255(254, 107, 67));
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{goodsImage, goodsName, goodsPrice})
    contentView().addSubview(v);
}

// Comes to 100 + 170 + 20 = 290. The frames in viewDidLoad use the same constants, so a part added
// there must be counted here too.
double CouponEventGoodsController::panelHeight() { return kBannerHeight + kStripHeight + kPageControlHeight; }

void CouponEventGoodsController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const double width = ui::Screen::main().bounds().width();
  view()->setFrame(ui::Rect(0, 0, width, panelHeight()));
  view()->setBackgroundColor(ui::Color::whiteColor());
  bannerView = ui::make<ui::ImageView>(ui::Rect(0, 0, width, kBannerHeight));
  bannerView->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  view()->addSubview(bannerView);

  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->scrollDirection = ui::ScrollDirection::Horizontal;
  layout->itemSize = ui::Size(CouponEventHomeGoodsCell::kWidth, CouponEventHomeGoodsCell::kHeight);
  layout->minimumLineSpacing = kItemSpacing;
  layout->sectionInset = ui::EdgeInsets(kItemSpacing, kItemSpacing, kItemSpacing, kItemSpacing);
  collectionView = ui::make<ui::CollectionView>(ui::Rect(0, kBannerHeight, width, kStripHeight), layout);
  collectionView->setBackgroundColor(ui::Color::whiteColor());
  collectionView->pagingEnabled = true;
  // The class must be registered under the identifier that cellForItemAtIndexPath asks for.
  collectionView->registerClass<CouponEventHomeGoodsCell>(CouponEventHomeGoodsCell::kIdentifier);
  auto self = this->self<CouponEventGoodsController>();
  collectionView->setDataSource(self);
  collectionView->setDelegate(self);
  view()->addSubview(collectionView);

  // As many pages as the strip is screens wide.
  const double stripWidth =
      kItemSpacing + kItemCount * (CouponEventHomeGoodsCell::kWidth + kItemSpacing);
  pageControl = ui::make<ui::PageControl>(ui::Rect(0, kBannerHeight + kStripHeight, width, kPageControlHeight));
  // The strip is 10 + 12 * 120 = 1450 wide; on a 375-wide screen that is 3.87 screens, rounded up
  // to 4 pages.
  pageControl->setNumberOfPages(static_cast<int>(std::ceil(stripWidth / width)));
  pageControl->setCurrentPage(0);
  pageControl->pageIndicatorTintColor = ui::Color::rgb255(220, 220, 220);
  pageControl->currentPageIndicatorTintColor = ui::Color::rgb255(254, 107, 67);
  view()->addSubview(pageControl);
}

std::shared_ptr<ui::CollectionViewCell> CouponEventGoodsController::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                           ui::IndexPath path) {
  return view.dequeueReusableCellWithReuseIdentifier(CouponEventHomeGoodsCell::kIdentifier, path);
}

void CouponEventGoodsController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The strip gets its delegate before the page control is made, so a scroll may arrive early; a
  // zero width would make the division below meaningless.
  if (!pageControl || scrollView.bounds().width() <= 0) return;
  // Rounds to the nearest page: at a width of 375 the dot changes once the offset passes 187.5.
  pageControl->setCurrentPage(static_cast<int>(std::lround(scrollView.contentOffset().x / scrollView.bounds().width())));
}

}  // namespace mall
