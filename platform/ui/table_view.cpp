/*
 * Shows rows grouped in sections and keeps cell views only for rows that meet the visible bounds.
 * loadData() asks the data source and delegate for counts, titles and heights, computeGeometry()
 * turns them into section positions and a content size, and materialise() compares these with the
 * bounds to make, place or park views. A reload only sets a flag; the next layout pass or query
 * does the loading through ensureData(). Batched changes gather in pending_ until the outermost
 * endUpdates() hands them to commit(), which carries surviving cells and selections over to their
 * new paths. Parked views with an identifier wait in reuse queues.
 */
#include "ui/table_view.h"

#include <algorithm>
#include <cmath>

#include "foundation/thread_check.h"
#include "ui/render.h"
#include "ui/scene.h"

namespace ui {

namespace {
constexpr double kMargin = 15;
constexpr double kAccessoryWidth = 33;
const char* kTitleHeaderId = "ui.titleHeader";
}  // namespace

// --- TableViewCell ---

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseId_(std::move(reuseIdentifier)) {
  content_ = make<View>(bounds());
  addSubview(content_);
  setBackgroundColor(Color::whiteColor());
}

const std::shared_ptr<Label>& TableViewCell::textLabel() {
  // The label is made on first request, so a cell that never asks for one has none and
  // layoutSubviews() has to allow for null. A new label has no frame yet, hence the layout
  // request.
  if (!text_) {
    text_ = make<Label>();
    text_->setFont(Font::systemFont(17));
    content_->addSubview(text_);
    setNeedsLayout();
  }
  return text_;
}

const std::shared_ptr<Label>& TableViewCell::detailTextLabel() {
  if (!detail_) {
    detail_ = make<Label>();
    bool subtitle = style_ == TableViewCellStyle::Subtitle;
    detail_->setFont(Font::systemFont(subtitle ? 12 : 17));
    if (!subtitle) detail_->setTextColor(Color::white(0.56));
    // In the default style the label exists but stays hidden, and layoutSubviews() counts a hidden
    // detail label as having no size.
    detail_->setHidden(style_ == TableViewCellStyle::Default);
    content_->addSubview(detail_);
    setNeedsLayout();
  }
  return detail_;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView() {
  if (!image_) {
    image_ = make<ImageView>();
    // Index 0 puts the image behind labels that were added earlier.
    content_->insertSubview(image_, 0);
    setNeedsLayout();
  }
  return image_;
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
  // The old view may have been moved to another parent meanwhile; it is removed only if it still
  // belongs to this cell.
  if (accessoryView_ && accessoryView_->superview() == this) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(v);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableViewCell::setSelected(bool s, bool) { selected_ = s; }
void TableViewCell::setHighlighted(bool h, bool) { highlighted_ = h; }
void TableViewCell::setEditing(bool e, bool) {
  editing_ = e;
  setNeedsLayout();
}

// Works only while the cell is a direct subview of the table. A parked cell has no superview and
// gets null, so it ignores taps.
TableView* TableViewCell::tableView() const { return dynamic_cast<TableView*>(superview()); }

void TableViewCell::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  bool accessory = accessoryView_ || accessoryType != TableViewCellAccessoryType::None;
  // Any accessory narrows the content. At a width of 320 the content is 287 wide, and without an
  // image the text starts at x = 15 and has 287 - 15 - 15 = 257 to use.
  double contentW = accessory ? w - kAccessoryWidth : w;
  content_->setFrame({0, 0, contentW, h});
  if (accessoryView_) {
    Rect f = accessoryView_->frame();
    accessoryView_->setFrame({w - kMargin - f.width(), (h - f.height()) / 2, f.width(), f.height()});
  }
  double x = kMargin;
  if (image_ && image_->image()) {
    Size s = image_->image()->size();
    image_->setFrame({kMargin, (h - s.height) / 2, s.width, s.height});
    // An image 40 wide moves the text start from 15 to 15 + 40 + 15 = 70.
    x += s.width + kMargin;
  }
  double avail = std::max(0.0, contentW - x - kMargin);
  Size ts = text_ ? text_->sizeThatFits({avail, 0}) : Size{};
  Size ds = detail_ && !detail_->isHidden() ? detail_->sizeThatFits({avail, 0}) : Size{};
  switch (style_) {
    case TableViewCellStyle::Default:
      if (text_) text_->setFrame({x, 0, avail, h});
      break;
    case TableViewCellStyle::Value1:
      // The detail text takes its measured width at the right and the title gets what is left,
      // less a gap of 8. With 257 available and a detail 60 wide, the title is at most 189 wide;
      // the clamp to zero covers a detail that fills the row.
      if (detail_) detail_->setFrame({contentW - kMargin - ds.width, 0, ds.width, h});
      if (text_) text_->setFrame({x, 0, std::max(0.0, std::min(ts.width, avail - ds.width - 8)), h});
      break;
    case TableViewCellStyle::Value2:
      // The title has a fixed column of 67 and the detail starts 73 further on, which leaves a gap
      // of 6 between them.
      if (text_) text_->setFrame({x, 0, 67, h});
      if (detail_) detail_->setFrame({x + 73, 0, std::max(0.0, avail - 73), h});
      break;
    case TableViewCellStyle::Subtitle: {
      // The two lines are centred as one block. In a cell 44 high with lines of 20 and 15, the
      // title starts at 4.5 and the detail at 24.5. A label that is missing counts as zero high.
      double top = (h - ts.height - ds.height) / 2;
      if (text_) text_->setFrame({x, top, avail, ts.height});
      if (detail_) detail_->setFrame({x, top + ts.height, avail, ds.height});
      break;
    }
  }
}

bool TableViewCell::isTappable() const {
  TableView* t = tableView();
  // While the table is editing, both selection flags must be on. userSelectRow() applies the same
  // condition.
  return t && t->allowsSelection && (!t->isEditing() || t->allowsSelectionDuringEditing);
}

std::optional<std::string> TableViewCell::renderText() const {
  std::string s;
  switch (accessoryType) {
    case TableViewCellAccessoryType::DisclosureIndicator:
      s = ">";
      break;
    case TableViewCellAccessoryType::Checkmark:
      s = "\xE2\x9C\x93";
      break;
    case TableViewCellAccessoryType::DetailDisclosureButton:
      s = "(i) >";
      break;
    case TableViewCellAccessoryType::DetailButton:
      s = "(i)";
      break;
    case TableViewCellAccessoryType::None:
      break;
  }
  if (selected_) s += s.empty() ? "(selected)" : " (selected)";
  if (s.empty()) return std::nullopt;
  return s;
}

void TableViewCell::touchesBegan(const Touches&) {}

void TableViewCell::touchesEnded(const Touches& t) {
  TableView* table = tableView();
  // The touch has to end inside the cell, so sliding off before lifting selects nothing.
  if (!table || t.empty() || !bounds().contains(t.front().locationInView(this))) return;
  // Goes through the table, so that a tap follows the same selection rules and delegate calls as
  // any other use of userSelectRow().
  if (auto path = table->indexPathForCell(*this)) table->userSelectRow(*path);
}

void TableViewCell::touchesCancelled(const Touches&) { setHighlighted(false); }

// --- TableViewHeaderFooterView ---

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 22)), reuseId_(std::move(reuseIdentifier)) {
  content_ = make<View>(bounds());
  addSubview(content_);
}

