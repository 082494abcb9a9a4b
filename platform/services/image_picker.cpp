/*
 * Keeps a settable table of picture sources and cameras, and runs picker screens whose answers go
 * to a delegate. present chooses the screen's content by source, records the picker and opens the
 * screen; a tap then reaches finishPicking or cancel through a weak reference. Neither of them
 * calls dismiss, which closes the screen and ends the presentation. The table is guarded by a
 * mutex; the list of presentations is not.
 */
#include "services/image_picker.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "foundation/lifetime.h"
#include "services/photo_screens.h"

namespace sdk {

namespace {
struct Capabilities {
  std::map<ImagePickerSourceType, std::vector<std::string>> sources;  // available sources and their media
  std::set<ImagePickerCameraDevice> cameras;
};

Capabilities defaults() {
  Capabilities c;
  c.sources[ImagePickerSourceType::PhotoLibrary] = {kMediaTypeImage};
  c.sources[ImagePickerSourceType::SavedPhotosAlbum] = {kMediaTypeImage};
  return c;
}

// Tests start from the defaults with nothing showing.
void registerReset() {
  // Both accessors below call this, so the reset is registered once, whichever is used first.
  static std::once_flag once;
  std::call_once(once, [] { fnd::registerTestReset([] { ImagePickerController::reset(); }); });
}

std::mutex mu;
// Call with mu held, and keep it for as long as the reference is used; reset replaces the contents
// in place.
Capabilities& capabilities() {
  registerReset();
  static Capabilities c = defaults();
  return c;
}
Presentations<ImagePickerController>& presentations() {
  registerReset();
  static Presentations<ImagePickerController> list("picker");
  return list;
}
}  // namespace

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType source) {
  std::lock_guard lock(mu);
  // The key alone means available: a source set with an empty media list still counts.
  return capabilities().sources.count(source) != 0;
}

bool ImagePickerController::isCameraDeviceAvailable(ImagePickerCameraDevice device) {
  std::lock_guard lock(mu);
  return capabilities().cameras.count(device) != 0;
}

std::vector<std::string> ImagePickerController::availableMediaTypesForSourceType(ImagePickerSourceType source) {
  std::lock_guard lock(mu);
  auto it = capabilities().sources.find(source);
  return it == capabilities().sources.end() ? std::vector<std::string>{} : it->second;
}

void ImagePickerController::setSourceType(ImagePickerSourceType source, bool available,
                                          std::vector<std::string> mediaTypes) {
  std::lock_guard lock(mu);
  // Replaces the whole list. Turning a source off forgets its media, so turning it on again needs
  // them anew.
  if (available) capabilities().sources[source] = std::move(mediaTypes);
  else capabilities().sources.erase(source);
}

void ImagePickerController::setCameraDeviceAvailable(ImagePickerCameraDevice device, bool available) {
  std::lock_guard lock(mu);
  if (available) capabilities().cameras.insert(device);
  else capabilities().cameras.erase(device);
}

void ImagePickerController::reset() {
  {
    // The lock ends before the presentations are cleared: mu is not recursive, so anything the
    // clearing set off that asked for a capability would deadlock.
    std::lock_guard lock(mu);
    capabilities() = defaults();
  }
  presentations().clear();
}

std::shared_ptr<ui::View> ImagePickerController::view() {
  if (!view_) {
    view_ = ui::make<ui::View>();
    view_->setViewController(std::static_pointer_cast<ui::ViewControllerBase>(shared_from_this()));
  }
  return view_;
}

void ImagePickerController::present(ui::ViewControllerBase& presenter, std::shared_ptr<ImagePickerController> picker,
                                    bool animated) {
  if (!picker) return;
  std::weak_ptr<ImagePickerController> weak = picker;
  PhotoStandInScreen::Content content;
  auto cancel = [weak] {
    if (auto p = weak.lock()) p->cancel();
  };
  // The source is read once, here; changing it later does not alter a screen already showing. Both
  // album sources take the second branch.
  if (picker->sourceType == ImagePickerSourceType::Camera) {
    content.title = picker->cameraDevice == ImagePickerCameraDevice::Front ? "相机（前置）" : "相机";
    content.buttons = {{"拍照",
                        [weak] {
                          // The photo is fetched at the tap, and only while the picker still
                          // exists.
                          if (auto p = weak.lock()) p->finishPicking(nextCameraPhoto());
                        }},
                       {"取消", cancel}};
  } else {
    content.title = picker->screenTitle();
    content.rows = samplePhotos();
    content.choose = [weak](std::shared_ptr<ui::Image> photo) {
      if (auto p = weak.lock()) p->finishPicking(std::move(photo));
    };
    content.buttons = {{"取消", cancel}};
  }
  // Taken now because the move below empties picker, while screen_ can be set only once the screen
  // is made.
  auto* shownPicker = picker.get();
  presentations().present(presenter, std::move(picker), animated);
  shownPicker->screen_ = PhotoStandInScreen::show(presenter, std::move(content));
}

const std::vector<ImagePickerController::Presentation>& ImagePickerController::presented() {
  return presentations().entries();
}

void ImagePickerController::dismiss(bool animated, const std::function<void()>& completion) {
  // The screen goes first: the completion may present another one over the same screen.
  if (auto screen = std::move(screen_)) screen->close();
  presentations().dismiss(this, animated, completion);
}

void ImagePickerController::finishPicking(std::shared_ptr<ui::Image> image) {
  fnd::AnyMap info;
  info.set(kImagePickerMediaType, std::string(kMediaTypeImage));
  info.set(kImagePickerOriginalImage, image);
  // Both keys get the same picture; without allowsEditing the edited key is absent, not null.
  if (allowsEditing) info.set(kImagePickerEditedImage, image);
  if (auto d = delegate.lock()) d->didFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::cancel() {
  if (auto d = delegate.lock()) d->imagePickerControllerDidCancel(*this);
}

}  // namespace sdk
