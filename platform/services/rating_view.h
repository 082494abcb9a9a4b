#pragma once
// Stand-in for the rating-view component: a row of five stars drawn from a full and an empty
// image on a clear background, centred in the view. Every touch and every drag step sets the
// score to the number of the star under the finger (left of the first star: 0) and reports it
// to the delegate, changed or not; setting the score in code reports it too.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/image.h"
#include "ui/view.h"

namespace sdk {

class RatingView;

class RatingViewDelegate {
 public:
  virtual ~RatingViewDelegate() = default;
  virtual void ratingChanged(RatingView& view, double score) = 0;
};

class RatingView : public ui::View {
 public:
  static constexpr int kStarCount = 5;

  explicit RatingView(ui::Rect frame = {}) : ui::View(frame) {}

  // The star images; a star is as wide as the full image (the view's height when it has none).
  void setImages(std::string fullStar, std::string emptyStar);
  const std::string& fullStarImage() const { return full_; }
  const std::string& emptyStarImage() const { return empty_; }
  double starSpacing = 0;
  bool editable = true;
  std::weak_ptr<RatingViewDelegate> delegate;

  double score() const { return score_; }
  // Stores the score (0 … 5) and reports it.
  void setScore(double score);
  // The stars' rectangle inside the view, centred.
  ui::Rect starsRect() const;
  // The score a touch at x (view coordinates) gives.
  std::int64_t scoreAt(double x) const;

  void touchesBegan(const ui::Touches& touches) override { handle(touches); }
  void touchesMoved(const ui::Touches& touches) override { handle(touches); }

  bool isTappable() const override { return editable; }
  std::string_view kindName() const override { return "Rating"; }
  std::optional<std::string> renderText() const override;

 private:
  double starWidth() const;
  void handle(const ui::Touches& touches);
  std::string full_, empty_;
  double score_ = 0;
};

}  // namespace sdk
