// The review row with its replies, the score header and the tab bar: layout and heights from a
// review, stars, reuse, the header's rebuild and the tab bar's counts and highlight.
#include <string>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "kit/ColorExtensions.h"
#include "product/CommentViews.h"
#include "ui/application.h"

using fnd::Value;
using namespace mall;

namespace review_views_test {

// Builds the review from store JSON through the model's own setter, so the tests also cover its
// conversion of texts, numbers and null.
std::shared_ptr<CommentItemData> reviewFrom(const Value& json) {
  auto review = std::make_shared<CommentItemData>();
  review->safeSetValuesForKeysWithDictionary(json);
  return review;
}

// Makes a row outside any table. The tests lay it out by calling initCellWithPar() themselves and
// can fill the same row twice to imitate reuse.
std::shared_ptr<GCS_CommentCell> newRow() {
  return ui::make<GCS_CommentCell>(ui::TableViewCellStyle::Default, GCS_CommentCell::kReuseIdentifier);
}

// The lower edge of a view, from which the next view's position is measured in the layout checks.
double bottom(const ui::View& v) { return v.y() + v.height(); }

class ReviewViewsTest : public SessionTest {};

TEST_F(ReviewViewsTest, PlainReviewIsItsTextPlus105High) {
  auto review = reviewFrom(Value::parse(R"({"commentId":"1","memberName":"甲","star":"4","content":"很好用",
                                             "createTime":"1790928000000"})"));
  auto row = newRow();
  // The same flag goes to the layout and to the height function; with different ones the drawn row
  // and its reserved height would not match.
  row->initCellWithPar(*review, false);
  const double text = row->contentTextHeight("很好用");
  EXPECT_DOUBLE_EQ(row->cellHeightWithPar(*review, false), 105 + text);
  // The label is one point higher than the measured text, while the row's height counts the
  // measured text only.
  EXPECT_EQ(row->contentLab->height(), text + 1);
  EXPECT_EQ(row->timeLab->y(), bottom(*row->contentLab) + 10);
  EXPECT_EQ(row->replyBut->y(), row->timeLab->y());
  EXPECT_TRUE(row->replyView->isHidden());
  EXPECT_TRUE(row->imageScrollView->isHidden());
  EXPECT_EQ(row->nameLab->text(), "甲");
  EXPECT_EQ(row->replyBut->currentTitle(), "回复");
  // The dividing line starts half a point above the row's lower edge, so this ties the drawn
  // layout to the computed height.
  EXPECT_EQ(row->firstLine->y(), row->cellHeightWithPar(*review, false) - 0.5);
}

// The order from the top is text, photos, time, replies. There are 10 points before the photos and
// before the time, but none before the replies. Times are given both as numbers and as text, and
// both must be read.
TEST_F(ReviewViewsTest, PhotosAndRepliesStackUnderTheText) {
  auto review = reviewFrom(Value::parse(R"({"commentId":"2","content":"好","createTime":1790928000000,
      "shareImages":["http://127.0.0.1:1/a.png","http://127.0.0.1:1/b.png"],
      "replies":[{"replyName":"客服","replyContent":"谢谢","replyTime":1790935200000},
                 {"replyName":"会员","replyContent":"不客气","replyTime":"1790935260000"}]})"));
  auto row = newRow();
  row->initCellWithPar(*review, false);
  const double S = ui::Screen::main().bounds().width();
  EXPECT_FALSE(row->imageScrollView->isHidden());
  EXPECT_EQ(row->imageScrollView->y(), bottom(*row->contentLab) + 10);
  EXPECT_EQ(row->timeLab->y(), bottom(*row->imageScrollView) + 10);
  EXPECT_EQ(row->replyView->y(), bottom(*row->timeLab));
  EXPECT_FALSE(row->replyView->isHidden());
  EXPECT_EQ(row->replyView->lab_replayNumber->text(), "回复（2）");
  auto items = row->replyView->items();
  ASSERT_EQ(items.size(), 2u);
  // The line separates one reply from the next, so the last reply has none.
  EXPECT_FALSE(items[0]->line->isHidden());
  EXPECT_TRUE(items[1]->line->isHidden());
  EXPECT_EQ(items[0]->nameLab->text(), "客服");
  EXPECT_EQ(items[1]->timeLab->text(), "2026-10-02 18:01:00");
  // Measured and drawn reply text agree: the item is S − 68 wide, its text S − 102.
  EXPECT_EQ(items[0]->contentLab->width(), S - 102);
  // The reply block is 30 points of heading plus the measured height of each reply. The whole row
  // then adds 74 for the photo strip and this block to the height of a plain review.
  const double replies = 30 + ReplyViewItem::replyViewItemHeightWithPar(*review->replies[0]) +
                         ReplyViewItem::replyViewItemHeightWithPar(*review->replies[1]);
  EXPECT_EQ(row->replyView->height(), replies);
  EXPECT_DOUBLE_EQ(row->cellHeightWithPar(*review, false), 105 + row->contentTextHeight("好") + 74 + replies);

  // Reused for a review without replies or photos: nothing of the earlier one shows.
  auto plain = reviewFrom(Value::parse(R"({"content":"一般","createTime":"0"})"));
  row->initCellWithPar(*plain, false);
  EXPECT_TRUE(row->replyView->isHidden());
  EXPECT_TRUE(row->imageScrollView->isHidden());
  // The time has to move back up to the text; if it kept its old place, a reused row would show a
  // gap where the photos were.
  EXPECT_EQ(row->timeLab->y(), bottom(*row->contentLab) + 10);
}

// Texts and numbers are read alike, and an empty text or null counts as 0. Values outside the
// range are held at its ends, so "9" gives 5 and "-2" gives 0. A fraction is cut off and not
// rounded: "4.8" shows 4.
TEST_F(ReviewViewsTest, StarsShowTheWholeScoreWithinZeroToFive) {
  struct Case {
    Value star;
    double shown;
  };
  for (const Case& c : {Case{"3", 3}, Case{3, 3}, Case{"0", 0}, Case{"", 0}, Case{nullptr, 0}, Case{"9", 5},
                        Case{"-2", 0}, Case{"4.8", 4}}) {
    auto row = newRow();
    row->initCellWithPar(*reviewFrom({{"star", c.star}, {"content", "x"}}), false);
    EXPECT_EQ(row->starView->score(), c.shown) << c.star.dump();
  }
}

TEST_F(ReviewViewsTest, TimeShowsItsSecondsInBeijingTime) {
  auto row = newRow();
  // 2026-10-02 02:00:07.900 UTC.
  row->initCellWithPar(*reviewFrom(Value::parse(R"({"content":"x","createTime":1790906407900})")), false);
  // Eight hours are added to the UTC time, and the 900 milliseconds are dropped. Rounding them
  // would show 10:00:08.
  EXPECT_EQ(row->timeLab->text(), "2026-10-02 10:00:07");
}

TEST_F(ReviewViewsTest, ScoreHeaderIsRebuiltFromEachSummary) {
  auto header = ui::make<CommentScoreView>(ui::Rect(0, 0, 375, 165));
  EXPECT_TRUE(header->subviews().empty());
  auto score = std::make_shared<ScoreData>();
  score->setResponseModelFromDic(Value::parse(
      R"({"success":1,"data":{"goodRate":"","mediumRate":"20.4","badRate":"79.6","commentsRate":"3"}})"));
  header->configCompleteWithPar(score);
  // The second call must replace the views of the first; the searches below expect each title
  // exactly once.
  header->configCompleteWithPar(score);
  ui_.show(ui::make<ui::ViewController>());
  ui_.window()->addSubview(header);
  EXPECT_EQ(ui_.findAll("好评率").size(), 1u);
  EXPECT_EQ(ui_.findAll("综合评分:").size(), 1u);
  // An empty rate counts as 0. The percentages are rounded for display, so 20.4 shows as 20% and
  // 79.6 as 80%.
  EXPECT_TRUE(ui_.exists("0"));
  EXPECT_TRUE(ui_.exists("(0%)"));
  EXPECT_TRUE(ui_.exists("(20%)"));
  EXPECT_TRUE(ui_.exists("(80%)"));
  // Collects the bars in the order in which they were added: good, medium, bad.
  std::vector<double> progress;
  for (const auto& v : header->subviews())
    if (auto bar = std::dynamic_pointer_cast<PercentView>(v)) {
      progress.push_back(bar->progress->progress());
      // 8 high at y 11, drawn four times as thick about its centre.
      EXPECT_EQ(bar->progress->center().y, 15);
      EXPECT_EQ(bar->progress->bounds().height(), 8);
    }
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[0], 0);
  // The bar takes the exact rate, 20.4 / 100, and not the rounded 20% of its label.
  EXPECT_DOUBLE_EQ(progress[1], 0.204);
}

