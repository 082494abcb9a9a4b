#pragma once
// The picker view (components of rows from a data source), the date picker and the toolbar.
// pick() is what a user's spin to a row does: the selection changes and the delegate (or the
// value-changed actions) hear of it; selectRow from code tells nobody.
// Both wheels lay out the rows a person sees around each component's selected one (two either
// side) as row views; a tap on a row other than the selected one picks it, as a tap on a visible
// row of a real wheel does. The selected row is marked and takes no tap.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/bar_item.h"
#include "ui/controls.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponentsInPickerView(PickerView&) = 0;
  virtual int numberOfRowsInComponent(PickerView&, int component) = 0;
};

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::optional<std::string> titleForRow(PickerView&, int /*row*/, int /*component*/) { return std::nullopt; }
  // A view for the row (`reusing` is the view last shown there, if any); nullptr: use the title.
  virtual std::shared_ptr<View> viewForRow(PickerView&, int /*row*/, int /*component*/,
                                           std::shared_ptr<View> /*reusing*/) {
    return nullptr;
  }
  virtual std::optional<double> rowHeightForComponent(PickerView&, int) { return std::nullopt; }
  virtual std::optional<double> widthForComponent(PickerView&, int) { return std::nullopt; }
  virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) {}
};

class PickerView : public View {
 public:
  explicit PickerView(Rect frame = Rect(0, 0, 320, 216));
  void setDataSource(std::weak_ptr<PickerViewDataSource> d) {
    dataSource_ = std::move(d);
    reloadAllComponents();
  }
  void setDelegate(std::weak_ptr<PickerViewDelegate> d) {
    delegate_ = std::move(d);
    reloadAllComponents();
  }
  bool showsSelectionIndicator = true;

  int numberOfComponents();
  int numberOfRowsInComponent(int component);
  // From code (clamped to the rows there); no delegate call.
  void selectRow(int row, int component, bool animated = false);
  // -1 when the component has no rows.
  int selectedRowInComponent(int component);
  // The title shown for a row (from the delegate's title, or the text of its view's label).
  std::string titleForRow(int row, int component);
  void reloadAllComponents();
  void reloadComponent(int component);
  // A user's spin to `row`: selects it and tells the delegate.
  bool pick(int row, int component);

  std::string_view kindName() const override { return "Picker"; }
  std::optional<std::string> renderText() const override;
  void layoutSubviews() override;

 private:
  void ensure();
  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<int> rows_, selected_;
  std::vector<std::shared_ptr<View>> shownViews_;  // the view of each component's selected row
  std::vector<std::shared_ptr<View>> rowViews_;    // the rows laid out around the selections
  bool loaded_ = false;
};

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

class DatePicker : public Control {
 public:
  explicit DatePicker(Rect frame = Rect(0, 0, 320, 216));
  DatePickerMode datePickerMode = DatePickerMode::DateAndTime;
  std::string locale;                              // empty: the device's
  std::optional<double> minimumDate, maximumDate;  // seconds since 1970
  double date() const { return date_; }
  // From code: no event.
  void setDate(double seconds, bool animated = false);
  // A user's spin: clamped to the limits, then value-changed.
  void pick(double seconds);
  std::string_view kindName() const override { return "DatePicker"; }
  std::optional<std::string> renderText() const override;
  void layoutSubviews() override;
  // The wheels' rows take the taps, not the picker around them.
  bool isTappable() const override { return false; }

 private:
  double date_;
  std::vector<std::shared_ptr<View>> rowViews_;
};

class Toolbar : public View {
 public:
  static constexpr double height = 44;
  explicit Toolbar(Rect frame = Rect(0, 0, 320, height));
  const BarButtonItems& items() const { return items_; }
  void setItems(BarButtonItems items, bool animated = false);
  std::optional<Color> barTintColor;
  bool translucent = true;
  void layoutSubviews() override;
  std::string_view kindName() const override { return "Toolbar"; }

 private:
  BarButtonItems items_;
  std::vector<std::shared_ptr<View>> shown_;
};

}  // namespace ui
