/*
 * Builds and places the two views of the review pages in code. Both create their children in
 * setupUI and position them in configConstraint, which setFrame runs again so that whatever hangs
 * on the bounds follows a new size. In the star panel, a touch on a rating row arrives in
 * ratingChanged, which stores the whole-number score in the field of that row for the owner to
 * read. Positions are multiplied by the screen scales, so they follow the screen and not the
 * view's own size.
 */
#include "review/ReviewViews.h"

#include <algorithm>
#include <cmath>

#include "kit/ColorExtensions.h"
#include "ui/application.h"
#include "ui/font.h"
#include "ui/image.h"

namespace mall {

// On a screen 414 wide this gives 1.104, so a design x of 16 lands at about 17.7.
double reviewScaleX() { return ui::Screen::main().bounds().width() / 375.0; }
double reviewScaleY() { return ui::Screen::main().bounds().height() / 667.0; }

namespace {

constexpr const char* kReviewFont = "PingFangSC-Regular";

// One row of the panel: title, its font size, the title's top and height, the star row's top and
// the star images.
struct StarRowSpec {
  const char* title;
  double fontSize, titleTop, titleHeight, starTop;
  const char* fullStar;
  const char* emptyStar;
};
// The order must match the labels and stars arrays in setupUI, which are read with the same index;
// an extra row here needs an extra entry in both.
constexpr StarRowSpec kStarRows[] = {
    {"综合评分", 15, 20, 15, 7, "StarCopy15", "StarCopy14"},
    {"创建宝贝与描述相符", 13, 76, 13, 70, "StarCopy12", "StarCopy13"},
    {"客服服务满意度", 13, 112, 13, 106, "StarCopy12", "StarCopy13"},
    {"发货速度满意度", 13, 145, 13, 142, "StarCopy12", "StarCopy13"},
    {"物流服务满意度", 13, 182, 13, 178, "StarCopy12", "StarCopy13"},
};

}  // namespace

// createStartView passes the panel on as a shared pointer, so the rows are built after ui::make
// and not in a constructor.
std::shared_ptr<StartView> StartView::create() {
  auto panel = ui::make<StartView>();
  panel->setupUI();
  return panel;
}

// The size is used as given, so a caller that wants the text to grow with the screen scales it
// first. An empty font name falls back to kReviewFont.
std::shared_ptr<ui::Label> StartView::creatLabel(const std::string& text, const std::string& color,
                                                 const std::string& fontName, double size) {
  auto label = ui::make<ui::Label>();
  label->setText(text);
  label->setTextColor(colorWithHex(color));
  label->setFont(ui::Font::named(fontName.empty() ? kReviewFont : fontName, size));
  label->setTextAlignment(ui::TextAlignment::Left);
  addSubview(label);
  return label;
}

std::shared_ptr<sdk::RatingView> StartView::createStartView(ui::Rect frame, const std::string& fullStar,
                                                            const std::string& emptyStar) {
  auto rating = ui::make<sdk::RatingView>(frame);
  // The images are replaced as a pair: one empty name drops both, so full and empty stars come
  // from the same set.
  if (fullStar.empty() || emptyStar.empty()) rating->setImages("StarCopy12", "StarCopy13");
  else rating->setImages(fullStar, emptyStar);
  rating->setBackgroundColor(ui::Color::clearColor());
  rating->starSpacing = 8;
  rating->editable = true;
  rating->setScore(5);  // before the panel listens: not reported
  rating->delegate = std::static_pointer_cast<StartView>(shared());
  addSubview(rating);
  return rating;
}

void StartView::setupUI() {
  setBackgroundColor(colorWithHex("ffffff"));
  const double sx = reviewScaleX(), sy = reviewScaleY();
  // Addresses of the members, so that the loop below fills the panel's own fields.
  std::shared_ptr<ui::Label>* labels[] = {&allLabel, &label1, &label2, &label3, &label4};
  std::shared_ptr<sdk::RatingView>* stars[] = {&allLabelStar, &star1, &star2, &star3, &star4};
  for (std::size_t i = 0; i < std::size(kStarRows); ++i) {
    const StarRowSpec& row = kStarRows[i];
    *labels[i] = creatLabel(row.title, "19191a", kReviewFont, row.fontSize * sx);
    (*labels[i])->setFrame(ui::Rect(16 * sx, row.titleTop * sy, 190 * sx, row.titleHeight * sy));
    *stars[i] = createStartView(ui::Rect(215 * sx, row.starTop * sy, 157 * sx, 25 * sy), row.fullStar, row.emptyStar);
  }
  resultLabel = creatLabel("5星,感谢您对我们的认可", "19191a", kReviewFont, 12);
  // Read back from the rating views, so the stored numbers start in step with the stars shown.
  zonHeStarNum = static_cast<std::int64_t>(allLabelStar->score());
  StarNum1 = static_cast<std::int64_t>(star1->score());
  StarNum2 = static_cast<std::int64_t>(star2->score());
  StarNum3 = static_cast<std::int64_t>(star3->score());
  StarNum4 = static_cast<std::int64_t>(star4->score());
  configConstraint();
}

void StartView::configConstraint() {
  // A frame set before setupUI has made the label has nothing to place yet.
  if (!resultLabel) return;
  // Measured and rounded up so the text fits whole. On a 375-wide screen and panel, a text 140
  // wide starts at 375 - 18 - 140 = 217.
  const double width = std::ceil(ui::sizeOfText(resultLabel->text(), resultLabel->font()).width);
  resultLabel->setFrame(ui::Rect(bounds().width() - 18 * reviewScaleX() - width, 35 * reviewScaleY(), width, 12));
}

void StartView::setFrame(const ui::Rect& frame) {
  ui::View::setFrame(frame);
  configConstraint();
}

void StartView::ratingChanged(sdk::RatingView& view, double score) {
  // The cast drops any fraction: 4.5 is stored and shown as 4.
  const auto value = static_cast<std::int64_t>(score);
  if (&view == allLabelStar.get()) {
    resultLabel->setText(std::to_string(value) + "星，感谢您对我们的认可");
    zonHeStarNum = value;
    // The new text may have another width, so the line is placed again to keep its right margin.
    configConstraint();
    return;
  }
  if (&view == star1.get()) StarNum1 = value;
  else if (&view == star2.get()) StarNum2 = value;
  else if (&view == star3.get()) StarNum3 = value;
  else if (&view == star4.get()) StarNum4 = value;
}

// The base takes the frame first, because setupUI ends by laying out against the bounds.
goodsView::goodsView(ui::Rect frame) : ui::View(frame) { setupUI(); }

void goodsView::setupUI() {
  setBackgroundColor(colorWithHex("efeff4"));
  const double sx = reviewScaleX();
  img_thumb = ui::make<ui::ImageView>();
  img_thumb->setImage(ui::Image::named("address_Image"));
  // Scales the font size itself, unlike creatLabel in the star panel, so the sizes below are
  // design sizes.
  auto label = [&](const std::string& text, const char* color, double size) {
    auto l = ui::make<ui::Label>();
    l->setText(text);
    l->setTextColor(colorWithHex(color));
    l->setFont(ui::Font::named(kReviewFont, size * sx));
    l->setTextAlignment(ui::TextAlignment::Left);
    l->setNumberOfLines(1);
    addSubview(l);
    return l;
  };
  addSubview(img_thumb);
  lab_title = label("", "969699", 12);
  productActivityInfo = label("", "969699", 12);
  // Price and quantity are placed by their measured text; after changing either, call
  // configConstraint to fit the new width.
  lab_price = label("￥3400", "646466", 10);
  lab_number = label("X 1", "646466", 10);
  configConstraint();
}

void goodsView::configConstraint() {
  if (!img_thumb) return;
  const double sx = reviewScaleX(), sy = reviewScaleY();
  const double w = bounds().width(), h = bounds().height();
  // Centred vertically: with a height of 80 and a scale of 1, the top is (80 - 42.1) / 2 = 18.95.
  img_thumb->setFrame(ui::Rect(17.5 * sx, (h - 42.1 * sy) / 2, 45.2 * sx, 42.1 * sy));
  const double textX = img_thumb->frame().maxX() + 9.3 * sx;
  const double lineH = std::ceil(lab_title->font().lineHeight());
  lab_title->setFrame(ui::Rect(textX, 0, 192 * sx, lineH));
  productActivityInfo->setFrame(ui::Rect(textX, lab_title->frame().maxY(), 192 * sx, lineH));
  const double priceW = std::ceil(ui::sizeOfText(lab_price->text(), lab_price->font()).width);
  lab_price->setFrame(ui::Rect(w - 16 * sx - priceW, lab_title->frame().minY() + 4, priceW, 12 * sy));
  const double numberW = std::ceil(ui::sizeOfText(lab_number->text(), lab_number->font()).width);
  // Shares the price's right edge, so the price must be placed first. With a height of 80 and a
  // scale of 1 it spans 50 to 60, leaving 20 below.
  lab_number->setFrame(ui::Rect(lab_price->frame().maxX() - numberW, h - 20 * sy - 10 * sy, numberW, 10 * sy));
}

void goodsView::setFrame(const ui::Rect& frame) {
  ui::View::setFrame(frame);
  configConstraint();
}

}  // namespace mall