// The titles and sizes are set before drawView(), which builds the views from them. With these
// numbers the count stands at 4 + 18 = 22 and the line at 44 - 2 = 42.
TEST_F(ReviewViewsTest, TabBarCountsAndHighlight) {
  auto bar = ui::make<GoodsCommentSegmentView>(ui::Rect(0, 0, 375, 44));
  bar->titleArray = {"全部", "好评", "中评", "差评"};
  bar->topSpace = 4;
  bar->labHeight = 18;
  bar->lineHeight = 2;
  std::vector<int> told;
  bar->getIndexBlock = [&](int i) { told.push_back(i); };
  bar->drawView();
  ASSERT_EQ(bar->subTitleViewArray.size(), 4u);
  EXPECT_EQ(bar->subTitleViewArray[2]->text(), "0");
  EXPECT_EQ(bar->titleViewArray[1]->y(), 4);
  EXPECT_EQ(bar->subTitleViewArray[1]->y(), 22);
  EXPECT_EQ(bar->lineViewArray[3]->y(), 42);

  // Three counts for four tabs are refused as a whole: even the first tab, for which there is a
  // count, keeps its "0".
  bar->updateSubTitle({"1", "2", "3"});
  EXPECT_EQ(bar->subTitleViewArray[0]->text(), "0");
  bar->updateSubTitle({"15", "10", "3", "2"});
  EXPECT_EQ(bar->subTitleViewArray[0]->text(), "15");
  EXPECT_EQ(bar->subTitleViewArray[3]->text(), "2");

  // Selects the first tab and also reports it through getIndexBlock, so the callback has to be set
  // before this call.
  bar->getSegmentDefaultIndex();
  EXPECT_EQ(told, std::vector<int>{0});
  const ui::Color blue = colorWithHex("32beff");
  EXPECT_EQ(bar->titleViewArray[0]->textColor(), blue);
  EXPECT_EQ(bar->subTitleViewArray[0]->textColor(), blue);
  EXPECT_EQ(bar->lineViewArray[0]->backgroundColor(), bar->lineHiColor);
  EXPECT_EQ(bar->titleViewArray[2]->textColor(), ui::Color::blackColor());
  EXPECT_EQ(bar->lineViewArray[2]->backgroundColor(), bar->lineNorColor);
}

}  // namespace review_views_test
