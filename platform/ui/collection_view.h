#pragma once
// The collection view with a flow layout, vertical or horizontal. Items come from the layout's
// item size or the delegate's; lines fill with the minimum spacing between items (a full line
// spreads its spare room between them; the last line of a section keeps the minimum); section
// insets, negative ones included, and header / footer reference sizes place the sections.
// Cells and supplementary views are registered by identifier (supplementary ones by kind too),
// reused like table cells, and made only for what lies in the visible bounds.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/reuse.h"
#include "ui/scroll_view.h"

namespace ui {

class CollectionView;

inline constexpr const char* CollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* CollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

enum class ScrollDirection { Vertical, Horizontal };

class CollectionReusableView : public View {
 public:
  explicit CollectionReusableView(Rect frame = {}) : View(frame) {}
  const std::string& reuseIdentifier() const { return reuseId_; }
  void setReuseIdentifier(std::string id) { reuseId_ = std::move(id); }
  virtual void prepareForReuse() {}

 private:
  std::string reuseId_;
};

class CollectionViewCell : public CollectionReusableView {
 public:
  explicit CollectionViewCell(Rect frame = {});
  View& contentView() const { return *content_; }
  const std::shared_ptr<View>& contentViewPtr() const { return content_; }
  std::shared_ptr<View> backgroundView, selectedBackgroundView;
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s) { selected_ = s; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h) { highlighted_ = h; }
  CollectionView* collectionView() const;
  void layoutSubviews() override;
  void touchesEnded(const Touches& t) override;
  bool isTappable() const override;
  std::string_view kindName() const override { return "Item"; }

 private:
  std::shared_ptr<View> content_;
  bool selected_ = false, highlighted_ = false;
};

class CollectionViewFlowLayout {
 public:
  ScrollDirection scrollDirection = ScrollDirection::Vertical;
  Size itemSize{50, 50};
  double minimumLineSpacing = 10;
  double minimumInteritemSpacing = 10;
  EdgeInsets sectionInset;
  Size headerReferenceSize, footerReferenceSize;
};

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
  virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, IndexPath) = 0;
  virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView&, const std::string&,
                                                                                    IndexPath) {
    return nullptr;
  }
};

// The collection delegate with the flow layout's questions; nothing means "use the layout's".
class CollectionViewDelegate : public virtual ScrollViewDelegate {
 public:
  virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, IndexPath) { return std::nullopt; }
  virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, int) { return std::nullopt; }
  virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, int) { return std::nullopt; }
  virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, int) { return std::nullopt; }
  virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, int) { return std::nullopt; }
  virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView&, int) { return std::nullopt; }
  virtual bool shouldSelectItemAtIndexPath(CollectionView&, IndexPath) { return true; }
  virtual void didSelectItemAtIndexPath(CollectionView&, IndexPath) {}
  virtual void didDeselectItemAtIndexPath(CollectionView&, IndexPath) {}
  virtual void willDisplayCell(CollectionView&, CollectionViewCell&, IndexPath) {}
};

