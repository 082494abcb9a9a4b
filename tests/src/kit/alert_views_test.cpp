// The empty-state picture view, the prompt card's nib, the alert view with a callback, the
// captioned button and the image and button colour helpers.
#include <gtest/gtest.h>

#include "kit/AlertViews.h"
#include "kit/BaseViews.h"
#include "kit/ImageExtensions.h"
#include "kit/Tools.h"
#include "platform/ui/ui_fixture.h"
#include "ui/scene.h"

using namespace mall;

namespace {

using AlertViewsTest = AppTest;

// A width without a height counts as no size: the case with 100 and 0 still gets the picture's own
// 120 × 80.
TEST_F(AlertViewsTest, TheEmptyStatePictureTakesTheImageSizeUnlessBothAreGiven) {
  ui::Image::registerNamed("no_goods", {120, 80});
  struct Case {
    std::optional<std::string> name;
    float width, height;
    ui::Rect picture;
  };
  // Pictures are centred in the 375 wide view: (375 - 120) / 2 = 127.5 and (375 - 100) / 2 =
  // 137.5. With no picture a square of half the width is used, 187.5, starting at 93.75.
  for (const Case& c :
       {Case{"no_goods", 0, 0, {127.5, 30, 120, 80}}, Case{"no_goods", 100, 0, {127.5, 30, 120, 80}},
        Case{"no_goods", 100, 50, {137.5, 30, 100, 50}}, Case{std::nullopt, 0, 0, {93.75, 30, 187.5, 187.5}}}) {
    Qev_backgroundAlertImageView view(ui::Rect(0, 0, 375, 400));
    view.imageName = c.name;
    view.imageWidth = c.width;
    view.imageHeight = c.height;
    view.imageTopSpace = 30;
    view.labelTopSpace = 10;
    view.labelText = "暂无商品";
    view.drawView();
    EXPECT_EQ(view.imageView->frame(), c.picture) << c.name.value_or("none") << " " << c.width;
    EXPECT_EQ(view.imageView->backgroundColor().has_value(), !c.name) << "light grey only without a picture";
    // The caption hangs from the picture's bottom edge, so it moves with whichever height was
    // chosen.
    EXPECT_EQ(view.label->frame().y(), c.picture.maxY() + 10);
  }
}

TEST_F(AlertViewsTest, ALongTextWrapsToItsMeasuredHeight) {
  Qev_backgroundAlertImageView view;
  EXPECT_EQ(view.labelFont, ui::Font::systemFont(14)) << "the defaults come with the view";
  // The space is kept on both sides: 375 - 2 × 20 leaves the 335 used for measuring and for the
  // frame below.
  view.labelLeftSpace = 20;
  view.labelText = std::string(40, 'x') + "：您的购物车还是空的，快去挑选心仪的商品吧，再看看今天的特价家电";
  view.drawView();
  const double height = Tools::sizeForText(view.labelText, view.labelFont, {335, 1e9}).height();
  // More than two line heights proves that the text really wrapped, so the frame check is not
  // passed by a single line.
  EXPECT_GT(height, ui::Font::systemFont(14).lineHeight() * 2);
  // No top space is set here, so the label starts right at the picture's bottom edge.
  EXPECT_EQ(view.label->frame(), ui::Rect(20, view.imageView->frame().maxY(), 335, height));
  EXPECT_EQ(view.label->numberOfLines(), 0);
  EXPECT_EQ(view.label->textAlignment(), ui::TextAlignment::Center);
}

TEST_F(AlertViewsTest, ThePromptCardComesFromItsNib) {
  // Registration has to come first, as the load below finds the nib by its name.
  CustomAlertView::registerNib();
  auto objects = ui::Nib::loadNibNamed("CustomAlertView");
  ASSERT_FALSE(objects.empty());
  auto card = std::dynamic_pointer_cast<CustomAlertView>(objects.back());
  // Checks the cast and the three outlets together, since the press below goes through one of
  // them.
  ASSERT_TRUE(card && card->TitleLabel && card->ContentLabel && card->DetermineBut);
  card->DetermineBut->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  // The button's action shows itself by this console line, which proves that it was wired up when
  // the nib loaded.
  EXPECT_TRUE(console().contains("oooooooooooooooo"));
}

TEST_F(AlertViewsTest, TheAlertsCallbackRunsOnlyThroughItsDelegate) {
  // Forwards the pressed index to the block stored on the alert. The cast holds because it is
  // attached only to a BlockAlertView here, and an unset block is skipped.
  struct Runner : ui::AlertViewDelegate {
    void clickedButtonAtIndex(ui::AlertView& alert, int index) override {
      if (auto& block = static_cast<BlockAlertView&>(alert).blockAlertViewBlock) block(index);
    }
  };
  std::vector<int> pressed;
  // An empty weak pointer means no delegate, so the block is configured but has nobody to run it.
  auto silent = ui::make<BlockAlertView>("删除", "确定删除该商品吗？", std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                         std::vector<std::string>{"确定"});
  silent->configureBlockAlertViewBlock([&](int i) { pressed.push_back(i); });
  silent->show();
  silent->pressButton(1);
  EXPECT_TRUE(pressed.empty()) << "the view never runs it itself";

  // Held in a local because the alert takes its delegate as a weak pointer; a temporary would be
  // gone before the press.
  auto runner = std::make_shared<Runner>();
  auto asked = ui::make<BlockAlertView>("删除", "确定删除该商品吗？", runner, "取消", std::vector<std::string>{"确定"});
  asked->configureBlockAlertViewBlock([&](int i) { pressed.push_back(i); });
  asked->show();
  asked->pressButton(1);
  // Button 0 is the cancel button, so the first other title is 1. A single entry also confirms
  // that the first alert added nothing.
  EXPECT_EQ(pressed, std::vector<int>{1});
}

TEST_F(AlertViewsTest, UnitViewLaysOutItsButtonAndCaption) {
  UnitView unit(ui::Rect(0, 0, 80, 90));
  // The 50 point button is centred in the width, (80 - 50) / 2 = 15, and the caption starts 5
  // points below its bottom edge at 55.
  EXPECT_EQ(unit.btn->frame(), ui::Rect(15, 5, 50, 50));
  EXPECT_EQ(unit.title->frame(), ui::Rect(0, 60, 80, 20));
  EXPECT_EQ(unit.title->font(), ui::Font::systemFont(13));
}

TEST_F(AlertViewsTest, ColourHelpersKeepShapesAndStates) {
  // A 2 × 1 picture: one transparent pixel, one opaque.
  auto shape = ui::Image::fromPixels(2, 1, {0, 0, 0, 0, 10, 20, 30, 255});
  auto tinted = imageWithColor(*shape, ui::Color::rgb255(50, 190, 255));
  const auto& px = tinted->pixels();
  // Index 3 is the alpha of the first pixel; the tint must not fill what was transparent.
  EXPECT_EQ(px[3], 0) << "outside the shape stays clear";
  // The opaque pixel's own colour, 10, 20, 30, is replaced entirely, not blended with the tint.
  EXPECT_EQ((std::vector<int>{px[4], px[5], px[6], px[7]}), (std::vector<int>{50, 190, 255, 255}));

  auto plain = imageFromColor(ui::Color::redColor(), {10, 4});
  EXPECT_EQ(plain->size(), (ui::Size{10, 4}));
  EXPECT_EQ(plain->scale(), 2);

  ui::Button button;
  setBackgroundColor(button, ui::Color::redColor(), ui::ControlState::Highlighted);
  // The colour is stored as a background picture for the one state given, so Normal still has
  // none.
  EXPECT_EQ(button.backgroundImageForState(ui::ControlState::Normal), nullptr);
  auto highlighted = button.backgroundImageForState(ui::ControlState::Highlighted);
  ASSERT_TRUE(highlighted);
  EXPECT_EQ(highlighted->size(), (ui::Size{1, 1}));
}

}  // namespace