const std::shared_ptr<Label>& TableViewHeaderFooterView::textLabel() {
  if (!text_) {
    text_ = make<Label>();
    text_->setFont(Font::systemFont(14));
    content_->addSubview(text_);
  }
  return text_;
}

const std::shared_ptr<Label>& TableViewHeaderFooterView::detailTextLabel() {
  if (!detail_) {
    detail_ = make<Label>();
    detail_->setFont(Font::systemFont(12));
    content_->addSubview(detail_);
  }
  return detail_;
}

void TableViewHeaderFooterView::layoutSubviews() {
  content_->setFrame(bounds());
  if (text_) text_->setFrame({kMargin, 0, std::max(0.0, bounds().width() - 2 * kMargin), bounds().height()});
}

// --- TableView ---

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgba(0.94, 0.94, 0.96) : Color::whiteColor());
  // Section titles given as plain text are shown in this kind of view. Registering it here lets
  // makeHeaderFooter() dequeue one without any setup by the table's user.
  registerHeaderFooter(kTitleHeaderId, [](const std::string& id) { return make<TableViewHeaderFooterView>(id); });
  // The table's own pan, which the table owns, also tells a sideways swipe over a row.
  panGestureRecognizer()->addTarget([this](GestureRecognizer& g) { rowSwiped(static_cast<PanGestureRecognizer&>(g)); });
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
  dataSource_ = std::move(d);
  reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
  delegate_ = std::move(d);
  // Row heights and header views come from the delegate too, so changing it discards as much as
  // changing the data source does.
  reloadData();
}

void TableView::registerCell(const std::string& identifier, CellFactory factory) {
  cells_.registerFactory(identifier, std::move(factory));
}

void TableView::registerNib(const std::string& nibName, const std::string& identifier) {
  registerCell(identifier, [nibName](const std::string& id) -> std::shared_ptr<TableViewCell> {
    auto views = Nib::loadNibNamed(nibName);
    auto cell = views.empty() ? nullptr : std::dynamic_pointer_cast<TableViewCell>(views.front());
    // Thrown when a cell is first made from the nib, not when the nib is registered, because the
    // factory loads it only then.
    if (!cell) throw std::logic_error("nib " + nibName + " has no cell at its top");
    cell->setReuseIdentifier(id);
    return cell;
  });
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  // asking_ holds the row materialise() is asking for and is empty otherwise, so the queue learns
  // the path although the caller gave none. A null result means the queue had nothing to give and
  // the caller has to make a cell.
  auto cell = cells_.take(identifier, asking_);
  if (cell) cell->prepareForReuse();
  return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                            IndexPath path) {
  return cells_.dequeueForPath(identifier, path);
}

