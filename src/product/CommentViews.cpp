/*
 * Lays out and fills the review rows, score header, tab bar and reply bar with frames worked out
 * by hand. A review row is filled from the top down: the cell places the text, then the photo
 * strip, the time and the replies, each taking its position from the part above. Row heights are
 * also computed separately for measuring, so those functions must use the same widths, fonts and
 * gaps as the code that sets the frames. The tab bar and the reply bar work in two steps: initView
 * sets defaults, then drawView builds the subviews from whatever the fields hold by then.
 */
#include "product/CommentViews.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/text.h"
#include "foundation/value.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/image.h"

namespace mall {

namespace {

double commentScreenWidth() { return ui::Screen::main().bounds().width(); }

// The text's height in the font wrapped to the width, without a height limit.
double commentTextHeight(const std::string& text, const ui::Font& font, double width) {
  return Tools::sizeForText(text, font, ui::Size(width, std::numeric_limits<double>::max())).height();
}

// "yyyy-MM-dd HH:mm:ss" in Beijing time of a millisecond text (or number's text form).
std::string commentTimeText(const std::string& milliseconds) {
  // When the conversion gives no result the text is empty, so the label stays blank instead of
  // showing the raw number.
  return Tools::getFullDateWithIntvDateTime(fnd::longLongValue(std::string_view(milliseconds)), std::string("yyyy-MM-dd HH:mm:ss"))
      .value_or("");
}

std::shared_ptr<ui::Label> commentLine(ui::Rect frame) {
  auto line = ui::make<ui::Label>(frame);
  line->setBackgroundColor(ui::Color::lightGrayColor());
  return line;
}

// Both callers pass half the side as the radius, 15 for 30 and 19 for 38, the corner radius at
// which a square becomes a circle.
void commentAvatarLook(ui::ImageView& view, double radius) {
  view.setBackgroundColor(ui::Color::lightGrayColor());
  view.setContentMode(ui::ContentMode::ScaleAspectFit);
  Tools::setView(view, radius, 1, ui::Color::lightGrayColor());
}

}  // namespace

// ---- ReplyViewItem ----

ReplyViewItem::ReplyViewItem(ui::Rect frame) : ui::View(frame) {
  const double w = frame.width();
  headView = ui::make<ui::ImageView>(ui::Rect(2, 0, 30, 30));
  commentAvatarLook(*headView, 15);
  headView->setImage(ui::Image::named("GOI_Comment_userHead"));
  nameLab = Tools::labelWithFrame(ui::Rect(34, 0, w - 34, 20), std::string(), ui::Color::blackColor().withAlpha(0.8),
                                  ui::TextAlignment::Left, nameFont);
  // The text starts with height 0, and the frames of the time and the line are provisional:
  // setReplyViewItemWithPar sets all three again once the text is known.
  contentLab = Tools::labelWithFrame(ui::Rect(34, 20, w - 34, 0), std::string(),
                                     ui::Color::blackColor().withAlpha(0.9), ui::TextAlignment::Left, contentFont);
  contentLab->setNumberOfLines(0);
  timeLab = Tools::labelWithFrame(ui::Rect(34, 20, commentScreenWidth(), 20), std::string(),
                                  ui::Color::blackColor().withAlpha(0.4), ui::TextAlignment::Left,
                                  ui::Font::systemFont(11));
  line = commentLine(ui::Rect(34, 39.5, commentScreenWidth(), 0.5));
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{headView, nameLab, contentLab, timeLab, line})
    addSubview(v);
}

// Works without an item, so its numbers repeat the item's layout. The reply view is S − 68 wide
// and the text starts at 34, which leaves S − 102; the 40 is the name row of 20 plus the time row
// of 20. The font repeats contentFont's default, so a change to either must be made in both places
// or the rows overlap or leave gaps.
double ReplyViewItem::replyViewItemHeightWithPar(const CommentReplyItem& reply) {
  return commentTextHeight(reply.replyContent, ui::Font::systemFont(14), commentScreenWidth() - 102) + 40;
}

