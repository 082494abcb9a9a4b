// Navigation-bar helpers: the bar's search box, back buttons, image items turned into tinted
// buttons with the 12-point gap, the colour layer behind the bar and the search page's fades.
#include <gtest/gtest.h>

#include "kit/NavigationExtensions.h"
#include "platform/ui/ui_fixture.h"
#include "ui/navigation.h"

using namespace mall;

namespace {

class NavigationExtensionsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ui::Image::registerNamed("share", {20, 20});
    ui::Image::registerNamed("star", {24, 20});
  }
  // A 1 × 1 opaque picture item whose tap counts.
  std::shared_ptr<ui::BarButtonItem> imageItem(std::optional<ui::Color> tint, long tag) {
    // The action reads the tag from the item it is handed at the moment of the tap, so setting the
    // tag further down still works. It captures the fixture, which must outlive the item.
    auto item = ui::BarButtonItem::withImage(ui::Image::withColor(ui::Color::blackColor(), {20, 20}),
                                             [this](ui::BarButtonItem& i) { tapped.push_back(i.tag); });
    item->tintColor = tint;
    item->tag = tag;
    return item;
  }
  // The colour of the top-left pixel of a button's normal image.
  static ui::Color firstPixel(ui::BarButtonItem& item) {
    // The cast to a reference throws if the item holds some other kind of view, so an item that
    // was not converted to a button fails the test here. Below, the three colours go in as 0 to
    // 255 while alpha is scaled to 0 to 1.
    auto& button = dynamic_cast<ui::Button&>(*item.customView());
    const auto& px = button.imageForState(ui::ControlState::Normal)->pixels();
    return ui::Color::rgb255(px[0], px[1], px[2], px[3] / 255.0);
  }
  std::vector<long> tapped;
};

TEST_F(NavigationExtensionsTest, TheSearchBoxIsTheTitleView) {
  ui::ViewController page;
  auto box = showNavigationBarSearchBox(page);
  EXPECT_EQ(page.navigationItem().titleView(), box);
  EXPECT_EQ(box->frame(), ui::Rect(0, 0, 315, 30));
  EXPECT_EQ(box->placeholder(), "搜索家电产品");
  EXPECT_EQ(box->borderStyle, ui::TextBorderStyle::RoundedRect);
  EXPECT_EQ(box->leftViewMode, ui::TextFieldViewMode::Always);
  EXPECT_EQ(box->clearButtonMode, ui::TextFieldViewMode::WhileEditing);
  EXPECT_EQ(box->leftView()->frame().size, (ui::Size{30, 30}));
  // The 15-point icon is centred in the 30-point left view: (30 - 15) / 2 = 7.5.
  EXPECT_EQ(box->leftView()->subviews().front()->frame(), ui::Rect(7.5, 7.5, 15, 15));
}

TEST_F(NavigationExtensionsTest, ImageItemsBecomeTintedButtonsOnlyInTwos) {
  // The page has to be in a navigation stack, because an item without a tint of its own takes the
  // colour of that stack's bar.
  auto page = ui_.push<ui::ViewController>();
  ui_.navigation()->navigationBar().tintColorOverride = ui::Color::rgb255(0, 0, 255);

  auto single = imageItem(std::nullopt, 1);
  addRightBarButtonItems(*page, {single});
  ASSERT_EQ(page->navigationItem().rightBarButtonItems().size(), 1u) << "one item: no conversion, no gap";
  EXPECT_EQ(page->navigationItem().rightBarButtonItems()[0], single);

  // One item brings its own tint and the other has none. Their pictures are black, so any red or
  // blue in the result must come from the tinting.
  addRightBarButtonItems(*page, {imageItem(ui::Color::rgb255(255, 0, 0), 7), imageItem(std::nullopt, 8)});
  const auto& items = page->navigationItem().rightBarButtonItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->systemItem, ui::BarButtonSystemItem::FixedSpace);
  // The negative width pulls the items 12 points towards the screen edge. The spacer is first in
  // the list and shifts the real items to places 1 and 2.
  EXPECT_EQ(items[0]->width, -12);
  EXPECT_EQ(items[1]->tag, 7);
  EXPECT_EQ(items[1]->customView()->bounds().size, (ui::Size{28, 30}));
  EXPECT_EQ(firstPixel(*items[1]), ui::Color::rgb255(255, 0, 0)) << "its own tint";
  EXPECT_EQ(firstPixel(*items[2]), ui::Color::rgb255(0, 0, 255)) << "the bar's tint";
  // The tap lands on the new button, yet the original item's action runs and sees tag 8: the
  // conversion must carry both over.
  ui_.tap(items[2]->customView());
  EXPECT_EQ(tapped, std::vector<long>{8});

  // An empty list must not leave a lone spacer behind.
  addLeftBarButtonItems(*page, {});
  EXPECT_TRUE(page->navigationItem().leftBarButtonItems().empty());
}

