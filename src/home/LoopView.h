#pragma once
// The Home header: banner carousel, menu strip, flash-sale block, the "每日小荐" and "红人秀" strips
// and the "买手优选" bar, stacked to the screen width. Every tap goes back up through a callback.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "home/HomeModels.h"
#include "home/FlashSaleBlock.h"
#include "services/cycle_scroll_view.h"
#include "ui/collection_view.h"

namespace mall {

using HeaderItems = std::vector<std::shared_ptr<HeaderModel>>;
using HeaderItemBlock = std::function<void(const std::shared_ptr<HeaderModel>& item)>;

// A strip of header items in a horizontal collection view; each subclass gives its layout and cell.
class HomeStripView : public ui::View, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  explicit HomeStripView(ui::Rect frame) : ui::View(frame) {}
  void setDataArray(HeaderItems items);
  const HeaderItems& dataArray() const { return items_; }
  std::shared_ptr<ui::CollectionView> collection;
  std::shared_ptr<ui::Label> titleLabel;

  int numberOfItemsInSection(ui::CollectionView&, int) override { return static_cast<int>(items_.size()); }
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view, ui::IndexPath path) override;
  void didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) override;

 protected:
  // Builds the inner collection view at `frame` with `layout`, cells of type Cell under `identifier`.
  template <class Cell>
  void buildCollection(ui::Rect frame, std::shared_ptr<ui::CollectionViewFlowLayout> layout,
                       const std::string& identifier);
  virtual void tapped(std::size_t row, const std::shared_ptr<HeaderModel>& item) = 0;
  std::string identifier_;
  HeaderItems items_;
};

// A picture with a name below it; the strips' cells.
class HomeStripCell : public ui::CollectionViewCell {
 public:
  explicit HomeStripCell(ui::Rect frame = {}) : ui::CollectionViewCell(frame) {}
  virtual void configData(const HeaderModel& item) = 0;
  std::shared_ptr<ui::ImageView> imageView;
  std::shared_ptr<ui::Label> nameLabel;
};

class MCollectionViewCell : public HomeStripCell {
 public:
  explicit MCollectionViewCell(ui::Rect frame = {});
  void configData(const HeaderModel& item) override;
};

class HCollectionViewCell : public HomeStripCell {
 public:
  explicit HCollectionViewCell(ui::Rect frame = {});
  void layoutSubviews() override;
  void configData(const HeaderModel& item) override;
};

class HotCollectionViewCell : public HomeStripCell {
 public:
  explicit HotCollectionViewCell(ui::Rect frame = {});
  void layoutSubviews() override;
  void configData(const HeaderModel& item) override;
};

// The menu: a tap reports the item and sends the analytics event of its row.
class MCollectionView : public HomeStripView {
 public:
  explicit MCollectionView(ui::Rect frame);
  void currentSelectedindex(HeaderItemBlock block) { menuBlock_ = std::move(block); }

 private:
  void tapped(std::size_t row, const std::shared_ptr<HeaderModel>& item) override;
  HeaderItemBlock menuBlock_;
};

class HCollectionView : public HomeStripView {
 public:
  explicit HCollectionView(ui::Rect frame);
  void currentSelectedIndex(HeaderItemBlock block) { rBlock_ = std::move(block); }

 private:
  void tapped(std::size_t, const std::shared_ptr<HeaderModel>& item) override {
    if (rBlock_) rBlock_(item);
  }
  HeaderItemBlock rBlock_;
};

class HotCollectionView : public HomeStripView {
 public:
  explicit HotCollectionView(ui::Rect frame);
  void currentSelectedIndex(HeaderItemBlock block) { hBlock_ = std::move(block); }

 private:
  void tapped(std::size_t, const std::shared_ptr<HeaderModel>& item) override {
    if (hBlock_) hBlock_(item);
  }
  HeaderItemBlock hBlock_;
};

class LoopView : public ui::View, public sdk::CycleScrollViewDelegate {
 public:
  // The header height for the screen width (the grid's header reference height).
  static double headerHeight();
  static std::shared_ptr<LoopView> create(ui::Rect frame);
  explicit LoopView(ui::Rect frame);

  void setBannerArray(HeaderItems items);
  void setMenuArray(HeaderItems items);
  void setPromoArray(HeaderItems items);
  void setRecomendArray(HeaderItems items);
  void setHotShowArray(HeaderItems items);

  void transferEachRecomend(HeaderItemBlock block) { eachBlock_ = std::move(block); }
  void transmitCurrentSelectedIndex(HeaderItemBlock item, std::function<void(int index)> banner) {
    loopRecomendBlock_ = std::move(item);
    bannerBlock_ = std::move(banner);
  }
  void promotionSelected(std::function<void(long tag)> block) { threeBlock_ = std::move(block); }
  void cycleScrollView(sdk::CycleScrollView&, int index) override;

  HeaderItems bannerArray, menuArray, promoArray, recomendArray, hotShowArray;
  std::shared_ptr<sdk::CycleScrollView> cycleView;
  std::shared_ptr<MCollectionView> mCollectionView;
  std::shared_ptr<ThreePieceView> three;
  std::shared_ptr<HCollectionView> hCollectionView;
  std::shared_ptr<HotCollectionView> hotCollectionView;
  std::shared_ptr<ui::View> barView;

 private:
  void setUI();
  HeaderItemBlock eachBlock_, loopRecomendBlock_;
  std::function<void(int)> bannerBlock_;
  std::function<void(long)> threeBlock_;
};

}  // namespace mall
