/*
 * Lays out spinning wheels and a toolbar as ordinary subviews. Each wheel layout turns the current
 * selection or date into WheelColumn descriptions, which layWheelRows makes into row views unless
 * those already there match. A tap runs the row's pick, which changes the state, asks for a new
 * layout and then tells the delegate or the value-changed actions. PickerView asks its data source
 * for counts on first use after a reload and keeps them, while DatePicker works its rows out from
 * one instant.
 */
#include "ui/picker.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "foundation/dates.h"
#include "foundation/run_loop.h"
#include "ui/render.h"

namespace ui {

namespace {

// How many rows a wheel shows on each side of its selected one.
constexpr int kWheelRowsAround = 2;

// One visible row of a wheel: its title, and what a tap on it does (nothing for the selected one).
class WheelRowControl : public Control {
 public:
  WheelRowControl(Rect frame, std::string title, double target, std::function<void()> pick)
      : Control(frame), laid_(frame), title_(std::move(title)), target_(target), pick_(std::move(pick)) {}
  // True when it is the row that `title` and `target` (what a tap picks) would make at `frame`.
  bool shows(const Rect& frame, const std::string& title, double target, bool picks) const {
    // Two functions cannot be compared, so the target stands for what the pick does, and a row
    // that matches keeps the function it was made with.
    return laid_ == frame && title_ == title && target_ == target && static_cast<bool>(pick_) == picks;
  }
  std::string_view kindName() const override { return "Row"; }
  std::optional<std::string> renderText() const override { return quotedText(title_) + (pick_ ? "" : " ✓"); }
  bool isTappable() const override { return pick_ && Control::isTappable(); }

 protected:
  void tapped() override {
    if (!pick_) return;
    auto pick = pick_;  // the pick may lay the wheel out again and drop this row
    pick();
  }

