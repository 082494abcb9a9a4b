#pragma once
// The table view, plain or grouped. It asks its data source and delegate like the platform:
// on reload (at the next layout, or at once when asked for its rows) the number of sections,
// the rows of each, every row height, header and footer heights (and titles where no height is
// given); a cell only when its row comes into the visible bounds, a header or footer view only
// when it does. Rows leaving the bounds park their cells for reuse; a reloaded row that is
// still visible gets its own cell back from dequeue.
//
// Inserting and deleting rows or sections checks the data source's new counts against the
// old ones and throws InconsistencyError on a mismatch (the table keeps its old state).
// Sections inserted after the last one, or rows after the last row of their sections, are the
// only ones asked for their heights (with the touched sections' headers and footers): a list that
// grows page by page costs what each page holds.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/reuse.h"
#include "ui/scroll_view.h"

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };

class TableViewCell : public View {
 public:
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});

  TableViewCellStyle cellStyle() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseId_; }
  void setReuseIdentifier(std::string id) { reuseId_ = std::move(id); }
  // Where a cell's own subviews go.
  View& contentView() const { return *content_; }
  const std::shared_ptr<View>& contentViewPtr() const { return content_; }
  // Made on first use and laid out by the style; empty ones show nothing.
  const std::shared_ptr<Label>& textLabel();
  const std::shared_ptr<Label>& detailTextLabel();
  const std::shared_ptr<ImageView>& imageView();

  TableViewCellAccessoryType accessoryType = TableViewCellAccessoryType::None;
  void setAccessoryView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Default;
  EdgeInsets separatorInset{0, 15, 0, 0};
  std::shared_ptr<View> selectedBackgroundView;

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated = false);
  // Called before dequeue hands the cell out again.
  virtual void prepareForReuse() {}

  // The table showing the cell (nullptr while parked).
  TableView* tableView() const;

  void layoutSubviews() override;
  void touchesBegan(const Touches& t) override;
  void touchesEnded(const Touches& t) override;
  void touchesCancelled(const Touches& t) override;
  bool isTappable() const override;
  std::string_view kindName() const override { return "Cell"; }
  std::optional<std::string> renderText() const override;

 private:
  TableViewCellStyle style_;
  std::string reuseId_;
  std::shared_ptr<View> content_;
  std::shared_ptr<Label> text_, detail_;
  std::shared_ptr<ImageView> image_;
  std::shared_ptr<View> accessoryView_;
  bool selected_ = false, highlighted_ = false, editing_ = false;
};

class TableViewHeaderFooterView : public View {
 public:
  explicit TableViewHeaderFooterView(std::string reuseIdentifier = {});
  const std::string& reuseIdentifier() const { return reuseId_; }
  void setReuseIdentifier(std::string id) { reuseId_ = std::move(id); }
  View& contentView() const { return *content_; }
  const std::shared_ptr<Label>& textLabel();
  const std::shared_ptr<Label>& detailTextLabel();
  virtual void prepareForReuse() {}
  void layoutSubviews() override;
  std::string_view kindName() const override { return "Header"; }

 private:
  std::string reuseId_;
  std::shared_ptr<View> content_;
  std::shared_ptr<Label> text_, detail_;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView&) { return 1; }
  virtual int numberOfRowsInSection(TableView&, int section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath) = 0;
  virtual std::optional<std::string> titleForHeaderInSection(TableView&, int) { return std::nullopt; }
  virtual std::optional<std::string> titleForFooterInSection(TableView&, int) { return std::nullopt; }
  virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
  virtual int sectionForSectionIndexTitle(TableView&, const std::string&, int index) { return index; }
  // Rows are not editable unless the data source says so (a screen offering swipe-to-delete
  // answers true here and handles commitEditingStyle).
  virtual bool canEditRowAtIndexPath(TableView&, IndexPath) { return false; }
  virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, IndexPath) {}
};

