#pragma once
// The product page's body: one vertical scroll view of two parts. The upper part holds the
// picture strip (300 high, moving at half the scrolling speed), the base-info table and a 44-point
// drag hint; releasing a pull more than 44 points past its end slides to the lower part: a tab bar
// ("图文介绍", "规格参数") over the sideways-paged sub-pages. A sub-page pulled down (or the lower area
// pulled down more than 44 points) slides back. DragScrollView is the general two-part drag view
// with three hooks; GoodsDetailScrollView fills its parts with the product's views.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/notification_center.h"
#include "kit/DragIndicateView.h"
#include "kit/QEV_SegmentView.h"
#include "product/GDS_BaseInfoView.h"
#include "product/SGCI_BaseCtr.h"
#include "product/SGImgShowView.h"
#include "product/SingleGoodsModule.h"
#include "ui/scroll_view.h"

namespace mall {

class SingleGoodsCtr;

class DragScrollView : public ui::View, public ui::ScrollViewDelegate {
 public:
  explicit DragScrollView(ui::Rect frame = {}) : ui::View(frame) {}

  float moveMaxLimit = 44;  // a released pull past this offset switches to the lower part
  std::int32_t state = 0;   // 0 upper part shown, 1 lower part shown
  std::shared_ptr<ui::ScrollView> scrollView, downScroll;
  std::shared_ptr<ui::View> upIndicateView, barView, downIndicateView;
  std::shared_ptr<DragIndicateView> upIndicate;

  // Builds the scroll view, the hint, the bar strip and the lower area, then upStateMethod.
  virtual void configComplete();
  virtual void upStateMethod() {}
  virtual void downStateMethod() {}
  virtual void initBarView() {}
  // Slides back to the upper part.
  void scrollToUpPart();

  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

 protected:
  void initUpIndicateView();
  // The lower part's content height C, and the places that follow it.
  void layoutForContentHeight(double contentHeight);
};

class GoodsDetailScrollView : public DragScrollView {
 public:
  static std::shared_ptr<GoodsDetailScrollView> initWithFrame(ui::Rect frame, const std::shared_ptr<SingleGoodsCtr>& parent,
                                                              std::shared_ptr<SingleGoodsData> goods);
  explicit GoodsDetailScrollView(ui::Rect frame = {}) : DragScrollView(frame) {}
  ~GoodsDetailScrollView() override;

  std::vector<std::string> segmentTitles;
  std::vector<std::shared_ptr<SGCI_BaseCtr>> categoryCtrArray;
  std::shared_ptr<QEV_SegmentView> segmentView;
  std::shared_ptr<SGImgShowView> imgShowView;
  std::shared_ptr<GDS_BaseInfoView> baseInfoView;
  std::shared_ptr<ui::ScrollView> goodDetailScroll;
  std::int32_t scrollIndex = 0;
  std::weak_ptr<SingleGoodsCtr> parentCtr;
  std::shared_ptr<SingleGoodsData> singleGoodsObj;

  void setSegmentTitles(std::vector<std::string> titles) { segmentTitles = std::move(titles); }
  void setCategoryCtrArray(std::vector<std::shared_ptr<SGCI_BaseCtr>> pages) { categoryCtrArray = std::move(pages); }

  void configComplete() override;
  // Builds the upper part once.
  void upStateMethod() override;
  // Shows the tab strip and the lower area and the current tab's page its data.
  void downStateMethod() override;
  // The base-info table's new height ({"height": text}).
  void mmmm(const fnd::Notification& notification);
  void indexChanged(std::int32_t index);
  void scrollDetailView();

  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
};

}  // namespace mall
