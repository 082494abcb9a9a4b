#pragma once
// A horizontally scrolling strip of pictures loaded from addresses, with a placeholder, that
// reports the index of a tapped picture (the photos under a review).

#include <any>
#include <functional>
#include <memory>

#include "foundation/value.h"
#include "kit/Qev_BaseView.h"
#include "ui/gesture.h"
#include "ui/scroll_view.h"

namespace mall {

class Qev_ImageScrollView : public Qev_BaseView {
 public:
  explicit Qev_ImageScrollView(ui::Rect frame);

  std::shared_ptr<ui::ScrollView> scrollView;
  float imageSpace = 5;
  float imageWidth = 0;   // the view's height at creation
  float imageHeight = 0;  // the view's height at creation
  fnd::Value imageUrlArray = fnd::Value::array();

  using ClickBlock = std::function<void(long index, const std::any& object)>;
  void setClickBlock(ClickBlock block) { clickBlock_ = std::move(block); }

  void initView() override;
  // Replaces the pictures with those of the array of addresses.
  void updateImageScrollViewWithImages(const fnd::Value& images);
  void drawView() override;
  // Reports the tapped picture's index.
  void clickImage(ui::GestureRecognizer& recognizer);

 private:
  ClickBlock clickBlock_;
};

}  // namespace mall
