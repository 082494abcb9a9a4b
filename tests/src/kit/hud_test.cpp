// The prompt panel, the screens' progress prompts, the self-contained toast and the shared spinner.
#include <thread>

#include "kit/AFToast.h"
#include "kit/PPHudView.h"
#include "kit/TRPromptHUD.h"
#include "kit/ViewControllerProgressHUD.h"
#include "foundation/notification_center.h"
#include "platform/ui/ui_fixture.h"
#include "services/progress_hud.h"
#include "ui/collection_view.h"
#include "ui/table_view.h"
#include "ui/view_controller.h"
#include "ui/text_metrics.h"

using namespace mall;

namespace {

// Gives each test a key window, because the toast, the shared spinner and the window prompts take
// no view from the caller and must find a window themselves.
class HudTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window = ui::make<ui::Window>();
    window->makeKeyAndVisible();
  }
  std::shared_ptr<ui::Window> window;
};

// Collects the prompt panels among the direct subviews, in their order; panels nested deeper are
// not found. The result is empty when there is none, which the hide tests rely on.
std::vector<std::shared_ptr<TRPromptHUD>> panels(const ui::View& v) {
  std::vector<std::shared_ptr<TRPromptHUD>> out;
  for (auto& s : v.subviews())
    if (auto p = std::dynamic_pointer_cast<TRPromptHUD>(s)) out.push_back(p);
  return out;
}

// ---- TRPromptHUD ----

TEST_F(HudTest, NoDataPanelLaysOutPictureTitleAndReloadButton) {
  auto list = ui::make<ui::View>(ui::Rect(0, 64, 375, 603));
  int taps = 0;
  auto first = TRPromptHUD::showHUDInView(*list, 1, false, [] {});
  auto hud = TRPromptHUD::showHUDInView(*list, TRPromptHUD::kModeNoData, false, [&] { ++taps; });
  // Comparing the whole vector checks both that one panel is left and that it is the later one,
  // since shared pointers compare by identity.
  ASSERT_EQ(panels(*list), (std::vector<std::shared_ptr<TRPromptHUD>>{hud})) << "showing again replaces the panel";
  // The frame is in the list's own coordinates, so it starts at 0 although the list itself sits at
  // y 64.
  EXPECT_EQ(hud->frame(), ui::Rect(0, 0, 375, 603));
  EXPECT_EQ(hud->backgroundColor(), ui::Color::rgba(0.957, 0.957, 0.957, 1));

  EXPECT_EQ(hud->imageView->image()->name(), "none_search");
  EXPECT_FALSE(hud->imageView->isHidden());
  // The picture is 102 points square, centred across (187.5 - 51 = 136.5) with its top at 85. The
  // rest of the column hangs from it: the title starts at 85 + 102 + 20 = 207.
  EXPECT_EQ(hud->imageView->frame(), ui::Rect(375.0 / 2 - 51, 85, 102, 102));
  EXPECT_EQ(hud->label->text(), "很抱歉，没有相关数据");
  EXPECT_DOUBLE_EQ(hud->label->frame().y(), 85 + 102 + 20);
  EXPECT_DOUBLE_EQ(hud->label->frame().midX(), 375.0 / 2);
  const ui::Rect detail = hud->detailLabel->frame();
  // An empty line loses its height and also the 20-point gap above it. The button keeps its own
  // gap and so ends up 20 points under the title.
  EXPECT_DOUBLE_EQ(detail.y(), hud->label->frame().maxY()) << "an empty second line sits right under the title";
  EXPECT_DOUBLE_EQ(detail.height(), 0);
  EXPECT_EQ(hud->actionButton->frame(), ui::Rect(375.0 / 2 - 56, detail.maxY() + 20, 112, 30));
  EXPECT_FALSE(hud->actionButton->isHidden());
  EXPECT_EQ(hud->actionButton->titleForState(ui::ControlState::Normal), "重新加载");

  // Sent twice to show that the callback stays attached after its first run and that the panel
  // does not use it up.
  hud->actionButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  hud->actionButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(taps, 2);
}

