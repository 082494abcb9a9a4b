/*
 * Builds the page where a shopper adds a further comment to a review already given, and checks the
 * text before sending it. setUpUI() stacks the product row, the earlier review and the edit area
 * from top to bottom; each part takes its y from the frame of the one above, so the order of the
 * calls is fixed. goodCommentModel must be set before setUpUI(), as the building methods read it
 * unchecked. The photos open in a full browser, and postPayBtnClick() passes the comment on to
 * postImage().
 */
#include "review/AgainGoodsAssess.h"

#include <algorithm>
#include <cmath>

#include "foundation/text.h"
#include "kit/ColorExtensions.h"
#include "kit/PhotoBrowser.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/font.h"
#include "ui/gesture.h"
#include "ui/text_metrics.h"

namespace mall {

// 4 and 5 count as good and 3 as middling; every other number falls to the last line, so "2" and
// "0" both give 已差评.
std::string AgainGoodsAssess::verdict(const std::string& star) {
  const auto score = fnd::intValue(std::string_view(star));
  if (score == 4 || score == 5) return "已好评";
  if (score == 3) return "已中评";
  return "已差评";
}

std::string AgainGoodsAssess::cutString(const std::string& createTime) {
  // Without a blank, find() returns npos and substr() keeps the whole text. "y-m-d h:m" becomes
  // "y.m.d".
  const auto blank = createTime.find(' ');
  return fnd::replaceOccurrences(createTime.substr(0, blank), "-", ".");
}

void AgainGoodsAssess::setUpUI() {
  const double W = ui::Screen::main().bounds().width();
  // The 44 points left free at the bottom hold the bar that postCommentUI() builds.
  scrollView = ui::make<ui::ScrollView>(ui::Rect(0, 0, W, view()->bounds().height() - 44));
  std::weak_ptr<AgainGoodsAssess> weak = self<AgainGoodsAssess>();
  // The page owns the scroll view and its recognizers, so the handler holds the page weakly to
  // avoid a cycle.
  scrollView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto page = weak.lock()) page->view()->endEditing(true);
  }));
  view()->addSubview(scrollView);
  containerView = ui::make<ui::View>(ui::Rect(0, 0, W, 0));
  containerView->setBackgroundColor(colorWithHex("efeff4"));
  scrollView->addSubview(containerView);
  setupCommentUI();
  addAgainView();
  addAssessView();
  postCommentUI();
  // Comes last, since the scrollable height is read from the finished frame of the edit area.
  editAreaDidResize();
}

void AgainGoodsAssess::setupCommentUI() {
  const double W = ui::Screen::main().bounds().width();
  good = ui::make<goodsView>(ui::Rect(0, 0, W, 64));
  const std::string mark = verdict(goodCommentModel->star);
  fillGoodsRow(mark + goodCommentModel->productName);
  ui::AttributedString title(mark + goodCommentModel->productName);
  // The range counts UTF-16 units, not bytes: 已好评 is 3 units but 9 bytes in UTF-8, and a byte
  // length would colour part of the product name too.
  title.addAttributes(ui::Range{0, fnd::utf16Length(mark)}, ui::TextAttributes{std::nullopt, colorWithHex("ff5722")});
  // Set after fillGoodsRow() so that the coloured title replaces the plain one.
  good->lab_title->setAttributedText(title);
  scrollView->addSubview(good);
}