void TableView::registerHeaderFooter(const std::string& identifier, HeaderFactory factory) {
  headerQueue_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterViewWithIdentifier(
    const std::string& identifier) {
  // A waiting view is taken first so that it can be told it is reused. A view made by the factory
  // below skips that call.
  if (auto v = headerQueue_.take(identifier, std::nullopt)) {
    v->prepareForReuse();
    return v;
  }
  return headerQueue_.dequeueOrMake(identifier, std::nullopt);
}

// --- Data ---

double TableView::defaultHeaderHeight(int, bool hasTitle) const {
  // A negative sectionHeaderHeight counts as unset. In the plain style an unset height gives 22
  // with a title and 0 without one, while a set height of 30 gives 30 either way. The grouped
  // style gives 18 when unset, title or not.
  if (style_ == TableViewStyle::Plain)
    return hasTitle ? (sectionHeaderHeight >= 0 ? sectionHeaderHeight : 22) : std::max(0.0, sectionHeaderHeight);
  return sectionHeaderHeight >= 0 ? sectionHeaderHeight : 18;
}

double TableView::defaultFooterHeight(bool hasTitle) const {
  if (style_ == TableViewStyle::Plain)
    return hasTitle ? (sectionFooterHeight >= 0 ? sectionFooterHeight : 22) : std::max(0.0, sectionFooterHeight);
  return sectionFooterHeight >= 0 ? sectionFooterHeight : 18;
}

void TableView::loadData() {
  // A callback may call reloadData() and then query the table. This flag keeps ensureData() from
  // starting a second load that would clear sections_ while the loops below still run over it.
  loading_ = true;
  sections_.clear();
  indexTitles_.clear();
  auto ds = dataSource();
  auto d = delegate();
  if (ds) {
    // Negative counts, of sections or of rows, are taken as zero.
    int n = std::max(0, ds->numberOfSectionsInTableView(*this));
    for (int s = 0; s < n; ++s) {
      Section sec;
      sec.rows = std::max(0, ds->numberOfRowsInSection(*this, s));
      sections_.push_back(sec);
    }
    // Runs after all row counts are stored, so a height callback that asks the table for the row
    // count of a later section gets the right answer.
    for (int s = 0; s < n; ++s) measureSection(s);
    indexTitles_ = ds->sectionIndexTitlesForTableView(*this);
  }
  loading_ = false;
  computeGeometry();
}

// The heights of section s (its row count already taken).
void TableView::measureSection(int s) {
  measureHeaderAndFooter(s);
  // rowY holds running offsets from the first row's top, with one entry more than there are rows.
  // Heights 44, 44 and 60 give 0, 44, 88, 148: row r spans rowY[r] to rowY[r + 1], and back() is
  // the height of all rows.
  sections_[static_cast<std::size_t>(s)].rowY.assign(1, 0);
  measureRows(s);
}

// The header and footer heights of section s (and their titles where no height is given).
void TableView::measureHeaderAndFooter(int s) {
  auto ds = dataSource();
  auto d = delegate();
  Section& sec = sections_[static_cast<std::size_t>(s)];
  // A height from the delegate wins and the title is then not fetched here; makeHeaderFooter()
  // asks for it once the header is needed. Otherwise the title must be known now, because the
  // default height can depend on it. The callers make sure that there is a data source.
  auto hh = d ? d->heightForHeaderInSection(*this, s) : std::nullopt;
  sec.headerTitleAsked = false;
  if (!hh) {
    sec.headerTitle = ds->titleForHeaderInSection(*this, s);
    sec.headerTitleAsked = true;
    hh = defaultHeaderHeight(s, sec.headerTitle.has_value());
  }
  auto fh = d ? d->heightForFooterInSection(*this, s) : std::nullopt;
  sec.footerTitleAsked = false;
  if (!fh) {
    sec.footerTitle = ds->titleForFooterInSection(*this, s);
    sec.footerTitleAsked = true;
    fh = defaultFooterHeight(sec.footerTitle.has_value());
  }
  sec.headerHeight = std::max(0.0, *hh);
  sec.footerHeight = std::max(0.0, *fh);
}

// The heights of section s's rows past those already measured.
void TableView::measureRows(int s) {
  auto d = delegate();
  Section& sec = sections_[static_cast<std::size_t>(s)];
  // The number of offsets less one is the number of rows already measured. A fresh section starts
  // at row 0, and one with 20 measured rows holds 21 offsets and continues at row 20.
  for (int r = static_cast<int>(sec.rowY.size()) - 1; r < sec.rows; ++r) {
    auto rh = d ? d->heightForRowAtIndexPath(*this, {s, r}) : std::nullopt;
    // Clamping to zero keeps the offsets from ever decreasing, which the binary searches over rowY
    // rely on.
    sec.rowY.push_back(sec.rowY.back() + std::max(0.0, rh.value_or(rowHeight)));
  }
}

// Sections inserted after the last one, and nothing else: only they are asked for and placed, so
// that a list growing page by page costs what the page holds. False when the update is another.
bool TableView::appendSections(const Update& u) {
  auto ds = dataSource();
  const int oldN = static_cast<int>(sections_.size());
  // The numbers are in order, so the first, the last and the count together show that there is no
  // gap: with 3 old sections, inserting 3 and 4 passes, while 4 alone fails. The data source must
  // report the matching total as well. Tables with index titles take the full path, since this one
  // does not refresh them.
  if (!ds || u.insertedSections.empty() || !u.deletedSections.empty() || !u.reloadedSections.empty() ||
      !u.insertedRows.empty() || !u.deletedRows.empty() || !u.reloadedRows.empty() ||
      *u.insertedSections.begin() != oldN || *u.insertedSections.rbegin() != oldN + static_cast<int>(u.insertedSections.size()) - 1 ||
      ds->numberOfSectionsInTableView(*this) != oldN + static_cast<int>(u.insertedSections.size()) ||
      !ds->sectionIndexTitlesForTableView(*this).empty() || !indexTitles_.empty())
    return false;
  for (int s : u.insertedSections) {
    Section sec;
    sec.rows = std::max(0, ds->numberOfRowsInSection(*this, s));
    sections_.push_back(std::move(sec));
    measureSection(s);
  }
  // Sections before oldN keep their tops; only the new ones and the table footer are placed.
  placeSectionsFrom(static_cast<std::size_t>(oldN));
  setNeedsLayout();
  layoutIfNeeded();
  return true;
}

// Rows inserted after the last row of their sections, and nothing else: only the new rows are
// asked for their heights (the touched sections' headers and footers are asked again), and the
// sections below move down, so that a list growing page by page in one section costs what the
// page holds. False when the update is another or the counts do not add up (the full update then
// reports it).
bool TableView::appendRows(const Update& u) {
  auto ds = dataSource();
  const int n = static_cast<int>(sections_.size());
  if (!ds || u.insertedRows.empty() || !u.insertedSections.empty() || !u.deletedSections.empty() ||
      !u.reloadedSections.empty() || !u.deletedRows.empty() || !u.reloadedRows.empty() ||
      ds->numberOfSectionsInTableView(*this) != n || !ds->sectionIndexTitlesForTableView(*this).empty() ||
      !indexTitles_.empty())
    return false;
  // Inserted rows per section; each section's must run on from its last row.
  std::map<int, int> added;
  for (const IndexPath& p : u.insertedRows) {
    if (p.section < 0 || p.section >= n) return false;
    int& count = added[p.section];
    // Paths arrive in order, so a section of 10 rows accepts 10 and then 11. A lone 11, or a 4 in
    // the middle, sends the update to the full path.
    if (p.row != sections_[static_cast<std::size_t>(p.section)].rows + count) return false;
    ++count;
  }
  for (int s = 0; s < n; ++s) {
    auto it = added.find(s);
    // Untouched sections are checked too. Nothing has been changed up to here, so returning false
    // leaves the table as it was for the full update.
    const int want = sections_[static_cast<std::size_t>(s)].rows + (it == added.end() ? 0 : it->second);
    if (ds->numberOfRowsInSection(*this, s) != want) return false;
  }
  for (const auto& [s, count] : added) {
    sections_[static_cast<std::size_t>(s)].rows += count;
    measureHeaderAndFooter(s);
    measureRows(s);
    // The headers and footers on show were built from the earlier answers. Taking them away makes
    // the next layout build them from the ones just fetched.
    for (auto* shown : {&headers_, &footers_})
      if (auto it = shown->find(s); it != shown->end()) {
        takeAwayHeaderFooter(it->second);
        shown->erase(it);
      }
  }
  // The map is ordered by section, so its first key is the topmost section that grew; those above
  // it do not move.
  placeSectionsFrom(static_cast<std::size_t>(added.begin()->first));
  setNeedsLayout();
  layoutIfNeeded();
  return true;
}

// Places the sections from `first` on below the one before it, then the table footer, and sets the
// content size.
void TableView::placeSectionsFrom(std::size_t first) {
  // Starts at the bottom of the section before, or for section 0 at the bottom of the table header
  // view, or at zero if there is none. It needs the tops of the earlier sections to be right
  // already.
  double y = first > 0 ? sections_[first - 1].top + sections_[first - 1].height()
                       : (headerView_ ? headerView_->frame().height() : 0);
  for (std::size_t s = first; s < sections_.size(); ++s) {
    sections_[s].top = y;
    y += sections_[s].height();
  }
  const double w = bounds().width();
  if (footerView_) {
    footerView_->setFrame({0, y, w, footerView_->frame().height()});
    y += footerView_->frame().height();
  }
  setContentSize({w, y});
}

void TableView::computeGeometry() {
  if (headerView_) headerView_->setFrame({0, 0, bounds().width(), headerView_->frame().height()});
  for (auto& sec : sections_)
    if (sec.rowY.empty()) sec.rowY.assign(1, 0);
  placeSectionsFrom(0);
}

void TableView::ensureData() {
  // The flag is cleared before loading, so queries made by callbacks do not start over, while a
  // reloadData() made by a callback sets it again and leads to another load later.
  if (needsReload_ && !loading_) {
    needsReload_ = false;
    loadData();
  }
}

void TableView::park(std::shared_ptr<TableViewCell> cell, IndexPath path) {
  // The delegate hears of it while the cell is still in the table, so it can still look at the
  // cell's place there.
  if (auto d = delegate()) d->didEndDisplayingCell(*this, *cell, path);
  cell->removeFromSuperview();
  cell->setHighlighted(false);
  // A cell without an identifier is not queued; it goes away when its last holder lets go.
  if (!cell->reuseIdentifier().empty()) cells_.put(cell->reuseIdentifier(), cell, path);
}

void TableView::parkAllVisible() {
  // Moved out first, because park() calls the delegate, which may query or change the table while
  // this loop runs.
  auto cells = std::move(visible_);
  visible_.clear();
  for (auto& [path, cell] : cells) park(cell, path);
  for (auto* m : {&headers_, &footers_}) {
    for (auto& [s, v] : *m) takeAwayHeaderFooter(v);
    m->clear();
  }
}

// A shown header or footer view leaves the table; one of its own kind waits for reuse.
void TableView::takeAwayHeaderFooter(const std::shared_ptr<View>& v) {
  v->removeFromSuperview();
  if (auto hf = std::dynamic_pointer_cast<TableViewHeaderFooterView>(v); hf && !hf->reuseIdentifier().empty())
    headerQueue_.put(hf->reuseIdentifier(), hf, std::nullopt);
}

// Asks the data source nothing, so several calls in a row cost one load. The selected paths are
// kept, and cells made afterwards at those paths are shown selected.
void TableView::reloadData() {
  FND_CHECK_MAIN_THREAD();
  hideConfirmation();
  parkAllVisible();
  needsReload_ = true;
  setNeedsLayout();
}

int TableView::numberOfSections() {
  ensureData();
  return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
  ensureData();
  // A section out of range has zero rows, which lets callers check a row number with this call
  // alone.
  return section >= 0 && section < static_cast<int>(sections_.size())
             ? sections_[static_cast<std::size_t>(section)].rows
             : 0;
}

const std::vector<std::string>& TableView::sectionIndexTitles() {
  ensureData();
  return indexTitles_;
}

// --- Updates ---

bool TableView::Update::any() const {
  return !insertedSections.empty() || !deletedSections.empty() || !reloadedSections.empty() || !insertedRows.empty() ||
         !deletedRows.empty() || !reloadedRows.empty();
}

void TableView::beginUpdates() { ++updateDepth_; }

void TableView::endUpdates() {
  // A call without a matching beginUpdates() is ignored, so the depth cannot drop below zero.
  if (updateDepth_ == 0) return;
  if (--updateDepth_ == 0) {
    // pending_ is emptied before the commit, so changes requested by callbacks during it collect
    // in a fresh batch.
    Update u = std::move(pending_);
    pending_ = {};
    commit(std::move(u));
  }
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
  // A call on its own raises the depth to 1 and commits at once. Inside an open batch the depth
  // goes from 1 to 2 and back, so the paths just join that batch. The other insert, delete and
  // reload calls work the same way.
  beginUpdates();
  pending_.insertedRows.insert(paths.begin(), paths.end());
  endUpdates();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
  beginUpdates();
  pending_.deletedRows.insert(paths.begin(), paths.end());
  endUpdates();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
  beginUpdates();
  pending_.reloadedRows.insert(paths.begin(), paths.end());
  endUpdates();
}

void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation) {
  beginUpdates();
  pending_.insertedSections.insert(sections.begin(), sections.end());
  endUpdates();
}

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation) {
  beginUpdates();
  pending_.deletedSections.insert(sections.begin(), sections.end());
  endUpdates();
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation) {
  beginUpdates();
  pending_.reloadedSections.insert(sections.begin(), sections.end());
  endUpdates();
}

