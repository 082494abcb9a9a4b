// The limited text area, the star views and the image strip, driven as a shopper would.
#include <vector>

#include "kit/Qev_ImageScrollView.h"
#include "kit/StarViews.h"
#include "kit/TextInputs.h"
#include "platform/ui/ui_fixture.h"
#include "ui/gesture.h"

using namespace mall;

namespace {

class WidgetTest : public UiTest {};

// Reads how full each star is, from left to right, so a whole row can be compared at once.
std::vector<double> percents(const StarsView& row) {
  std::vector<double> out;
  for (const auto& star : row.starViewArr()) out.push_back(star->percent());
  return out;
}

}  // namespace

TEST_F(WidgetTest, LimitTextAreaCountsTheTextAfterEachChangeAndRefusesAPastePastTheLimit) {
  auto area = ui::make<TextViewWithLimitText>(ui::Rect(0, 80, 345.7, 120.6));
  area->setPlaceholder("请输入您的意见");
  area->setMaxTextNum(10);
  ui_.window()->addSubview(area);
  auto text = area->textView;
  // Fractions are cut off first: 345.7 by 120.6 becomes 345 by 120, of which the counter line
  // takes the bottom 20.
  EXPECT_EQ(text->frame(), ui::Rect(0, 0, 345, 100));
  EXPECT_EQ(area->indicateLab->frame(), ui::Rect(0, 100, 345, 20));
  EXPECT_EQ(area->indicateLab->text(), "您还可以填写10字");
  EXPECT_EQ(text->text(), "") << "the placeholder reads as no text";
  EXPECT_EQ(text->textColor, ui::Color::lightGrayColor());

  ui_.type(text, "一二三 四五");
  EXPECT_EQ(text->text(), "一二三 四五") << "editing cleared the placeholder first";
  EXPECT_EQ(text->textColor, ui::Color::blackColor());
  EXPECT_EQ(area->indicateLab->text(), "您还可以填写5字");

  ui_.type(text, " \t\n");
  EXPECT_EQ(area->indicateLab->text(), "您还可以填写5字") << "blanks and line breaks are not counted";

  // Five characters are left and this paste has six. It is not shortened to fit, so both text and
  // counter stay as they were.
  ui_.type(text, "六七八九十壹");  // one paste, one character too many
  EXPECT_EQ(text->text(), "一二三 四五 \t\n") << "a paste past the limit is refused whole";
  EXPECT_EQ(area->indicateLab->text(), "您还可以填写5字");

  ui_.type(text, "六七八九十");
  EXPECT_EQ(area->indicateLab->text(), "您还可以填写0字");
  EXPECT_FALSE(text->insertText("a"));
  EXPECT_TRUE(text->insertText(" ")) << "a blank does not pass the limit";

  // The first deletion removes the blank, which frees nothing; the second removes a counted
  // character, so the counter goes from 0 to 1.
  EXPECT_TRUE(text->deleteBackward());
  EXPECT_TRUE(text->deleteBackward());
  EXPECT_EQ(area->indicateLab->text(), "您还可以填写1字");

  ui_.clear(text);
  EXPECT_EQ(text->text(), "");
  EXPECT_FALSE(text->deleteBackward()) << "nothing to delete";
  text->resignFirstResponder();
  // The qualified call reads the base class text, where the placeholder really stands; the class's
  // own text() reports it as empty.
  EXPECT_EQ(text->ui::TextView::text(), "请输入您的意见") << "the placeholder is back once editing ends";
  EXPECT_EQ(text->textColor, ui::Color::lightGrayColor());
}