// Heights: nothing means "not answered" (the table's own heights apply).
class TableViewDelegate : public virtual ScrollViewDelegate {
 public:
  virtual std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
  virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
  virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
  virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int) { return nullptr; }
  virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
  virtual void didEndDisplayingCell(TableView&, TableViewCell&, IndexPath) {}
  virtual bool shouldHighlightRowAtIndexPath(TableView&, IndexPath) { return true; }
  virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
  virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) {}
  virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, IndexPath) {
    return TableViewCellEditingStyle::Delete;
  }
  virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, IndexPath) {
    return std::nullopt;
  }
  virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, IndexPath) {}
};

class TableView : public ScrollView {
 public:
  explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;

  TableViewStyle style() const { return style_; }
  void setDataSource(std::weak_ptr<TableViewDataSource> d);
  void setDelegate(std::weak_ptr<TableViewDelegate> d);
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const override { return delegate_.lock(); }

  double rowHeight = 44;
  double estimatedRowHeight = 0;
  // Negative: the style's default.
  double sectionHeaderHeight = -1, sectionFooterHeight = -1;
  TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::SingleLine;
  std::optional<Color> separatorColor;
  EdgeInsets separatorInset{0, 15, 0, 0};
  bool allowsSelection = true, allowsSelectionDuringEditing = false, allowsMultipleSelection = false;
  std::shared_ptr<View> backgroundView;
  std::optional<Color> sectionIndexColor, sectionIndexBackgroundColor;

