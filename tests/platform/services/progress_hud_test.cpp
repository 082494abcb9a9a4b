// The progress-HUD stand-in: showing over a view, hiding all, delayed hiding on the virtual clock.
#include "services/progress_hud.h"

#include "platform/ui/ui_fixture.h"
#include "ui/render.h"

using sdk::ProgressHUD;
using sdk::ProgressHUDMode;

namespace {

using ProgressHUDTest = UiTest;

TEST_F(ProgressHUDTest, ShowCoversTheViewAndHideAllRemovesAfterTheFade) {
  auto view = ui::make<ui::View>(ui::Rect(0, 0, 320, 480));
  auto hud = ProgressHUD::showHUDAddedTo(*view, true);
  EXPECT_EQ(hud->frame(), ui::Rect(0, 0, 320, 480));
  EXPECT_EQ(view->subviews().back(), hud);
  EXPECT_EQ(hud->mode(), ProgressHUDMode::Indeterminate);
  EXPECT_TRUE(hud->indicator().isAnimating());
  EXPECT_EQ(hud->alpha(), 1);
  hud->setLabelText("加载中...");
  EXPECT_NE(ui::render(*view).find("加载中..."), std::string::npos);

  // The second HUD is shown unanimated over the same view, so the hide-all below has two to count;
  // only the first carries a completion block, which is why one completion is expected for two
  // HUDs.
  auto second = ProgressHUD::showHUDAddedTo(*view, false);
  EXPECT_EQ(ProgressHUD::HUDsForView(*view).size(), 2u);
  int completions = 0;
  hud->completionBlock = [&] { ++completions; };
  EXPECT_EQ(ProgressHUD::hideAllHUDsForView(*view, true), 2u);
  EXPECT_TRUE(ProgressHUD::HUDsForView(*view).empty()) << "hiding HUDs no longer count as showing";
  EXPECT_EQ(view->subviews().size(), 2u) << "still fading out";
  // The extra 0.01 s takes the virtual clock just past the end of the fade, when the views leave
  // the parent and the completion block has run.
  advance(ProgressHUD::kFadeDuration + 0.01);
  EXPECT_TRUE(view->subviews().empty());
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(hud->indicator().isAnimating());
  EXPECT_EQ(ProgressHUD::hideAllHUDsForView(*view, true), 0u);
}

TEST_F(ProgressHUDTest, DelayedHideRunsOnTheClockAndAShowCancelsIt) {
  auto view = ui::make<ui::View>(ui::Rect(0, 0, 320, 480));
  auto hud = ProgressHUD::showHUDAddedTo(*view, false);
  hud->setMode(ProgressHUDMode::Text);
  EXPECT_FALSE(hud->indicator().isAnimating());
  // With a 2.0 s delay the HUD must still show at 1.99 s and be gone at 2.01 s, so the two
  // advances bracket the deadline.
  hud->hide(false, 2.0);
  advance(1.99);
  EXPECT_TRUE(hud->isShowing());
  advance(0.02);
  EXPECT_FALSE(hud->isShowing());
  EXPECT_TRUE(view->subviews().empty()) << "an unanimated hide removes at once";

  auto kept = ProgressHUD::showHUDAddedTo(*view, false);
  kept->hide(true, 1.0);
  kept->show(false);
  // Five seconds is well past the 1 s delay, so a hide left pending by the show would have taken
  // effect by now.
  advance(5);
  EXPECT_TRUE(kept->isShowing());

  // A HUD dropped before its delay passes is simply gone; nothing fires on a dead object.
  auto dropped = ProgressHUD::showHUDAddedTo(*view, false);
  dropped->hide(true, 1.0);
  // The view's reference has to go as well as the local one, or the HUD would outlive the reset
  // and the pending hide would still find it.
  view->removeAllSubviews();
  dropped.reset();
  advance(2);
}

TEST_F(ProgressHUDTest, CustomViewModeShowsTheViewInsteadOfTheSpinner) {
  auto view = ui::make<ui::View>(ui::Rect(0, 0, 320, 480));
  auto hud = ProgressHUD::showHUDAddedTo(*view, false);
  auto check = ui::make<ui::ImageView>(ui::Rect(0, 0, 37, 37));
  hud->setCustomView(check);
  hud->setMode(ProgressHUDMode::CustomView);
  hud->setLabelText("成功");
  // Frames are compared below, so layout is forced first, after the view, mode and label are all
  // set.
  hud->layoutIfNeeded();
  EXPECT_FALSE(check->isHidden());
  EXPECT_TRUE(hud->indicator().isHidden());
  EXPECT_TRUE(check->isDescendantOf(hud.get()));
  // The box is centred in the HUD and holds the label under the custom view.
  EXPECT_GT(hud->label().frame().y(), check->frame().y() + 36);
}

}  // namespace
