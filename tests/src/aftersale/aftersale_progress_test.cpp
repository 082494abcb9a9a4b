// The progress list and detail: the rows, the status table with its timeline, the heights of the
// two text blocks, and the copy of the service number.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aftersale/ProgressQueryViewController.h"
#include "aftersale_fixture.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/pasteboard.h"
#include "ui/scene.h"

namespace aftersale_progress_test {

using aftersale_fixture::AftersaleTest;
using aftersale_fixture::kAftersaleProgressPath;
using mall::ProgressDetailsController;
using mall::ProgressQueryViewController;

// 2029-01-01 02:00, 02:05 and 02:30 in Beijing.
constexpr const char* kT0 = "1861927200";
constexpr const char* kT1 = "1861927500";
constexpr const char* kT2 = "1861929000";

// Builds the detail page straight from model objects, without the store; the list tests below go
// through store replies instead.
class AftersaleProgressTest : public AftersaleTest {
 protected:
  // By default the application is closed at kT2 with a refund of 120, so a test that only cares
  // about the status passes that alone. Passing "0" for finishTime or refund stands for "not there
  // yet".
  std::shared_ptr<ProgressDetailsController> openDetail(const std::string& status, const std::string& finishTime = kT2,
                                                        const std::string& refund = "120") {
    auto record = std::make_shared<mall::ScheduleTableModel>();
    record->repairSn = "RS1000007";
    record->repairsStatus = status;
    // A reference into the record's own info object, so the fields set here are the ones both
    // setters below hand to the page. It relies on a new ScheduleTableModel already holding a
    // repairsInfo.
    auto& d = *record->repairsInfo;
    d.reason = "发错货";
    d.handleRemark = "同意";
    d.addTime = kT0;
    d.handleTime = kT1;
    d.finishTime = finishTime;
    d.refundAmount = refund;
    // One argument feeds both the finish time and the payment time, so "0" blanks the last
    // timeline step and the refund time together.
    d.paymentTime = finishTime;
    auto page = ui::Storyboard::instantiateAs<ProgressDetailsController>("PayAboutStoryboard",
                                                                          "ProgressDetailsController");
    // Both models are set before the push, so the page has its data when it first appears.
    page->setTabModel(record);
    page->setModel(record->repairsInfo);
    return pushPage(page);
  }
  // The shown slots' texts, latest first, with their times ("-" for a hidden time).
  static std::vector<std::string> timeline(ProgressDetailsController& p) {
    std::vector<std::string> out;
    // Slot 3 comes first because the page fills the slots upwards from the oldest step: a finished
    // application reads 已完成, 处理中, 已申请. A slot whose text is hidden is skipped, whatever its time
    // label holds.
    const std::pair<std::shared_ptr<ui::Label>, std::shared_ptr<ui::Label>> slots[] = {
        {p.progress3Text, p.progress3Time}, {p.progress2Text, p.progress2Time}, {p.progress1Text, p.progress1Time}};
    for (const auto& [text, time] : slots)
      if (!text->isHidden()) out.push_back(text->text() + " " + (time->isHidden() ? "-" : time->text()));
    return out;
  }
};

TEST_F(AftersaleProgressTest, TheListShowsEachApplicationAndOpensItsDetail) {
  store.reply("GET", kAftersaleProgressPath, std::string(R"({"success":1,"data":[{"repairSn":"RS1","repairsStatus":"处理中","addTime":")") +
                                         kT0 + R"(","productFullName":"冰箱","count":"1","repairsInfo":{"reason":"破损"}}]})");
  auto page = pushPage(ui::make<ProgressQueryViewController>());
  ASSERT_TRUE(waitFor([&] { return page->mutableArr.size() == 1; }));
  // The records reach the array before the rows need be laid out; settling first lets the cell
  // lookup below find row 0.
  ui_.settle();
  auto cell = std::dynamic_pointer_cast<mall::ProgressQueryCell>(page->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->serviceNumLab->text(), "服务号:RS1");
  EXPECT_EQ(cell->dateLabe->text(), "2029-01-01 02:00");
  EXPECT_EQ(cell->commodityNum->text(), "1");
  EXPECT_EQ(cell->StatusLab->text(), "处理中");
  ui_.selectRow(*page->tableView, {0, 0});
  auto detail = top<ProgressDetailsController>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->TabModel->repairSn, "RS1");
  EXPECT_EQ(detail->model->reason, "破损");
  // Opening the detail must also clear the selection, or the row would still be marked on return.
  EXPECT_TRUE(page->tableView->indexPathsForSelectedRows().empty());
}