namespace {
// The k-th index in [0, n) not in `skip` (the survivors of one side of an update), or -1.
int nthKept(int k, int n, const std::function<bool(int)>& skip) {
  // With n = 5 and index 1 skipped, the kept indexes are 0, 2, 3 and 4, so k = 2 gives 3.
  for (int i = 0; i < n; ++i) {
    if (skip(i)) continue;
    if (k-- == 0) return i;
  }
  return -1;
}
// Counts the kept indexes before i: with index 1 skipped, i = 3 gives 2. Taking this rank on one
// side of an update and nthKept() on the other maps an index across it.
int rankKept(int i, const std::function<bool(int)>& skip) {
  int k = 0;
  for (int j = 0; j < i; ++j)
    if (!skip(j)) ++k;
  return k;
}
std::string countError(const std::string& what, int index, int now, int before, int added, int removed) {
  // A negative index leaves out the section, as the message about the section count needs.
  return "Invalid update: invalid number of " + what + (index >= 0 ? " in section " + std::to_string(index) : "") +
         ". The number contained after the update (" + std::to_string(now) +
         ") must be equal to the number before the update (" + std::to_string(before) + "), plus " +
         std::to_string(added) + " inserted, minus " + std::to_string(removed) + " deleted.";
}
}  // namespace