  // --- Cells by identifier ---
  using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& identifier)>;
  void registerCell(const std::string& identifier, CellFactory factory);
  template <class T>
  void registerClass(const std::string& identifier) {
    registerCell(identifier, [](const std::string& id) { return make<T>(TableViewCellStyle::Default, id); });
  }
  // The first top-level view of the nib, which must be a cell.
  void registerNib(const std::string& nibName, const std::string& identifier);
  // A parked cell, or nullptr.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // A parked cell, else a registered one; throws std::logic_error when none is registered.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier, IndexPath path);
  using HeaderFactory = std::function<std::shared_ptr<TableViewHeaderFooterView>(const std::string& identifier)>;
  void registerHeaderFooter(const std::string& identifier, HeaderFactory factory);
  template <class T>
  void registerHeaderFooterClass(const std::string& identifier) {
    registerHeaderFooter(identifier, [](const std::string& id) { return make<T>(id); });
  }
  std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(
      const std::string& identifier);

  // --- Data ---
  void reloadData();
  void reloadSections(const std::vector<int>& sections, TableViewRowAnimation = TableViewRowAnimation::Automatic);
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                              TableViewRowAnimation = TableViewRowAnimation::Automatic);
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                              TableViewRowAnimation = TableViewRowAnimation::Automatic);
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                              TableViewRowAnimation = TableViewRowAnimation::Automatic);
  void insertSections(const std::vector<int>& sections, TableViewRowAnimation = TableViewRowAnimation::Automatic);
  void deleteSections(const std::vector<int>& sections, TableViewRowAnimation = TableViewRowAnimation::Automatic);
  // Updates between these are checked and applied together at endUpdates.
  void beginUpdates();
  void endUpdates();
  int numberOfSections();
  int numberOfRowsInSection(int section);
  const std::vector<std::string>& sectionIndexTitles();

  // --- Geometry (content coordinates) ---
  Rect rectForSection(int section);
  Rect rectForRowAtIndexPath(IndexPath path);
  Rect rectForHeaderInSection(int section);
  Rect rectForFooterInSection(int section);
  std::optional<IndexPath> indexPathForRowAtPoint(Point p);
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  void scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated);
  void setTableHeaderView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& tableHeaderView() const { return headerView_; }
  void setTableFooterView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& tableFooterView() const { return footerView_; }

  // --- What is on screen (laid out first) ---
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  // The visible cell of a row, else nullptr.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath path);
  // The visible header / footer view of a section, else nullptr.
  std::shared_ptr<View> headerViewForSection(int section);
  std::shared_ptr<View> footerViewForSection(int section);

  // --- Selection ---
  std::optional<IndexPath> indexPathForSelectedRow() const;
  std::vector<IndexPath> indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }
  // From code: no delegate calls.
  void selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position);
  void deselectRowAtIndexPath(IndexPath path, bool animated);
  // What a user's tap on a row does: highlight if allowed, select, tell the delegate. The row
  // is scrolled into view first. False when the row cannot be selected.
  bool userSelectRow(IndexPath path);

  // --- Editing ---
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated = false);
  // A user's swipe on a row: the delete confirmation's title when the row offers deletion. The
  // confirmation shows as a button at the row's right end until it is pressed, the table is
  // dragged or tapped, or its rows reload. A finger swiping a row to the left (the table's own pan)
  // comes here; one swiping to the right closes the confirmation.
  std::optional<std::string> swipeToDelete(IndexPath path);
  // Presses the confirmation shown by swipeToDelete (commitEditingStyle with Delete).
  bool confirmDelete();
  // The confirmation button while it shows, else nullptr.
  std::shared_ptr<Button> deleteConfirmationButton() const;

  void layoutSubviews() override;
  std::string_view kindName() const override { return "Table"; }
  // Top to bottom, each section's header, its rows, its footer (a header floating over the rows
  // still reads before them); any other subview by its top.
  std::vector<std::size_t> readingOrder(const std::vector<const View*>& shown) const override;
  bool readsInDrawingOrder() const override { return false; }

 private:
  friend class TableViewCell;
  struct Section {
    int rows = 0;
    double headerHeight = 0, footerHeight = 0;
    std::optional<std::string> headerTitle, footerTitle;
    bool headerTitleAsked = false, footerTitleAsked = false;
    std::vector<double> rowY;  // rows + 1 offsets from the section's top (after the header)
    double top = 0;            // the section's top in content coordinates
    double height() const { return headerHeight + rowY.back() + footerHeight; }
  };
  struct Update {
    std::set<int> insertedSections, deletedSections, reloadedSections;
    std::set<IndexPath> insertedRows, deletedRows, reloadedRows;
    bool any() const;
  };

  void ensureData();
  void loadData();
  void measureSection(int s);
  void measureHeaderAndFooter(int s);
  void measureRows(int s);
  bool appendSections(const Update& u);
  bool appendRows(const Update& u);
  void placeSectionsFrom(std::size_t first);
  void takeAwayHeaderFooter(const std::shared_ptr<View>& v);
  // The range [first, last) of the sections that reach from minY to maxY (content coordinates).
  std::pair<std::size_t, std::size_t> sectionsWithin(double minY, double maxY) const;
  void computeGeometry();
  double defaultHeaderHeight(int section, bool hasTitle) const;
  double defaultFooterHeight(bool hasTitle) const;
  void park(std::shared_ptr<TableViewCell> cell, IndexPath path);
  void parkAllVisible();
  void commit(Update u);
  void materialise();
  std::shared_ptr<View> makeHeaderFooter(int section, bool header);

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  std::vector<Section> sections_;
  std::vector<std::string> indexTitles_;
  bool needsReload_ = true;
  bool loading_ = false;
  std::optional<IndexPath> asking_;  // the row whose cell is being asked for
  OnScreen<TableViewCell> visible_;
  std::map<int, std::shared_ptr<View>> headers_, footers_;
  ReuseQueue<TableViewCell> cells_;
  ReuseQueue<TableViewHeaderFooterView> headerQueue_;
  std::shared_ptr<View> headerView_, footerView_;
  std::set<IndexPath> selected_;
  int updateDepth_ = 0;
  Update pending_;
  bool editing_ = false;
  std::optional<IndexPath> swiped_;
  std::shared_ptr<Button> confirmation_;
  void rowSwiped(PanGestureRecognizer& pan);
  void placeConfirmation();
  void hideConfirmation();
};

}  // namespace ui