TEST_F(HudTest, ModesAndFieldUpdatesMoveTheColumn) {
  auto view = ui::make<ui::View>(ui::Rect(0, 0, 320, 400));
  // Pairs each mode with its picture; `texts` below follows the same order, so the two arrays must
  // change together. Mode 2 is left out because it has no picture, title or button, and is checked
  // separately after the loop.
  const std::pair<int, const char*> modes[] = {{0, "none_net"}, {1, "none_data"}, {3, "none_search"}};
  const char* texts[] = {"没有网络，请检查网络", "服务器请求出错", "很抱歉，没有相关数据"};
  for (int i = 0; i < 3; ++i) {
    auto hud = TRPromptHUD::showHUDInView(*view, modes[i].first, false, {});
    EXPECT_EQ(hud->promptImage()->name(), modes[i].second);
    EXPECT_EQ(hud->labelText(), texts[i]);
    hud->promptButtonAction();  // no callback: nothing happens
  }

  auto plain = TRPromptHUD::showHUDInView(*view, 2, false, {});
  EXPECT_TRUE(plain->imageView->isHidden());
  EXPECT_TRUE(plain->actionButton->isHidden());
  // No title at all reads back as nullopt, which is distinct from the empty string set further
  // down.
  EXPECT_EQ(plain->labelText(), std::nullopt);

  auto hud = TRPromptHUD::showHUDInView(*view, 0, false, {});
  hud->setLabelText(std::string());
  EXPECT_DOUBLE_EQ(hud->label->frame().y(), 85 + 102) << "an empty title sits right under the picture";
  hud->setPromptImage(nullptr);
  // Taking the picture away hides its view and also collapses it to zero height. With the title
  // still empty there is no gap either, so the title moves up to the column's top at 85.
  EXPECT_TRUE(hud->imageView->isHidden());
  EXPECT_DOUBLE_EQ(hud->imageView->frame().height(), 0);
  EXPECT_DOUBLE_EQ(hud->label->frame().y(), 85);
  hud->setLabelText(std::string("页面加载失败"));
  hud->setDetailText(std::string("请稍后再试"));
  // A title with text brings its 20-point gap back even though the picture above has no height: 85
  // + 0 + 20 = 105.
  EXPECT_DOUBLE_EQ(hud->label->frame().y(), 85 + 20);
  EXPECT_DOUBLE_EQ(hud->detailLabel->frame().y(), hud->label->frame().maxY() + 20);
  // Clearing the text hides the button, as there is nothing left for it to say.
  hud->setButtonText(std::nullopt);
  EXPECT_TRUE(hud->actionButton->isHidden());
}

TEST_F(HudTest, FieldsSetOffTheMainThreadApplyOnTheMainLoop) {
  auto view = ui::make<ui::View>(ui::Rect(0, 0, 320, 400));
  auto hud = TRPromptHUD::showHUDInView(*view, 1, false, {});
  // The join makes the next check exact: the setter has already returned, yet the label keeps its
  // old text because the main loop has not run since. The lambda holds its own reference to the
  // panel.
  std::thread([hud] { hud->setLabelText(std::string("网络错误 -1001")); }).join();
  EXPECT_EQ(hud->label->text(), "服务器请求出错") << "not applied on the setting thread";
  // Waiting runs the main loop, where the postponed change is carried out.
  ASSERT_TRUE(waitFor([&] { return hud->label->text() == "网络错误 -1001"; }));
  EXPECT_EQ(hud->labelText(), "网络错误 -1001");
}

TEST_F(HudTest, AScrollViewUnderThePanelDoesNotScrollUntilHidden) {
  auto text = ui::make<ui::TextView>(ui::Rect(0, 0, 320, 400));
  TRPromptHUD::showHUDInView(*text, 1, false, {});
  // The panel switches scrolling off on the very view it is shown in, and hiding it must switch
  // scrolling on again, or the page would stay stuck.
  EXPECT_FALSE(text->scrollEnabled);
  TRPromptHUD::hideAllHUDInView(*text, false);
  EXPECT_TRUE(text->scrollEnabled);
  EXPECT_TRUE(panels(*text).empty());
}

