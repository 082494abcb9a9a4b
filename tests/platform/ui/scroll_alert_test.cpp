/*
 * Drives scroll views, alerts, action sheets and a picker the way a user or the app's own code
 * would, then checks the resulting state. The delegates write each callback as a short string into
 * a vector, so one comparison covers which callbacks came and in what order. Several tests
 * contrast the two routes: a user's press or pick reaches the delegate, while the same change made
 * from code skips the click or selection callback.
 */
#include "ui/alert.h"
#include "ui/picker.h"
#include "ui/scroll_view.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

class ScrollLog : public ScrollViewDelegate {
 public:
  std::vector<std::string> calls;
  std::shared_ptr<View> zoomed;
  void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("begin"); }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    calls.push_back(decelerate ? "end decelerating" : "end");
  }
  void scrollViewDidEndDecelerating(ScrollView& s) override {
    // The cast drops any fraction, and only x is logged, so the entry suits horizontal paging.
    calls.push_back("rest " + std::to_string(static_cast<int>(s.contentOffset().x)));
  }
  std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomed; }
};

// The alert overloads of the will and did callbacks would hide the sheet ones of the same name,
// hence the using declarations. The sheet versions are not overridden, so a sheet logs its click
// alone.
class AlertLog : public AlertViewDelegate, public ActionSheetDelegate {
 public:
  std::vector<std::string> calls;
  using ActionSheetDelegate::didDismissWithButtonIndex;
  using ActionSheetDelegate::willDismissWithButtonIndex;
  void clickedButtonAtIndex(AlertView& a, int i) override { calls.push_back("clicked " + a.buttonTitleAtIndex(i)); }
  void willDismissWithButtonIndex(AlertView&, int i) override { calls.push_back("will " + std::to_string(i)); }
  void didDismissWithButtonIndex(AlertView&, int i) override { calls.push_back("did " + std::to_string(i)); }
  void clickedButtonAtIndex(ActionSheet& s, int i) override { calls.push_back("sheet " + s.buttonTitleAtIndex(i)); }
};

}  // namespace

class ScrollAndAlerts : public UiTest {
 protected:
  // Four pages of 375 make the content 1500 wide, so the last page rests at 1500 - 375 = 1125. The
  // content is as high as the frame, which leaves only horizontal movement.
  std::shared_ptr<ScrollView> pager() {
    auto s = make<ScrollView>(Rect(0, 0, 375, 200));
    s->setContentSize({375 * 4, 200});
    s->pagingEnabled = true;
    s->setDelegate(log);
    ui_.window()->addSubview(s);
    return s;
  }
  std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>();
};

TEST_F(ScrollAndAlerts, PagingComesToRestOnAPageWithDidEndDecelerating) {
  auto s = pager();
  s->pageTo(2);
  EXPECT_EQ(s->contentOffset(), (Point{750, 0}));
  EXPECT_EQ(s->currentPage(), 2);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"begin", "end decelerating", "rest 750"}));

  // A slow finger drag past half a page settles on the next page; a short fast flick back goes
  // back one page.
  log->calls.clear();
  // The finger moves 200 left, from 750 to 950; that is 2.53 pages, nearest to page 3 at 1125.
  ui::drag(*ui_.window(), {300, 100}, {100, 100}, 10, 2.0);
  EXPECT_EQ(s->contentOffset().x, 1125);
  EXPECT_EQ(log->calls.back(), "rest 1125");
  // Moving 60 back gives 1065, still nearest to page 3, so it is the flick's speed that turns to
  // page 2.
  ui::drag(*ui_.window(), {100, 100}, {160, 100}, 3, 0.05);
  EXPECT_EQ(s->contentOffset().x, 750);

  // Beyond the last page: clamped.
  s->pageTo(9);
  EXPECT_EQ(s->contentOffset().x, 1125);
}

TEST_F(ScrollAndAlerts, DragWithoutPagingAndZoom) {
  auto s = make<ScrollView>(Rect(0, 0, 375, 600));
  s->setContentSize({375, 2000});
  s->setDelegate(log);
  s->dragToOffset({0, 300});
  EXPECT_EQ(log->calls, (std::vector<std::string>{"begin", "end"}));
  // Over the end: bounces back to the last offset.
  s->dragToOffset({0, 1600});
  // The furthest offset is the content height less the frame height: 2000 - 600 = 1400.
  EXPECT_EQ(s->contentOffset().y, 1400);
  s->setScrollEnabled(false);
  s->dragToOffset({0, 0});
  EXPECT_EQ(s->contentOffset().y, 1400);

  log->zoomed = make<View>(Rect(0, 0, 200, 100));
  s->minimumZoomScale = 1;
  s->maximumZoomScale = 3;
  // The scale is clamped from 5 to 3, and the content size becomes that of the zoomed view, 200 x
  // 100 times 3, replacing 375 x 2000.
  s->setZoomScale(5);
  EXPECT_EQ(s->zoomScale(), 3);
  EXPECT_EQ(s->contentSize(), (Size{600, 300}));
}

