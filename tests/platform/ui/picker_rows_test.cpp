// The wheels' visible rows: a tap on one picks it as a finger on the phone does.
#include "foundation/dates.h"
#include "ui/picker.h"
#include "ui/view_controller.h"
#include "ui_fixture.h"

using namespace ui;

namespace picker_rows_test {

// Two wheels: 100 numbered provinces, and three cities of whichever province is chosen.
class Regions : public PickerViewDataSource, public PickerViewDelegate {
 public:
  std::vector<std::string> picked;
  int province = 0;
  int numberOfComponentsInPickerView(PickerView&) override { return 2; }
  int numberOfRowsInComponent(PickerView&, int c) override { return c == 0 ? 100 : 3; }
  std::optional<std::string> titleForRow(PickerView&, int row, int c) override {
    return c == 0 ? "省" + std::to_string(row) : "省" + std::to_string(province) + "市" + std::to_string(row);
  }
  void didSelectRow(PickerView& p, int row, int c) override {
    picked.push_back(std::to_string(c) + ":" + std::to_string(row));
    if (c == 0) {
      province = row;
      p.reloadComponent(1);
      p.selectRow(0, 1);
    }
  }
};

class PickerRows : public UiTest {
 protected:
  std::shared_ptr<View> page(const std::shared_ptr<View>& wheel) {
    auto vc = make<ViewController>();
    vc->view()->addSubview(wheel);
    ui_.show(vc);
    return wheel;
  }
  // The wheel's row view showing `title` (not the selected one, which is marked).
  std::shared_ptr<View> rowTitled(View& wheel, const std::string& title) {
    ui_.window()->layoutIfNeeded();
    for (auto& v : wheel.subviews())
      if (v->renderText() == quotedText(title)) return v;
    return nullptr;
  }
  // The two wheels of `regions` at `y`, the province wheel turned to 省50.
  static std::shared_ptr<PickerView> regionWheels(const std::shared_ptr<Regions>& regions, double y) {
    auto wheel = make<PickerView>(Rect(0, y, 375, 216));
    wheel->setDataSource(regions);
    wheel->setDelegate(regions);
    wheel->selectRow(50, 0);
    return wheel;
  }
  static std::size_t linesWith(const std::string& screen, const std::string& text) {
    std::size_t n = 0;
    for (auto at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1)) ++n;
    return n;
  }
};

TEST_F(PickerRows, ATappedRowIsPickedAndTheDelegateToldAsAfterASpin) {
  auto regions = std::make_shared<Regions>();
  auto wheel = regionWheels(regions, 300);
  page(wheel);
  std::string screen = ui_.screen();
  // Two rows either side of the selection, the selected one marked and not tappable; a wheel at
  // its first row shows the two after it only. A hundred rows show five.
  for (const char* line : {"] Row \"省48\"", "] Row \"省49\"", "  Row \"省50\" ✓", "] Row \"省51\"", "] Row \"省52\"",
                           "  Row \"省0市0\" ✓", "] Row \"省0市1\"", "] Row \"省0市2\""})
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  EXPECT_EQ(linesWith(screen, "Row \"省"), 8u) << screen;
  EXPECT_TRUE(regions->picked.empty());

  // A tap on a province turns that wheel and the delegate moves the cities with it.
  ui_.tap(rowTitled(*wheel, "省52"));
  EXPECT_EQ(regions->picked, (std::vector<std::string>{"0:52"}));
  EXPECT_EQ(wheel->selectedRowInComponent(0), 52);
  screen = ui_.screen();
  EXPECT_NE(screen.find("Row \"省52\" ✓"), std::string::npos) << screen;
  EXPECT_NE(screen.find("] Row \"省54\""), std::string::npos) << screen;
  EXPECT_NE(screen.find("Row \"省52市0\" ✓"), std::string::npos) << screen;

  // The numbered rows of the rendered screen are what a person taps; the selected one is none.
  const auto rendered = renderTree(*ui_.window());
  ASSERT_EQ(rendered.tappable.size(), 6u) << rendered.text;
  ui_.tapNumber(6);  // 省52市2
  EXPECT_EQ(regions->picked, (std::vector<std::string>{"0:52", "1:2"}));
  EXPECT_EQ(wheel->renderText(), "\"省52\" | \"省52市2\"");
}