// Stacks text, time and line from y 20 down, using the item's current width, so the item must have
// its final width before this call. With a text 34 high the time starts at 54 and the line lies at
// 73.5, the bottom of an item 74 high. The index is not used.
void ReplyViewItem::setReplyViewItemWithPar(const CommentReplyItem& reply, std::size_t) {
  const double w = width();
  nameLab->setText(reply.replyName);
  contentLab->setText(reply.replyContent);
  contentLab->setFrame(ui::Rect(34, 20, w - 34, commentTextHeight(reply.replyContent, contentFont, w - 34)));
  timeLab->setText(commentTimeText(reply.replyTime));
  const double timeY = contentLab->y() + contentLab->height();
  timeLab->setFrame(ui::Rect(34, timeY, commentScreenWidth(), 20));
  line->setFrame(ui::Rect(34, timeY + 20 - 0.5, commentScreenWidth(), 0.5));
}

// ---- ReplyView ----

ReplyView::ReplyView(ui::Rect frame) : ui::View(frame) {
  lab_replayNumber = Tools::labelWithFrame(ui::Rect(4, 0, 160, 30), std::string(), ui::Color::blackColor(),
                                           ui::TextAlignment::Left, ui::Font::systemFont(14));
  addSubview(lab_replayNumber);
  addSubview(commentLine(ui::Rect(0, 0, commentScreenWidth(), 0.5)));
}

double ReplyView::replyViewHeightWithPar(const CommentReplies& replies) {
  if (replies.empty()) return 0;
  double h = 30;
  // A null reply counts as 40, the name and time rows without any text; setReplyViewWithPar
  // likewise keeps a place for it by showing an empty record.
  for (const auto& r : replies) h += r ? ReplyViewItem::replyViewItemHeightWithPar(*r) : 40;
  return h;
}

// Builds new items on each call instead of reusing the old ones. With an empty list the old items
// stay in place and just the heading is hidden, so the owner has to hide the whole view, as the
// review cell does when the height is 0.
void ReplyView::setReplyViewWithPar(const CommentReplies& replies, long totalNumber) {
  if (!replies.empty()) {
    // The heading and the top separator are labels and survive; other subviews are items from an
    // earlier fill. They are collected first so that removing them cannot disturb the walk over
    // the subviews.
    std::vector<std::shared_ptr<ui::View>> old;
    for (const auto& v : subviews())
      if (!std::dynamic_pointer_cast<ui::Label>(v)) old.push_back(v);
    for (auto& v : old) v->removeFromSuperview();
    double y = 30;
    for (std::size_t i = 0; i < replies.size(); ++i) {
      auto item = ui::make<ReplyViewItem>(ui::Rect(0, y, width(), 30));
      const CommentReplyItem empty;
      const CommentReplyItem& reply = replies[i] ? *replies[i] : empty;
      item->setReplyViewItemWithPar(reply, i);
      // Uses the same function that replyViewHeightWithPar sums, so the items fill the height
      // reserved for them. With heights 57 and 74 they start at 30 and 87, and the view ends at
      // 161.
      const double h = ReplyViewItem::replyViewItemHeightWithPar(reply);
      item->setHeight(h);
      // The separator divides neighbours, so the last item goes without one; a single reply shows
      // none.
      item->line->setHidden(i + 1 == replies.size());
      addSubview(item);
      y += h;
    }
  }
  lab_replayNumber->setHidden(replies.empty());
  lab_replayNumber->setText(fnd::stringWithFormat("回复（%ld）", totalNumber));
}

// Finds the items by type among the subviews, skipping the heading and the separator, so no second
// list has to be kept in step with the view.
std::vector<std::shared_ptr<ReplyViewItem>> ReplyView::items() const {
  std::vector<std::shared_ptr<ReplyViewItem>> out;
  for (const auto& v : subviews())
    if (auto item = std::dynamic_pointer_cast<ReplyViewItem>(v)) out.push_back(item);
  return out;
}

// ---- GCS_CommentCell ----