TEST_F(WidgetTest, StarsShowFractionsOfTheScoreAndTouchesSelectStars) {
  ui::Image::registerNamed("Star", {20, 20}, 1);
  ui::Image::registerNamed("Star_highlight", {20, 20}, 1);
  auto row = ui::make<StarsView>(ui::Size{20, 20}, 5, 5);
  // Five stars of 20 and four gaps of 5 make 120.
  EXPECT_EQ(row->frame(), ui::Rect(0, 0, 120, 20));
  EXPECT_EQ(percents(*row), (std::vector<double>{1, 1, 1, 1, 1})) << "a new row shows every star full";

  struct Case {
    double score, stored;
    std::vector<double> shown;
  };
  // A score outside 0 to 5 is moved to the nearer end before it is stored, so 7 reads back as 5
  // and -1 as 0.
  for (const Case& c : {Case{2.25, 2.25, {1, 1, 0.25, 0, 0}}, Case{0, 0, {0, 0, 0, 0, 0}}, Case{5, 5, {1, 1, 1, 1, 1}},
                        Case{7, 5, {1, 1, 1, 1, 1}}, Case{-1, 0, {0, 0, 0, 0, 0}}}) {
    row->setScore(c.score);
    EXPECT_EQ(row->score(), c.stored) << c.score;
    EXPECT_EQ(percents(*row), c.shown) << c.score;
  }

  row->setScore(2.5);
  // A half star is drawn as two pieces side by side, the highlighted image cut to the left 10 and
  // the plain one for the rest.
  auto pieces = row->starViewArr()[2]->drawRect();
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].image->name(), "Star_highlight");
  EXPECT_EQ(pieces[0].image->size(), (ui::Size{10, 20}));
  EXPECT_EQ(pieces[0].rect, ui::Rect(0, 0, 10, 20));
  EXPECT_EQ(pieces[1].image->name(), "Star");
  EXPECT_EQ(pieces[1].rect, ui::Rect(10, 0, 10, 20));
  EXPECT_EQ(row->starViewArr()[0]->drawRect().size(), 1u) << "a full star is the highlighted image alone";

  // Touches, with the row at (10, 100) of the window.
  auto window = ui_.window();
  row->setX(10);
  row->setY(100);
  window->addSubview(row);
  // Takes x relative to the row, whose left edge is at 10 in the window; y 110 is the middle of
  // its height.
  auto touchAt = [&](double x) { ui::tap(*window, {10 + x, 110}); };
  row->setScore(0);
  // Stars start every 25, so 85 lies in the fourth (75 to 95). Without decimals the touched star
  // is filled whole.
  touchAt(85);  // the fourth star
  EXPECT_EQ(percents(*row), (std::vector<double>{1, 1, 1, 1, 0}));
  EXPECT_EQ(row->score(), 0) << "touches leave the score";
  touchAt(22);  // the gap after the first star
  EXPECT_EQ(percents(*row), (std::vector<double>{1, 1, 1, 1, 0}));
  row->setSupportDecimal(true);
  // The second star starts at 25, so the touch is 5 of 20 into it, which gives 0.25.
  touchAt(30);  // a quarter into the second star
  EXPECT_EQ(percents(*row), (std::vector<double>{1, 0.25, 0, 0, 0}));
  row->setSelectable(false);
  // This would hit the fifth star, but a row that is not selectable ignores it.
  touchAt(110);
  EXPECT_EQ(percents(*row), (std::vector<double>{1, 0.25, 0, 0, 0}));
}

TEST_F(WidgetTest, ImageStripLaysOutThePicturesAndReportsTheTappedOne) {
  auto strip = ui::make<Qev_ImageScrollView>(ui::Rect(0, 100, 300, 60));
  EXPECT_EQ(strip->imageWidth, 60);
  ui_.window()->addSubview(strip);
  std::vector<long> tapped;
  strip->setClickBlock([&](long index, const std::any&) { tapped.push_back(index); });
  // Unusable addresses still take a place in the strip, so a tapped index matches the index in the
  // array that was passed in.
  strip->updateImageScrollViewWithImages(fnd::Value::array({"https://img.example.com/1.jpg", nullptr, "null"}));
  // Each picture is a square of the strip's height: three of 60 and two gaps of 5 make 190, and
  // the third starts at 130.
  EXPECT_EQ(strip->scrollView->contentSize(), (ui::Size{190, 60}));
  const auto& pictures = strip->scrollView->subviews();
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[2]->frame(), ui::Rect(130, 0, 60, 60));
  EXPECT_EQ(std::static_pointer_cast<ui::ImageView>(pictures[0])->imageURL(), "https://img.example.com/1.jpg");
  for (std::size_t i = 1; i < 3; ++i) {
    auto picture = std::static_pointer_cast<ui::ImageView>(pictures[i]);
    EXPECT_EQ(picture->imageURL(), "");
    EXPECT_EQ(picture->image()->name(), "NoImage_horizontal_zaruro") << "an unusable address shows the placeholder";
  }
  ui_.tap(pictures[2]);
  EXPECT_EQ(tapped, std::vector<long>{2});

  // An update replaces the earlier pictures, so an empty array clears the strip.
  strip->updateImageScrollViewWithImages(fnd::Value::array());
  EXPECT_TRUE(strip->scrollView->subviews().empty());
}