TEST_F(NavigationExtensionsTest, CustomViewItemsGetTheGapFromVersionSeven) {
  ui::NavigationItem item;
  auto custom = ui::BarButtonItem::withCustomView(ui::make<ui::View>(ui::Rect(0, 0, 30, 30)));
  addLeftBarButtonItem(item, custom);
  // Unlike a single image item, a single item with a custom view does get the spacer.
  ASSERT_EQ(item.leftBarButtonItems().size(), 2u);
  EXPECT_EQ(item.leftBarButtonItems()[0]->width, -12);
  addLeftBarButtonItem(item, ui::BarButtonItem::withTitle("编辑"));
  // A plain title item gets no spacer. The call also replaces the former list, otherwise there
  // would be three items.
  EXPECT_EQ(item.leftBarButtonItems().size(), 1u);
  // Below version 7 the same custom item goes in alone, without the spacer.
  ui::Application::shared().systemVersion = "6.1";
  addRightBarButtonItems(item, {custom});
  EXPECT_EQ(item.rightBarButtonItems().size(), 1u);
}

TEST_F(NavigationExtensionsTest, BackActionPopsDismissesOrDoesNothing) {
  auto root = ui_.push<ui::ViewController>();
  backAction(*root);
  // Nothing lies beneath the root to pop to and nobody presented it, so the action has to leave it
  // alone.
  EXPECT_EQ(ui_.navigation()->viewControllers().size(), 1u) << "a root that was not presented stays";

  auto pushed = ui_.push<ui::ViewController>();
  showBackButton(*pushed);
  ASSERT_TRUE(pushed->navigationItem().leftBarButtonItem());
  EXPECT_EQ(pushed->navigationItem().leftBarButtonItem()->style, ui::BarButtonItemStyle::Bordered);
  // The arrow keeps its own colours instead of taking the bar's tint.
  EXPECT_TRUE(pushed->navigationItem().leftBarButtonItem()->image->alwaysOriginal());
  pushed->navigationItem().leftBarButtonItem()->press();
  EXPECT_EQ(ui_.navigation()->viewControllers().size(), 1u);

  auto modal = ui::make<ui::ViewController>();
  root->presentViewController(ui::make<ui::NavigationController>(modal), false);
  hideBackButton(*modal);
  ASSERT_EQ(modal->navigationItem().leftBarButtonItems().size(), 2u);
  // Hiding the button means putting an item with an empty title in its place, after a spacer of
  // -30, rather than leaving the left side empty.
  EXPECT_EQ(modal->navigationItem().leftBarButtonItems()[0]->width, -30);
  EXPECT_EQ(modal->navigationItem().leftBarButtonItems()[1]->title, "");
  // The page is the first in its own stack, so there is nothing to pop; since that stack was
  // presented, the action dismisses it.
  backAction(*modal);
  EXPECT_EQ(ui::keyRootController()->presentedViewController(), nullptr) << "alone in a presented stack: dismissed";
}

TEST_F(NavigationExtensionsTest, TheSearchPageFadesInAndOutWithoutASlide) {
  auto root = ui_.push<ui::ViewController>();
  auto& navigation = *ui_.navigation();
  // Drops whatever the set-up and the first push logged, so the counts and indexes below belong to
  // the two fades.
  ui::Animation::clearLog();
  pushSearchPageViewController(navigation, ui::make<ui::ViewController>());
  EXPECT_EQ(navigation.viewControllers().size(), 2u);
  // A standard push animation would add an entry of its own, so a single one proves that the fade
  // stands in for the slide.
  ASSERT_EQ(ui::Animation::log().size(), 1u) << "no slide";
  EXPECT_EQ(ui::Animation::log()[0].kind, "layer:fade");
  EXPECT_EQ(ui::Animation::log()[0].duration, 0.25);
  EXPECT_EQ(ui::Animation::log()[0].view, navigation.view().get());
  EXPECT_EQ(navigation.view()->layer().animations.at("fade").timingFunction, "easeInEaseOut");
  popSearchPageViewController(navigation);
  EXPECT_EQ(navigation.viewControllers().size(), 1u);
  ASSERT_EQ(ui::Animation::log().size(), 2u);
  // The log keeps growing, so the pop's fade is the second entry; it is shorter than the push's,
  // 0.1 against 0.25 seconds.
  EXPECT_EQ(ui::Animation::log()[1].duration, 0.1);
  (void)root;
}

TEST_F(NavigationExtensionsTest, TheAlphaViewIsMadeOnceBehindTheBar) {
  ui::NavigationBar bar;
  alphaNavigationBarView(bar, ui::Color::redColor());
  auto view = alphaView(bar);
  ASSERT_TRUE(view);
  // The first subview is the rearmost, so the colour lies behind the bar's buttons and title.
  EXPECT_EQ(bar.subviews().front(), view);
  EXPECT_EQ(view->frame(), ui::Rect(0, 0, 375, 64));
  ASSERT_TRUE(bar.backgroundImage());
  // An empty picture takes the place of the bar's own background, which would otherwise cover the
  // colour view.
  EXPECT_TRUE(bar.backgroundImage()->isEmpty());
  alphaNavigationBarView(bar, ui::Color::whiteColor());
  // A second call finds the existing view and recolours it; adding another each time would pile up
  // layers behind the bar.
  EXPECT_EQ(alphaView(bar), view);
  EXPECT_EQ(view->backgroundColor(), ui::Color::whiteColor());
}

}  // namespace