GCS_CommentCell::GCS_CommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // The y positions given here are starting values for the parts below the stars; initCellWithPar
  // moves them for each review. The x positions, the widths and the top of the text at 63 stay,
  // and the height calculation relies on them.
  const double S = commentScreenWidth();
  imgView = ui::make<ui::ImageView>(ui::Rect(10, 15, 38, 38));
  commentAvatarLook(*imgView, 19);
  contentView().addSubview(imgView);

  nameLab = Tools::labelWithFrame(ui::Rect(58, 15, S - 68, 20), std::string("11"), ui::Color::blackColor(),
                                  ui::TextAlignment::Left, ui::Font::systemFont(13));
  contentView().addSubview(nameLab);

  starView = ui::make<StarsView>(ui::Size(11, 11), 5, 5);
  starView->setFrame(ui::Rect(58, 35, S - 68, 20));
  // The stars show a score here and must not take input, so both selection and touches are
  // switched off.
  starView->setSelectable(false);
  starView->setUserInteractionEnabled(false);
  addSubview(starView);

  contentLab = Tools::labelWithFrame(ui::Rect(58, 63, S - 88, 30), std::string("33"), ui::Color::blackColor(),
                                     ui::TextAlignment::Left, contentLabFont);
  contentLab->setNumberOfLines(0);
  contentView().addSubview(contentLab);

  but_Extend = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(S - 23, 73, 16, 9));
  addSubview(but_Extend);
  // The visible arrow has no handler; this clear button takes the tap. It reaches 10 beyond the
  // arrow on every side: 10 + 16 + 10 = 36 wide and 10 + 9 + 10 = 29 high. Moving one means moving
  // the other.
  but_board = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(S - 33, 63, 36, 29));
  but_board->setBackgroundColor(ui::Color::clearColor());
  but_board->addTarget(
      this,
      [this](ui::Control&) {
        // The callback is looked up at the tap, so it can be set or replaced after the cell is
        // built, and an empty one is ignored. The closure holds a plain pointer to the cell, so
        // the button must not outlive it.
        if (clickArrowBlock) clickArrowBlock(*this);
      },
      ui::ControlEvent::TouchUpInside);
  addSubview(but_board);

  imageScrollView = ui::make<Qev_ImageScrollView>(ui::Rect(58, 93, S - 68, 64));
  imageScrollView->imageWidth = 74;
  imageScrollView->imageSpace = 8;
  imageScrollView->setClickBlock([this](long index, const std::any&) {
    if (clickImageBlock) clickImageBlock(index, *this);
  });
  addSubview(imageScrollView);

  replyView = ui::make<ReplyView>(ui::Rect(58, 157, S - 68, 30));
  contentView().addSubview(replyView);

  timeLab = Tools::labelWithFrame(ui::Rect(58, 93, S - 20, 30), std::string("time"),
                                  ui::Color::blackColor().withAlpha(0.4), ui::TextAlignment::Left,
                                  ui::Font::systemFont(12));
  contentView().addSubview(timeLab);

  replyBut = Tools::buttonWithFrame(ui::Rect(S - 54, 96, 44, 24), std::string("回复"), ui::Color::lightGrayColor());
  replyBut->titleLabel().setFont(ui::Font::boldSystemFont(13));
  setButtonImageWithButton(*replyBut, "singleGoods_commentReplay", "singleGoods_commentReplay", 0);
  replyBut->addTarget(
      this,
      [this](ui::Control&) {
        if (replyBlock) replyBlock(*this);
      },
      ui::ControlEvent::TouchUpInside);
  contentView().addSubview(replyBut);

  firstLine = commentLine(ui::Rect(58, 0, S, 0.5));
  addSubview(firstLine);
}

double GCS_CommentCell::contentTextHeight(const std::string& content) const {
  return commentTextHeight(content, contentLabFont, contentLab->width());
}

double GCS_CommentCell::contentLineHeight() const { return Tools::heightForFont(contentLabFont); }

double GCS_CommentCell::shownTextHeight(const std::string& content, bool extend) const {
  const double full = contentTextHeight(content);
  const double folded = 3 * contentLineHeight();
  return extend || full <= folded ? full : folded;
}

// initCellWithPar sets the arrow's picture but not its visibility. Whoever fills a row must call
// this too, normally with isFoldable's answer, or a reused cell keeps the state of its previous
// review.
void GCS_CommentCell::setArrowVisible(bool visible) {
  but_Extend->setHidden(!visible);
  but_board->setHidden(!visible);
}