 private:
  // The frame as asked for at creation, which is what shows() compares.
  Rect laid_;
  std::string title_;
  double target_;
  std::function<void()> pick_;
};

struct WheelColumn {
  double x = 0, width = 0;
  struct Row {
    int offset;  // from the selected row
    std::string title;
    double target;               // what the row stands for: its index, or its instant
    std::function<void()> pick;  // empty for the selected row
  };
  std::vector<Row> rows;
};

// Replaces the row views in `shown` with those of `columns`, the selected rows across the middle
// of `wheel`. Rows that are already as they would be made stay: a screen rendered again (which
// lays the wheel out again) keeps the row views its numbers refer to.
void layWheelRows(View& wheel, std::vector<std::shared_ptr<View>>& shown, const std::vector<WheelColumn>& columns,
                  double rowHeight) {
  const double middle = wheel.bounds().height() / 2;
  auto frameOf = [&](const WheelColumn& column, const WheelColumn::Row& row) {
    // With a wheel 216 high and rows of 32, the middle is 108, so offset 0 starts at 92 and offset
    // -2 at 28.
    return Rect(column.x, middle + (row.offset - 0.5) * rowHeight, column.width, rowHeight);
  };
  bool same = true;
  std::size_t i = 0;
  for (const auto& column : columns)
    for (const auto& row : column.rows) {
      const auto* v = i < shown.size() ? dynamic_cast<const WheelRowControl*>(shown[i].get()) : nullptr;
      same = same && v && v->superview() == &wheel &&
             v->shows(frameOf(column, row), row.title, row.target, static_cast<bool>(row.pick));
      ++i;
    }
  // The count must match too, or rows left over from a longer wheel would stay on screen.
  if (same && i == shown.size()) return;
  for (auto& v : shown)
    if (v->superview() == &wheel) v->removeFromSuperview();
  shown.clear();
  for (const auto& column : columns)
    for (const auto& row : column.rows) {
      auto v = make<WheelRowControl>(frameOf(column, row), row.title, row.target, row.pick);
      wheel.addSubview(v);
      shown.push_back(std::move(v));
    }
}

// The row height that fits the shown rows into a wheel of `height` (at most `wanted`).
double wheelRowHeight(double height, double wanted) {
  // Five rows must fit: a height of 216 allows 43.2 each, so a wanted 32 stands, while a height of
  // 100 gives 20. A wheel with no height still gets rows of 1.
  return std::max(1.0, std::min(wanted, height / (2 * kWheelRowsAround + 1)));
}

}  // namespace

// --- PickerView ---

PickerView::PickerView(Rect frame) : View(frame) { setBackgroundColor(Color::whiteColor()); }

void PickerView::ensure() {
  if (loaded_) return;
  // Set before the loop, because reloadComponent calls ensure again and would otherwise recurse
  // without end.
  loaded_ = true;
  auto ds = dataSource_.lock();
  int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
  rows_.assign(static_cast<std::size_t>(n), 0);
  // Unlike the counts, selections outlive a reload; reloadComponent then clamps them to the new
  // counts.
  selected_.resize(static_cast<std::size_t>(n), 0);
  shownViews_.resize(static_cast<std::size_t>(n));
  for (int c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadAllComponents() {
  loaded_ = false;
  setNeedsDisplay();
  setNeedsLayout();
}

void PickerView::reloadComponent(int c) {
  ensure();
  auto ds = dataSource_.lock();
  if (!ds || c < 0 || c >= static_cast<int>(rows_.size())) return;
  auto i = static_cast<std::size_t>(c);
  rows_[i] = std::max(0, ds->numberOfRowsInComponent(*this, c));
  // A selection of 7 becomes 3 when only 4 rows are left. Zero rows need their own case, since
  // clamp is undefined when the upper bound is below the lower.
  selected_[i] = rows_[i] == 0 ? 0 : std::clamp(selected_[i], 0, rows_[i] - 1);
  shownViews_[i].reset();
  setNeedsLayout();
}

int PickerView::numberOfComponents() {
  ensure();
  return static_cast<int>(rows_.size());
}

int PickerView::numberOfRowsInComponent(int c) {
  ensure();
  return c >= 0 && c < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(c)] : 0;
}

void PickerView::selectRow(int row, int c, bool) {
  ensure();
  if (c < 0 || c >= static_cast<int>(rows_.size())) return;
  auto i = static_cast<std::size_t>(c);
  selected_[i] = rows_[i] == 0 ? 0 : std::clamp(row, 0, rows_[i] - 1);
  setNeedsDisplay();
  setNeedsLayout();
}

int PickerView::selectedRowInComponent(int c) {
  ensure();
  if (c < 0 || c >= static_cast<int>(rows_.size()) || rows_[static_cast<std::size_t>(c)] == 0) return -1;
  return selected_[static_cast<std::size_t>(c)];
}

// Asks for a title first and for a view only when there is none. The view is read for its text and
// is not added to the picker.
std::string PickerView::titleForRow(int row, int c) {
  auto d = delegate_.lock();
  if (!d) return {};
  if (auto t = d->titleForRow(*this, row, c)) return *t;
  std::shared_ptr<View> reusing;
  if (c >= 0 && c < static_cast<int>(shownViews_.size())) reusing = shownViews_[static_cast<std::size_t>(c)];
  auto v = d->viewForRow(*this, row, c, reusing);
  if (!v) return {};
  // Holds the view last handed over for this component, whichever row it was for, and offers it
  // for reuse on the next call.
  if (c >= 0 && c < static_cast<int>(shownViews_.size())) shownViews_[static_cast<std::size_t>(c)] = v;
  if (auto* l = dynamic_cast<Label*>(v.get())) return l->text();
  for (auto& s : v->subviews())
    if (auto* l = dynamic_cast<Label*>(s.get())) return l->text();
  return {};
}

bool PickerView::pick(int row, int c) {
  if (c < 0 || c >= numberOfComponents() || row < 0 || row >= numberOfRowsInComponent(c)) return false;
  // The selection moves first, so a delegate that reads it back sees the new row.
  selectRow(row, c);
  if (auto d = delegate_.lock()) d->didSelectRow(*this, row, c);
  return true;
}

std::optional<std::string> PickerView::renderText() const {
  // Rendering may be the first use after a reload, and loading the counts changes the picker.
  auto* self = const_cast<PickerView*>(this);
  std::string s;
  for (int c = 0; c < self->numberOfComponents(); ++c) {
    int r = self->selectedRowInComponent(c);
    s += (c ? " | " : "") + quotedText(r < 0 ? "" : self->titleForRow(r, c));
  }
  return s;
}

void PickerView::layoutSubviews() {
  const int n = numberOfComponents();
  auto d = delegate_.lock();
  std::vector<double> widths(static_cast<std::size_t>(n), n ? bounds().width() / n : 0);
  double rowHeight = 32;
  for (int c = 0; c < n && d; ++c) {
    if (auto w = d->widthForComponent(*this, c)) widths[static_cast<std::size_t>(c)] = std::max(0.0, *w);
    // All wheels share one row height: the last positive one the delegate gives.
    if (auto h = d->rowHeightForComponent(*this, c); h && *h > 0) rowHeight = *h;
  }
  std::vector<WheelColumn> columns;
  // The picker owns its rows and they own these functions, so a strong pointer would keep it alive
  // forever.
  std::weak_ptr<PickerView> weak = std::static_pointer_cast<PickerView>(shared());
  double x = 0;
  for (int c = 0; c < n; ++c) {
    WheelColumn column;
    column.x = x;
    // Later components get what is left: widths of 200 and 200 in 320 become 200 and 120.
    column.width = std::min(widths[static_cast<std::size_t>(c)], std::max(0.0, bounds().width() - x));
    x += column.width;
    const int selected = selectedRowInComponent(c);
    // A component without rows is skipped but still takes up its width, as x has already moved on.
    if (selected < 0) continue;
    // The wheel stops at its ends: with row 0 of 10 selected, only rows 0 to 2 are laid out, at
    // offsets 0 to 2.
    const int first = std::max(0, selected - kWheelRowsAround);
    const int last = std::min(numberOfRowsInComponent(c) - 1, selected + kWheelRowsAround);
    for (int r = first; r <= last; ++r) {
      std::function<void()> pick;
      if (r != selected)
        pick = [weak, r, c] {
          if (auto p = weak.lock()) p->pick(r, c);
        };
      column.rows.push_back({r - selected, titleForRow(r, c), static_cast<double>(r), std::move(pick)});
    }
    columns.push_back(std::move(column));
  }
  layWheelRows(*this, rowViews_, columns, wheelRowHeight(bounds().height(), rowHeight));
}

// --- DatePicker ---

DatePicker::DatePicker(Rect frame) : Control(frame), date_(fnd::RunLoop::main().wallNow()) {
  setBackgroundColor(Color::whiteColor());
}

void DatePicker::setDate(double seconds, bool) {
  date_ = seconds;
  setNeedsDisplay();
  setNeedsLayout();
}

void DatePicker::pick(double seconds) {
  if (minimumDate) seconds = std::max(seconds, *minimumDate);
  if (maximumDate) seconds = std::min(seconds, *maximumDate);
  date_ = seconds;
  setNeedsLayout();
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

namespace {

int daysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[std::clamp(month, 1, 12) - 1];
}

// A wheel's value that turns round: `value` moved by `by` within first..last.
int turned(int value, int by, int first, int last) {
  const int span = last - first + 1;
  // The remainder is negative when turning back past the start, hence the second span: minute 1
  // turned by -2 gives -1, then 59. Month 12 turned by 1 gives 1.
  return first + ((value - first + by) % span + span) % span;
}

// The instant of the given wall-clock time in the device zone (the day clamped to the month).
std::optional<double> instantOf(fnd::DateComponents c) {
  // Turning the month from 31 January 2024 asks for 31 February, which becomes the 29th.
  c.day = std::min(c.day, daysInMonth(c.year, c.month));
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
  // Parsing the text does the zone conversion; an empty result makes the caller fall back on the
  // current date.
  return fnd::parseDate(text, "yyyy-MM-dd HH:mm:ss");
}

}  // namespace

void DatePicker::layoutSubviews() {
  // The wheels of the mode: what each turns and how its rows read.
  enum class Wheel { Year, Month, Day, MonthAndDay, Hour, Minute };
  std::vector<Wheel> wheels;
  if (datePickerMode == DatePickerMode::Date) wheels = {Wheel::Year, Wheel::Month, Wheel::Day};
  else if (datePickerMode == DatePickerMode::DateAndTime) wheels = {Wheel::MonthAndDay, Wheel::Hour, Wheel::Minute};
  else wheels = {Wheel::Hour, Wheel::Minute};
  const bool chinese = (locale.empty() ? fnd::deviceLocale() : locale).rfind("zh", 0) == 0;
  const fnd::DateComponents now = fnd::dateComponents(date_);
  std::weak_ptr<DatePicker> weak = std::static_pointer_cast<DatePicker>(shared());
  std::vector<WheelColumn> columns;
  const double width = bounds().width() / static_cast<double>(wheels.size());
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    WheelColumn column;
    column.x = width * static_cast<double>(i);
    column.width = width;
    for (int by = -kWheelRowsAround; by <= kWheelRowsAround; ++by) {
      // Apart from MonthAndDay, a row turns one field of the current date alone, so going from
      // minute 59 to 0 leaves the hour as it is.
      fnd::DateComponents c = now;
      std::optional<double> at;
      const char* pattern = "HH";
      switch (wheels[i]) {
        case Wheel::Year:
          c.year += by;
          pattern = chinese ? "y年" : "y";
          break;
        case Wheel::Month:
          c.month = turned(c.month, by, 1, 12);
          pattern = chinese ? "M月" : "MMM";
          break;
        case Wheel::Day:
          c.day = turned(c.day, by, 1, daysInMonth(c.year, c.month));
          pattern = chinese ? "d日" : "d";
          break;
        case Wheel::MonthAndDay:
          // Moves the instant itself by days of 86400 seconds, so the row after 31 January is 1
          // February, not a turn back to 1 January.
          at = date_ + 86400.0 * by;
          pattern = chinese ? "M月d日 EEE" : "MMM d EEE";
          break;
        case Wheel::Hour:
          c.hour = turned(c.hour, by, 0, 23);
          break;
        case Wheel::Minute:
          c.minute = turned(c.minute, by, 0, 59);
          pattern = "mm";
          break;
      }
      // The selected row keeps date_ exactly, as going through text would drop a fraction of a
      // second.
      if (!at) at = by == 0 ? date_ : instantOf(c).value_or(date_);
      // Rows past the limits are left out: a real wheel springs back from them.
      if ((minimumDate && *at < *minimumDate) || (maximumDate && *at > *maximumDate)) continue;
      std::function<void()> pick;
      if (by != 0)
        pick = [weak, seconds = *at] {
          if (auto p = weak.lock()) p->pick(seconds);
        };
      // The offset is the turn itself, so a row left out leaves a gap and the others keep their
      // places.
      column.rows.push_back({by, fnd::formatDate(*at, pattern, {}, locale), *at, std::move(pick)});
    }
    columns.push_back(std::move(column));
  }
  layWheelRows(*this, rowViews_, columns, wheelRowHeight(bounds().height(), 36));
}

std::optional<std::string> DatePicker::renderText() const {
  const char* pattern = "yyyy-MM-dd HH:mm";
  if (datePickerMode == DatePickerMode::Date) pattern = "yyyy-MM-dd";
  else if (datePickerMode == DatePickerMode::Time || datePickerMode == DatePickerMode::CountDownTimer)
    pattern = "HH:mm";
  return quotedText(fnd::formatDate(date_, pattern, {}, locale));
}

// --- Toolbar ---

Toolbar::Toolbar(Rect frame) : View(frame) { setBackgroundColor(Color::white(0.97)); }

void Toolbar::setItems(BarButtonItems items, bool) {
  // The old items' views leave in the next layout, which finds them in shown_ rather than in
  // items_.
  items_ = std::move(items);
  setNeedsLayout();
}

void Toolbar::layoutSubviews() {
  if (barTintColor) setBackgroundColor(barTintColor);
  for (auto& v : shown_)
    if (v->superview() == this) v->removeFromSuperview();
  shown_.clear();
  // Fixed spaces and item widths first; flexible spaces share what is left.
  double fixed = 0;
  int flexible = 0;
  std::vector<std::shared_ptr<View>> views;
  for (auto& item : items_) {
    auto v = item->barView();
    views.push_back(v);
    if (item->systemItem == BarButtonSystemItem::FlexibleSpace) ++flexible;
    else fixed += v ? v->frame().width() : item->width;
  }
  const double margin = 12;
  // In a bar 320 wide with 96 of fixed content, 200 is spare and two flexible spaces get 100 each.
  // Content that is too wide leaves 0, and the items run on past the right margin.
  double spare = std::max(0.0, bounds().width() - 2 * margin - fixed);
  double flex = flexible ? spare / flexible : 0;
  double x = margin;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto& item = items_[i];
    if (item->systemItem == BarButtonSystemItem::FlexibleSpace) {
      x += flex;
      continue;
    }
    if (!views[i]) {
      x += item->width;
      continue;
    }
    Rect f = views[i]->frame();
    // A view with no height of its own gets the standard 44, cut down to the bar's own height if
    // that is less.
    double h = std::min(f.height() > 0 ? f.height() : height, bounds().height());
    views[i]->setFrame({x, (bounds().height() - h) / 2, f.width(), h});
    addSubview(views[i]);
    shown_.push_back(views[i]);
    x += f.width();
  }
}

}  // namespace ui