void TableView::commit(Update u) {
  if (!u.any()) return;
  if (needsReload_) {
    // Nothing shown yet: the update is a load.
    setNeedsLayout();
    return;
  }
  // Each of the two quick paths checks the whole update before changing anything, so a refusal by
  // both still leaves the old state for the work below.
  if (appendSections(u) || appendRows(u)) return;
  auto keep = shared();
  // Needed twice: to check the new counts against the old ones, and to restore the table if they
  // do not add up.
  auto old = sections_;
  loadData();
  const int oldN = static_cast<int>(old.size()), newN = static_cast<int>(sections_.size());
  auto sectionDeleted = [&](int s) { return u.deletedSections.count(s) != 0; };
  auto sectionInserted = [&](int s) { return u.insertedSections.count(s) != 0; };
  auto fail = [&](const std::string& message) {
    // The cells on show still belong to the old sections, so these and their geometry are put back
    // before throwing.
    sections_ = old;
    computeGeometry();
    throw InconsistencyError(message);
  };
  int added = static_cast<int>(u.insertedSections.size()), removed = static_cast<int>(u.deletedSections.size());
  if (newN != oldN + added - removed) fail(countError("sections", -1, newN, oldN, added, removed));
  for (int ns = 0; ns < newN; ++ns) {
    if (sectionInserted(ns)) continue;
    // Finds the old section with the same rank among the survivors. If section 0 of 3 was deleted,
    // new section 0 is old section 1. Deleted rows are then counted by the old number and inserted
    // rows by the new one.
    int os = nthKept(rankKept(ns, sectionInserted), oldN, sectionDeleted);
    int ins = static_cast<int>(
        std::count_if(u.insertedRows.begin(), u.insertedRows.end(), [&](auto& p) { return p.section == ns; }));
    int del = static_cast<int>(
        std::count_if(u.deletedRows.begin(), u.deletedRows.end(), [&](auto& p) { return p.section == os; }));
    int before = old[static_cast<std::size_t>(os)].rows, now = sections_[static_cast<std::size_t>(ns)].rows;
    if (now != before + ins - del) fail(countError("rows", ns, now, before, ins, del));
  }
  // Cells keep their rows where they moved; deleted and reloaded rows give theirs back.
  auto mapPath = [&](IndexPath p) -> std::optional<IndexPath> {
    if (sectionDeleted(p.section) || u.reloadedSections.count(p.section)) return std::nullopt;
    if (u.deletedRows.count(p) || u.reloadedRows.count(p)) return std::nullopt;
    int ns = nthKept(rankKept(p.section, sectionDeleted), newN, sectionInserted);
    if (ns < 0) return std::nullopt;
    auto rowDeleted = [&](int r) { return u.deletedRows.count({p.section, r}) != 0; };
    auto rowInserted = [&](int r) { return u.insertedRows.count({ns, r}) != 0; };
    // With 5 rows, deleting row 1 and inserting a new row 0, old row 3 is third among the kept
    // rows. The new places not taken by the insertion are 1, 2, 3 and 4, so the third gives row 3
    // again.
    int nr = nthKept(rankKept(p.row, rowDeleted), sections_[static_cast<std::size_t>(ns)].rows, rowInserted);
    if (nr < 0) return std::nullopt;
    return IndexPath{ns, nr};
  };
  auto cells = std::move(visible_);
  visible_.clear();
  for (auto& [path, cell] : cells) {
    // A surviving cell stays in the table under its new path without the data source being asked
    // for it; materialise() corrects its frame.
    if (auto np = mapPath(path)) visible_[*np] = cell;
    else park(cell, path);
  }
  // The selection follows the rows to their new paths. Rows that were deleted or reloaded drop out
  // of it.
  std::set<IndexPath> sel;
  for (auto& p : selected_)
    if (auto np = mapPath(p)) sel.insert(*np);
  selected_ = std::move(sel);
  for (auto* m : {&headers_, &footers_}) {
    // Section numbers may have shifted and titles changed, so all of these views are dropped and
    // the layout below makes the needed ones again.
    for (auto& [s, v] : *m) v->removeFromSuperview();
    m->clear();
  }
  setNeedsLayout();
  layoutIfNeeded();
}

// --- Geometry ---

Rect TableView::rectForSection(int section) {
  ensureData();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
  auto& sec = sections_[static_cast<std::size_t>(section)];
  return {0, sec.top, bounds().width(), sec.height()};
}

Rect TableView::rectForRowAtIndexPath(IndexPath p) {
  ensureData();
  if (p.section < 0 || p.section >= static_cast<int>(sections_.size())) return {};
  auto& sec = sections_[static_cast<std::size_t>(p.section)];
  if (p.row < 0 || p.row >= sec.rows) return {};
  auto r = static_cast<std::size_t>(p.row);
  // With a section top of 100, a header of 22 and offsets 0, 44, 88, row 1 starts at 100 + 22 + 44
  // = 166 and is 44 high.
  return {0, sec.top + sec.headerHeight + sec.rowY[r], bounds().width(), sec.rowY[r + 1] - sec.rowY[r]};
}

Rect TableView::rectForHeaderInSection(int section) {
  Rect s = rectForSection(section);
  // An unknown section gives an empty rectangle, so the index used below is known to be in range.
  // The result is the header's resting place, not where it floats while scrolling.
  if (s.isEmpty()) return {};
  return {0, s.y(), s.width(), sections_[static_cast<std::size_t>(section)].headerHeight};
}

Rect TableView::rectForFooterInSection(int section) {
  Rect s = rectForSection(section);
  if (s.isEmpty()) return {};
  double h = sections_[static_cast<std::size_t>(section)].footerHeight;
  return {0, s.maxY() - h, s.width(), h};
}

