/*
 * Draws star ratings in two ways: from cropped image pieces, which allow fractions, or from whole
 * images swapped by name. In the first, a row turns a score or a touch into a fill fraction per
 * star, and each star turns its fraction into pieces when drawn. Touches change the stars'
 * fractions but not the row's stored score.
 */
#include "kit/StarViews.h"

#include <cmath>

#include "foundation/value.h"

namespace mall {

// ---- StarView ----

void StarView::setPercent(double percent) {
  percent_ = percent;
  setNeedsDisplay();
}

std::shared_ptr<ui::Image> StarView::starHighLightImage() {
  if (!highlight_) highlight_ = ui::Image::named("Star_highlight");
  return highlight_;
}

std::shared_ptr<ui::Image> StarView::starNormalImage() {
  if (!normal_) normal_ = ui::Image::named("Star");
  return normal_;
}

// At 0.25 in a star 20 wide, the highlighted piece covers x 0 to 5 and the normal one 5 to 20.
// Exactly 0 and 1 skip cropping and use one whole image.
std::vector<StarView::Piece> StarView::drawRect() {
  const double w = bounds().width(), h = bounds().height(), p = percent_;
  if (p == 1) return {{starHighLightImage(), ui::Rect(0, 0, w, h)}};
  if (p == 0) return {{starNormalImage(), ui::Rect(0, 0, w, h)}};
  return {{segmentImage(starHighLightImage(), p, true), ui::Rect(0, 0, w * p, h)},
          {segmentImage(starNormalImage(), 1 - p, false), ui::Rect(w * p, 0, w - w * p, h)}};
}

std::shared_ptr<ui::Image> StarView::segmentImage(const std::shared_ptr<ui::Image>& image, double fraction,
                                                  bool fromLeft) {
  if (!image) return nullptr;
  // Cuts in image pixels, not points: for 40 pixels, 0.25 from the left takes 0 to 10 and 0.75
  // from the right takes 10 to 40, so the two parts meet.
  const double width = image->pixelWidth(), cut = width * fraction;
  return image->cropped(ui::Rect(fromLeft ? 0 : width - cut, 0, cut, image->pixelHeight()));
}

bool StarView::isTappable() const {
  auto* row = dynamic_cast<const StarsView*>(superview());
  return row && row->selectable() && isUserInteractionEnabled();
}

std::optional<std::string> StarView::renderText() const { return fnd::textForm(fnd::Value(percent_)); }

// ---- StarsView ----

StarsView::StarsView(ui::Size starSize, double space, std::int64_t numberOfStar) {
  const std::int64_t n = std::max<std::int64_t>(numberOfStar, 0);
  // There is one gap fewer than stars: five stars 20 wide with space 5 take 120.
  const double width = n == 0 ? 0 : starSize.width * static_cast<double>(n) + static_cast<double>(n - 1) * space;
  setFrame(ui::Rect(0, 0, width, starSize.height));
  for (std::int64_t i = 0; i < n; ++i) {
    auto star = ui::make<StarView>(
        ui::Rect((starSize.width + space) * static_cast<double>(i), 0, starSize.width, starSize.height));
    star->setPercent(1);
    star->setBackgroundColor(ui::Color::clearColor());
    addSubview(star);
    stars_.push_back(std::move(star));
  }
}

void StarsView::setScore(double score) {
  const auto n = static_cast<double>(stars_.size());
  if (score >= n) score = n;
  // NaN fails both comparisons, so it needs its own test before the conversion to an index below.
  if (score <= 0 || std::isnan(score)) score = 0;
  score_ = score;
  // A score of 3.4 gives k = 3: three full stars, then 0.4, then empty ones. At the full score k
  // equals the star count and no star gets a fraction.
  const auto k = static_cast<std::size_t>(score);
  for (std::size_t i = 0; i < stars_.size(); ++i)
    stars_[i]->setPercent(i < k ? 1 : i > k ? 0 : score - static_cast<double>(k));
}

void StarsView::handleTouches(const ui::Touches& touches) {
  if (!selectable_ || touches.empty()) return;
  const double x = touches.front().locationInView(this).x;
  std::size_t touched = stars_.size();
  for (std::size_t i = 0; i < stars_.size(); ++i) {
    const ui::Rect f = stars_[i]->frame();
    // Both edges count, so with no space between stars a touch on the shared edge goes to the left
    // one. The height of the touch is not checked.
    if (f.minX() <= x && x <= f.maxX()) {
      touched = i;
      break;
    }
  }
  if (touched == stars_.size()) return;
  for (std::size_t i = 0; i < stars_.size(); ++i) {
    if (i != touched) {
      stars_[i]->setPercent(i < touched ? 1 : 0);
      continue;
    }
    const ui::Rect f = stars_[i]->frame();
    // With decimals, a touch at x 35 on a star from 25 to 45 fills it by 0.5.
    stars_[i]->setPercent(supportDecimal_ ? (x - f.minX()) / f.width() : 1);
  }
}

// ---- Qev_StarView ----

void Qev_StarView::initView() {
  starArray.clear();
  setBackgroundColor(ui::Color::lightGrayColor());
}

void Qev_StarView::drawView() {
  ui::Rect f = frame();
  f.size.width = static_cast<float>(starNumber) * (starWidth + starSpace) - starSpace;
  setFrame(f);
  for (std::int64_t i = 0; i < starNumber; ++i) {
    auto star = ui::make<ui::ImageView>(ui::Rect(static_cast<float>(i) * (starWidth + starSpace),
                                                 (f.height() - starHeight) / 2, starWidth, starHeight));
    starArray.push_back(star);
    addSubview(star);
  }
}

// Changes images only on stars that drawView has already made, so call that first.
void Qev_StarView::updateStarViewWithScore(std::int64_t score) {
  starScore = score;
  for (std::size_t i = 0; i < starArray.size(); ++i)
    starArray[i]->setImage(ui::Image::named(static_cast<std::int64_t>(i) < score ? starEffectiveImage : starNorImage));
}

}  // namespace mall