void AgainGoodsAssess::addAgainView() {
  const double W = ui::Screen::main().bounds().width();
  const double sx = reviewScaleX(), sy = reviewScaleY();
  // The height stays 0 until the text, photos and time have been laid out; the last frame set
  // below closes it 4 points under the time.
  commentView = ui::make<ui::View>(ui::Rect(0, good->frame().maxY(), W, 0));
  commentView->setBackgroundColor(ui::Color::whiteColor());
  auto line = ui::make<ui::View>(ui::Rect(0, 0, W, 0.5));
  line->setBackgroundColor(colorWithHex("c8c8cc"));
  commentView->addSubview(line);

  contentLabel = ui::make<ui::Label>();
  contentLabel->setText(goodCommentModel->content);
  contentLabel->setNumberOfLines(0);
  contentLabel->setTextColor(colorWithHex("19191a"));
  contentLabel->setFont(ui::Font::named("PingFangSC-Regular", 13 * sx));
  contentLabel->setTextAlignment(ui::TextAlignment::Left);
  // Measured at the label's fixed width with practically unlimited height, then rounded up so that
  // the last line is not cut.
  const double textH = std::ceil(contentLabel->sizeThatFits({343 * sx, 1e6}).height);
  contentLabel->setFrame(ui::Rect(16 * sx, 10, 343 * sx, textH));
  commentView->addSubview(contentLabel);

  const auto& photos = goodCommentModel->commentImagesList;
  imageCount = photos.size();
  const double T = 56 * sx;
  imageContainerView = ui::make<ui::View>(ui::Rect(0, contentLabel->frame().maxY(), W, 0));
  std::weak_ptr<AgainGoodsAssess> weak = self<AgainGoodsAssess>();
  lastImageView = nullptr;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    const auto col = static_cast<double>(i % 5), row = static_cast<double>(i / 5);
    // Five photos to a row, 16 apart across and 8 apart down. Photo 6 has column 1 and row 1, so x
    // = (16 + 72) * sx = 88 * sx and y = (8 + 64) * sy = 72 * sy.
    auto photo = ui::make<ui::ImageView>(ui::Rect((16 + (16 + 56) * col) * sx, (8 + (8 + 56) * row) * sy, T, T));
    photo->setContentMode(ui::ContentMode::ScaleAspectFill);
    // A null entry still gets its tile, with an empty address, so tags and list positions stay
    // equal.
    photo->setImageWithURL(photos[i] ? photos[i]->imageUrl : std::string(),
                           ui::Image::named("NoImage_horizontal_zaruro"));
    photo->setTag(static_cast<long>(i));
    photo->setUserInteractionEnabled(true);
    const long tag = static_cast<long>(i);
    photo->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, tag](ui::GestureRecognizer&) {
      if (auto page = weak.lock()) page->tapNetWorkPhoto(tag);
    }));
    imageContainerView->addSubview(photo);
    lastImageView = photo;
  }
  // The last photo is in the lowest row, so its bottom edge is the height of the grid. Without
  // photos the height is 0 and the time moves up under the text.
  const double photosH = lastImageView ? lastImageView->frame().maxY() : 0;
  imageContainerView->setFrame(ui::Rect(0, contentLabel->frame().maxY(), W, photosH));
  commentView->addSubview(imageContainerView);

  timeLabel = ui::make<ui::Label>(ui::Rect(16 * sx, imageContainerView->frame().maxY() + 4, 200 * sx, 13 * sy));
  timeLabel->setText(cutString(goodCommentModel->createTime));
  timeLabel->setTextColor(colorWithHex("969699"));
  timeLabel->setFont(ui::Font::named("PingFangSC-Regular", 13 * sx));
  commentView->addSubview(timeLabel);
  commentView->setFrame(ui::Rect(0, good->frame().maxY(), W, timeLabel->frame().maxY() + 4));
  scrollView->addSubview(commentView);
}

void AgainGoodsAssess::addAssessView() {
  const double W = ui::Screen::main().bounds().width();
  const double sx = reviewScaleX(), sy = reviewScaleY();
  editv = ui::make<ui::View>(ui::Rect(0, commentView->frame().maxY(), W, 0));
  editv->setBackgroundColor(ui::Color::whiteColor());
  auto line = ui::make<ui::View>(ui::Rect(16 * sx, 0, W - 16 * sx, 0.5));
  line->setBackgroundColor(colorWithHex("ebebf0"));
  editv->addSubview(line);
  againTitle = ui::make<ui::Label>(ui::Rect(16 * sx, 16 * sy, 200 * sx, 15 * sy));
  againTitle->setText("追加评论");
  againTitle->setTextColor(colorWithHex("19191A"));
  againTitle->setFont(ui::Font::named("PingFangSC-Regular", 15 * sx));
  editv->addSubview(againTitle);
  scrollView->addSubview(editv);
  buildEditArea(37, 7);
  placeholderLabel->setFont(ui::Font::systemFont(13 * sx));
}

void AgainGoodsAssess::postCommentUI() { buildBottomBar(*view(), view()->bounds().height() - 44); }

void AgainGoodsAssess::editAreaDidResize() {
  // Does nothing until both views exist, so a call during the building of the page is harmless.
  if (!scrollView || !editv) return;
  const double W = ui::Screen::main().bounds().width();
  const double bottom = editv->frame().maxY();
  // The edit area is the lowest part, so its bottom edge sets both the grey background and the
  // scroll range.
  containerView->setFrame(ui::Rect(0, 0, W, bottom));
  scrollView->setContentSize({W, bottom});
}

void AgainGoodsAssess::tapNetWorkPhoto(long tag) {
  const auto& photos = goodCommentModel->commentImagesList;
  if (tag < 0 || tag >= static_cast<long>(photos.size())) return;
  fnd::Value entries = fnd::Value::array();
  // Null photos are added with an empty address rather than skipped; otherwise the tag would point
  // at a different photo in the browser.
  for (const auto& photo : photos) entries.push_back({{"url", photo ? photo->imageUrl : std::string()}});
  auto browser = ui::make<PhotoBrowser>();
  browser->setPhotosMutableArray(std::move(entries));
  browser->setCurIndex(static_cast<std::int32_t>(tag));
  browser->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
  presentViewController(browser, true);
}

void AgainGoodsAssess::postPayBtnClick() {
  if (!goodCommentModel) return;
  // An id whose text is "<null>" counts as missing. The id is checked before the text, and the
  // first failure shows its message and sends nothing.
  if (goodCommentModel->commentId.empty() || goodCommentModel->commentId == "<null>") {
    Tools::alertWithMessage("评论id号不能为空");
    return;
  }
  // Not trimmed: a text of blanks is sent as typed.
  if (textView->text().empty()) {
    Tools::alertWithMessage("追加评论文字不能为空!");
    return;
  }
  postImage({{"comentId", goodCommentModel->commentId}, {"experienceContent", textView->text()}});
}

}  // namespace mall
