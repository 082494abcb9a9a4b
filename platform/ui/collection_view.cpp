/*
 * Turns the data source's counts and the delegate's or layout's sizes into item, header and footer
 * rectangles in content coordinates, then keeps views only for those that meet the visible bounds.
 * A reload parks the shown views and sets a flag; the next layout pass or geometry query
 * recomputes the rectangles through ensureLayout. Each layout pass then parks cells that left the
 * view, asks the data source for the ones that entered, and does the same for supplementary views.
 * Taps travel from a cell to userSelectItem, which updates the selected paths, and these outlive
 * the cells that show them.
 */
#include "ui/collection_view.h"

#include <algorithm>
#include <cmath>

#include "foundation/thread_check.h"
#include "ui/scene.h"

namespace ui {

// --- CollectionViewCell ---

CollectionViewCell::CollectionViewCell(Rect frame) : CollectionReusableView(frame) {
  content_ = make<View>(bounds());
  addSubview(content_);
}

// Only a direct superview counts, so a parked cell gets nullptr here and is neither tappable nor
// able to select.
CollectionView* CollectionViewCell::collectionView() const { return dynamic_cast<CollectionView*>(superview()); }

// backgroundView is a plain field, so assigning it does nothing by itself: it is attached here, at
// index 0 beneath the content, on the next layout pass.
void CollectionViewCell::layoutSubviews() {
  content_->setFrame(bounds());
  if (backgroundView) {
    if (backgroundView->superview() != this) insertSubview(backgroundView, 0);
    backgroundView->setFrame(bounds());
  }
}

bool CollectionViewCell::isTappable() const {
  auto* c = collectionView();
  return c && c->allowsSelection;
}

// Only the first touch is looked at, and it must lift inside the cell. The path is looked up at
// that moment rather than stored in the cell, because a reused cell stands for different items
// over time.
void CollectionViewCell::touchesEnded(const Touches& t) {
  auto* c = collectionView();
  if (!c || t.empty() || !bounds().contains(t.front().locationInView(this))) return;
  if (auto path = c->indexPathForCell(*this)) c->userSelectItem(*path);
}

// --- CollectionView ---

CollectionView::CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {}

// A null layout keeps the current one but still reloads. Together with the constructor's default
// this keeps layout_ non-null, which computeLayout relies on when it dereferences it.
void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout) {
  if (layout) layout_ = std::move(layout);
  reloadData();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> d) {
  dataSource_ = std::move(d);
  reloadData();
}

// The delegate can override sizes, insets and spacing, so a new one makes the computed rectangles
// stale just as a new data source does.
void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
  delegate_ = std::move(d);
  reloadData();
}

void CollectionView::registerCell(const std::string& identifier, CellFactory factory) {
  cells_.registerFactory(identifier, std::move(factory));
}

// The nib is loaded each time the factory runs, and a nib without a collection cell at its top
// throws there. The identifier is stamped on the cell because park queues only cells that have
// one.
void CollectionView::registerNib(const std::string& nibName, const std::string& identifier) {
  registerCell(identifier, [nibName](const std::string& id) -> std::shared_ptr<CollectionViewCell> {
    auto cell = Nib::loadFirst<CollectionViewCell>(nibName);
    if (!cell) throw std::logic_error("nib " + nibName + " has no collection cell at its top");
    cell->setReuseIdentifier(id);
    return cell;
  });
}

