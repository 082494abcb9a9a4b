/*
 * Puts a text field and a hidden label on one screen and drives them through the fixture's `ui_`.
 * Lookups come first, then edits that pass through the field's delegate, then messages recorded on
 * the shared Application. The steps share the one field, so each text expectation depends on the
 * typing before it.
 */
#include "ui_fixture.h"

using namespace ui;

namespace {
class Changes : public TextFieldDelegate {
 public:
  std::vector<std::string> seen;
  bool shouldChangeCharactersInRange(TextField&, Range, const std::string& s) override {
    // Recorded before the verdict, so a refused "x" still shows up in `seen` though it never
    // enters the field's text.
    seen.push_back(s);
    return s != "x";
  }
};
}  // namespace

using Driver = UiTest;

TEST_F(Driver, FindsTypesAndReadsWhatWasShown) {
  auto vc = make<ViewController>();
  ui_.pushController(vc);
  auto field = make<TextField>(Rect(10, 100, 200, 30));
  field->setPlaceholder("手机号");
  field->setTag(42);
  auto changes = std::make_shared<Changes>();
  field->setDelegate(changes);
  vc->view()->addSubview(field);
  auto hidden = make<Label>(Rect(10, 150, 100, 20));
  hidden->setText("看不见");
  hidden->setHidden(true);
  hidden->setAccessibilityIdentifier("secret");
  vc->view()->addSubview(hidden);

  EXPECT_EQ(ui_.find("手机号"), field);
  EXPECT_EQ(ui_.byTag(42), field);
  EXPECT_EQ(ui_.byClass<TextField>(), field);
  EXPECT_EQ(ui_.byId("secret"), hidden);  // identity lookups see hidden views
  EXPECT_FALSE(ui_.exists("看不见"));     // text lookups do not

  ui_.type(field, "1x3", true);  // one change per character; the delegate refuses "x"
  EXPECT_EQ(changes->seen, (std::vector<std::string>{"1", "x", "3"}));
  EXPECT_EQ(field->text(), "13");
  ui_.type(field, "88");
  EXPECT_EQ(field->text(), "1388");
  ui_.clear(field);
  EXPECT_EQ(field->text(), "");

  Application::shared().recordShown({"toast", "请输入手机号", "", {}});
  Application::shared().recordShown({"alert", "提示", "", {"好"}});
  Application::shared().recordShown({"toast", "登录成功", "", {}});
  // Kinds are kept apart: the alert recorded between the two toasts is left out and their order
  // stays.
  EXPECT_EQ(ui_.toasts(), (std::vector<std::string>{"请输入手机号", "登录成功"}));
  ASSERT_EQ(ui_.alerts().size(), 1u);
  EXPECT_EQ(ui_.alerts()[0].title, "提示");
  EXPECT_TRUE(ui_.tapNumber(1));  // the field
  EXPECT_TRUE(field->isFirstResponder());
}
