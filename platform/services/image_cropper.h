#pragma once
// Stand-in for the image-cropper component: a screen made with a picture, a crop frame (in
// screen points) and a limit of the zoom ratio. The picture is shown covering the crop frame,
// centred on it, and the shopper may zoom it up to the limit; presented over a screen and
// recorded (services/presentation.h, as "cropper"). A test scripts the shopper: setZoomScale, then
// finish (the part of the picture inside the frame goes to the delegate) or cancel; a person taps
// "选取" or "取消" on the cropper's own screen (services/photo_screens.h). Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "services/presentation.h"
#include "ui/geometry.h"
#include "ui/image.h"
#include "ui/view.h"

namespace sdk {

class PhotoStandInScreen;

class ImageCropper;

class ImageCropperDelegate {
 public:
  virtual ~ImageCropperDelegate() = default;
  virtual void imageCropperDidFinished(ImageCropper&, std::shared_ptr<ui::Image> /*cropped*/) {}
  virtual void imageCropperDidCancel(ImageCropper&) {}
};

class ImageCropper : public ui::ViewControllerBase {
 public:
  ImageCropper(std::shared_ptr<ui::Image> image, ui::Rect cropFrame, double limitScaleRatio);

  const std::shared_ptr<ui::Image>& originalImage() const { return image_; }
  const ui::Rect& cropFrame() const { return cropFrame_; }
  double limitScaleRatio() const { return limit_; }
  std::weak_ptr<ImageCropperDelegate> delegate;

  std::shared_ptr<ui::View> view() override;
  bool isViewLoaded() const override { return view_ != nullptr; }
  std::string screenTitle() const override { return "裁剪"; }

  // ---- presentation ----
  using Presentation = Presentations<ImageCropper>::Entry;
  static void present(ui::ViewControllerBase& presenter, std::shared_ptr<ImageCropper> cropper, bool animated);
  static const std::vector<Presentation>& presented();
  void dismiss(bool animated, const std::function<void()>& completion = {});
  // Nothing showing (tests).
  static void reset();

  // ---- the shopper (tests, terminal) ----
  // Zoom of the picture over the crop frame, from 1 to the limit.
  double zoomScale() const { return zoom_; }
  void setZoomScale(double scale);
  // The part of the picture inside the crop frame now (nothing for a picture of no size).
  std::shared_ptr<ui::Image> croppedImage() const;
  // Hands croppedImage() to the delegate.
  void finish();
  void cancel();

 private:
  std::shared_ptr<ui::Image> image_;
  ui::Rect cropFrame_;
  double limit_;
  double zoom_ = 1;
  std::shared_ptr<ui::View> view_;
  std::shared_ptr<PhotoStandInScreen> screen_;  // what a person sees while it is presented
};

}  // namespace sdk
