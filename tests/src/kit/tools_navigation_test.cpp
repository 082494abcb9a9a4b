// The navigation-bar, bar-item and alert helpers of the two toolboxes.
#include <vector>

#include "platform/ui/ui_fixture.h"
#include "kit/GlobalUtil.h"
#include "kit/Tools.h"
#include "ui/alert.h"
#include "ui/bar_item.h"
#include "ui/text_metrics.h"

using namespace mall;

namespace {

// Registers the two pictures the helpers are asked for by name, so that the tests can compare
// image names, and gives each test a fresh navigation item.
class ToolsNavigation : public UiTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, so that the images are registered on top of whatever it
    // prepares.
    UiTest::SetUp();
    ui::Image::registerNamed("nav_back", {12, 20});
    ui::Image::registerNamed("sanjiao_right_r1_c1", {10, 6});
  }
  ui::NavigationItem item;
};

TEST_F(ToolsNavigation, CustomNavButtonFillsOneSideOrNothing) {
  auto left = Tools::customNavButton(item, "left", "返回", "nav_back", ui::Color::redColor(), ui::Color::whiteColor());
  ASSERT_TRUE(left);
  EXPECT_EQ(left->frame(), ui::Rect(0, 0, 44, 44));
  EXPECT_EQ(left->contentHorizontalAlignment, ui::ContentHorizontalAlignment::Left);
  EXPECT_EQ(left->titleForState(ui::ControlState::Normal), "返回");
  EXPECT_EQ(left->titleColorForState(ui::ControlState::Normal), ui::Color::redColor());
  EXPECT_EQ(left->titleLabel().font(), ui::Font::systemFont(16));
  EXPECT_EQ(left->backgroundColor(), ui::Color::whiteColor());
  EXPECT_EQ(left->imageForState(ui::ControlState::Highlighted)->name(), "nav_back");
  // The button goes in as the second item, behind a fixed space of width 0; code that looks for
  // the button must use index 1.
  ASSERT_EQ(item.leftBarButtonItems().size(), 2u);
  EXPECT_EQ(item.leftBarButtonItems()[0]->systemItem, ui::BarButtonSystemItem::FixedSpace);
  EXPECT_EQ(item.leftBarButtonItems()[0]->width, 0);
  EXPECT_EQ(item.leftBarButtonItems()[1]->customView(), left);

  // The GlobalUtil variant works on the same item, which shows that filling the right side does
  // not disturb the left. This button, without an image, is 65 wide instead of 44.
  auto right = GlobalUtil::customNavButton(item, "right", "完成", std::nullopt, ui::Color::blackColor(),
                                           ui::Color::clearColor());
  ASSERT_TRUE(right);
  EXPECT_EQ(right->frame(), ui::Rect(0, 0, 65, 44));
  EXPECT_EQ(right->contentHorizontalAlignment, ui::ContentHorizontalAlignment::Right);
  ASSERT_EQ(item.rightBarButtonItems().size(), 2u);
  EXPECT_EQ(item.rightBarButtonItems()[1]->customView(), right);
  EXPECT_EQ(item.leftBarButtonItems()[1]->customView(), left) << "the other side stays";

  // A side other than the known names gives a null pointer, so callers must check the result
  // before using it.
  EXPECT_EQ(Tools::customNavButton(item, "middle", "x", std::nullopt, ui::Color::blackColor(), ui::Color::clearColor()),
            nullptr);
  EXPECT_EQ(item.rightBarButtonItems()[1]->customView(), right) << "an unknown side changes nothing";
}

