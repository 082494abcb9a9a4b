/*
 * Lays out the rows of the product page's detail table and computes the heights of those whose
 * text can wrap. The constructors place labels, buttons and pictures by arithmetic on the screen's
 * width and fill many of them with sample text. Taps inside a row go through a small method to a
 * block, which the row's user sets; without a block they do nothing. The static height functions
 * measure text without a cell, so their fonts and widths must match those of the labels.
 */
#include "product/SingleGoodsDetailCells.h"

#include <limits>

#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/gesture.h"
#include "ui/image.h"

namespace mall {

namespace {

double screenWidth() { return ui::Screen::main().bounds().width(); }

const ui::Color kGreyText = ui::Color::rgb255(142, 142, 147);
const ui::Color kPriceRed = ui::Color::rgb255(235, 45, 102);
const ui::Color kDepositOrange = ui::Color::rgb255(255, 118, 50);

// Also adds the label to the view, so the order of calls is the stacking order.
std::shared_ptr<ui::Label> detailLabel(ui::View& into, ui::Rect frame, const std::string& text, const ui::Font& font,
                                       const ui::Color& color, ui::TextAlignment alignment = ui::TextAlignment::Left) {
  auto label = Tools::labelWithFrame(frame, text, color, alignment, font);
  label->setBackgroundColor(ui::Color::clearColor());
  into.addSubview(label);
  return label;
}

// The height is left unbounded, so only the width makes the text wrap and the result is its full
// height.
double wrappedHeight(const std::string& text, const ui::Font& font, double width) {
  return Tools::sizeForText(text, font, ui::Size(width, std::numeric_limits<double>::max())).height();
}

}  // namespace

// Two price lines share the right side: captions aligned right, values starting where the captions
// end. At a width of 360 a caption runs from 190 to 270 and its value starts at 270.
SingleGoodsDetailCell_goodsType::SingleGoodsDetailCell_goodsType(ui::TableViewCellStyle style,
                                                                 std::string reuseIdentifier)
    : TableViewCellWithLine(style, std::move(reuseIdentifier)) {
  const double w = screenWidth();
  auto& content = contentView();
  const ui::Font bold14 = ui::Font::boldSystemFont(14);
  lab_name = detailLabel(content, {10, 15, w * 2 / 3, 20}, "name", ui::Font::systemFont(16), ui::Color::blackColor());
  lab_type = detailLabel(content, {10, 35, w / 2, 36}, "type", ui::Font::systemFont(12), ui::Color::blackColor());
  // Zero lifts the limit on lines, so a long text wraps within the label's 36 points.
  lab_type->setNumberOfLines(0);
  lab_type->setLineBreakMode(ui::LineBreakMode::CharWrapping);
  lab_dingjinName = detailLabel(content, {w * 2 / 3 - 50, 15, 80, 20}, "预付价：", bold14, ui::Color::lightGrayColor(),
                                ui::TextAlignment::Right);
  lab_dingjin = detailLabel(content, {w * 2 / 3 + 30, 15, w / 3 - 20, 20}, "未知", bold14, kDepositOrange);
  lab_priceName = detailLabel(content, {w * 2 / 3 - 50, 40, 80, 20}, "商城价：", bold14, ui::Color::lightGrayColor(),
                              ui::TextAlignment::Right);
  lab_price = detailLabel(content, {w * 2 / 3 + 30, 40, w / 3 - 20, 20}, "未知", bold14, kPriceRed);
}

SingleGoodsDetailCell_activity::SingleGoodsDetailCell_activity(ui::TableViewCellStyle style,
                                                               std::string reuseIdentifier)
    : TableViewCellWithLine(style, std::move(reuseIdentifier)) {
  lab_activity = detailLabel(contentView(), {10, 10, screenWidth() - 20, 20}, "content", ui::Font::systemFont(13),
                             ui::Color::blackColor());
  lab_activity->setNumberOfLines(0);
}

// Must use the font and width of lab_activity. The 20 added is the label's margin of 10 above and
// below, and 44 is the least height: text 16 high gives 36 and so 44, text 48 high gives 68.
// Missing or empty text is not measured.
float SingleGoodsDetailCell_activity::cellHeightWithContent(const std::optional<std::string>& text) {
  if (!text || text->empty()) return 44;
  const double height = wrappedHeight(*text, ui::Font::systemFont(13), screenWidth() - 20) + 20;
  return static_cast<float>(height < 44 ? 44 : height);
}

SingleGoodsDetailCell_sellInfo::SingleGoodsDetailCell_sellInfo(ui::TableViewCellStyle style,
                                                               std::string reuseIdentifier)
    : TableViewCellWithLine(style, std::move(reuseIdentifier)) {
  lab_sellInfo = detailLabel(contentView(), {10, 10, screenWidth() - 20, 20}, "商品卖点", ui::Font::systemFont(13),
                             ui::Color::blackColor());
  lab_sellInfo->setNumberOfLines(0);
}

// The first line fills the width exactly. At 320 the title ends at 80, the address runs from 75 to
// 286, and the button takes the 24 points up to 310, leaving a margin of 10.
SingleGoodsDetailCell_addressAndStock::SingleGoodsDetailCell_addressAndStock(ui::TableViewCellStyle style,
                                                                             std::string reuseIdentifier)
    : TableViewCellWithLine(style, std::move(reuseIdentifier)) {
  const double w = screenWidth();
  auto& content = contentView();
  const ui::Font font14 = ui::Font::systemFont(14);
  lab_title = detailLabel(content, {10, 10, 70, 20}, "配送至:", font14, kGreyText);
  lab_address = detailLabel(content, {lab_title->frame().maxX() - 5, 10, w - 109, 20}, "辽宁省>大连市>瓦房店", font14,
                            ui::Color::blackColor());
  // Switched on explicitly so that the label can receive the tap added next.
  lab_address->setUserInteractionEnabled(true);
  lab_address->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { tapMethod(); }));
  but_addImg = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(lab_address->frame().maxX(), 7, 24, 24));
  but_addImg->setImage(ui::Image::named("singleGoods_goodsDetail_addressImg"), ui::ControlState::Normal);
  // The label and the button share tapMethod, so either one opens the choice of district.
  but_addImg->addTarget(this, [this](ui::Control&) { tapMethod(); }, ui::ControlEvent::TouchUpInside);
  content.addSubview(but_addImg);
  lab_stock = detailLabel(content, {75, 30, 40, 20}, "有货", font14, kPriceRed);
  // Starts at 110 and is as wide as the screen less 120, so it ends 10 points from the right edge,
  // in line with the button above.
  lab_arrivalTime =
      detailLabel(content, {lab_stock->frame().maxX() - 5, 30, w - 120, 20}, "", ui::Font::systemFont(12), kGreyText);
}