TEST_F(HudTest, TablesAndCollectionsUnderThePanelDoNotScrollUntilHidden) {
  auto table = ui::make<ui::TableView>(ui::Rect(0, 0, 320, 400));
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  auto collection = ui::make<ui::CollectionView>(ui::Rect(0, 0, 320, 400), layout);
  // Both lists go through the base class, so the same steps cover the two types. The casts are
  // needed because a braced list must have a single element type; the shared pointers above keep
  // the raw ones valid.
  for (ui::ScrollView* list :
       {static_cast<ui::ScrollView*>(table.get()), static_cast<ui::ScrollView*>(collection.get())}) {
    // Content of 2000 in a frame 400 high leaves room for 1600 points, so a scroll of 300 is not
    // cut short by the end. An offset of 0 can then come from nothing but the disabled scrolling.
    list->setContentSize({320, 2000});
    TRPromptHUD::showHUDInView(*list, TRPromptHUD::kModeNoData, false, {});
    EXPECT_FALSE(list->isScrollEnabled());
    list->scrollBy(300);
    EXPECT_EQ(list->contentOffset().y, 0) << "a drag does not move it";
    TRPromptHUD::hideAllHUDInView(*list, false);
    EXPECT_TRUE(list->isScrollEnabled());
    list->scrollBy(300);
    EXPECT_EQ(list->contentOffset().y, 300);
  }
}

TEST_F(HudTest, AnimatedHideFadesThenRemovesThePanel) {
  auto view = ui::make<ui::View>(ui::Rect(0, 0, 320, 400));
  auto hud = TRPromptHUD::showHUDInView(*view, 3, true, {});
  EXPECT_EQ(hud->alpha(), 1);
  TRPromptHUD::hideAllHUDInView(*view, true);
  // An animated hide leaves the panel among the subviews while it fades; code that counts panels
  // right after the call still sees it. By 0.26 seconds the fade is over and it has been removed.
  EXPECT_EQ(panels(*view).size(), 1u);
  advance(0.26);
  EXPECT_TRUE(panels(*view).empty());
  TRPromptHUD::hideAllHUDInView(*view, false);  // nothing to hide: no effect
}

// ---- screens' progress prompts ----

TEST_F(HudTest, LoadingThenTextPromptThatGoesAfterTwoSeconds) {
  auto vc = ui::make<ui::ViewController>();  // the platform's own screen class
  window->setRootViewController(vc);
  ui::View& view = *vc->view();

  startLoading(*vc);
  auto huds = sdk::ProgressHUD::HUDsForView(view);
  ASSERT_EQ(huds.size(), 1u);
  EXPECT_EQ(huds[0]->labelText(), "加载中...");
  EXPECT_EQ(huds[0]->mode(), sdk::ProgressHUDMode::Indeterminate);
  stopLoading(*vc);
  startLoading(*vc, std::string());
  // An empty text falls back to the default wording instead of showing a bare spinner. The first
  // prompt was stopped before, so `at(0)` is the new one and throws if there is none.
  EXPECT_EQ(sdk::ProgressHUD::HUDsForView(view).at(0)->labelText(), "加载中...");

  showTextPrompt(*vc, "请先登录");
  // The vector holds references to the prompts, so their state can still be asked after they have
  // left the view.
  huds = sdk::ProgressHUD::HUDsForView(view);
  ASSERT_EQ(huds.size(), 1u) << "the spinner gave way to the text";
  EXPECT_EQ(huds[0]->mode(), sdk::ProgressHUDMode::Text);
  EXPECT_EQ(huds[0]->labelText(), "请先登录");
  // The two steps straddle the two-second limit: 1.9 is still inside, 1.9 + 0.11 = 2.01 is past
  // it.
  advance(1.9);
  EXPECT_TRUE(huds[0]->isShowing());
  advance(0.11);
  EXPECT_FALSE(huds[0]->isShowing());
  // The prompt stops counting as showing when its hiding begins, but its view leaves the screen
  // after the fade, hence this further step before the subviews are empty.
  advance(sdk::ProgressHUD::kFadeDuration);
  EXPECT_TRUE(view.subviews().empty());
}

TEST_F(HudTest, WindowAndSuccessPrompts) {
  auto vc = std::make_shared<StubController>();
  window->setRootViewController(vc);
  // A prompt left in the window beforehand: the text prompt has to replace it, not stack on top of
  // it.
  auto stale = sdk::ProgressHUD::showHUDAddedTo(*window, false);
  showTextPromptInWindows("已复制");
  auto huds = sdk::ProgressHUD::HUDsForView(*window);
  ASSERT_EQ(huds.size(), 1u);
  EXPECT_NE(huds[0], stale);
  EXPECT_EQ(huds[0]->labelText(), "已复制");

  showSuccessPrompt(*vc, "保存成功");
  // This prompt is looked up on the screen's view, not on the window, so the text prompt above is
  // not counted with it.
  auto ok = sdk::ProgressHUD::HUDsForView(*vc->view());
  ASSERT_EQ(ok.size(), 1u);
  EXPECT_EQ(ok[0]->mode(), sdk::ProgressHUDMode::CustomView);
  auto check = std::dynamic_pointer_cast<ui::ImageView>(ok[0]->customView());
  ASSERT_TRUE(check);
  EXPECT_EQ(check->image()->name(), "37x-Checkmark");
  advance(2.01);
  EXPECT_FALSE(ok[0]->isShowing());

  showSuccessPromptInWindows("好了");
  EXPECT_EQ(sdk::ProgressHUD::HUDsForView(*window).at(0)->labelText(), "好了");
  // After the reset the application has no window to offer, and the call must simply return.
  ui::Application::shared().reset();
  showTextPromptInWindows("no window: nothing happens");
}