// The terminal renders a screen again while it waits for the person's next command: the rows the
// printed screen numbered must still be there to tap.
TEST_F(PickerRows, RowsNumberedByARenderStayTappableWhenTheScreenIsRenderedAgain) {
  auto regions = std::make_shared<Regions>();
  auto wheel = regionWheels(regions, 100);
  auto date = make<DatePicker>(Rect(0, 400, 375, 216));
  date->datePickerMode = DatePickerMode::Date;
  date->locale = "zh_CN";
  date->setDate(*fnd::parseDate("2024-12-31", "yyyy-MM-dd"));
  page(wheel)->superview()->addSubview(date);
  const auto shown = renderTree(*ui_.window());
  const std::string again = renderTree(*ui_.window()).text;
  EXPECT_EQ(again, shown.text);
  ASSERT_EQ(shown.tappable.size(), 18u) << shown.text;
  for (const auto& row : shown.tappable) EXPECT_FALSE(row.expired()) << shown.text;

  ui_.tap(shown.tappable[0].lock());  // 省48
  EXPECT_EQ(regions->picked, (std::vector<std::string>{"0:48"}));
  ui_.tap(shown.tappable[17].lock());  // 2日 of the date wheel, rendered twice since
  EXPECT_EQ(fnd::formatDate(date->date(), "yyyy-MM-dd"), "2024-12-02");
}

// The date wheels turn round (months, days, hours, minutes) without moving the wheel beside them;
// a day past the new month's end is its last day; rows past the limits are not offered.
TEST_F(PickerRows, DateWheelRowsTurnOneFieldEach) {
  fnd::setDeviceTimeZone("Asia/Shanghai");
  auto wheel = make<DatePicker>(Rect(0, 300, 375, 216));
  wheel->datePickerMode = DatePickerMode::Date;
  wheel->locale = "zh_CN";
  wheel->setDate(*fnd::parseDate("2024-12-31", "yyyy-MM-dd"));
  wheel->maximumDate = fnd::parseDate("2025-12-31", "yyyy-MM-dd");
  int changes = 0;
  wheel->addTarget(
      this, [&](Control&) { ++changes; }, ControlEvent::ValueChanged);
  page(wheel);
  std::string screen = ui_.screen();
  for (const char* line : {"] Row \"2022年\"", "Row \"2024年\" ✓", "] Row \"2025年\"", "] Row \"10月\"",
                           "Row \"12月\" ✓", "] Row \"2月\"", "] Row \"29日\"", "Row \"31日\" ✓", "] Row \"2日\""})
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  EXPECT_EQ(screen.find("2026年"), std::string::npos) << screen;  // past the latest date
  EXPECT_NE(screen.find("DatePicker \"2024-12-31\""), std::string::npos) << screen;
  EXPECT_EQ(screen.find("] DatePicker"), std::string::npos) << "the rows take the taps, not the wheel\n" << screen;

  struct Case {
    const char* row;
    const char* date;
  };
  for (const Case& c : {Case{"2月", "2024-02-29"}, Case{"2025年", "2025-02-28"}, Case{"4月", "2025-04-28"}}) {
    auto row = rowTitled(*wheel, c.row);
    ASSERT_TRUE(row) << c.row << "\n" << ui_.screen();
    ui_.tap(row);
    EXPECT_EQ(fnd::formatDate(wheel->date(), "yyyy-MM-dd"), c.date) << c.row;
  }
  EXPECT_EQ(changes, 3);

  wheel->datePickerMode = DatePickerMode::Time;
  wheel->setDate(*fnd::parseDate("2025-04-28 23:59", "yyyy-MM-dd HH:mm"));
  screen = ui_.screen();
  for (const char* line : {"] Row \"01\"", "Row \"23\" ✓", "] Row \"00\"", "Row \"59\" ✓"})
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
}

}  // namespace picker_rows_test
