/*
 * Answers what the picker can do on this device and opens it for still pictures. The capability
 * questions all end in the picker's own class-level queries, and the two open methods ask them
 * before a picker is made. Results go to the presenting screen as delegate, so nothing is kept
 * here.
 */
#include "kit/ImagePickerUtil.h"

#include <algorithm>

#include "kit/ViewControllerProgressHUD.h"

namespace mall {

namespace {
using sdk::ImagePickerController;
using sdk::ImagePickerSourceType;

// The screen must already be owned by a shared_ptr, because shared_from_this needs an owner. If it
// doesn't derive from the delegate class, the cast gives null and the picker opens without a
// delegate.
void openPicker(ui::ViewControllerBase& vc, ImagePickerSourceType source, bool allowsEditing) {
  auto picker = ui::make<ImagePickerController>();
  picker->sourceType = source;
  picker->mediaTypes = {sdk::kMediaTypeImage};
  picker->allowsEditing = allowsEditing;
  picker->delegate = std::dynamic_pointer_cast<sdk::ImagePickerControllerDelegate>(vc.shared_from_this());
  ImagePickerController::present(vc, picker, true);
}
}  // namespace

bool ImagePickerUtil::isCameraAvailable() {
  return ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera);
}
bool ImagePickerUtil::isFrontCameraAvailable() {
  return ImagePickerController::isCameraDeviceAvailable(sdk::ImagePickerCameraDevice::Front);
}
bool ImagePickerUtil::isRearCameraAvailable() {
  return ImagePickerController::isCameraDeviceAvailable(sdk::ImagePickerCameraDevice::Rear);
}
bool ImagePickerUtil::isPhotoLibraryAvailable() {
  return ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary);
}

// Despite the name it works for either source; the photo-library questions below use it too.
bool ImagePickerUtil::cameraSupportsMedia(std::string_view mediaType, ImagePickerSourceType sourceType) {
  if (mediaType.empty()) return false;
  auto types = ImagePickerController::availableMediaTypesForSourceType(sourceType);
  return std::find(types.begin(), types.end(), mediaType) != types.end();
}
bool ImagePickerUtil::doesCameraSupportShootingVideos() {
  return cameraSupportsMedia(sdk::kMediaTypeMovie, ImagePickerSourceType::Camera);
}
bool ImagePickerUtil::doesCameraSupportTakingPhotos() {
  return cameraSupportsMedia(sdk::kMediaTypeImage, ImagePickerSourceType::Camera);
}
bool ImagePickerUtil::canUserPickVideosFromPhotoLibrary() {
  return cameraSupportsMedia(sdk::kMediaTypeMovie, ImagePickerSourceType::PhotoLibrary);
}
bool ImagePickerUtil::canUserPickPhotosFromPhotoLibrary() {
  return cameraSupportsMedia(sdk::kMediaTypeImage, ImagePickerSourceType::PhotoLibrary);
}

// A camera alone isn't enough, it must also offer the image type. The media types are asked for
// only when there is a camera.
void ImagePickerUtil::openCameraPickerImages(ui::ViewControllerBase& vc) {
  if (isCameraAvailable() && doesCameraSupportTakingPhotos()) openPicker(vc, ImagePickerSourceType::Camera, true);
  else showTextPrompt(vc, "设备不支持摄像头");
}

// Unlike the camera path, this gives no prompt when the source is unavailable, so a caller that
// wants to tell the user must ask isPhotoLibraryAvailable itself.
void ImagePickerUtil::openPhotoLibraryPickrImages(ui::ViewControllerBase& vc) {
  if (isPhotoLibraryAvailable()) openPicker(vc, ImagePickerSourceType::PhotoLibrary, false);
}

}  // namespace mall