TEST_F(AftersaleProgressTest, AFailedProgressLeavesTheListEmpty) {
  store.reply("GET", kAftersaleProgressPath, R"({"success":1,"data":null})");
  auto page = pushPage(ui::make<ProgressQueryViewController>());
  // Waits for the message, since an empty list looks the same before and after the answer.
  ASSERT_TRUE(waitFor([&] { return !posted().empty(); }));
  EXPECT_EQ(posted(), std::vector<std::string>{"您暂无进度数据"});
  EXPECT_EQ(page->tableView->numberOfSections(), 0);
  EXPECT_FALSE(ui_.exists("重新加载")) << "the store answered";
}

// No answer is not "no applications": the failure panel, whose "重新加载" brings the records.
TEST_F(AftersaleProgressTest, NoAnswerShowsTheFailurePanelThatLoadsAgain) {
  // The body is a valid answer with one record and only the connection is cut, so the panel can
  // come from nothing but the broken transfer. The same body is served whole for the second try.
  StoreReply broken;
  broken.body = R"({"success":1,"data":[{"repairSn":"RS1","repairsStatus":"处理中"}]})";
  broken.closeConnection = true;
  store.reply("GET", kAftersaleProgressPath, broken);
  auto page = pushPage(ui::make<ProgressQueryViewController>());
  ASSERT_TRUE(waitFor([&] { return ui_.exists("重新加载"); }));
  EXPECT_TRUE(ui_.exists("服务器请求出错"));
  store.reply("GET", kAftersaleProgressPath, broken.body);
  ui_.tap("重新加载");
  ASSERT_TRUE(waitFor([&] { return page->mutableArr.size() == 1; }));
  ui_.settle();
  EXPECT_FALSE(ui_.exists("重新加载"));
  EXPECT_EQ(page->tableView->numberOfSections(), 1);
}

TEST_F(AftersaleProgressTest, EachStatusShowsItsIconNumberRefundAndTimeline) {
  // One row of the status table. An empty icon means that no image is set, and steps lists the
  // visible timeline slots, latest first.
  struct Case {
    std::string status, finishTime, refund;
    const char* icon;
    bool numberShown, amountShown;
    std::string amount, refundTime;
    std::vector<std::string> steps;
  };
  // The refund shows only when the status is 已完成 and there is an amount: 120 gives ￥120.00, while
  // the same 120 under 已申请 or 处理中 gives 暂无. The last row is a status with no icon or timeline of
  // its own; it still shows the number and amount labels.
  const std::vector<Case> cases = {
      {"已申请", kT2, "120", "ic-tj.png", false, false, "暂无", "暂无", {"已申请 2029-01-01 02:00"}},
      {"处理中", kT2, "120", "im-wait.png", true, false, "暂无", "暂无",
       {"处理中 2029-01-01 02:05", "已申请 2029-01-01 02:00"}},
      {"已完成", kT2, "120", "ic-check.png", true, true, "￥120.00", "2029-01-01 02:30",
       {"已完成 2029-01-01 02:30", "处理中 2029-01-01 02:05", "已申请 2029-01-01 02:00"}},
      {"已完成", "0", "0", "ic-check.png", true, true, "暂无", "暂无",
       {"已完成 -", "处理中 2029-01-01 02:05", "已申请 2029-01-01 02:00"}},
      {"已拒绝", "0", "0", "im-no.png", true, true, "暂无", "暂无",
       {"已拒绝 -", "处理中 2029-01-01 02:05", "已申请 2029-01-01 02:00"}},
      {"退回", kT2, "120", "", true, true, "暂无", "暂无", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status + " " + c.finishTime);
    auto page = openDetail(c.status, c.finishTime, c.refund);
    EXPECT_EQ(page->StatusText->text(), c.status);
    auto image = page->StatusImage->image();
    // A missing image is read as an empty name, to compare with the empty icon.
    EXPECT_EQ(image ? image->name() : std::string(), c.icon);
    EXPECT_EQ(page->ServiceNum->isHidden(), !c.numberShown);
    EXPECT_EQ(page->button->isHidden(), !c.numberShown);
    // For the status without an icon only the label's visibility is checked, not its text.
    if (c.numberShown && c.icon[0]) {
      EXPECT_EQ(page->ServiceNum->text(), "RS1000007");
    }
    EXPECT_EQ(page->Amount->isHidden(), !c.amountShown);
    // The text is checked even where the label is hidden, so a hidden amount must still read 暂无.
    EXPECT_EQ(page->Amount->text(), c.amount);
    EXPECT_EQ(page->timeLab->text(), c.refundTime);
    EXPECT_EQ(timeline(*page), c.steps);
    EXPECT_EQ(page->descriptionText->textLab->text(), "发错货");
    EXPECT_EQ(page->AuditText->titleLab->text(), "审核意见");
  }
}