TEST_F(ScrollAndAlerts, AlertViewPressedByTitleTellsItsDelegateAndIsRecorded) {
  auto delegate = std::make_shared<AlertLog>();
  // The cancel button takes index 0 and the others follow, so "确定" is button 1 in the calls below.
  auto alert = make<AlertView>("提示", "确定删除吗？", delegate, "取消", std::vector<std::string>{"确定"});
  alert->tag = 7;
  alert->show();
  EXPECT_NE(ui_.screen().find("Alert \"提示\" \"确定删除吗？\""), std::string::npos) << ui_.screen();
  ui_.pressAlert("确定");
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 确定", "will 1", "did 1"}));
  EXPECT_FALSE(alert->isVisible());
  EXPECT_FALSE(ui_.visibleAlert());
  ASSERT_EQ(ui_.alerts().size(), 1u);
  EXPECT_EQ(ui_.alerts()[0].buttons, (std::vector<std::string>{"取消", "确定"}));

  // Dismissed from code: no click.
  delegate->calls.clear();
  alert->show();
  alert->dismissWithClickedButtonIndex(0, true);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will 0", "did 0"}));

  // A sheet orders its buttons differently from the alert: destructive first, then the others,
  // with cancel last at index 2.
  auto sheet = make<ActionSheet>("选择", delegate, "取消", "删除", std::vector<std::string>{"拍照"});
  sheet->showInView(*ui_.window());
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"删除", "拍照", "取消"}));
  EXPECT_EQ(sheet->cancelButtonIndex, 2);
  ui_.tap(ui_.find("拍照"));
  EXPECT_EQ(delegate->calls.back(), "sheet 拍照");
  // Each showing adds a record: the same alert twice, then the sheet.
  EXPECT_EQ(ui_.alerts().size(), 3u);
}

TEST_F(ScrollAndAlerts, AlertControllerRunsTheActionAfterDismissal) {
  auto host = make<ViewController>();
  ui_.show(host);
  std::vector<std::string> ran;
  auto ac = AlertController::alertControllerWithTitle("退出登录", "确定退出吗？", AlertControllerStyle::Alert);
  // The handler notes whether the host still presents something, which fixes the order: dismissal
  // first, then the action. It captures locals by reference, so it must run before the test
  // returns.
  ac->addAction({"确定", AlertActionStyle::Destructive, [&](const AlertAction& a) {
                   ran.push_back(a.title);
                   ran.push_back(host->presentedViewController() ? "still shown" : "dismissed");
                 }});
  ac->addAction({"取消", AlertActionStyle::Cancel, nullptr});
  ac->addTextFieldWithConfigurationHandler([](TextField& f) { f.setPlaceholder("密码"); });
  host->presentViewController(ac, true);
  // With two actions the cancel one comes first.
  EXPECT_EQ(ac->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
  EXPECT_TRUE(host->isVisible());  // an alert does not hide what is under it
  ui_.type(ui_.find("密码"), "abc");
  EXPECT_EQ(ac->textFields()[0]->text(), "abc");
  // Index 1 follows the displayed order, not the order of adding, so this presses "确定".
  ui_.pressAlert(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"确定", "dismissed"}));
  ASSERT_EQ(ui_.alerts().size(), 1u);
  EXPECT_EQ(ui_.alerts()[0].kind, "alertController");
}

namespace {
class Cities : public PickerViewDataSource, public PickerViewDelegate {
 public:
  std::vector<std::string> picked;
  int numberOfComponentsInPickerView(PickerView&) override { return 2; }
  int numberOfRowsInComponent(PickerView&, int c) override { return c == 0 ? 3 : 2; }
  std::optional<std::string> titleForRow(PickerView&, int row, int c) override {
    return (c == 0 ? "省" : "市") + std::to_string(row);
  }
  // Entries read component first, then row, the reverse of the parameters.
  void didSelectRow(PickerView&, int row, int c) override {
    picked.push_back(std::to_string(c) + ":" + std::to_string(row));
  }
};
}  // namespace

TEST_F(ScrollAndAlerts, PickerSelectionFromCodeAndByTheUser) {
  auto cities = std::make_shared<Cities>();
  auto p = make<PickerView>();
  p->setDataSource(cities);
  p->setDelegate(cities);
  // Component 0 has three rows, so row 9 is clamped to 2.
  p->selectRow(9, 0, true);
  EXPECT_EQ(p->selectedRowInComponent(0), 2);
  EXPECT_TRUE(cities->picked.empty());
  EXPECT_TRUE(p->pick(1, 1));
  EXPECT_FALSE(p->pick(5, 1));
  EXPECT_EQ(cities->picked, (std::vector<std::string>{"1:1"}));
  EXPECT_EQ(p->renderText(), "\"省2\" | \"市1\"");
}
