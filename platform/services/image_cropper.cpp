/*
 * Shows a picture in a cropping screen with two buttons and works out the cut picture on finish.
 * present records the cropper and opens its screen; a tap leads to finish or cancel, which tell
 * the delegate and do not call dismiss themselves. A cropper must be owned by a shared_ptr, since
 * it hands out references to itself.
 */
#include "services/image_cropper.h"

#include <algorithm>

#include "foundation/lifetime.h"
#include "services/photo_screens.h"

namespace sdk {

namespace {
Presentations<ImageCropper>& croppers() {
  static Presentations<ImageCropper>* list = [] {
    auto* l = new Presentations<ImageCropper>("cropper");
    fnd::registerTestReset([l] { l->clear(); });
    return l;
  }();
  return *list;
}
}  // namespace

// A limit below 1 becomes 1, which keeps the bounds in setZoomScale in order, as std::clamp
// requires.
ImageCropper::ImageCropper(std::shared_ptr<ui::Image> image, ui::Rect cropFrame, double limitScaleRatio)
    : image_(std::move(image)), cropFrame_(cropFrame), limit_(std::max(1.0, limitScaleRatio)) {}

std::shared_ptr<ui::View> ImageCropper::view() {
  if (!view_) {
    view_ = ui::make<ui::View>();
    view_->setViewController(std::static_pointer_cast<ui::ViewControllerBase>(shared_from_this()));
  }
  return view_;
}

void ImageCropper::present(ui::ViewControllerBase& presenter, std::shared_ptr<ImageCropper> cropper, bool animated) {
  if (!cropper) return;
  // The buttons hold the cropper weakly: it holds the screen through screen_, so strong captures
  // could keep both alive for good.
  std::weak_ptr<ImageCropper> weak = cropper;
  PhotoStandInScreen::Content content;
  content.title = cropper->screenTitle();
  content.picture = cropper->originalImage();
  content.pictureFrame = cropper->cropFrame();
  content.buttons = {{"选取",
                      [weak] {
                        if (auto c = weak.lock()) c->finish();
                      }},
                     {"取消", [weak] {
                        if (auto c = weak.lock()) c->cancel();
                      }}};
  auto* shown = cropper.get();
  croppers().present(presenter, std::move(cropper), animated);
  shown->screen_ = PhotoStandInScreen::show(presenter, std::move(content));
}

const std::vector<ImageCropper::Presentation>& ImageCropper::presented() { return croppers().entries(); }

void ImageCropper::dismiss(bool animated, const std::function<void()>& completion) {
  // Moving screen_ out leaves it null, so a second dismiss does not close the screen again.
  if (auto screen = std::move(screen_)) screen->close();
  croppers().dismiss(this, animated, completion);
}

void ImageCropper::reset() { croppers().clear(); }

void ImageCropper::setZoomScale(double scale) { zoom_ = std::clamp(scale, 1.0, limit_); }

std::shared_ptr<ui::Image> ImageCropper::croppedImage() const {
  if (!image_ || image_->isEmpty() || cropFrame_.isEmpty()) return nullptr;
  const ui::Size size = image_->size();
  // Points of the picture per point of the screen: the picture covers the frame at zoom 1.
  const double shown = std::max(cropFrame_.width() / size.width, cropFrame_.height() / size.height) * zoom_;
  // A 400 x 300 picture in a 200 x 200 frame at zoom 1: shown is 2/3, so the cut is 300 x 300 from
  // (50, 0); at zoom 2 it is 150 x 150 from (125, 75). All four numbers are then multiplied by the
  // image's scale.
  const double w = cropFrame_.width() / shown, h = cropFrame_.height() / shown;
  const double s = image_->scale();
  return image_->cropped(ui::Rect((size.width - w) / 2 * s, (size.height - h) / 2 * s, w * s, h * s));
}

void ImageCropper::finish() {
  // Holds the cropper until the call ends, as the delegate may drop the last other reference.
  auto keep = shared_from_this();
  if (auto d = delegate.lock()) d->imageCropperDidFinished(*this, croppedImage());
}

void ImageCropper::cancel() {
  auto keep = shared_from_this();
  if (auto d = delegate.lock()) d->imageCropperDidCancel(*this);
}

}  // namespace sdk