// The order matters: the text's height fixes the strip or the time, the time fixes the reply
// button and the replies. The fold state is the caller's to keep, and the same value must go to
// cellHeightWithPar, or the row and its content differ in height.
void GCS_CommentCell::initCellWithPar(const CommentItemData& review, bool extend) {
  imgView->setImageWithURL(review.memberImage, ui::Image::named("GOI_Comment_userHead"));
  nameLab->setText(review.memberName);
  // Clamped to the five stars the view has: a score of "7" shows 5 and a negative one shows 0.
  starView->setScore(std::clamp<double>(fnd::intValue(std::string_view(review.star)), 0, 5));

  const double shown = shownTextHeight(review.content, extend);
  // One point more than the measured height; cellHeightWithPar has to count it as well.
  contentLab->setFrame(ui::Rect(contentLab->x(), contentLab->y(), contentLab->width(), shown + 1));
  contentLab->setText(review.content);
  const double textBottom = contentLab->y() + contentLab->height();

  but_Extend->setBackgroundImage(
      ui::Image::named(extend ? "singleGoods_goodsDetail_arrowUp" : "singleGoods_goodsDetail_arrowDown"),
      ui::ControlState::Normal);

  if (review.shareImages.empty()) {
    imageScrollView->setHidden(true);
    timeLab->setY(textBottom + 10);
  } else {
    fnd::Value urls = fnd::Value::array();
    for (const auto& u : review.shareImages) urls.push_back(u);
    imageScrollView->setHidden(false);
    imageScrollView->setY(textBottom + 10);
    imageScrollView->updateImageScrollViewWithImages(urls);
    // Read after the strip has been filled, so the time follows the height the strip has then.
    timeLab->setY(imageScrollView->y() + imageScrollView->height() + 10);
  }
  replyBut->setY(timeLab->y());
  timeLab->setText(commentTimeText(review.createTime));

  const double h = ReplyView::replyViewHeightWithPar(review.replies);
  // The items take their width from the reply view, which the next statement leaves unchanged, so
  // filling before placing is fine. Without replies the old items remain but are hidden below.
  if (!review.replies.empty()) replyView->setReplyViewWithPar(review.replies, static_cast<long>(review.replies.size()));
  replyView->setFrame(ui::Rect(replyView->x(), timeLab->y() + timeLab->height(), replyView->width(), h));
  replyView->setHidden(h == 0);

  // Despite its name this line closes the row: it sits half a point above the bottom edge that
  // cellHeightWithPar reports.
  firstLine->setY(cellHeightWithPar(review, extend) - 0.5);
}

// The 74 is the text's top at 63, its extra point and the gap of 10. For a shown text of 51
// without photos or replies, the time runs from 125 to 155 and the row is 30 + 74 + 51 + 1 = 156
// high. The heights of the time label and the strip are read from this cell, so it needs no
// filling first.
double GCS_CommentCell::cellHeightWithPar(const CommentItemData& review, bool extend) const {
  return timeLab->height() + 74 + shownTextHeight(review.content, extend) + 1 +
         (review.shareImages.empty() ? 0 : imageScrollView->height() + 10) +
         ReplyView::replyViewHeightWithPar(review.replies);
}

// Works out how far to shift the image so that its drawn part starts at leftOffset from the
// button's left edge. In a button 44 wide with an image view of 14 and a title of 26, the free
// margin is 2; an image drawn 12 wide adds 1 of empty border, so the shift is 3.
void GCS_CommentCell::setButtonImageWithButton(ui::Button& button, const std::string& image,
                                               const std::string& highlightedImage, double leftOffset) {
  auto normal = ui::Image::named(image);
  button.setImage(normal, ui::ControlState::Normal);
  button.setImage(highlightedImage.empty() ? normal : ui::Image::named(highlightedImage),
                  ui::ControlState::Highlighted);
  button.imageView().setContentMode(ui::ContentMode::ScaleAspectFit);
  // The image view's size is read next, so the button must be laid out with the new image first.
  button.layoutIfNeeded();
  const double imageWidth = button.imageView().width();
  const double titleWidth = Tools::sizeForText(button.currentTitle(), button.titleLabel().font()).width;
  const double fitted = getWidthWithImage(normal, button.imageView().height());
  const double u =
      std::max(0.0, (button.width() - imageWidth - titleWidth) / 2) + (imageWidth - fitted) / 2 - leftOffset;
  // Opposite insets move the image by u to the left without changing the width left for it.
  button.setImageEdgeInsets(ui::EdgeInsets(0, -u, 0, u));
}

double GCS_CommentCell::getWidthWithImage(const std::shared_ptr<ui::Image>& image, double height) {
  if (!image) return 0;
  const ui::Size size = image->size();
  // Keeps the proportions: an image of 40 by 20 drawn 10 high is 20 wide. The check avoids
  // dividing by a height of 0.
  return size.height > 0 ? size.width / size.height * height : 0;
}

// ---- PercentView ----