// ---- AFToast ----

TEST_F(HudTest, TextToastIsOneLineAndRunsItsFadesOnTheClock) {
  // Long enough to wrap in a label limited to the screen's width, which is what the single-line
  // check needs.
  const std::string text = "定位服务未开启，请在系统设置中开启定位服务，以便为您推荐附近的商品和门店";
  AFToast::showText(text);
  auto toast = AFToast::current();
  ASSERT_TRUE(toast);
  const ui::Size ts = ui::sizeOfText(text, ui::Font::systemFont(16));
  // The padding is 15 points at each side and 10 above and below, which is also where the label's
  // origin lies.
  EXPECT_EQ(toast->bounds().size, (ui::Size{ts.width + 30, ts.height + 20}));
  EXPECT_DOUBLE_EQ(ts.height, ui::Font::systemFont(16).lineHeight()) << "one line however long";
  const ui::Rect lf = toast->textLabel().frame();
  EXPECT_DOUBLE_EQ(lf.x(), 15);
  EXPECT_DOUBLE_EQ(lf.y(), 10);
  EXPECT_DOUBLE_EQ(lf.width(), ts.width);
  EXPECT_EQ(toast->textLabel().textColor(), ui::Color::whiteColor());
  EXPECT_EQ(toast->backgroundColor(), ui::Color::blackColor().withAlpha(0.5));
  EXPECT_EQ(toast->layer().cornerRadius, 5);
  EXPECT_EQ(toast->superview(), window.get());
  // The window's middle is (187.5, 333.5). The toast sits half a point off it, in a direction that
  // depends on the orientation: up here, left in landscape left and down when upside down, as the
  // orientation test shows.
  EXPECT_EQ(toast->center(), (ui::Point{375.0 / 2, 333}));

  AFToast::showText("第二条");
  auto second = AFToast::current();
  EXPECT_NE(second, toast) << "no queue: each toast is its own";
  // Both toasts were shown at the same moment of the test clock, so they go through their stages
  // together. Hiding has begun by 2.9 seconds, yet the views stay in the window until their
  // fade-out ends, within the next 2 seconds.
  advance(2.0 + 0.9 + 0.01);
  EXPECT_EQ(AFToast::current(), nullptr) << "the class lets go when hiding starts";
  EXPECT_EQ(toast->superview(), window.get());
  advance(2.0);
  EXPECT_EQ(toast->superview(), nullptr);
  EXPECT_EQ(second->superview(), nullptr);
  // Taken once both earlier toasts have gone, so the count is a baseline. Each toast adds one
  // observer while it lives, and 5 seconds cover its whole run of at most 4.91.
  const auto observers = fnd::NotificationCenter::defaultCenter().observerCount();
  AFToast::showText("第三条");
  EXPECT_EQ(fnd::NotificationCenter::defaultCenter().observerCount(), observers + 1);
  advance(5);
  EXPECT_EQ(fnd::NotificationCenter::defaultCenter().observerCount(), observers)
      << "off the screen, no longer observing";
}

