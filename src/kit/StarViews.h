#pragma once
// Star ratings:
//   StarView      one star: the highlighted image fills it from the left up to `percent`, the
//                 normal image the rest
//   StarsView     a row of StarViews showing a score; touches may select one (whole or, with
//                 supportDecimal, fractional stars)
//   Qev_StarView  a row of whole stars drawn from two named images

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/Qev_BaseView.h"
#include "ui/controls.h"
#include "ui/image.h"

namespace mall {

class StarView : public ui::View {
 public:
  explicit StarView(ui::Rect frame = {}) : ui::View(frame) {}

  double percent() const { return percent_; }
  // Stores the filled fraction and asks for redrawing.
  void setPercent(double percent);
  // Unset: the bundle images "Star_highlight" and "Star", loaded on first use.
  std::shared_ptr<ui::Image> starHighLightImage();
  std::shared_ptr<ui::Image> starNormalImage();
  void setStarHighLightImage(std::shared_ptr<ui::Image> image) {
    highlight_ = std::move(image);
    setNeedsDisplay();
  }
  void setStarNormalImage(std::shared_ptr<ui::Image> image) {
    normal_ = std::move(image);
    setNeedsDisplay();
  }

  // What the star draws: each image into its rectangle of the bounds, left to right.
  struct Piece {
    std::shared_ptr<ui::Image> image;
    ui::Rect rect;
  };
  std::vector<Piece> drawRect();
  // The part `fraction` wide of the image, from its left or its right edge.
  static std::shared_ptr<ui::Image> segmentImage(const std::shared_ptr<ui::Image>& image, double fraction,
                                                 bool fromLeft);

  // A star of a selectable row takes taps.
  bool isTappable() const override;
  std::string_view kindName() const override { return "Star"; }
  std::optional<std::string> renderText() const override;

 private:
  double percent_ = 0;
  std::shared_ptr<ui::Image> highlight_, normal_;
};

class StarsView : public ui::View {
 public:
  // `numberOfStar` stars of `starSize` with `space` between them, all full; the row is exactly as
  // large as they are, at the origin.
  StarsView(ui::Size starSize, double space, std::int64_t numberOfStar);

  bool selectable() const { return selectable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  bool supportDecimal() const { return supportDecimal_; }
  void setSupportDecimal(bool supportDecimal) { supportDecimal_ = supportDecimal; }
  double score() const { return score_; }
  // Clamped to 0 … the number of stars: whole stars full, the next one the fraction, the rest empty.
  void setScore(double score);
  const std::vector<std::shared_ptr<StarView>>& starViewArr() const { return stars_; }

  void touchesBegan(const ui::Touches& touches) override { handleTouches(touches); }
  void touchesMoved(const ui::Touches& touches) override { handleTouches(touches); }
  void touchesEnded(const ui::Touches& touches) override { handleTouches(touches); }
  void touchesCancelled(const ui::Touches& touches) override { handleTouches(touches); }
  // When selectable: the touched star and those before it fill (the touched one by the touch's
  // place in it with decimals); a touch between stars or outside them changes nothing. The
  // score stays.
  void handleTouches(const ui::Touches& touches);

 private:
  bool selectable_ = true;
  bool supportDecimal_ = false;
  double score_ = 0;
  std::vector<std::shared_ptr<StarView>> stars_;
};

class Qev_StarView : public Qev_BaseView {
 public:
  explicit Qev_StarView(ui::Rect frame = {}) : Qev_BaseView(frame) { Qev_StarView::initView(); }

  float starWidth = 20;
  float starHeight = 20;
  float starSpace = 0;
  std::int64_t starScore = 0;
  std::int64_t starNumber = 0;
  std::vector<std::shared_ptr<ui::ImageView>> starArray;
  std::string starNorImage;
  std::string starEffectiveImage;

  void initView() override;
  // Takes the width of its stars and adds them; call once.
  void drawView() override;
  // Stars before index `score` show the effective image, the others the normal one.
  void updateStarViewWithScore(std::int64_t score);
};

}  // namespace mall