void SingleGoodsDetailCell_addressAndStock::tapMethod() {
  // The block is read at the time of the tap, so it may be set or replaced after the cell is
  // built.
  if (chooseRegionBlock) chooseRegionBlock();
}

// Each badge starts where the one before ends: 75, 155 and 235, with the last ending at 315. The
// row therefore just fits a screen 320 wide, and a longer badge would not.
SingleGoodsDetailCell_sendInfo::SingleGoodsDetailCell_sendInfo(ui::TableViewCellStyle style,
                                                               std::string reuseIdentifier)
    : TableViewCellWithLine(style, std::move(reuseIdentifier)) {
  auto& content = contentView();
  lab_title = detailLabel(content, {10, (44 - 20) * 0.5, 70, 20}, "提    示:", ui::Font::systemFont(14), kGreyText);
  const double y = (44 - 30) * 0.5;
  but_payAfter = getButWithFrame({lab_title->frame().maxX() - 5, y, 80, 30}, "singleGoods_goodsDetail_payAfter",
                                 "货到付款");
  but_freeSend =
      getButWithFrame({but_payAfter->frame().maxX(), y, 80, 30}, "singleGoods_goodsDetail_freeSend", "免运费");
  but_coinsurance =
      getButWithFrame({but_freeSend->frame().maxX(), y, 80, 30}, "singleGoods_goodsDetail_coinsurance", "全国联保");
  for (const auto& badge : {but_payAfter, but_freeSend, but_coinsurance}) content.addSubview(badge);
}

std::shared_ptr<ui::Button> SingleGoodsDetailCell_sendInfo::getButWithFrame(ui::Rect frame, const std::string& image,
                                                                            const std::string& title) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, frame);
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitleColor(ui::Color::blackColor(), ui::ControlState::Normal);
  button->titleLabel().setFont(ui::Font::systemFont(14));
  button->setImage(ui::Image::named(image), ui::ControlState::Normal);
  // Opposite left and right insets move the picture 5 points left without resizing it, which
  // leaves a gap before the title.
  button->setImageEdgeInsets({0, -5, 0, 5});
  return button;
}

SingleGoodsDetailCell_commentIndi::SingleGoodsDetailCell_commentIndi(ui::TableViewCellStyle style,
                                                                     std::string reuseIdentifier)
    : TableViewCellWithLine(style, std::move(reuseIdentifier)) {
  const double w = screenWidth();
  auto& content = contentView();
  lab_goodRate = detailLabel(content, {10, 0, 100, 44}, "好评度 80%", ui::Font::systemFont(14), ui::Color::blackColor());
  lab_commentNum = detailLabel(content, {lab_goodRate->frame().maxX() + 20, 0, w / 2, 44}, "12345678人评价",
                               ui::Font::systemFont(14), ui::Color::blackColor());
  // Leaves 10 points free at the right edge: 9 for the arrow's width and 10 for the margin make
  // the 19.
  img_arrow = ui::make<ui::ImageView>(ui::Rect(w - 19, (44 - 9) * 0.5, 9, 16));
  img_arrow->setImageNamed("singleGoods_goodsDetail_arrow");
  content.addSubview(img_arrow);
}