PercentView::PercentView(ui::Rect frame, const std::string& title, double percent) : ui::View(frame) {
  const double w = frame.width();
  const double h = std::floor(frame.height());
  titleLab = Tools::labelWithFrame(ui::Rect(0, 0, 30, h), title, ui::Color::blackColor(), ui::TextAlignment::Left,
                                   ui::Font::systemFont(14));
  // The closing "%)" is passed as an argument, so its percent sign is not read as a format. A
  // share of 87.6 shows as "(88%".
  percentLab = Tools::labelWithFrame(ui::Rect(30, 0, 50, h),
                                     fnd::stringWithFormat("(%.0f%@", percent, std::string("%)")),
                                     ui::Color::blackColor(), ui::TextAlignment::Left, ui::Font::systemFont(14));
  progress = ui::make<ui::ProgressView>(ui::Rect(80, std::floor((h - 8) / 2) + 3, w - 81, 8));
  progress->trackTintColor = ui::Color::rgba(0.902, 0.902, 0.902);
  progress->progressTintColor = ui::Color::hex("EB2E66");
  progress->setTransform(ui::AffineTransform::scale(1, 4));
  // The bar takes a fraction, while percent runs from 0 to 100: 87 becomes 0.87.
  progress->setProgress(percent / 100);
  addSubview(titleLab);
  addSubview(percentLab);
  addSubview(progress);
}

// ---- CommentScoreView ----

void CommentScoreView::configCompleteWithPar(const std::shared_ptr<ScoreData>& score) {
  // Clears first, so repeated calls do not stack content, and a null score leaves the view blank
  // with scoreData empty.
  removeAllSubviews();
  scoreData = score;
  if (!score) return;
  const double W = width(), H = height();
  auto divider = commentLine(ui::Rect(100, 35, 0.5, H - 70));
  addSubview(divider);

  auto praise = Tools::labelWithFrame(ui::Rect(20, 55, 60, 20), std::string("好评率"), ui::Color::blackColor(),
                                      ui::TextAlignment::Center, ui::Font::systemFont(15));
  addSubview(praise);
  const double goodRate = fnd::doubleValue(std::string_view(score->goodRate));
  // Right-aligned and ending at x 65, where the percent sign begins, so the two stay together
  // however many digits the rate has.
  auto value = Tools::labelWithFrame(ui::Rect(5, 80, 60, 30), fnd::stringWithFormat("%.0f", goodRate),
                                     ui::Color::rgba(0.9216, 0.1804, 0.4), ui::TextAlignment::Right,
                                     ui::Font::boldSystemFont(25));
  addSubview(value);
  addSubview(Tools::labelWithFrame(ui::Rect(65, 87, 14, 20), std::string("%"), ui::Color::rgba(0.7608, 0.149, 0.1647),
                                   ui::TextAlignment::Left, ui::Font::systemFont(14)));
  addSubview(Tools::labelWithFrame(ui::Rect(125, 35, 80, 20), std::string("综合评分:"), ui::Color::blackColor(),
                                   ui::TextAlignment::Left, ui::Font::systemFont(15)));
  // The row shows the full five stars: the summary's overall score has no fixed scale.
  auto stars = ui::make<StarsView>(ui::Size(13, 13), 5, 5);
  stars->setFrame(ui::Rect(205, 38, 100, 20));
  stars->setSelectable(false);
  stars->setUserInteractionEnabled(false);
  stars->setScore(5);
  addSubview(stars);

  // The rates are references into the score, which the caller's pointer keeps alive during this
  // call. The three rows start at y 65, 89 and 113.
  const struct {
    const char* title;
    const std::string& rate;
  } bars[] = {{"好评", score->goodRate}, {"中评", score->mediumRate}, {"差评", score->badRate}};
  double y = 65;
  for (const auto& bar : bars) {
    addSubview(ui::make<PercentView>(ui::Rect(125, y, W - 150, 24), bar.title, fnd::doubleValue(std::string_view(bar.rate))));
    y += 24;
  }
}

// ---- GoodsCommentSegmentView ----

void GoodsCommentSegmentView::initView() {
  titleArray = {"title1", "title2"};
  subTitleArray.reset();
  titleViewArray.clear();
  subTitleViewArray.clear();
  lineViewArray.clear();
  topSpace = 2;
  labHeight = 0;
  labSpace = 0;
  lineHeight = 1;
  lineNorColor = ui::Color::blackColor();
  lineHiColor = colorWithHex("32beff");
}

