#pragma once
// The drag hint under a list that uncovers something when dragged further: an arrow between two
// short texts ("继续拖动-" and "-给您惊喜!" by default). Set the texts and the picture, then call
// drawView once (every call adds the views again).
#include <memory>
#include <string>

#include "kit/Qev_BaseView.h"
#include "ui/controls.h"

namespace mall {

class DragIndicateView : public Qev_BaseView {
 public:
  explicit DragIndicateView(ui::Rect frame = {}) : Qev_BaseView(frame) { DragIndicateView::initView(); }

  // The arrow "home_dra_arrow" and the two default texts.
  void initView() override;
  // A 12 × 12 arrow at the centre, the left text right-aligned before it and the right text after
  // it, light grey in the system font of 12.
  void drawView() override;
  void setLeftText(std::string text) { leftText = std::move(text); }
  void setRightText(std::string text) { rightText = std::move(text); }
  void setImgName(std::string name) { imgName = std::move(name); }

  std::string imgName, leftText, rightText;
  std::shared_ptr<ui::ImageView> img_arrow;
  std::shared_ptr<ui::Label> lab_ind1, lab_ind2;
};

}  // namespace mall
