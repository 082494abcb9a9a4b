#pragma once
// Picks a picture from the photo album or the camera, optionally crops it square, and hands it
// to the caller. The page is never shown itself: made over the caller's screen, it puts up the
// sheet "相册" / "拍照" / "取消" at once, then presents the image picker and, with cropping, the
// cropper over that screen. The caller keeps the page while the flow is on screen (the sheet,
// picker and cropper do not) and makes a new one for every pick.

#include <functional>
#include <memory>
#include <string_view>

#include "kit/ImagePickerUtil.h"
#include "services/image_cropper.h"
#include "services/image_picker.h"
#include "ui/alert.h"
#include "ui/controls.h"
#include "ui/view_controller.h"

namespace mall {

class CameraImageViewController : public ui::ViewController,
                                  public ui::ActionSheetDelegate,
                                  public sdk::ImagePickerControllerDelegate,
                                  public sdk::ImageCropperDelegate,
                                  private ImagePickerUtil {
  struct Token {};

 public:
  // A new page over `viewController` whose sheet shows at once.
  static std::shared_ptr<CameraImageViewController> initWithViewController(
      const std::shared_ptr<ui::ViewController>& viewController, bool isCropper);
  CameraImageViewController(Token, const std::shared_ptr<ui::ViewController>& viewController, bool isCropper);

  // The caller's screen (not kept alive by the page).
  std::weak_ptr<ui::ViewController> rootVC;
  bool isCropper = false;

  void configureCameraImageSuccessBlock(std::function<void(std::shared_ptr<ui::Image>)> block) {
    cameraImageSuccessBlock_ = std::move(block);
  }
  void configureCameraImageCancleBlock(std::function<void()> block) { cameraImageCancleBlock_ = std::move(block); }

  void loadActionSheet();
  void clickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
  void didFinishPickingMediaWithInfo(sdk::ImagePickerController& picker, const fnd::AnyMap& info) override;
  void imagePickerControllerDidCancel(sdk::ImagePickerController& picker) override;
  void imageCropperDidFinished(sdk::ImageCropper& cropper, std::shared_ptr<ui::Image> image) override;
  void imageCropperDidCancel(sdk::ImageCropper& cropper) override;

  // A picture at least as wide as the screen, scaled so that its shorter side is the screen's
  // width; a narrower one unchanged.
  static std::shared_ptr<ui::Image> imageByScalingToMaxSize(const std::shared_ptr<ui::Image>& image);
  // The picture scaled to cover `targetSize` and centred on it (scale 1).
  static std::shared_ptr<ui::Image> imageByScalingAndCroppingForSourceImage(const std::shared_ptr<ui::Image>& image,
                                                                            ui::Size targetSize);

  using ImagePickerUtil::cameraSupportsMedia;
  using ImagePickerUtil::canUserPickPhotosFromPhotoLibrary;
  using ImagePickerUtil::canUserPickVideosFromPhotoLibrary;
  using ImagePickerUtil::doesCameraSupportTakingPhotos;
  using ImagePickerUtil::isCameraAvailable;
  using ImagePickerUtil::isFrontCameraAvailable;
  using ImagePickerUtil::isPhotoLibraryAvailable;
  using ImagePickerUtil::isRearCameraAvailable;

  // A round 100 × 100 photo view centred in the page's view (nothing uses it).
  std::shared_ptr<ui::ImageView> portraitImageView();

 private:
  void presentPicker(sdk::ImagePickerSourceType source);
  std::function<void(std::shared_ptr<ui::Image>)> cameraImageSuccessBlock_;
  std::function<void()> cameraImageCancleBlock_;
  std::shared_ptr<ui::ImageView> portrait_;
};

}  // namespace mall