void GoodsCommentSegmentView::drawView() {
  const std::size_t n = titleArray.size();
  // Without given counts each column starts with "0". The return below comes before the division
  // by the number of columns.
  if (!subTitleArray) subTitleArray = std::vector<std::string>(n, "0");
  if (n == 0) return;
  const double S = commentScreenWidth();
  // Columns share the screen's width, not the view's: two on a screen 375 wide are 187.5 each, the
  // second starting at 187.5.
  const double columnWidth = S / static_cast<double>(n);
  const double h = height();
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) * columnWidth;
    auto button = Tools::buttonWithFrame(ui::Rect(x, 0, columnWidth, h), std::string(), std::nullopt);
    button->setBackgroundColor(ui::Color::clearColor());
    // The tag carries the column's index to the handler, which passes it to clickedButton.
    button->setTag(static_cast<long>(i));
    button->addTarget(
        this, [this](ui::Control& sender) { clickedButton(static_cast<int>(sender.tag())); },
        ui::ControlEvent::TouchUpInside);
    addSubview(button);
    buttonArray.push_back(button);

    auto title = Tools::labelWithFrame(ui::Rect(x, topSpace, columnWidth, labHeight), titleArray[i],
                                       ui::Color::blackColor(), ui::TextAlignment::Center, ui::Font::systemFont(14));
    // A list shorter than the titles leaves the remaining counts empty instead of reading past its
    // end.
    const std::string count = i < subTitleArray->size() ? (*subTitleArray)[i] : std::string();
    auto sub = Tools::labelWithFrame(ui::Rect(x, topSpace + labHeight + labSpace, columnWidth, labHeight), count,
                                     ui::Color::blackColor(), ui::TextAlignment::Center, ui::Font::systemFont(13));
    auto line = ui::make<ui::Label>(ui::Rect(x, h - lineHeight, columnWidth, lineHeight));
    line->setBackgroundColor(lineNorColor);
    addSubview(title);
    addSubview(sub);
    addSubview(line);
    titleViewArray.push_back(title);
    subTitleViewArray.push_back(sub);
    lineViewArray.push_back(line);
  }
}

// Runs the same path as a tap, so getIndexBlock is called too. Call it after drawView and after
// setting the callback, or the highlight or the report is lost.
void GoodsCommentSegmentView::getSegmentDefaultIndex() { clickedButton(0); }

// Compares with the labels already built, so a call before drawView changes nothing and the counts
// given then are not kept.
void GoodsCommentSegmentView::updateSubTitle(const std::vector<std::string>& subTitles) {
  if (subTitles.empty() || subTitles.size() != subTitleViewArray.size()) return;
  subTitleArray = subTitles;
  for (std::size_t i = 0; i < subTitles.size(); ++i) subTitleViewArray[i]->setText(subTitles[i]);
}

// Recolours all columns rather than tracking the previous choice. A k outside the columns leaves
// none highlighted and is still reported. The callback comes last, when the colours already show
// the new choice.
void GoodsCommentSegmentView::clickedButton(int k) {
  const ui::Color highlight = colorWithHex("32beff");
  for (std::size_t i = 0; i < titleViewArray.size(); ++i) {
    const bool chosen = static_cast<int>(i) == k;
    const ui::Color colour = chosen ? highlight : ui::Color::blackColor();
    titleViewArray[i]->setTextColor(colour);
    if (i < subTitleViewArray.size()) subTitleViewArray[i]->setTextColor(colour);
    if (i < lineViewArray.size()) lineViewArray[i]->setBackgroundColor(chosen ? lineHiColor : lineNorColor);
  }
  if (getIndexBlock) getIndexBlock(k);
}

// ---- InputView_Simple ----

void InputView_Simple::initView() {
  placeholder = "评论...";
  leftSpace = 5;
  topSpace = 5;
  setBackgroundColor(ui::Color::whiteColor());
}

// The margins are taken off on both sides: with 5 each, a bar of 320 by 44 gets a field of 310 by
// 34. Changes to the placeholder or the margins must come before this call.
void InputView_Simple::drawView() {
  textFiled = ui::make<ui::TextField>(
      ui::Rect(leftSpace, topSpace, width() - 2 * leftSpace, height() - 2 * topSpace));
  textFiled->borderStyle = ui::TextBorderStyle::RoundedRect;
  textFiled->setBackgroundColor(colorWithHex("efeff4"));
  textFiled->setPlaceholder(placeholder);
  textFiled->returnKeyType = ui::ReturnKeyType::Send;
  textFiled->font = ui::Font::systemFont(14);
  addSubview(textFiled);
}

}  // namespace mall