class CollectionView : public ScrollView {
 public:
  CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout);

  CollectionViewFlowLayout& collectionViewLayout() { return *layout_; }
  void setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout);
  void setDataSource(std::weak_ptr<CollectionViewDataSource> d);
  void setDelegate(std::weak_ptr<CollectionViewDelegate> d);
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const override { return delegate_.lock(); }
  bool allowsSelection = true, allowsMultipleSelection = false;
  std::shared_ptr<View> backgroundView;

  using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const std::string& identifier)>;
  void registerCell(const std::string& identifier, CellFactory factory);
  template <class T>
  void registerClass(const std::string& identifier) {
    registerCell(identifier, [](const std::string& id) {
      auto c = make<T>();
      c->setReuseIdentifier(id);
      return c;
    });
  }
  void registerNib(const std::string& nibName, const std::string& identifier);
  using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>(const std::string& identifier)>;
  void registerSupplementary(const std::string& kind, const std::string& identifier, SupplementaryFactory factory);
  template <class T>
  void registerSupplementaryClass(const std::string& kind, const std::string& identifier) {
    registerSupplementary(kind, identifier, [](const std::string& id) {
      auto v = make<T>();
      v->setReuseIdentifier(id);
      return v;
    });
  }
  // A parked or registered cell; throws std::logic_error when the identifier is unknown.
  std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                             IndexPath path);
  std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                 const std::string& identifier,
                                                                                 IndexPath path);

  void reloadData();
  void reloadSections(const std::vector<int>& sections) {
    (void)sections;
    reloadData();
  }
  void reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths);
  int numberOfSections();
  int numberOfItemsInSection(int section);

  // Content coordinates.
  std::optional<Rect> frameForItemAtIndexPath(IndexPath path);
  std::optional<IndexPath> indexPathForItemAtPoint(Point p);
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleItems();
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(IndexPath path);
  // The visible supplementary view of that kind for a section, else nullptr.
  std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(const std::string& kind, int section);
  void scrollToItemAtIndexPath(IndexPath path, bool animated);

  std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
  void selectItemAtIndexPath(IndexPath path, bool animated);
  void deselectItemAtIndexPath(IndexPath path, bool animated);
  // A user's tap on an item: should-select, select, did-select. False when refused.
  bool userSelectItem(IndexPath path);

  void layoutSubviews() override;
  std::string_view kindName() const override { return "Collection"; }
  // Along the scrolling axis, each section's header, its items line by line, its footer; any
  // other subview by its place.
  std::vector<std::size_t> readingOrder(const std::vector<const View*>& shown) const override;
  bool readsInDrawingOrder() const override { return false; }

 private:
  struct SectionLayout {
    std::vector<Rect> items;
    std::optional<Rect> header, footer;
  };
  // Spans along the scrolling axis, in layout order, and which of them can meet a range: a
  // binary search over running bounds that stay sorted even where spans overlap (negative
  // spacing or insets), so a pass looks only at what lies near the visible area.
  class Spans {
   public:
    void clear();
    void add(double lo, double hi);
    // Completes the running bounds after the last add.
    void seal();
    // The spans [first, end) among which lie all that have hi > from and lo < to.
    std::pair<std::size_t, std::size_t> meeting(double from, double to) const;
    double lo(std::size_t i) const { return lo_[i]; }
    double hi(std::size_t i) const { return hi_[i]; }

   private:
    std::vector<double> lo_, hi_;
    std::vector<double> reach_;  // greatest hi up to each span
    std::vector<double> floor_;  // least lo from each span on
  };
  // One line of items (a row when scrolling vertically, a column when horizontally).
  struct Line {
    int section;
    std::size_t first, end;
  };
  // A section header or footer.
  struct Supplementary {
    int section;
    bool footer;
  };
  void ensureLayout();
  void computeLayout();
  void materialise();
  void materialiseSupplementary(const Rect& vis);
  double mainMin(const Rect& r) const { return vertical_ ? r.minY() : r.minX(); }
  double mainMax(const Rect& r) const { return vertical_ ? r.maxY() : r.maxX(); }
  void park(std::shared_ptr<CollectionViewCell> cell, IndexPath path);
  void parkAll();

  std::shared_ptr<CollectionViewFlowLayout> layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  std::vector<SectionLayout> sections_;
  std::vector<Line> lines_;
  Spans lineSpans_;
  std::vector<Supplementary> supplementaryPlaces_;
  Spans supplementarySpans_;
  bool vertical_ = true;
  bool needsReload_ = true, loading_ = false;
  double laidOutWidth_ = -1, laidOutHeight_ = -1;
  OnScreen<CollectionViewCell> visible_;
  std::map<std::pair<std::string, int>, std::shared_ptr<CollectionReusableView>> supplementary_;
  ReuseQueue<CollectionViewCell> cells_;
  std::map<std::string, ReuseQueue<CollectionReusableView>> supplementaryQueues_;
  std::set<IndexPath> selected_;
};

}  // namespace ui
