#pragma once
// The views of the review pages:
//   StartView  the star panel: "综合评分" with its thank-you line and four service scores, each a
//              row of five stars the shopper touches; all five scores start at 5
//   goodsView  the reviewed item: picture, title, activity line, price and quantity
// Layout is on the 375 × 667 design canvas: x and widths scale with the screen width, y and
// heights with its height, except values noted as fixed.
#include <cstdint>
#include <memory>
#include <string>

#include "services/rating_view.h"
#include "ui/controls.h"

namespace mall {

// The screen's width / 375 and height / 667.
double reviewScaleX();
double reviewScaleY();

class StartView : public ui::View, public sdk::RatingViewDelegate {
 public:
  static constexpr double kPanelHeight = 214;
  // A panel with its rows built (a zero frame; the owner places it).
  static std::shared_ptr<StartView> create();

  std::int64_t zonHeStarNum = 5;
  std::int64_t StarNum1 = 5, StarNum2 = 5, StarNum3 = 5, StarNum4 = 5;
  std::shared_ptr<ui::Label> allLabel, label1, label2, label3, label4;
  std::shared_ptr<sdk::RatingView> allLabelStar, star1, star2, star3, star4;
  std::shared_ptr<ui::Label> resultLabel;

  void setupUI();
  std::shared_ptr<ui::Label> creatLabel(const std::string& text, const std::string& color, const std::string& fontName,
                                        double size);
  // A rating row of `frame` at score 5, spacing 8, editable, reporting to the panel.
  std::shared_ptr<sdk::RatingView> createStartView(ui::Rect frame, const std::string& fullStar,
                                                   const std::string& emptyStar);
  // Places the result line against the panel's right edge (after the owner sets the frame).
  void configConstraint();
  void setFrame(const ui::Rect& frame) override;

  void ratingChanged(sdk::RatingView& view, double score) override;
};

class goodsView : public ui::View {
 public:
  explicit goodsView(ui::Rect frame);

  std::shared_ptr<ui::ImageView> img_thumb;
  std::shared_ptr<ui::Label> lab_title, productActivityInfo, lab_price, lab_number;

  void setupUI();
  void configConstraint();
  void setFrame(const ui::Rect& frame) override;
};

}  // namespace mall
