#include "ui/picker.h"

#include <algorithm>

#include "foundation/dates.h"
#include "foundation/run_loop.h"
#include "ui/render.h"

namespace ui {

// --- PickerView ---

PickerView::PickerView(Rect frame) : View(frame) { setBackgroundColor(Color::whiteColor()); }

void PickerView::ensure() {
  if (loaded_) return;
  loaded_ = true;
  auto ds = dataSource_.lock();
  int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
  rows_.assign(static_cast<std::size_t>(n), 0);
  selected_.resize(static_cast<std::size_t>(n), 0);
  shownViews_.resize(static_cast<std::size_t>(n));
  for (int c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadAllComponents() {
  loaded_ = false;
  setNeedsDisplay();
}

void PickerView::reloadComponent(int c) {
  ensure();
  auto ds = dataSource_.lock();
  if (!ds || c < 0 || c >= static_cast<int>(rows_.size())) return;
  auto i = static_cast<std::size_t>(c);
  rows_[i] = std::max(0, ds->numberOfRowsInComponent(*this, c));
  selected_[i] = rows_[i] == 0 ? 0 : std::clamp(selected_[i], 0, rows_[i] - 1);
  shownViews_[i].reset();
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
}

int PickerView::selectedRowInComponent(int c) {
  ensure();
  if (c < 0 || c >= static_cast<int>(rows_.size()) || rows_[static_cast<std::size_t>(c)] == 0) return -1;
  return selected_[static_cast<std::size_t>(c)];
}

std::string PickerView::titleForRow(int row, int c) {
  auto d = delegate_.lock();
  if (!d) return {};
  if (auto t = d->titleForRow(*this, row, c)) return *t;
  std::shared_ptr<View> reusing;
  if (c >= 0 && c < static_cast<int>(shownViews_.size())) reusing = shownViews_[static_cast<std::size_t>(c)];
  auto v = d->viewForRow(*this, row, c, reusing);
  if (!v) return {};
  if (c >= 0 && c < static_cast<int>(shownViews_.size())) shownViews_[static_cast<std::size_t>(c)] = v;
  if (auto* l = dynamic_cast<Label*>(v.get())) return l->text();
  for (auto& s : v->subviews())
    if (auto* l = dynamic_cast<Label*>(s.get())) return l->text();
  return {};
}

bool PickerView::pick(int row, int c) {
  if (c < 0 || c >= numberOfComponents() || row < 0 || row >= numberOfRowsInComponent(c)) return false;
  selectRow(row, c);
  if (auto d = delegate_.lock()) d->didSelectRow(*this, row, c);
  return true;
}

std::optional<std::string> PickerView::renderText() const {
  auto* self = const_cast<PickerView*>(this);
  std::string s;
  for (int c = 0; c < self->numberOfComponents(); ++c) {
    int r = self->selectedRowInComponent(c);
    s += (c ? " | " : "") + quotedText(r < 0 ? "" : self->titleForRow(r, c));
  }
  return s;
}

// --- DatePicker ---

DatePicker::DatePicker(Rect frame) : Control(frame), date_(fnd::RunLoop::main().wallNow()) {
  setBackgroundColor(Color::whiteColor());
}

void DatePicker::setDate(double seconds, bool) {
  date_ = seconds;
  setNeedsDisplay();
}

void DatePicker::pick(double seconds) {
  if (minimumDate) seconds = std::max(seconds, *minimumDate);
  if (maximumDate) seconds = std::min(seconds, *maximumDate);
  date_ = seconds;
  sendActionsForControlEvents(ControlEvent::ValueChanged);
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
    double h = std::min(f.height() > 0 ? f.height() : height, bounds().height());
    views[i]->setFrame({x, (bounds().height() - h) / 2, f.width(), h});
    addSubview(views[i]);
    shown_.push_back(views[i]);
    x += f.width();
  }
}

}  // namespace ui