TEST_F(HudTest, ToastWithImageAndTextOrImageAlone) {
  auto image = ui::Image::withColor(ui::Color::redColor(), {40, 30});
  AFToast::showImage(image, "完成");
  auto both = AFToast::current();
  EXPECT_EQ(both->bounds().size, (ui::Size{160, 160}));
  // The 40-point-wide picture is centred in the 160-point box: (160 - 40) / 2 = 60. Its bottom
  // edge is at 30 + 30 = 60.
  EXPECT_EQ(both->imageView().frame(), ui::Rect(60, 30, 40, 30));
  const ui::Size ts = ui::sizeOfText("完成", ui::Font::systemFont(16));
  // The text is centred in the 100 points left under the picture; the expression equals 60 + (100
  // - height) / 2.
  EXPECT_DOUBLE_EQ(both->textLabel().frame().y(), 160 - ts.height - (160 - 60 - ts.height) / 2);

  AFToast::showImage(image);
  auto alone = AFToast::current();
  // Without text the toast shrinks to the picture and drops its dark background, so nothing but
  // the picture shows.
  EXPECT_EQ(alone->bounds().size, (ui::Size{40, 30}));
  EXPECT_TRUE(alone->textLabel().isHidden());
  EXPECT_EQ(alone->backgroundColor(), ui::Color::clearColor());

  AFToast::showText("彩色", ui::Font::systemFont(12), ui::Color::redColor(), ui::Color::whiteColor());
  EXPECT_EQ(AFToast::current()->textLabel().textColor(), ui::Color::redColor());
  EXPECT_EQ(AFToast::current()->textLabel().font(), ui::Font::systemFont(12));

  // The earlier toasts are still in the window because the clock has not moved, so the test
  // compares counts and does not expect zero.
  auto before = window->subviews().size();
  AFToast::showText("");
  EXPECT_EQ(window->subviews().size(), before) << "neither image nor text: nothing shown";
}

TEST_F(HudTest, ToastFollowsTheStatusBarOrientation) {
  AFToast::showText("横屏");
  auto toast = AFToast::current();
  // Starts recording after the toast is up; it counts the orientation changes posted from here to
  // the end of the test.
  fnd::NotificationRecorder posted(fnd::NotificationCenter::defaultCenter());
  ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(toast->center(), (ui::Point{187, 333.5}));
  EXPECT_TRUE(toast->transform().isIdentity()) << "newer systems do not rotate the toast";
  ui::Application::shared().systemVersion = "8.4";
  // Changing the version posts nothing, so the toast has to be told to place itself again.
  toast->positionHUD();
  EXPECT_TRUE(toast->transform().isIdentity()) << "8.4 is above 8";

  // On an older system the platform's own change notification turns the toast again.
  ui::Application::shared().systemVersion = "7.1";
  ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
  EXPECT_EQ(toast->transform(), ui::AffineTransform::rotation(std::numbers::pi));
  EXPECT_EQ(toast->center(), (ui::Point{187.5, 334}));
  ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
  EXPECT_EQ(toast->transform(), ui::AffineTransform::rotation(std::numbers::pi / 2));
  ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
  // Three of the four calls changed the orientation: landscape left, upside down and landscape
  // right. The repeated landscape right adds nothing.
  EXPECT_EQ(posted.named(ui::ApplicationDidChangeStatusBarOrientationNotification).size(), 3u)
      << "setting the same orientation again posts nothing";
}

// ---- PPHudView ----

TEST_F(HudTest, SharedSpinnerShowsABoxAndDismisses) {
  PPHudView& hud = PPHudView::sharedHud();
  EXPECT_EQ(&hud, &PPHudView::sharedHud());
  // Set before showing, since the label is expected to carry this title once the spinner is up.
  // The object is shared by the whole process, so the title outlives this test unless it is set
  // again.
  hud.title = "定位中";
  PPHudView::show();
  EXPECT_EQ(hud.superview(), window.get());
  EXPECT_EQ(hud.frame(), ui::Screen::main().bounds());
  // A 90-point box centred on the 375 x 667 screen, with its origin at (142.5, 288.5).
  EXPECT_EQ(hud.hudView->frame(), ui::Rect(375.0 / 2 - 45, 667.0 / 2 - 45, 90, 90));
  EXPECT_TRUE(hud.indicatorView->isAnimating());
  EXPECT_EQ(hud.hudLabel->text(), "定位中");
  // Keeps the first box alive after the second showing drops it, so that its missing superview can
  // be checked.
  auto firstBox = hud.hudView;
  PPHudView::show();
  EXPECT_FALSE(firstBox->superview()) << "a new showing replaces the box";
  EXPECT_EQ(hud.subviews().size(), 1u);
  PPHudView::dismiss();
  // Dismissing takes the shared view off the window and stops its indicator, but the object itself
  // lives on and can be shown again.
  EXPECT_EQ(hud.superview(), nullptr);
  EXPECT_FALSE(hud.indicatorView->isAnimating());
}

}  // namespace