TEST_F(AftersaleProgressTest, TheBlocksGrowWithTheirTextsAndTheRestFollows) {
  auto page = openDetail("已完成");
  // 51 is the height of a block with a short text. The blocks stack without gaps: 226, then 277,
  // then 328.
  EXPECT_EQ(page->reasonHeight, 51);
  EXPECT_EQ(page->handleHeight, 51);
  EXPECT_EQ(page->descriptionText->frame().minY(), 226);
  EXPECT_EQ(page->AuditText->frame().minY(), 226 + 51);
  EXPECT_EQ(page->bigView->frame().minY(), 226 + 51 + 51);

  // Long texts: the measured height + 30; the blocks are made once and follow on reappearing.
  const std::string longText(300, 'w');
  const double W = ui::Screen::main().bounds().width();
  // The expected height, worked out separately from the page: the text is measured in a box 103
  // narrower than the screen and at most 1000 high, the fraction is cut off, and 30 is added. A
  // measured 80.6 would give 110.
  auto measured = [&](double size) {
    return static_cast<int>(std::trunc(
               mall::Tools::sizeForText(longText, ui::Font::systemFont(size), ui::Size(W - 103, 1000)).height())) +
           30;
  };
  // Keeps the first block so that the later comparison shows the same object is still in use, not
  // a new one with equal content.
  auto blocks = page->descriptionText;
  // The page shares these model objects, so editing them in place and calling viewWillAppear is
  // enough to lay it out again.
  page->model->reason = longText;
  page->model->handleRemark = longText;
  page->TabModel->repairsStatus = "已拒绝";
  page->viewWillAppear(false);
  ui_.settle();
  EXPECT_EQ(page->reasonHeight, measured(15));
  EXPECT_EQ(page->handleHeight, measured(14));
  // Makes sure the long text really outgrows the short height; otherwise the checks on what
  // follows it would prove little.
  EXPECT_GT(page->reasonHeight, 51);
  EXPECT_EQ(page->descriptionText, blocks);
  // With 已拒绝 the blocks start at 100, not at the 226 of 已完成, so the status moves them as well as
  // the text.
  EXPECT_EQ(page->descriptionText->frame().minY(), 100);
  EXPECT_EQ(page->descriptionText->frame().height(), page->reasonHeight);
  EXPECT_EQ(page->AuditText->frame().minY(), 100 + page->reasonHeight);
  EXPECT_EQ(page->bigView->frame().minY(), page->reasonHeight + page->handleHeight + 100);
}

TEST_F(AftersaleProgressTest, TheCopyButtonPutsTheServiceNumberOnThePasteboard) {
  // 处理中 is used because the copy button is hidden while the status is 已申请.
  auto page = openDetail("处理中");
  ui_.tap(page->button);
  EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), std::optional<std::string>("RS1000007"));
  // Copying posts no message.
  EXPECT_TRUE(posted().empty());
}

}  // namespace aftersale_progress_test
