// The share panel by installed-app code, and the share wrapper over the sharing client's stand-in.
#include <algorithm>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "kit/SharePanelView.h"
#include "kit/ShareToFriendsCtr.h"
#include "kit/UMSharePublicClass.h"
#include "platform/ui/ui_fixture.h"
#include "services/social_client.h"

using namespace mall;

namespace {

// Holds the process-wide client by reference. The tests index its list of shares from the start
// and compare its size with the number they posted, so they count on an empty list when they
// begin; the fixture does not clear it itself.
class ShareTest : public UiTest {
 protected:
  sdk::SocialClient& client = sdk::SocialClient::shared();
  // A card with a title, a text and a link.
  static std::shared_ptr<UMShareDataModel> card() {
    // The card has neither a local nor a network picture. A test that needs one sets shareLocalImg
    // or shareNexImgUrl on it, and the wrapper reads the same object again at the next share.
    auto content = std::make_shared<UMShareDataModel>();
    content->shareTitle = "塔沃商城APP";
    content->shareText = "好物推荐";
    content->shareLinkUrl = "https://www.tarvomall.com/app";
    return content;
  }
};

// The captions of the buttons shown, each with the left edge and top of its frame.
struct Shown {
  std::string title;
  double x, y;
  bool operator==(const Shown&) const = default;
};
// Takes the caption from the last subview, which is cast to a label without a check, so a button
// must keep its label as the last subview added. Hidden buttons are left out.
std::vector<Shown> shownButtons(const SharePanelView& panel) {
  std::vector<Shown> out;
  for (const auto& b :
       {panel.wxSessionButton, panel.wxTimelineButton, panel.sinaButton, panel.qqButton, panel.qqZoneButton})
    if (!b->isHidden())
      out.push_back(
          {std::static_pointer_cast<ui::Label>(b->subviews().back())->text(), b->frame().x(), b->frame().y()});
  // Sorts by top, then by left edge, which is reading order, so the result does not depend on the
  // order of the list above.
  std::sort(out.begin(), out.end(),
            [](const Shown& a, const Shown& b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
  return out;
}

}  // namespace

// Each case sets an app code, opens a panel and closes it with Cancel, so the next round starts
// with the app's own window as key again.
TEST_F(ShareTest, PanelShowsTheTargetsOfTheInstalledAppsInABoxOfTheirHeight) {
  const double third = 375.0 / 3;
  struct Case {
    std::int64_t code;
    std::vector<Shown> shown;
    double box;
  };
  // A row of buttons is 128 points high and Cancel takes 48: one row gives 128 + 48 = 176, two
  // give 2 × 128 + 48 = 304. Code 0 shows no button but still has the box of two rows.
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
    // The code is copied into the lambda because the stored source outlives this round's loop
    // variable. It is set before the panel is made.
    SharePanelView::setInstalledAppCodeSource([code = c.code] { return code; });
    auto panel = SharePanelView::sharePanelWithContent();
    panel->show();
    EXPECT_EQ(ui::Application::shared().keyWindow(), SharePanelView::panelWindow()) << c.code;
    EXPECT_EQ(SharePanelView::panelWindow()->windowLevel, 1111);
    EXPECT_EQ(shownButtons(*panel), c.shown) << "code " << c.code;
    EXPECT_EQ(panel->alertBgView->frame(), ui::Rect(0, 64, 375, c.box)) << "code " << c.code;
    // The separator is half a point high and ends where Cancel begins: in a box of 176 it sits at
    // 127.5 and Cancel at 128.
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
  // With the source emptied, marking QQ as installed is what puts its two buttons first, as code 2
  // does above.
  sdk::QQClient::setInstalled(true);
  auto panel = SharePanelView::sharePanelWithContent({{"a", "b"}}, std::nullopt);
  EXPECT_EQ(panel->titleArray.size(), 5u) << "a missing list gives the defaults";
  panel->show();
  EXPECT_EQ(shownButtons(*panel).front().title, "QQ好友");
  std::vector<long> selected;
  panel->configureSelectedBlock([&](long index) { selected.push_back(index); });
  ui_.tap("QQ空间");
  // The number reported is the button's place in the full set of five, counted from 0, not its
  // place among those shown: QQ空间 is second on this panel but gives 4.
  EXPECT_EQ(selected, std::vector<long>{4});
}

// One wrapper is used for each share. The toasts add up over the whole test, and the last check
// reads them all together.
TEST_F(ShareTest, WrapperSharesDirectlyOrFromThePanelAndShowsTheResult) {
  auto screen = ui_.push<ui::ViewController>();
  auto content = card();
  content->shareLocalImg = ui::Image::withColor(ui::Color::whiteColor(), {10, 10});

  auto weibo = std::make_shared<UMSharePublicClass>();
  bool finished = false;
  weibo->finishedBlock = [&] { finished = true; };
  // With false the share goes straight to the first name in the list; with true, further down, the
  // list is empty and the button tapped on the panel names the target.
  weibo->umShareDataAndPlats(content, {"sina", "qq"}, false, screen);
  ASSERT_EQ(client.shares().size(), 1u);
  // This refers into the client's own list, so it is read only before the next share is posted;
  // posting may move or drop entries.
  const auto& share = client.shares()[0];
  EXPECT_EQ(share.platforms, std::vector<std::string>{"sina"}) << "only the first name";
  EXPECT_EQ(share.text, "好物推荐");
  EXPECT_EQ(share.image, content->shareLocalImg);
  EXPECT_FALSE(share.urlResource) << "no network picture, no URL resource";
  EXPECT_EQ(share.presenter.lock(), screen);
  EXPECT_FALSE(client.showsShareResultToast);
  // The title and link are filled in for all four of these targets, although this share goes to
  // Weibo.
  for (const char* card : {"wxsession", "wxtimeline", "qq", "qzone"})
    EXPECT_EQ(share.settings.at(card), (sdk::SocialPlatformSettings{"塔沃商城APP", "https://www.tarvomall.com/app"}));
  EXPECT_FALSE(share.settings.count("sina")) << "Weibo gets the text and the picture only";
  EXPECT_TRUE(ui_.toasts().empty()) << "nothing until the client reports";

  // Code 200 leads to the success toast, runs finishedBlock and drops the Weibo authorisation; the
  // -1 sent further down leads to the failure toast.
  client.answerShare(200);
  EXPECT_EQ(ui_.toasts(), std::vector<std::string>{"分享成功"});
  EXPECT_TRUE(finished);
  EXPECT_EQ(client.deletedAuthorizations(), std::vector<std::string>{"sina"});

  auto friendShare = std::make_shared<UMSharePublicClass>();
  // The local picture stays set on the card, so this share has both; the network address is what
  // adds the URL resource.
  content->shareNexImgUrl = "https://img.tarvomall.com/p/1.jpg";
  friendShare->umShareDataAndPlats(content, {"wxsession"}, false, screen);
  EXPECT_EQ(client.shares().back().urlResource, (sdk::SocialUrlResource{"image", "https://img.tarvomall.com/p/1.jpg"}));
  client.answerShare(-1);
  EXPECT_EQ(client.deletedAuthorizations().size(), 1u) << "only Weibo's authorisation is dropped";

  std::make_shared<UMSharePublicClass>()->umShareDataAndPlats(content, {}, false, screen);
  EXPECT_EQ(client.shares().size(), 2u) << "no target, no share";

  // Code 4 shows all five targets, so the WeChat button tapped below is on the panel.
  SharePanelView::setInstalledAppCodeSource([] { return 4; });
  auto fromPanel = std::make_shared<UMSharePublicClass>();
  fromPanel->umShareDataAndPlats(content, {}, true, screen);
  ui_.tap("微信朋友圈");
  EXPECT_EQ(client.shares().back().platforms, std::vector<std::string>{"wxtimeline"});
  // Drops the test's hold on the wrapper before the answer comes. If something else still kept it
  // alive, a second 分享成功 would appear in the list below.
  fromPanel.reset();
  client.answerShare(200);  // the screen let the wrapper go: nothing is shown for it
  // Without this wait the check could pass merely because a further toast was still queued behind
  // the earlier ones.
  advance(10);              // toasts show one after another
  EXPECT_EQ(ui_.toasts(), (std::vector<std::string>{"分享成功", "分享失败"}));
}

// A share waits for the target app's screen: "发送" and "取消" answer it there, a share to a
// missing app or one posted while another share's screen shows fails, and answered shares are
// not kept without end.
TEST_F(ShareTest, TheTargetAppsScreenAnswersTheShare) {
  auto screen = ui_.push<ui::ViewController>();
  auto content = card();
  // Returns the wrapper so that the caller keeps it alive until the answer; as the test above
  // shows, a released wrapper shows no toast.
  const auto shareTo = [&](const std::string& platform) {
    auto wrapper = std::make_shared<UMSharePublicClass>();
    wrapper->umShareDataAndPlats(content, {platform}, false, screen);
    return wrapper;
  };
  const auto shownAfter = [&] {
    advance(10);  // toasts show one after another
    return ui_.toasts();
  };
  sdk::QQClient::setInstalled(true);

  auto toQQ = shareTo("qq");
  for (const char* line : {"QQ", "分享到QQ好友", "塔沃商城APP", "好物推荐", "https://www.tarvomall.com/app"})
    EXPECT_TRUE(ui_.exists(line)) << line;
  // Posted while the QQ share's screen is still up, so it fails while the first share stays open
  // and can still be answered.
  auto meanwhile = shareTo("qzone");
  ui_.settle();
  EXPECT_EQ(client.shares().back().answer, sdk::kSocialResponseFailure) << "one share shows at a time";
  EXPECT_FALSE(ui_.exists("分享到QQ空间"));
  ui_.tap("发送");
  EXPECT_EQ(client.shares()[0].answer, sdk::kSocialResponseSuccess);
  EXPECT_FALSE(ui_.exists("分享到QQ好友")) << "the app's screen goes";
  EXPECT_EQ(ui_.top(), screen.get());
  // The failure comes first because the second share was answered before 发送 was tapped.
  EXPECT_EQ(shownAfter(), (std::vector<std::string>{"分享失败", "分享成功"}));

  auto cancelled = shareTo("qzone");
  ui_.tap("取消");
  EXPECT_EQ(client.shares().back().answer, sdk::kSocialResponseCancel);
  // A cancelled share has its own answer code but shows the same toast as a failed one.
  EXPECT_EQ(shownAfter().back(), "分享失败");
  auto toWeChat = shareTo("wxsession");
  // The order of these three checks matters. Nothing but the screen lookup runs between the two
  // reads of the answer, so the lookup is what lets the waiting failure arrive.
  EXPECT_FALSE(client.shares().back().answer) << "the failure comes back after the call";
  EXPECT_FALSE(ui_.exists("分享到微信好友")) << "WeChat is not installed";
  EXPECT_EQ(client.shares().back().answer, sdk::kSocialResponseFailure);
  // Only QQ was marked as installed, yet Weibo's screen shows, unlike WeChat's.
  auto answered = shareTo("sina");
  EXPECT_TRUE(ui_.exists("分享到新浪微博"));
  EXPECT_TRUE(client.answerShare(200));
  EXPECT_FALSE(ui_.exists("分享到新浪微博")) << "an answer from outside takes the screen away too";
  // One toast for each of the five shares, in the order they were answered: second QQ空间 post
  // refused, QQ sent, QQ空间 cancelled, WeChat missing, Weibo answered.
  EXPECT_EQ(shownAfter(), (std::vector<std::string>{"分享失败", "分享成功", "分享失败", "分享失败", "分享成功"}));
  EXPECT_EQ(client.openShares(), 0u);

  // Each share is answered at once, because only answered ones may be dropped. With the five from
  // above and the one below, more than kKeptShares have been posted.
  for (std::size_t n = 0; n < sdk::SocialClient::kKeptShares; ++n) {
    client.postShare({"sina"}, "好物推荐", nullptr, std::nullopt, screen, {});
    ASSERT_TRUE(client.answerShare(200));
  }
  // Left unanswered on purpose: it must survive the trimming and be the one share still open.
  client.postShare({"sina"}, "最后一次", nullptr, std::nullopt, screen, {});
  EXPECT_EQ(client.shares().size(), sdk::SocialClient::kKeptShares) << "the oldest answered ones go";
  EXPECT_EQ(client.shares().back().text, "最后一次");
  EXPECT_FALSE(client.shares().back().answer);
  EXPECT_EQ(client.openShares(), 1u);
}

// The invite page's title is the bar's bold title, like every other screen's.
TEST_F(ShareTest, TheInvitePageIsTitledInTheBarsBoldTitle) {
  auto page = ui_.push<ShareToFriendsCtr>();
  // The cast gives null when the title view is missing or is not a label, so the assertion below
  // has to come before the label is used.
  auto title = std::dynamic_pointer_cast<ui::Label>(page->navigationItem().titleView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "邀请好友");
  EXPECT_EQ(title->font(), ui::Font::boldSystemFont(17));
  EXPECT_EQ(title->textColor(), ui::Color::rgb255(46, 48, 51));
  // The label is exactly as large as its text in the bold font, so a change of font must also
  // change its size.
  EXPECT_EQ(title->frame().size, ui::sizeOfText("邀请好友", ui::Font::boldSystemFont(17)));
}
