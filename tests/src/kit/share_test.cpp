// The share panel by installed-app code, and the share wrapper over the sharing client's stand-in.
#include <algorithm>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "kit/SharePanelView.h"
#include "kit/UMSharePublicClass.h"
#include "platform/ui/ui_fixture.h"
#include "services/social_client.h"

using namespace mall;

namespace {

class ShareTest : public UiTest {
 protected:
  sdk::SocialClient& client = sdk::SocialClient::shared();
};

// The captions of the buttons shown, each with the left edge and top of its frame.
struct Shown {
  std::string title;
  double x, y;
  bool operator==(const Shown&) const = default;
};
std::vector<Shown> shownButtons(const SharePanelView& panel) {
  std::vector<Shown> out;
  for (const auto& b :
       {panel.wxSessionButton, panel.wxTimelineButton, panel.sinaButton, panel.qqButton, panel.qqZoneButton})
    if (!b->isHidden())
      out.push_back(
          {std::static_pointer_cast<ui::Label>(b->subviews().back())->text(), b->frame().x(), b->frame().y()});
  std::sort(out.begin(), out.end(),
            [](const Shown& a, const Shown& b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
  return out;
}

}  // namespace

TEST_F(ShareTest, PanelShowsTheTargetsOfTheInstalledAppsInABoxOfTheirHeight) {
  const double third = 375.0 / 3;
  struct Case {
    std::int64_t code;
    std::vector<Shown> shown;
    double box;
  };
  const std::vector<Case> cases{
      {1, {{"新浪微博", third, 0}}, 176},
      {2, {{"QQ好友", 0, 0}, {"QQ空间", third, 0}, {"新浪微博", 2 * third, 0}}, 176},
      {3, {{"微信好友", 0, 0}, {"微信朋友圈", third, 0}, {"新浪微博", 2 * third, 0}}, 176},
      {4,
       {{"微信好友", 0, 0},
        {"微信朋友圈", third, 0},
        {"新浪微博", 2 * third, 0},
        {"QQ好友", 0, 128},
        {"QQ空间", third, 128}},
       304},
      {0, {}, 304},
  };
  auto app = ui_.window();
  for (const Case& c : cases) {
    SharePanelView::setInstalledAppCodeSource([code = c.code] { return code; });
    auto panel = SharePanelView::sharePanelWithContent();
    panel->show();
    EXPECT_EQ(ui::Application::shared().keyWindow(), SharePanelView::panelWindow()) << c.code;
    EXPECT_EQ(SharePanelView::panelWindow()->windowLevel, 1111);
    EXPECT_EQ(shownButtons(*panel), c.shown) << "code " << c.code;
    EXPECT_EQ(panel->alertBgView->frame(), ui::Rect(0, 64, 375, c.box)) << "code " << c.code;
    EXPECT_EQ(panel->lineLabel->frame().y(), c.box - 48.5);
    EXPECT_EQ(panel->cancleButton->frame(), ui::Rect(0, c.box - 48, 375, 48));

    bool reported = false;
    panel->configureSelectedBlock([&](long) { reported = true; });
    ui_.tap("取消");
    EXPECT_FALSE(reported) << "Cancel closes without a selection";
    EXPECT_FALSE(SharePanelView::panelWindow());
    EXPECT_EQ(ui::Application::shared().keyWindow(), app) << "the app's window is key again";
  }

  // Without the application's code the panel follows the apps installed now.
  SharePanelView::setInstalledAppCodeSource({});
  sdk::QQClient::setInstalled(true);
  auto panel = SharePanelView::sharePanelWithContent({{"a", "b"}}, std::nullopt);
  EXPECT_EQ(panel->titleArray.size(), 5u) << "a missing list gives the defaults";
  panel->show();
  EXPECT_EQ(shownButtons(*panel).front().title, "QQ好友");
  std::vector<long> selected;
  panel->configureSelectedBlock([&](long index) { selected.push_back(index); });
  ui_.tap("QQ空间");
  EXPECT_EQ(selected, std::vector<long>{4});
}

TEST_F(ShareTest, WrapperSharesDirectlyOrFromThePanelAndShowsTheResult) {
  auto screen = ui_.push<ui::ViewController>();
  auto content = std::make_shared<UMShareDataModel>();
  content->shareTitle = "塔沃商城APP";
  content->shareText = "好物推荐";
  content->shareLinkUrl = "https://www.tarvomall.com/app";
  content->shareLocalImg = ui::Image::withColor(ui::Color::whiteColor(), {10, 10});

  auto weibo = std::make_shared<UMSharePublicClass>();
  bool finished = false;
  weibo->finishedBlock = [&] { finished = true; };
  weibo->umShareDataAndPlats(content, {"sina", "qq"}, false, screen);
  ASSERT_EQ(client.shares().size(), 1u);
  const auto& share = client.shares()[0];
  EXPECT_EQ(share.platforms, std::vector<std::string>{"sina"}) << "only the first name";
  EXPECT_EQ(share.text, "好物推荐");
  EXPECT_EQ(share.image, content->shareLocalImg);
  EXPECT_FALSE(share.urlResource) << "no network picture, no URL resource";
  EXPECT_EQ(share.presenter.lock(), screen);
  EXPECT_FALSE(client.showsShareResultToast);
  for (const char* card : {"wxsession", "wxtimeline", "qq", "qzone"})
    EXPECT_EQ(share.settings.at(card), (sdk::SocialPlatformSettings{"塔沃商城APP", "https://www.tarvomall.com/app"}));
  EXPECT_FALSE(share.settings.count("sina")) << "Weibo gets the text and the picture only";
  EXPECT_TRUE(ui_.toasts().empty()) << "nothing until the client reports";

  client.answerShare(200);
  EXPECT_EQ(ui_.toasts(), std::vector<std::string>{"分享成功"});
  EXPECT_TRUE(finished);
  EXPECT_EQ(client.deletedAuthorizations(), std::vector<std::string>{"sina"});

  auto friendShare = std::make_shared<UMSharePublicClass>();
  content->shareNexImgUrl = "https://img.tarvomall.com/p/1.jpg";
  friendShare->umShareDataAndPlats(content, {"wxsession"}, false, screen);
  EXPECT_EQ(client.shares().back().urlResource, (sdk::SocialUrlResource{"image", "https://img.tarvomall.com/p/1.jpg"}));
  client.answerShare(-1);
  EXPECT_EQ(client.deletedAuthorizations().size(), 1u) << "only Weibo's authorisation is dropped";

  std::make_shared<UMSharePublicClass>()->umShareDataAndPlats(content, {}, false, screen);
  EXPECT_EQ(client.shares().size(), 2u) << "no target, no share";

  SharePanelView::setInstalledAppCodeSource([] { return 4; });
  auto fromPanel = std::make_shared<UMSharePublicClass>();
  fromPanel->umShareDataAndPlats(content, {}, true, screen);
  ui_.tap("微信朋友圈");
  EXPECT_EQ(client.shares().back().platforms, std::vector<std::string>{"wxtimeline"});
  fromPanel.reset();
  client.answerShare(200);  // the screen let the wrapper go: nothing is shown for it
  advance(10);              // toasts show one after another
  EXPECT_EQ(ui_.toasts(), (std::vector<std::string>{"分享成功", "分享失败"}));
}