void CollectionView::registerSupplementary(const std::string& kind, const std::string& identifier,
                                           SupplementaryFactory factory) {
  supplementaryQueues_[kind].registerFactory(identifier, std::move(factory));
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, IndexPath path) {
  return cells_.dequeueForPath(identifier, path);
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(
    const std::string& kind, const std::string& identifier, IndexPath path) {
  return supplementaryQueues_[kind].dequeueForPath(identifier, path);
}

// Takes a cell off screen and offers it for reuse under its identifier; one without an identifier
// is simply let go. The highlight is cleared here, while the selected state is set again by
// materialise when the cell is next shown.
void CollectionView::park(std::shared_ptr<CollectionViewCell> cell, IndexPath path) {
  cell->removeFromSuperview();
  cell->setHighlighted(false);
  if (!cell->reuseIdentifier().empty()) cells_.put(cell->reuseIdentifier(), cell, path);
}

void CollectionView::parkAll() {
  // The map is moved out first, so visible_ is already empty while the cells are being removed
  // from the view.
  auto cells = std::move(visible_);
  visible_.clear();
  for (auto& [p, c] : cells) park(c, p);
  for (auto& [key, v] : supplementary_) {
    v->removeFromSuperview();
    if (!v->reuseIdentifier().empty())
      supplementaryQueues_[key.first].put(v->reuseIdentifier(), v, IndexPath{key.second, 0});
  }
  supplementary_.clear();
}

// Does not ask the data source for anything yet: the new counts and sizes are fetched when the
// layout is next needed. Selected paths are left as they were.
void CollectionView::reloadData() {
  FND_CHECK_MAIN_THREAD();
  parkAll();
  needsReload_ = true;
  setNeedsLayout();
}

// Only the named cells are given up and fetched again; other visible cells stay and at most get a
// new frame. The whole layout is still recomputed, since one changed size can move everything
// after it, and it happens before this returns.
void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
  for (auto& p : paths)
    if (auto it = visible_.find(p); it != visible_.end()) {
      auto cell = it->second;
      visible_.erase(it);
      park(cell, p);
    }
  needsReload_ = true;
  setNeedsLayout();
  layoutIfNeeded();
}

// Scrolling moves only the origin of the bounds, so it does not trigger a recompute; a changed
// width or height does. The loading_ test stops recursion when a data source or delegate calls
// back into a query such as numberOfSections while computeLayout is asking it questions.
void CollectionView::ensureLayout() {
  bool resized = bounds().width() != laidOutWidth_ || bounds().height() != laidOutHeight_;
  if ((needsReload_ || resized) && !loading_) {
    needsReload_ = false;
    computeLayout();
  }
}