TEST_F(ToolsNavigation, TitleViewAndNavButtonAreSizedByTheirText) {
  Tools::customNavTitle(item, "购物车", 18, ui::Color::whiteColor(), ui::Color::redColor());
  auto title = std::dynamic_pointer_cast<ui::Label>(item.titleView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "购物车");
  EXPECT_EQ(title->font(), ui::Font::boldSystemFont(18));
  // The label is exactly as large as its text in the bold font, so measuring with another font or
  // size would break the match.
  EXPECT_EQ(title->frame(), ui::Rect({0, 0}, ui::sizeOfText("购物车", ui::Font::boldSystemFont(18))));
  EXPECT_EQ(title->backgroundColor(), ui::Color::redColor());

  auto view = ui::make<ui::View>();
  auto button = Tools::createNavButton("全部", *view);
  EXPECT_EQ(button->frame(), ui::Rect(0, 0, 255, 44));
  const double titleWidth = ui::sizeOfText("全部", ui::Font::boldSystemFont(18)).width;
  for (unsigned state : {ui::ControlState::Normal, ui::ControlState::Highlighted, ui::ControlState::Selected}) {
    EXPECT_EQ(button->titleForState(state), "全部");
    EXPECT_EQ(button->titleColorForState(state), ui::Color::whiteColor());
    EXPECT_EQ(button->imageForState(state)->name(), "sanjiao_right_r1_c1");
  }
  // The title's right edge when centred in 255, plus a gap of 10. A title 36 wide would give 36 +
  // 109.5 + 10 = 155.5, which puts the arrow just behind the text.
  EXPECT_EQ(button->imageEdgeInsets().left, titleWidth + (255 - titleWidth) / 2 + 10);
  EXPECT_EQ(button->titleEdgeInsets().left, -10);
}

// The pop-up is still showing when the second alert is made, but the recorder is the delegate of
// the second one only, so it sees just that dismissal.
TEST_F(ToolsNavigation, PopUpShowsOneButtonAndHideAlertDismissesWithIndexZero) {
  Tools::thePopUpView("库存不足");
  auto shown = ui::AlertBase::visible();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->alertTitle(), "提示");
  EXPECT_EQ(shown[0]->alertMessage(), "库存不足");
  EXPECT_EQ(shown[0]->buttonTitles(), std::vector<std::string>{"确定"});

  // Keeps each index it is told, so the test can check both the value and that the dismissal was
  // reported once.
  struct Recorder : ui::AlertViewDelegate {
    std::vector<int> dismissed;
    void didDismissWithButtonIndex(ui::AlertView&, int index) override { dismissed.push_back(index); }
  };
  auto recorder = std::make_shared<Recorder>();
  auto alert = ui::make<ui::AlertView>("t", "m", recorder, "取消", std::vector<std::string>{"好"});
  alert->show();
  // The dismissal has to be complete when the call returns, because visibility and the recorded
  // index are read straight after it. Index 0 is what the delegate receives, and a null alert is
  // accepted.
  Tools::shareInstance().hideAlert(alert);
  EXPECT_FALSE(alert->isVisible());
  EXPECT_EQ(recorder->dismissed, std::vector<int>{0});
  Tools::shareInstance().hideAlert(nullptr);
}

TEST_F(ToolsNavigation, BarButtonItemsByTitleAndByImage) {
  int presses = 0;
  // The handler captures the counter by reference, so the item must not be pressed after this test
  // has ended.
  auto text = GlobalUtil::createBarButtonItemWithTitle("编辑", [&](ui::BarButtonItem&) { ++presses; });
  EXPECT_EQ(text->title, "编辑");
  EXPECT_EQ(text->style, ui::BarButtonItemStyle::Plain);
  EXPECT_EQ(text->titleTextAttributes[ui::ControlState::Normal].color, ui::Color::darkGrayColor());
  text->press();
  EXPECT_EQ(presses, 1);

  int taps = 0;
  // The image variant wraps a button as custom view. The last argument becomes the button's tag,
  // which lets a shared handler tell its buttons apart.
  auto image = GlobalUtil::createBarButtonItemWithImage(
      "nav_back", this, [&](ui::Control&) { ++taps; }, 7);
  auto button = std::dynamic_pointer_cast<ui::Button>(image->customView());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->frame(), ui::Rect(0, 5, 28, 28));
  EXPECT_EQ(button->tag(), 7);
  EXPECT_EQ(button->imageForState(ui::ControlState::Normal)->name(), "nav_back");
  EXPECT_EQ(button->imageForState(ui::ControlState::Highlighted)->name(), "nav_back");
  // The handler is bound to TouchUpInside on the inner button, so the event is sent there and not
  // to the bar item.
  button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(taps, 1);
}

}  // namespace
