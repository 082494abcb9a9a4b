#pragma once
// The views of a product's reviews page:
//   GCS_CommentCell          one review: avatar, name, stars, text folded to three lines with an
//                            arrow, photo strip, time with a reply button, and the replies
//   ReplyView, ReplyViewItem the replies under a review, one item per reply under "回复（N）"
//   CommentScoreView         the score header: praise rate, overall stars, one PercentView per kind
//   PercentView              a titled share with its progress bar
//   GoodsCommentSegmentView  the tab bar: equal columns of title, count and a line; a tap reports
//   InputView_Simple         the one-line reply bar
// Frames are fixed, computed from the screen width S when a view is built or filled.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/Qev_BaseView.h"
#include "kit/Qev_ImageScrollView.h"
#include "kit/StarViews.h"
#include "product/SGCommAndOderModule.h"
#include "ui/controls.h"
#include "ui/font.h"
#include "ui/table_view.h"

namespace mall {

using CommentReplies = std::vector<std::shared_ptr<CommentReplyItem>>;

// One reply: avatar, name, text, time and the separator under it.
class ReplyViewItem : public ui::View {
 public:
  explicit ReplyViewItem(ui::Rect frame);

  ui::Font nameFont = ui::Font::boldSystemFont(14);
  ui::Font contentFont = ui::Font::systemFont(14);
  std::shared_ptr<ui::ImageView> headView;
  std::shared_ptr<ui::Label> nameLab, contentLab, timeLab;
  std::shared_ptr<ui::Label> line;

  // The text's height wrapped to S − 102, plus 40.
  static double replyViewItemHeightWithPar(const CommentReplyItem& reply);
  void setReplyViewItemWithPar(const CommentReplyItem& reply, std::size_t index);
};

// The replies of one review, stacked under the heading.
class ReplyView : public ui::View {
 public:
  explicit ReplyView(ui::Rect frame);

  std::shared_ptr<ui::Label> lab_replayNumber;

  // 0 without replies, else the heading's 30 plus every item's height.
  static double replyViewHeightWithPar(const CommentReplies& replies);
  // Replaces the items (when there are replies) and sets the heading "回复（N）".
  void setReplyViewWithPar(const CommentReplies& replies, long totalNumber);
  std::vector<std::shared_ptr<ReplyViewItem>> items() const;
};

class GCS_CommentCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "gcs_commentId";

  GCS_CommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  ui::Font contentLabFont = ui::Font::systemFont(14);
  std::shared_ptr<ui::ImageView> imgView;
  std::shared_ptr<ui::Label> nameLab;
  std::shared_ptr<StarsView> starView;
  std::shared_ptr<ui::Label> contentLab;
  std::shared_ptr<ui::Button> but_Extend, but_board;
  std::shared_ptr<Qev_ImageScrollView> imageScrollView;
  std::shared_ptr<ui::Label> timeLab;
  std::shared_ptr<ui::Button> replyBut;
  std::shared_ptr<ReplyView> replyView;
  std::shared_ptr<ui::Label> firstLine;

  using CellBlock = std::function<void(GCS_CommentCell& cell)>;
  using ImageBlock = std::function<void(long index, GCS_CommentCell& cell)>;
  CellBlock replyBlock;
  ImageBlock clickImageBlock;
  CellBlock clickArrowBlock;

  // Fills the row from the review, expanded or folded to three lines, and places its parts.
  void initCellWithPar(const CommentItemData& review, bool extend);
  // The row's height for the review and state (call on a row built for measuring).
  double cellHeightWithPar(const CommentItemData& review, bool extend) const;
  // The review text's full height wrapped to the text label's width, and one line's height.
  double contentTextHeight(const std::string& content) const;
  double contentLineHeight() const;
  // Whether the text is taller than three lines (the arrow shows only then).
  bool isFoldable(const std::string& content) const { return contentTextHeight(content) > 3 * contentLineHeight(); }
  // Shows or hides the arrow with its tap area.
  void setArrowVisible(bool visible);

  // Gives the button the named image (both states) and moves it left of the title.
  static void setButtonImageWithButton(ui::Button& button, const std::string& image,
                                       const std::string& highlightedImage, double leftOffset);
  // The image's width when drawn `height` high (0 for no image).
  static double getWidthWithImage(const std::shared_ptr<ui::Image>& image, double height);

 private:
  double shownTextHeight(const std::string& content, bool extend) const;
};

// A titled share in percent with its bar.
class PercentView : public ui::View {
 public:
  PercentView(ui::Rect frame, const std::string& title, double percent);
  std::shared_ptr<ui::Label> titleLab, percentLab;
  std::shared_ptr<ui::ProgressView> progress;
};

// The score header of the reviews page; empty until the first summary.
class CommentScoreView : public ui::View {
 public:
  explicit CommentScoreView(ui::Rect frame) : ui::View(frame) {}
  std::shared_ptr<ScoreData> scoreData;
  // Replaces the whole content with that of the summary.
  void configCompleteWithPar(const std::shared_ptr<ScoreData>& score);
};

class GoodsCommentSegmentView : public Qev_BaseView {
 public:
  explicit GoodsCommentSegmentView(ui::Rect frame = {}) : Qev_BaseView(frame) { GoodsCommentSegmentView::initView(); }

  std::vector<std::string> titleArray;
  std::optional<std::vector<std::string>> subTitleArray;
  std::vector<std::shared_ptr<ui::Label>> titleViewArray, subTitleViewArray, lineViewArray;
  std::vector<std::shared_ptr<ui::Button>> buttonArray;
  double topSpace = 2, labHeight = 0, labSpace = 0, lineHeight = 1;
  ui::Color lineNorColor = ui::Color::blackColor();
  ui::Color lineHiColor = ui::Color::hex("32beff");
  std::function<void(int index)> getIndexBlock;

  void initView() override;
  // One column per title: a button over it, the title, the count and the line at the bottom.
  void drawView() override;
  // Chooses column 0 as a tap would.
  void getSegmentDefaultIndex();
  // Sets the counts when there is one per column (and at least one); otherwise changes nothing.
  void updateSubTitle(const std::vector<std::string>& subTitles);
  // Highlights column k and reports it.
  void clickedButton(int k);
};

// The reply bar: one rounded text field with "Send" as its return key.
class InputView_Simple : public Qev_BaseView {
 public:
  explicit InputView_Simple(ui::Rect frame = {}) : Qev_BaseView(frame) { InputView_Simple::initView(); }
  std::shared_ptr<ui::TextField> textFiled;
  std::string placeholder;
  double leftSpace = 5, topSpace = 5;
  void initView() override;
  void drawView() override;
};

}  // namespace mall