// Answers from the computed layout, not straight from the data source, so it agrees with the
// rectangles. Asked during computeLayout, it counts only the sections finished so far.
int CollectionView::numberOfSections() {
  ensureLayout();
  return static_cast<int>(sections_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
  ensureLayout();
  return section >= 0 && section < static_cast<int>(sections_.size())
             ? static_cast<int>(sections_[static_cast<std::size_t>(section)].items.size())
             : 0;
}

// --- Spans ---

void CollectionView::Spans::clear() {
  lo_.clear();
  hi_.clear();
  reach_.clear();
  floor_.clear();
}

// reach_ holds the running maximum of hi, so it never decreases even if a later span ends earlier.
// For spans 0 to 50, 40 to 90 and 60 to 80 it is 50, 90, 90.
void CollectionView::Spans::add(double lo, double hi) {
  lo_.push_back(lo);
  hi_.push_back(hi);
  reach_.push_back(reach_.empty() ? hi : std::max(reach_.back(), hi));
}

// Fills floor_ from the back, as the least lo from a span onwards depends on those after it. For
// lo values 0, 60, 55 it gives 0, 55, 55, which is sorted and so can be searched. Must run after
// the last add and before meeting.
void CollectionView::Spans::seal() {
  floor_.resize(lo_.size());
  for (std::size_t i = lo_.size(); i-- > 0;) floor_[i] = i + 1 < lo_.size() ? std::min(lo_[i], floor_[i + 1]) : lo_[i];
}

// For spans 0 to 50, 60 to 110 and 120 to 170 and the range 55 to 115, the first reach above 55 is
// at index 1 and the first floor not below 115 is at index 2, giving [1, 2). When spans overlap,
// the result can include some that miss the range, so callers test each one again.
std::pair<std::size_t, std::size_t> CollectionView::Spans::meeting(double from, double to) const {
  // Spans before `first` all end at or before `from`; those from `end` on all start at or after `to`.
  auto first = std::upper_bound(reach_.begin(), reach_.end(), from);
  // The search starts at first, so end can never come before it and an empty result is an empty
  // range.
  auto end = std::lower_bound(floor_.begin() + (first - reach_.begin()), floor_.end(), to);
  return {static_cast<std::size_t>(first - reach_.begin()), static_cast<std::size_t>(end - floor_.begin())};
}

// --- Layout ---

void CollectionView::computeLayout() {
  loading_ = true;
  sections_.clear();
  lines_.clear();
  lineSpans_.clear();
  supplementaryPlaces_.clear();
  supplementarySpans_.clear();
  laidOutWidth_ = bounds().width();
  laidOutHeight_ = bounds().height();
  auto ds = dataSource();
  auto d = delegate();
  const CollectionViewFlowLayout& L = *layout_;
  const bool vertical = L.scrollDirection == ScrollDirection::Vertical;
  // mainMin and mainMax read vertical_, so it has to be set before the first span is added below.
  vertical_ = vertical;
  const double crossExtent = vertical ? bounds().width() : bounds().height();
  // Positions are worked out along the scrolling (main) axis and across it, then turned into rects.
  auto rect = [&](double cross, double main, Size s) {
    return vertical ? Rect(cross, main, s.width, s.height) : Rect(main, cross, s.width, s.height);
  };
  auto crossOf = [&](Size s) { return vertical ? s.width : s.height; };
  auto mainOf = [&](Size s) { return vertical ? s.height : s.width; };
  double main = 0;
  int n = ds ? std::max(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
  std::vector<int> counts;
  // Counts are gathered for all sections before any geometry is asked for, and negative answers
  // are treated as zero.
  for (int s = 0; s < n; ++s) counts.push_back(std::max(0, ds->numberOfItemsInSection(*this, s)));
  for (int s = 0; s < n; ++s) {
    SectionLayout sec;
    EdgeInsets inset = (d ? d->insetForSectionAtIndex(*this, s) : std::nullopt).value_or(L.sectionInset);
    double lineSpacing =
        (d ? d->minimumLineSpacingForSectionAtIndex(*this, s) : std::nullopt).value_or(L.minimumLineSpacing);
    double interSpacing =
        (d ? d->minimumInteritemSpacingForSectionAtIndex(*this, s) : std::nullopt).value_or(L.minimumInteritemSpacing);
    Size header = (d ? d->referenceSizeForHeaderInSection(*this, s) : std::nullopt).value_or(L.headerReferenceSize);
    Size footer = (d ? d->referenceSizeForFooterInSection(*this, s) : std::nullopt).value_or(L.footerReferenceSize);
    // A header with no extent along the scrolling axis gets no rectangle, so its view is never
    // requested. Otherwise it spans the full cross extent and sits before the section inset, which
    // moves only the items.
    if (mainOf(header) > 0) {
      sec.header = vertical ? Rect(0, main, crossExtent, header.height) : Rect(main, 0, header.width, crossExtent);
      supplementaryPlaces_.push_back({s, false});
      supplementarySpans_.add(mainMin(*sec.header), mainMax(*sec.header));
      main += mainOf(header);
    }
    const double crossStart = vertical ? inset.left : inset.top;
    const double crossEnd = vertical ? inset.right : inset.bottom;
    main += vertical ? inset.top : inset.left;
    const double avail = crossExtent - crossStart - crossEnd;
    std::vector<Size> sizes;
    for (int i = 0; i < counts[static_cast<std::size_t>(s)]; ++i)
      sizes.push_back((d ? d->sizeForItemAtIndexPath(*this, {s, i}) : std::nullopt).value_or(L.itemSize));
    sec.items.resize(sizes.size());
    std::size_t i = 0;
    bool firstLine = true;
    // Fills lines greedily. With a width of 320, side insets of 10, items 90 wide and spacing 10,
    // avail is 300: three items use 290 and a fourth would need 390, so the line takes three. The
    // first item is accepted without a test, so an item wider than avail still gets a line and the
    // loop always advances.
    while (i < sizes.size()) {
      std::size_t end = i + 1;
      double used = crossOf(sizes[i]);
      // The small tolerance keeps items that exactly fill the line from being pushed to the next
      // one by floating-point rounding.
      while (end < sizes.size() && used + interSpacing + crossOf(sizes[end]) <= avail + 1e-9) {
        used += interSpacing + crossOf(sizes[end]);
        ++end;
      }
      if (!firstLine) main += lineSpacing;
      firstLine = false;
      double lineMain = 0;
      double sum = 0;
      for (std::size_t k = i; k < end; ++k) {
        lineMain = std::max(lineMain, mainOf(sizes[k]));
        sum += crossOf(sizes[k]);
      }
      const std::size_t count = end - i;
      const bool lastLine = end == sizes.size();
      double gap = interSpacing, cross = crossStart;
      // In the example above the gap becomes (300 - 270) / 2 = 15, placing items at 10, 115 and
      // 220, with the last ending at 310 on the inset. A lone item on a line that is not the last
      // is centred instead, as there is no gap to widen.
      if (!lastLine && count > 1) gap = (avail - sum) / static_cast<double>(count - 1);
      else if (!lastLine && count == 1) cross = crossStart + (avail - sum) / 2;
      double lo = 0, hi = 0;
      for (std::size_t k = i; k < end; ++k) {
        // Items shorter than the line are centred along the scrolling axis: beside one 60 high, an
        // item 40 high starts 10 further down.
        sec.items[k] = rect(cross, main + (lineMain - mainOf(sizes[k])) / 2, sizes[k]);
        cross += crossOf(sizes[k]) + gap;
        lo = k == i ? mainMin(sec.items[k]) : std::min(lo, mainMin(sec.items[k]));
        hi = k == i ? mainMax(sec.items[k]) : std::max(hi, mainMax(sec.items[k]));
      }
      lines_.push_back({s, i, end});
      lineSpans_.add(lo, hi);
      main += lineMain;
      i = end;
    }
    main += vertical ? inset.bottom : inset.right;
    if (mainOf(footer) > 0) {
      sec.footer = vertical ? Rect(0, main, crossExtent, footer.height) : Rect(main, 0, footer.width, crossExtent);
      supplementaryPlaces_.push_back({s, true});
      supplementarySpans_.add(mainMin(*sec.footer), mainMax(*sec.footer));
      main += mainOf(footer);
    }
    sections_.push_back(std::move(sec));
  }
  lineSpans_.seal();
  supplementarySpans_.seal();
  // The cross size equals that of the bounds, so the content extends past the view only along the
  // scrolling axis.
  setContentSize(vertical ? Size{bounds().width(), main} : Size{main, bounds().height()});
  loading_ = false;
}

// Brings the cells in line with the visible bounds. It reads rectangles already computed, so
// ensureLayout must run first, as layoutSubviews does.
void CollectionView::materialise() {
  auto ds = dataSource();
  auto d = delegate();
  const Rect vis = bounds();
  std::vector<std::pair<IndexPath, Rect>> wanted;
  const auto [firstLine, endLine] = lineSpans_.meeting(mainMin(vis), mainMax(vis));
  for (std::size_t l = firstLine; l < endLine; ++l) {
    if (lineSpans_.hi(l) <= mainMin(vis) || lineSpans_.lo(l) >= mainMax(vis)) continue;
    const Line& line = lines_[l];
    const auto& items = sections_[static_cast<std::size_t>(line.section)].items;
    for (std::size_t i = line.first; i < line.end; ++i)
      if (items[i].intersects(vis)) wanted.push_back({{line.section, static_cast<int>(i)}, items[i]});
  }
  // Cells that left the view are parked before new ones are requested, so the data source can
  // dequeue them in this same pass.
  visible_.keepOnly(wanted, [&](auto cell, IndexPath path) { park(cell, path); });
  for (auto& [path, r] : wanted) {
    auto it = visible_.find(path);
    std::shared_ptr<CollectionViewCell> cell;
    if (it != visible_.end()) {
      cell = it->second;
    } else {
      if (!ds) break;
      cell = ds->cellForItemAtIndexPath(*this, path);
      // A data source that returns null gets a blank cell, so that the path has an entry and is
      // not asked for again on each pass. It has no identifier and is never queued for reuse.
      if (!cell) cell = make<CollectionViewCell>();
      insertSubview(cell, 0);
      cell->setSelected(selected_.count(path) != 0);
      visible_[path] = cell;
      if (d) d->willDisplayCell(*this, *cell, path);
    }
    if (!(cell->frame() == r)) cell->setFrame(r);
  }
  // Cells were inserted at index 0 in the order they appeared, so they are restacked here,
  // starting above the background view if there is one.
  visible_.stackInOrder(*this, backgroundView && backgroundView->superview() == this ? 1 : 0);
  materialiseSupplementary(vis);
}

// Section headers and footers: those near the visible area and those shown now, in section order,
// header before footer.
void CollectionView::materialiseSupplementary(const Rect& vis) {
  auto ds = dataSource();
  std::vector<std::pair<int, bool>> places;
  const auto [first, end] = supplementarySpans_.meeting(mainMin(vis), mainMax(vis));
  for (std::size_t i = first; i < end; ++i)
    places.push_back({supplementaryPlaces_[i].section, supplementaryPlaces_[i].footer});
  // Views shown now are added even when out of range, since the loop below is also what removes
  // them. One inside the range is then listed twice, which the sort and unique undo.
  for (auto& [key, v] : supplementary_) places.push_back({key.second, key.first == CollectionElementKindSectionFooter});
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  for (auto [s, footer] : places) {
    const char* kind = footer ? CollectionElementKindSectionFooter : CollectionElementKindSectionHeader;
    std::optional<Rect> place;
    // A shown view may belong to a section that the latest layout no longer has; it then gets no
    // place and is removed below.
    if (s < static_cast<int>(sections_.size())) {
      const auto& sec = sections_[static_cast<std::size_t>(s)];
      place = footer ? sec.footer : sec.header;
    }
    auto key = std::make_pair(std::string(kind), s);
    auto it = supplementary_.find(key);
    if (!place || !place->intersects(vis)) {
      if (it != supplementary_.end()) {
        it->second->removeFromSuperview();
        if (!it->second->reuseIdentifier().empty())
          supplementaryQueues_[kind].put(it->second->reuseIdentifier(), it->second, IndexPath{s, 0});
        supplementary_.erase(it);
      }
      continue;
    }
    if (it == supplementary_.end()) {
      auto v = ds ? ds->viewForSupplementaryElementOfKind(*this, kind, {s, 0}) : nullptr;
      // A null answer is not remembered, so the data source is asked again on the next pass while
      // the place stays visible.
      if (!v) continue;
      addSubview(v);
      it = supplementary_.emplace(key, v).first;
    }
    if (!(it->second->frame() == *place)) it->second->setFrame(*place);
  }
}

std::vector<std::size_t> CollectionView::readingOrder(const std::vector<const View*>& shown) const {
  // An item stands where its line starts (the items of a line are centred across it), so that a
  // line reads in item order.
  std::map<const View*, std::pair<double, int>> known;
  for (const auto& [path, cell] : visible_) {
    // The path is copied because C++17 does not let a lambda capture a structured binding.
    const IndexPath p = path;
    // Lines are stored by section and then by item, so those wholly before the path form a prefix.
    // With lines [0, 3) and [3, 6), row 4 skips the first, as 3 <= 4, and stops at the second.
    const auto line = std::partition_point(lines_.begin(), lines_.end(), [p](const Line& l) {
      return l.section < p.section || (l.section == p.section && l.end <= static_cast<std::size_t>(p.row));
    });
    if (line != lines_.end())
      known[cell.get()] = {lineSpans_.lo(static_cast<std::size_t>(line - lines_.begin())), kItemPlace};
  }
  for (const auto& [key, view] : supplementary_)
    known[view.get()] = {mainMin(view->frame()), key.first == CollectionElementKindSectionFooter ? kFooterPlace : kHeaderPlace};
  std::vector<std::pair<double, int>> places;
  places.reserve(shown.size());
  for (const View* v : shown) {
    auto it = known.find(v);
    places.push_back(it != known.end() ? it->second : std::pair(mainMin(v->frame()), kOtherPlace));
  }
  return orderByPlace(places);
}

void CollectionView::layoutSubviews() {
  ensureLayout();
  if (backgroundView) {
    if (backgroundView->superview() != this) insertSubview(backgroundView, 0);
    backgroundView->setFrame(bounds());
  }
  materialise();
}

// Works for items that are off screen too, as it reads the layout and needs no cell. Paths outside
// the current sections or rows give nothing.
std::optional<Rect> CollectionView::frameForItemAtIndexPath(IndexPath p) {
  ensureLayout();
  if (p.section < 0 || p.section >= static_cast<int>(sections_.size())) return std::nullopt;
  auto& items = sections_[static_cast<std::size_t>(p.section)].items;
  if (p.row < 0 || p.row >= static_cast<int>(items.size())) return std::nullopt;
  return items[static_cast<std::size_t>(p.row)];
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
  ensureLayout();
  // The lines whose extent holds p along the scrolling axis (lo <= at < hi), in layout order.
  const double at = vertical_ ? p.y : p.x;
  // meeting wants lo strictly below its upper end, so the next double above at is passed to
  // include a line that starts exactly at the point.
  const auto [first, end] = lineSpans_.meeting(at, std::nextafter(at, HUGE_VAL));
  for (std::size_t l = first; l < end; ++l) {
    if (lineSpans_.hi(l) <= at || lineSpans_.lo(l) > at) continue;
    const Line& line = lines_[l];
    const auto& items = sections_[static_cast<std::size_t>(line.section)].items;
    for (std::size_t i = line.first; i < line.end; ++i)
      if (items[i].contains(p)) return IndexPath{line.section, static_cast<int>(i)};
  }
  return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
  return visible_.pathOf(cell);
}

// Runs any pending layout first, so after a reload the result reflects the new data instead of the
// emptied map.
std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
  layoutIfNeeded();
  return visible_.views();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
  layoutIfNeeded();
  return visible_.paths();
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(IndexPath path) {
  layoutIfNeeded();
  return visible_.at(path);
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(const std::string& kind,
                                                                                        int section) {
  layoutIfNeeded();
  auto it = supplementary_.find({kind, section});
  return it == supplementary_.end() ? nullptr : it->second;
}

// Moves as little as needed: with 0 to 480 visible, an item at 500 to 560 gives offset 80, and one
// already in full view leaves the offset unchanged. An unknown path does nothing.
void CollectionView::scrollToItemAtIndexPath(IndexPath path, bool animated) {
  auto f = frameForItemAtIndexPath(path);
  if (!f) return;
  Point o = contentOffset();
  const Rect b = bounds();
  if (f->minX() < o.x) o.x = f->minX();
  else if (f->maxX() > o.x + b.width()) o.x = f->maxX() - b.width();
  if (f->minY() < o.y) o.y = f->minY();
  else if (f->maxY() > o.y + b.height()) o.y = f->maxY() - b.height();
  setContentOffset(clampedOffset(o), animated);
}

// Selects from code without telling the delegate. The path is recorded even when its cell is off
// screen, and materialise applies it once the cell appears.
void CollectionView::selectItemAtIndexPath(IndexPath path, bool) {
  if (!allowsMultipleSelection)
    for (auto& p : std::set<IndexPath>(selected_)) deselectItemAtIndexPath(p, false);
  selected_.insert(path);
  if (auto it = visible_.find(path); it != visible_.end()) it->second->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(IndexPath path, bool) {
  selected_.erase(path);
  if (auto it = visible_.find(path); it != visible_.end()) it->second->setSelected(false);
}

// The item is scrolled into view and laid out before the delegate is asked, so its cell can exist
// when the callbacks run; a refusal leaves the scroll in place. Other items are deselected and
// reported before the new one is selected and reported.
bool CollectionView::userSelectItem(IndexPath path) {
  if (!allowsSelection || !frameForItemAtIndexPath(path)) return false;
  // Holds a reference to this view for the whole call, since a delegate callback may drop the last
  // outside one.
  auto keep = shared();
  scrollToItemAtIndexPath(path, false);
  layoutIfNeeded();
  auto d = delegate();
  if (d && !d->shouldSelectItemAtIndexPath(*this, path)) return false;
  if (!allowsMultipleSelection)
    for (auto& p : std::set<IndexPath>(selected_))
      if (p != path) {
        // The tapped path itself is skipped, so tapping an item that is already selected does not
        // report it as deselected.
        deselectItemAtIndexPath(p, false);
        if (d) d->didDeselectItemAtIndexPath(*this, p);
      }
  selectItemAtIndexPath(path, false);
  if (d) d->didSelectItemAtIndexPath(*this, path);
  return true;
}

}  // namespace ui