std::pair<std::size_t, std::size_t> TableView::sectionsWithin(double minY, double maxY) const {
  // Binary search works here because heights are never negative, so section bottoms never
  // decrease. A section that only touches the range, ending at minY or starting at maxY, is left
  // out. The result is a half-open pair, with both numbers equal when nothing lies in the range.
  const auto first = std::partition_point(sections_.begin(), sections_.end(),
                                          [&](const Section& sec) { return sec.top + sec.height() <= minY; });
  auto last = first;
  while (last != sections_.end() && last->top < maxY) ++last;
  return {static_cast<std::size_t>(first - sections_.begin()), static_cast<std::size_t>(last - sections_.begin())};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
  ensureData();
  // A range one point high finds the section at the point and perhaps one starting just below it;
  // the check of y decides between them.
  const auto [from, to] = sectionsWithin(p.y, p.y + 1);
  for (std::size_t s = from; s < to; ++s) {
    auto& sec = sections_[s];
    double y = p.y - sec.top - sec.headerHeight;
    // Below zero the point is in the header, and past the last offset it is in the footer. Neither
    // is a row.
    if (y < 0 || y >= sec.rowY.back()) continue;
    // Finds the first offset greater than y, and the row is the one before it. With offsets 0, 44,
    // 88 and y = 50 that is offset 88 at index 2, so row 1. Rows of zero height are passed over.
    auto it = std::upper_bound(sec.rowY.begin(), sec.rowY.end(), y);
    return IndexPath{static_cast<int>(s), static_cast<int>(it - sec.rowY.begin()) - 1};
  }
  return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const { return visible_.pathOf(cell); }

void TableView::scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated) {
  Rect r = rectForRowAtIndexPath(path);
  // A missing row and a row of zero height both have an empty rectangle; the row count tells them
  // apart, so only the missing one is refused.
  if (r.isEmpty() && r.y() == 0 && numberOfRowsInSection(path.section) <= path.row) return;
  const double h = bounds().height(), top = contentInset().top, bottom = contentInset().bottom;
  double y = contentOffset().y;
  switch (position) {
    case TableViewScrollPosition::Top:
      y = r.y() - top;
      break;
    case TableViewScrollPosition::Middle:
      y = r.midY() - h / 2;
      break;
    case TableViewScrollPosition::Bottom:
      // Lines the row's bottom up with the edge above the bottom inset. For a row ending at 1000
      // in a table 480 high with an inset of 49, the offset is 569.
      y = r.maxY() - h + bottom;
      break;
    case TableViewScrollPosition::None:
      // Moves as little as possible: a row above the visible part goes to its top, one below goes
      // to its bottom, and a row fully in view leaves the offset alone.
      if (r.y() < y + top) y = r.y() - top;
      else if (r.maxY() > y + h - bottom) y = r.maxY() - h + bottom;
      break;
  }
  setContentOffset(clampedOffset({contentOffset().x, y}), animated);
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
  if (headerView_) headerView_->removeFromSuperview();
  headerView_ = std::move(v);
  if (headerView_) addSubview(headerView_);
  // While a load is pending there is nothing to compute yet, since loadData() ends with the same
  // call.
  if (!needsReload_) computeGeometry();
  setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
  if (footerView_) footerView_->removeFromSuperview();
  footerView_ = std::move(v);
  if (footerView_) addSubview(footerView_);
  if (!needsReload_) computeGeometry();
  setNeedsLayout();
}

// --- Materialising ---

std::shared_ptr<View> TableView::makeHeaderFooter(int section, bool header) {
  auto d = delegate();
  auto ds = dataSource();
  auto v =
      d ? (header ? d->viewForHeaderInSection(*this, section) : d->viewForFooterInSection(*this, section)) : nullptr;
  if (v) return v;
  auto& sec = sections_[static_cast<std::size_t>(section)];
  bool& asked = header ? sec.headerTitleAsked : sec.footerTitleAsked;
  auto& title = header ? sec.headerTitle : sec.footerTitle;
  // Reached when the delegate gave the height, so the title was not needed for measuring. The
  // answer is kept until the section is measured again.
  if (!asked && ds) {
    title = header ? ds->titleForHeaderInSection(*this, section) : ds->titleForFooterInSection(*this, section);
    asked = true;
  }
  // Without a view or a title nothing is shown, but the section keeps the height it was given.
  if (!title) return nullptr;
  auto hf = dequeueReusableHeaderFooterViewWithIdentifier(kTitleHeaderId);
  hf->textLabel()->setText(*title);
  hf->setBackgroundColor(style_ == TableViewStyle::Plain ? Color::white(0.97) : Color::clearColor());
  return hf;
}