// Stacks the stars and nickname, the text from 40 down, and the strip of pictures. The text label
// and the strip get starting frames for a single line here, while the height of the whole row
// comes from cellHeightWithContent.
SingleGoodsDetailCell_commentDetail::SingleGoodsDetailCell_commentDetail(ui::TableViewCellStyle style,
                                                                         std::string reuseIdentifier)
    : TableViewCellWithLine(style, std::move(reuseIdentifier)) {
  const double w = screenWidth();
  auto& content = contentView();
  starView = ui::make<StarsView>(ui::Size(11, 11), 5, 5);
  starView->setSelectable(false);
  starView->setScore(5);
  // Only the origin is replaced, so the size the stars view gave itself is kept.
  ui::Rect stars = starView->frame();
  stars.origin = {10, 10};
  starView->setFrame(stars);
  content.addSubview(starView);
  lab_nickname = detailLabel(content, {w - 130, 10, 50, 20}, "j****m", ui::Font::systemFont(10), kGreyText,
                             ui::TextAlignment::Right);
  // Cuts a long nickname in the middle, so both its start and its end stay readable.
  lab_nickname->setLineBreakMode(ui::LineBreakMode::TruncatingMiddle);
  lab_content = detailLabel(content, {10, 40, w - 46, 20}, "content", ui::Font::systemFont(14), ui::Color::blackColor());
  lab_content->setNumberOfLines(0);
  but_Extend = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(w - 26, 43, 16, 9));
  but_Extend->setTitle("", ui::ControlState::Normal);
  but_Extend->addTarget(this, [this](ui::Control&) { clickCommentCell(); }, ui::ControlEvent::TouchUpInside);
  content.addSubview(but_Extend);
  // A clear button lying over but_Extend and reaching 10 points beyond it on each side, which
  // makes the small arrow easier to hit. Both call clickCommentCell, so a tap on either has the
  // same effect.
  but_board = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(w - 36, 33, 36, 29));
  but_board->setTitle("", ui::ControlState::Normal);
  but_board->setBackgroundColor(ui::Color::clearColor());
  but_board->addTarget(this, [this](ui::Control&) { clickCommentCell(); }, ui::ControlEvent::TouchUpInside);
  content.addSubview(but_board);
  imageScrollView = ui::make<Qev_ImageScrollView>(ui::Rect(10, 60, w - 20, 64));
  // The picture width and spacing are set before drawView is called.
  imageScrollView->imageWidth = 74;
  imageScrollView->imageSpace = 8;
  imageScrollView->drawView();
  imageScrollView->setClickBlock([this](long index, const std::any&) { clickImageWithTag(index); });
  content.addSubview(imageScrollView);
}

// The 16 and 30 taken off equal the 46 taken off lab_content's width. If the label's width or font
// changes, this must change too, or rows will cut their text or leave a gap.
double SingleGoodsDetailCell_commentDetail::contentHeight(const std::string& content) {
  return wrappedHeight(content, ui::Font::systemFont(14), screenWidth() - 16 - 30);
}

double SingleGoodsDetailCell_commentDetail::lineHeight() { return Tools::heightForFont(ui::Font::systemFont(14)); }

float SingleGoodsDetailCell_commentDetail::cellHeightWithContent(const CommentItemData& comment, bool unfolded) {
  const double full = contentHeight(comment.content);
  const double line = lineHeight();
  double shown = full;
  // The extra point absorbs rounding, so a text of exactly three lines is not treated as folded.
  if (!unfolded && full > 3 * line + 1) shown = 3 * line;
  // The 50 is the 40 above the text plus 10 below it; the 74 is the strip's height of 64 plus 10.
  return static_cast<float>(shown + 50 + (comment.shareImages.empty() ? 0 : 74));
}

void SingleGoodsDetailCell_commentDetail::clickCommentCell() {
  // Passes the cell itself, so one block can serve many rows and still tell which one was tapped.
  if (commentBlock) commentBlock(*this);
}

void SingleGoodsDetailCell_commentDetail::clickImageWithTag(long index) {
  if (clickImageBlock) clickImageBlock(index, *this);
}

// The title starts empty and has to be set by the row's user.
SingleGoodsDetailCell_store::SingleGoodsDetailCell_store(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCellWithLine(style, std::move(reuseIdentifier)) {
  lab_title = detailLabel(contentView(), {10, 0, screenWidth() - 20, 44}, "", ui::Font::systemFont(14),
                          ui::Color::blackColor().withAlpha(0.8));
}

}  // namespace mall
