#pragma once
// What the device's image picker offers, and opening it on the camera or the photo library over
// a screen. A screen that derives from sdk::ImagePickerControllerDelegate gets the answers.

#include <string_view>

#include "services/image_picker.h"
#include "ui/view.h"

namespace mall {

class ImagePickerUtil {
 public:
  static bool isCameraAvailable();
  static bool isFrontCameraAvailable();
  static bool isRearCameraAvailable();
  static bool isPhotoLibraryAvailable();
  // False for an empty media type; else whether the source offers it.
  static bool cameraSupportsMedia(std::string_view mediaType, sdk::ImagePickerSourceType sourceType);
  static bool doesCameraSupportShootingVideos();
  static bool doesCameraSupportTakingPhotos();
  static bool canUserPickVideosFromPhotoLibrary();
  static bool canUserPickPhotosFromPhotoLibrary();

  // A camera picker for photos with editing, presented animated; without a camera that takes
  // photos the screen's text prompt "设备不支持摄像头".
  static void openCameraPickerImages(ui::ViewControllerBase& vc);
  // A photo-library picker for images, presented animated; nothing when there is no library.
  static void openPhotoLibraryPickrImages(ui::ViewControllerBase& vc);
};

}  // namespace mall
