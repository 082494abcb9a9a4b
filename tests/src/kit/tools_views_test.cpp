/*
 * Checks the view factories and text measuring of Tools without a UI fixture. The factories are
 * called with and without optional arguments to show which defaults fill the gaps. The measuring
 * cases use round font sizes, so the expected sizes can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "kit/Tools.h"

namespace {

using mall::Tools;

TEST(ToolsViews, FactoriesApplyTheirDefaults) {
  auto label = Tools::labelWithFrame({1, 2, 100, 20}, std::nullopt, std::nullopt);
  EXPECT_EQ(label->text(), "aLabel");
  EXPECT_EQ(label->textColor(), ui::Color::blackColor());
  EXPECT_EQ(label->font(), ui::Font::systemFont(16));
  EXPECT_EQ(label->frame(), ui::Rect(1, 2, 100, 20));

  auto styled = Tools::labelWithFrame({}, "价格", ui::Color::whiteColor(), ui::TextAlignment::Center,
                                      ui::Font::boldSystemFont(12));
  EXPECT_EQ(styled->text(), "价格");
  EXPECT_EQ(styled->textAlignment(), ui::TextAlignment::Center);
  EXPECT_EQ(styled->backgroundColor(), ui::Color::clearColor());
  EXPECT_EQ(styled->font(), ui::Font::boldSystemFont(12));

  auto button = Tools::buttonWithFrame({0, 0, 60, 30}, std::nullopt, std::nullopt);
  EXPECT_EQ(button->buttonType(), ui::ButtonType::Custom);
  EXPECT_EQ(button->titleForState(ui::ControlState::Normal), "aButton");

  ui::View view;
  Tools::setView(view, 5, 1, ui::Color::grayColor());
  EXPECT_EQ(view.layer().cornerRadius, 5);
  EXPECT_TRUE(view.clipsToBounds());
}

TEST(ToolsViews, TextMeasuring) {
  EXPECT_NEAR(Tools::heightForFont(ui::Font::systemFont(14)), 16.8, 1e-9);
  EXPECT_EQ(Tools::sizeForText("字字", ui::Font::systemFont(10)).width, 20);
  // Only two characters of width 10 fit into 25, so three need two lines of 12 each. The height of
  // 0 does not limit the result.
  EXPECT_NEAR(Tools::sizeForText("字字字", ui::Font::systemFont(10), {25, 0}).height(), 24, 1e-9);
  EXPECT_EQ(Tools::getStringwidthAndHeight("<null>", 14, 100, 100), ui::Size{});
  EXPECT_EQ(Tools::getStringwidthAndHeight(std::nullopt, 14, 100, 100), ui::Size{});
  EXPECT_NEAR(Tools::getStringwidthAndHeight("字字字字", 10, 25, 30).height, 24, 1e-9);  // two lines fit
  // The smaller of the two ratios, 320/640, scales both sides, which keeps the proportions.
  EXPECT_EQ(Tools::fitsize({640, 320}, {320, 320}), (ui::Size{320, 160}));
  // An empty size has no ratio to scale by and gives an empty size.
  EXPECT_EQ(Tools::fitsize({0, 0}, {320, 320}), ui::Size{});
  // No picture: none back, and nothing touched.
  EXPECT_EQ(Tools::fitSmallImage(nullptr), nullptr);
  EXPECT_EQ(Tools::compressedTakingImageAndSaveTheLocal(nullptr), nullptr);
}

}  // namespace