void TableView::materialise() {
  auto ds = dataSource();
  const Rect vis = bounds();
  const double w = vis.width();
  std::vector<std::pair<IndexPath, Rect>> wanted;
  // Sections lie in order: only those from the first reaching into the bounds are looked at, so
  // that a table of many sections lays out in the time of what it shows.
  const auto [from, to] = sectionsWithin(vis.minY(), vis.maxY());
  for (std::size_t s = from; s < to; ++s) {
    auto& sec = sections_[s];
    if (sec.top + sec.height() <= vis.minY() || sec.top >= vis.maxY()) continue;
    double rowsTop = sec.top + sec.headerHeight;
    // Finds the row at the top edge. At 50 points into the rows with offsets 0, 44, 88 the search
    // stops at index 2, so the loop starts at row 1. When the edge is still above the rows the
    // result would be -1, which the clamp turns into 0.
    auto first = std::upper_bound(sec.rowY.begin(), sec.rowY.end(), vis.minY() - rowsTop);
    for (auto r = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, first - sec.rowY.begin() - 1));
         r + 1 < sec.rowY.size(); ++r) {
      Rect rect(0, rowsTop + sec.rowY[r], w, sec.rowY[r + 1] - sec.rowY[r]);
      // Rows lie in order, so none after this one can be in view.
      if (rect.minY() >= vis.maxY()) break;
      if (rect.intersects(vis)) wanted.push_back({{static_cast<int>(s), static_cast<int>(r)}, rect});
    }
  }
  // Rows that left the bounds are parked before new cells are asked for, so the data source can
  // reuse their cells in the loop below.
  visible_.keepOnly(wanted, [&](auto cell, IndexPath path) { park(cell, path); });
  auto d = delegate();
  for (auto& [path, rect] : wanted) {
    auto found = visible_.find(path);
    std::shared_ptr<TableViewCell> cell;
    if (found != visible_.end()) {
      cell = found->second;
    } else {
      if (!ds) break;
      // Set only for the length of the call, so that a dequeue without a path knows which row it
      // serves.
      asking_ = path;
      cell = ds->cellForRowAtIndexPath(*this, path);
      asking_.reset();
      // If the data source returns no cell, a blank one takes the row's place, since the code
      // below needs a view.
      if (!cell) cell = make<TableViewCell>();
      insertSubview(cell, 0);
      // A reused cell can still carry the state of its former row, so selection and editing are
      // set from the table's own state.
      cell->setSelected(selected_.count(path) != 0);
      if (cell->isEditing() != editing_) cell->setEditing(editing_);
      visible_[path] = cell;
      if (d) d->willDisplayCell(*this, *cell, path);
    }
    if (!(cell->frame() == rect)) cell->setFrame(rect);
  }
  // Cells lie under headers and footers, in row order.
  visible_.stackInOrder(*this, backgroundView && backgroundView->superview() == this ? 1 : 0);
  // Headers float at the top of their section in the plain style; footers stay in place.
  for (int pass = 0; pass < 2; ++pass) {
    bool header = pass == 0;
    auto& shown = header ? headers_ : footers_;
    // The sections in the bounds, and those whose views are shown (to take them away).
    std::set<std::size_t> candidates;
    for (std::size_t s = from; s < to; ++s) candidates.insert(s);
    // A section that has scrolled away is outside the range above but may still have a view on
    // show, and has to be visited for that view to be removed.
    for (const auto& [section, view] : shown) candidates.insert(static_cast<std::size_t>(section));
    for (std::size_t s : candidates) {
      if (s >= sections_.size()) continue;
      auto& sec = sections_[s];
      int section = static_cast<int>(s);
      double h = header ? sec.headerHeight : sec.footerHeight;
      Rect rect;
      if (header) {
        double y = sec.top;
        // The header sticks to the top of the visible part but never passes the end of its rows.
        // For a section at 100, 500 high, with no footer, no inset and a header of 22, scrolling
        // to 300 puts it at 300, while scrolling to 590 holds it at 578, so the next section
        // appears to push it out.
        if (style_ == TableViewStyle::Plain)
          y = std::max(sec.top,
                       std::min(vis.minY() + contentInset().top, sec.top + sec.height() - sec.footerHeight - h));
        rect = {0, y, w, h};
      } else {
        rect = {0, sec.top + sec.height() - h, w, h};
      }
      bool wantedHere = h > 0 && rect.intersects(vis);
      auto it = shown.find(section);
      if (!wantedHere) {
        if (it != shown.end()) {
          takeAwayHeaderFooter(it->second);
          shown.erase(it);
        }
        continue;
      }
      if (it == shown.end()) {
        auto v = makeHeaderFooter(section, header);
        // Nothing is recorded for a section without a view, so the delegate is asked again on the
        // next layout pass.
        if (!v) continue;
        addSubview(v);
        it = shown.emplace(section, v).first;
      }
      if (!(it->second->frame() == rect)) it->second->setFrame(rect);
    }
  }
}

void TableView::layoutSubviews() {
  ensureData();
  // A new width, as after a rotation, stretches the table header and footer and resets the content
  // size. Row heights are not asked for again.
  if (contentSize().width != bounds().width()) computeGeometry();
  if (backgroundView) {
    if (backgroundView->superview() != this) insertSubview(backgroundView, 0);
    // Using the bounds, whose origin moves with the scroll offset, keeps the background still
    // while the rows move over it.
    backgroundView->setFrame(bounds());
  }
  materialise();
  // Comes after materialise(), because the cell of the swiped row may have just appeared or gone.
  placeConfirmation();
}

// Hands each view's top and kind to orderByPlace(). A header counts at the top of its section
// instead of its frame: if it floats at 300 in a section starting at 100, it is placed at 100,
// ahead of the rows it covers.
std::vector<std::size_t> TableView::readingOrder(const std::vector<const View*>& shown) const {
  auto sectionOf = [](const std::map<int, std::shared_ptr<View>>& views, const View* v) {
    auto it = std::find_if(views.begin(), views.end(), [&](const auto& entry) { return entry.second.get() == v; });
    return it == views.end() ? -1 : it->first;
  };
  std::vector<std::pair<double, int>> places;
  places.reserve(shown.size());
  for (const View* v : shown) {
    std::pair<double, int> place{v->frame().minY(), kOtherPlace};
    if (dynamic_cast<const TableViewCell*>(v)) {
      place.second = kItemPlace;
    } else if (int s = sectionOf(headers_, v); s >= 0 && s < static_cast<int>(sections_.size())) {
      place = {sections_[static_cast<std::size_t>(s)].top, kHeaderPlace};  // where it stands when not floating
    } else if (sectionOf(footers_, v) >= 0) {
      place.second = kFooterPlace;
    }
    places.push_back(place);
  }
  return orderByPlace(places);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  // Pending layout runs first, so the answer fits the current data and scroll position. The
  // lookups below do the same.
  layoutIfNeeded();
  return visible_.views();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  layoutIfNeeded();
  return visible_.paths();
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath path) {
  layoutIfNeeded();
  return visible_.at(path);
}

std::shared_ptr<View> TableView::headerViewForSection(int section) {
  layoutIfNeeded();
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) {
  layoutIfNeeded();
  auto it = footers_.find(section);
  return it == footers_.end() ? nullptr : it->second;
}

