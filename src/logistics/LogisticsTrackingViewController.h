#pragma once
// "物流追踪": how far the delivery of an order has come. The header names the order (number and
// time), the consignee with the phone number and the address; below it the delivery stages of one
// item, each green with its time once reached, else grey. Opened from the order detail with two
// or more items, the header carries a strip of item thumbnails that switches between the items.
//
// Opened by its route (LogisticsTrackingRoute); also the scene "LogisticsTrackingViewController" of
// the storyboard "Order".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "network/LogisticsData.h"
#include "kit/BaseViewController.h"
#include "ui/collection_view.h"
#include "ui/controls.h"
#include "ui/scroll_view.h"

namespace mall {

// Whether a stage's "val" says it was reached: present, not null, "<null>", "", "0", and of an
// integer value other than 0 (-1: reached without a time).
bool logisticsStageReached(const fnd::Value& stage);
// The line image of cell `row` of `count`: lower half first, upper half last, full between.
std::string logisticsLineImage(std::size_t row, std::size_t count);

class LogisticsTrackingCollectionViewCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "LogisticsTrackingCollectionViewCell";
  explicit LogisticsTrackingCollectionViewCell(ui::Rect frame = {});
  std::shared_ptr<ui::Label> typeLabel, dateLabel;
  std::shared_ptr<ui::ImageView> pointImage, lineImage;
  fnd::Value dictionary;
  // Shows the stage: title, time (or " ") and the colours and dot of reached or not.
  void setDictionary(const fnd::Value& stage);
  void layoutSubviews() override;
};

class LogisticsTrackingCollectionHeaderView : public ui::CollectionReusableView {
 public:
  static constexpr const char* kReuseIdentifier = "LogisticsTrackingCollectionHeaderView";
  explicit LogisticsTrackingCollectionHeaderView(ui::Rect frame = {});
  std::shared_ptr<ui::Label> orderNum, orderDate, payMenLabel, payMenAdressLabel;
  std::shared_ptr<ui::View> contentView;
  double contentHeight = 0;  // the strip area's height
  void setContentHeight(double height);
  void layoutSubviews() override;
};

class LogisticsTrackingViewController : public BaseViewController,
                                        public ui::CollectionViewDataSource,
                                        public ui::CollectionViewDelegate {
 public:
  static constexpr long kItemTagBase = 100;

  // ---- Inputs ----
  std::string orderSn, cOrderSn;
  bool isOrderDetails = false;

  // ---- State ----
  std::shared_ptr<LogisticsData> data;
  std::int64_t goods = 0;
  bool addScrollView = false;
  bool butIsSelect = false;
  std::shared_ptr<ui::CollectionView> collectionView;
  std::shared_ptr<ui::ScrollView> itemStrip;

  void viewDidLoad() override;

  int numberOfSectionsInCollectionView(ui::CollectionView&) override { return 1; }
  int numberOfItemsInSection(ui::CollectionView&, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) override;
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView&,
                                                                               const std::string& kind,
                                                                               ui::IndexPath path) override;
  std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::IndexPath) override;
  std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, int) override;

  // The thumbnails of the items, one button each (tag 100 + i), into `view`.
  void addButtonsFromDataArray(ui::View& view);
  void SeeGoodsLogisticsTracking(ui::Button& button);
  void ellipsisAction();

 private:
  bool showsStrip() const;
  const OrderWorkFlows* selectedItem() const;
};

// Registers the page under its class name and as the scene of the storyboard "Order".
void registerLogisticsScreens();

}  // namespace mall
