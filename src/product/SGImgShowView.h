#pragma once
// The product's picture strip: one picture per page, turned by swiping (no wrap, no timer), with
// page dots along its bottom edge. A tap opens every picture in the photo browser at the tapped one.
#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/gesture.h"
#include "ui/scroll_view.h"
#include "ui/view_controller.h"

namespace mall {

class SGImgShowView : public ui::View, public ui::ScrollViewDelegate {
 public:
  // A white carousel of the addresses, presenting from `parent`; empty until configComplete.
  static std::shared_ptr<SGImgShowView> initWithFrame(ui::Rect frame, std::vector<std::string> urls,
                                                      const std::shared_ptr<ui::ViewController>& parent);
  explicit SGImgShowView(ui::Rect frame = {}) : ui::View(frame) {}

  std::vector<std::string> imgUrls;
  std::weak_ptr<ui::ViewController> parentCtr;
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::PageControl> pageControl;

  // Builds the contents afresh: without addresses one "NoImage_horizontal_zaruro_2" picture.
  void configComplete();
  // Presents the photo browser at the tapped picture.
  void tapImg(ui::GestureRecognizer& recognizer);
  // The dot follows the picture more than half in view.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
};

}  // namespace mall
