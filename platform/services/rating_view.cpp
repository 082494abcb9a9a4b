/*
 * Turns touches into a star score and reports it to a weakly held delegate. Drawing geometry and
 * hit testing share starWidth() and starsRect(), so both must change together.
 */
#include "services/rating_view.h"

#include <algorithm>
#include <cmath>

namespace sdk {

void RatingView::setImages(std::string fullStar, std::string emptyStar) {
  full_ = std::move(fullStar);
  empty_ = std::move(emptyStar);
  setNeedsDisplay();
}

double RatingView::starWidth() const {
  if (!full_.empty())
    if (auto image = ui::Image::named(full_); image && image->size().width > 0) return image->size().width;
  return bounds().height();
}

ui::Rect RatingView::starsRect() const {
  const double w = starWidth();
  // Five stars have four gaps: width 20 and spacing 5 give 120, so a view 200 wide starts its
  // stars at 40.
  const double total = w * kStarCount + starSpacing * (kStarCount - 1);
  return ui::Rect((bounds().width() - total) / 2, 0, total, bounds().height());
}

std::int64_t RatingView::scoreAt(double x) const {
  const ui::Rect stars = starsRect();
  if (x < stars.minX()) return 0;
  const double step = starWidth() + starSpacing;
  if (step <= 0) return kStarCount;
  // A gap counts towards the star on its left. With those numbers x = 62 gives star 1 and x = 66
  // gives star 2; x = 170 gives 6, clamped to 5.
  const auto star = static_cast<std::int64_t>(std::floor((x - stars.minX()) / step)) + 1;
  return std::clamp<std::int64_t>(star, 0, kStarCount);
}

void RatingView::setScore(double score) {
  score_ = std::clamp(score, 0.0, static_cast<double>(kStarCount));
  setNeedsDisplay();
  if (auto d = delegate.lock()) d->ratingChanged(*this, score_);
}

void RatingView::handle(const ui::Touches& touches) {
  if (!editable || touches.empty()) return;
  setScore(static_cast<double>(scoreAt(touches.front().locationInView(this).x)));
}

std::optional<std::string> RatingView::renderText() const {
  std::string text;
  // Rounds for the text only: a score of 2.5 shows three full stars while score_ keeps 2.5.
  const auto whole = static_cast<int>(std::lround(score_));
  for (int i = 0; i < kStarCount; ++i) text += i < whole ? "★" : "☆";
  return text;
}

}  // namespace sdk
