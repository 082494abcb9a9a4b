#pragma once
// Stand-in for the platform's image picker: which sources and camera devices the device has and
// what media each source offers (settable; by default the photo library and the saved album offer
// images and there is no camera), a picker controller with its source, media types, editing flag
// and delegate, and presentation over a screen, recorded for tests and the terminal
// (services/presentation.h). A test scripts the user's answer with finishPicking or cancel; a person
// answers on the picker's own screen (services/photo_screens.h): the album's numbered pictures, or
// the camera's "拍照", and "取消".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "services/presentation.h"
#include "ui/image.h"
#include "ui/view.h"

namespace sdk {

class PhotoStandInScreen;

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
enum class ImagePickerCameraDevice { Rear = 0, Front = 1 };

inline constexpr const char* kMediaTypeImage = "public.image";
inline constexpr const char* kMediaTypeMovie = "public.movie";
// Info keys of a finished pick; the pictures are std::shared_ptr<ui::Image>.
inline constexpr const char* kImagePickerOriginalImage = "UIImagePickerControllerOriginalImage";
inline constexpr const char* kImagePickerEditedImage = "UIImagePickerControllerEditedImage";
inline constexpr const char* kImagePickerMediaType = "UIImagePickerControllerMediaType";

class ImagePickerController;

// A screen that wants the picker's answers derives from this.
class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void didFinishPickingMediaWithInfo(ImagePickerController&, const fnd::AnyMap& /*info*/) {}
  virtual void imagePickerControllerDidCancel(ImagePickerController&) {}
};

class ImagePickerController : public ui::ViewControllerBase {
 public:
  // ---- device capabilities ----
  static bool isSourceTypeAvailable(ImagePickerSourceType source);
  static bool isCameraDeviceAvailable(ImagePickerCameraDevice device);
  // Empty for a source that is not available.
  static std::vector<std::string> availableMediaTypesForSourceType(ImagePickerSourceType source);
  static void setSourceType(ImagePickerSourceType source, bool available, std::vector<std::string> mediaTypes);
  static void setCameraDeviceAvailable(ImagePickerCameraDevice device, bool available);
  // Back to the defaults; also forgets the presentations.
  static void reset();

  // ---- the picker ----
  ImagePickerSourceType sourceType = ImagePickerSourceType::PhotoLibrary;
  // Which camera a camera picker opens on.
  ImagePickerCameraDevice cameraDevice = ImagePickerCameraDevice::Rear;
  std::vector<std::string> mediaTypes{kMediaTypeImage};
  bool allowsEditing = false;
  std::weak_ptr<ImagePickerControllerDelegate> delegate;

  std::shared_ptr<ui::View> view() override;
  bool isViewLoaded() const override { return view_ != nullptr; }
  std::string screenTitle() const override { return "照片"; }

  // ---- presentation ----
  using Presentation = Presentations<ImagePickerController>::Entry;
  // Shows the picker over `presenter` (logged as "picker").
  static void present(ui::ViewControllerBase& presenter, std::shared_ptr<ImagePickerController> picker, bool animated);
  // The pickers showing, oldest first.
  static const std::vector<Presentation>& presented();
  // Takes this picker off the screen, then runs the completion.
  void dismiss(bool animated, const std::function<void()>& completion = {});

  // ---- the user's answer (tests, terminal) ----
  // Hands `image` to the delegate as the original picture (and the edited one when editing is on).
  void finishPicking(std::shared_ptr<ui::Image> image);
  void cancel();

 private:
  std::shared_ptr<ui::View> view_;
  std::shared_ptr<PhotoStandInScreen> screen_;  // what a person sees while it is presented
};

}  // namespace sdk