// --- Selection ---

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  // With several rows selected this is the first in path order, not the one selected last.
  return *selected_.begin();
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position) {
  // A null path clears the selection even when several rows may be selected. Deselecting erases
  // from selected_, so the loop runs over a copy. The delegate is not told of changes made from
  // code.
  if (!allowsMultipleSelection || !path)
    for (auto& p : std::set<IndexPath>(selected_)) deselectRowAtIndexPath(p, animated);
  if (!path) return;
  selected_.insert(*path);
  if (auto it = visible_.find(*path); it != visible_.end()) it->second->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*path, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool animated) {
  selected_.erase(path);
  if (auto it = visible_.find(path); it != visible_.end()) {
    it->second->setSelected(false, animated);
    it->second->setHighlighted(false, animated);
  }
}

bool TableView::userSelectRow(IndexPath path) {
  // numberOfSections() also loads pending data, so the path is checked against current counts.
  if (path.section < 0 || path.section >= numberOfSections() || path.row < 0 ||
      path.row >= numberOfRowsInSection(path.section))
    return false;
  if (!allowsSelection || (editing_ && !allowsSelectionDuringEditing)) return false;
  if (confirmation_) {  // a tap while a row shows its delete confirmation only closes it
    hideConfirmation();
    return false;
  }
  auto keep = shared();  // the delegate may close the screen
  // Brings the row into view and lays out, so that its cell exists before the delegate is asked
  // and the selection is drawn.
  scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
  layoutIfNeeded();
  auto d = delegate();
  if (d && !d->shouldHighlightRowAtIndexPath(*this, path)) return false;
  // In multiple selection a second tap on a row deselects it.
  if (allowsMultipleSelection && selected_.count(path)) {
    deselectRowAtIndexPath(path, false);
    if (d) d->didDeselectRowAtIndexPath(*this, path);
    return true;
  }
  if (!allowsMultipleSelection)
    for (auto& p : std::set<IndexPath>(selected_))
      if (p != path) {
        deselectRowAtIndexPath(p, false);
        if (d) d->didDeselectRowAtIndexPath(*this, p);
      }
  selected_.insert(path);
  if (auto it = visible_.find(path); it != visible_.end()) it->second->setSelected(true);
  if (d) d->didSelectRowAtIndexPath(*this, path);
  return true;
}

// --- Editing ---

void TableView::setEditing(bool editing, bool animated) {
  editing_ = editing;
  hideConfirmation();
  // Only cells on show are changed here; materialise() brings others into line as they appear.
  for (auto& [p, c] : visible_) c->setEditing(editing, animated);
}

// Returns the title of the button it shows, or nothing if the row does not exist or may not be
// deleted. The data source must allow editing, and the delegate, if there is one, must answer with
// the delete style.
std::optional<std::string> TableView::swipeToDelete(IndexPath path) {
  auto ds = dataSource();
  if (!ds || path.section >= numberOfSections() || path.row >= numberOfRowsInSection(path.section)) return std::nullopt;
  if (!ds->canEditRowAtIndexPath(*this, path)) return std::nullopt;
  auto d = delegate();
  if (d && d->editingStyleForRowAtIndexPath(*this, path) != TableViewCellEditingStyle::Delete) return std::nullopt;
  auto title = d ? d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, path) : std::nullopt;
  // Must come before swiped_ is set, since it clears that path as well.
  hideConfirmation();
  swiped_ = path;
  confirmation_ = make<Button>(ButtonType::Custom);
  confirmation_->setTitle(title.value_or("删除"), ControlState::Normal);
  confirmation_->setTitleColor(Color::whiteColor(), ControlState::Normal);
  confirmation_->setBackgroundColor(Color::redColor());
  confirmation_->addTarget(
      this, [this](Control&) { confirmDelete(); }, ControlEvent::TouchUpInside);
  placeConfirmation();
  return title.value_or("删除");
}

std::shared_ptr<Button> TableView::deleteConfirmationButton() const { return confirmation_; }

// The confirmation sits at the right end of its row's cell, over the row's content; while the row
// is off screen it waits, unshown.
void TableView::placeConfirmation() {
  if (!confirmation_ || !swiped_) return;
  auto cell = visible_.at(*swiped_);
  if (!cell) {
    confirmation_->removeFromSuperview();
    return;
  }
  constexpr double kPadding = 15, kMinimumWidth = 74;
  // The huge limits let the button report its natural width. A title 40 wide would make 70 with
  // padding and is raised to 74, while one 60 wide gives 90.
  const double width = std::max(kMinimumWidth, confirmation_->sizeThatFits({1e9, 1e9}).width + 2 * kPadding);
  if (confirmation_->superview() != cell.get()) cell->addSubview(confirmation_);
  confirmation_->setFrame({cell->bounds().width() - width, 0, width, cell->bounds().height()});
  // The cell may have gained subviews since the last pass, which would otherwise cover the button.
  cell->bringSubviewToFront(confirmation_.get());
}

void TableView::hideConfirmation() {
  swiped_.reset();
  if (!confirmation_) return;
  auto button = std::move(confirmation_);
  button->removeFromSuperview();
}

void TableView::rowSwiped(PanGestureRecognizer& pan) {
  if (pan.state() == GestureState::Began) hideConfirmation();  // any drag closes it
  if (pan.state() != GestureState::Ended) return;
  constexpr double kSwipeMinimum = 30;
  const Point moved = pan.translationInView(this);
  // Counts only a move of at least 30 to the left that is more sideways than vertical: (-40, 10)
  // passes, (-40, 50) is a scroll, and a move to the right is ignored.
  if (moved.x > -kSwipeMinimum || std::fabs(moved.x) <= std::fabs(moved.y)) return;
  const Point at = pan.locationInView(this);
  // Subtracting the movement gives the point where the drag began, so the row first touched is
  // chosen even if the finger drifted onto another.
  if (auto path = indexPathForRowAtPoint({at.x - moved.x, at.y - moved.y})) swipeToDelete(*path);
}

bool TableView::confirmDelete() {
  auto ds = dataSource();
  if (!swiped_ || !ds) return false;
  // Copied because hideConfirmation() clears swiped_.
  IndexPath path = *swiped_;
  hideConfirmation();
  // The data source may let go of the table while it handles the deletion.
  auto keep = shared();
  // The table removes no row by itself here; the data source changes its data and then tells the
  // table.
  ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, path);
  return true;
}

}  // namespace ui
