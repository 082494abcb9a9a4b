/*
 * Lets the person take an image from the photo library or the camera and hands it to a success
 * block, after a square crop if asked for. The action sheet opens the picker, the picker's answer
 * goes straight to the block or into the cropper, and the cropper's answer ends the chain. Every
 * page is shown from rootVC, which is held weakly, as is this object in the dismissal callbacks;
 * when either is gone at the step that needs it, the chain stops without calling a block.
 */
#include "kit/CameraImageViewController.h"

#include <algorithm>

#include "ui/application.h"

namespace mall {

namespace {
constexpr double kZoomLimit = 3;
}  // namespace

std::shared_ptr<CameraImageViewController> CameraImageViewController::initWithViewController(
    const std::shared_ptr<ui::ViewController>& viewController, bool isCropper) {
  auto page = ui::make<CameraImageViewController>(Token{}, viewController, isCropper);
  // Shown once the object is fully made, since the sheet takes it as its delegate.
  page->loadActionSheet();
  return page;
}

CameraImageViewController::CameraImageViewController(Token, const std::shared_ptr<ui::ViewController>& viewController,
                                                     bool cropper)
    : rootVC(viewController), isCropper(cropper) {}

void CameraImageViewController::loadActionSheet() {
  auto root = rootVC.lock();
  if (!root) return;
  auto sheet = ui::make<ui::ActionSheet>("", self<CameraImageViewController>(), "取消", std::nullopt,
                                         std::vector<std::string>{"相册", "拍照"});
  sheet->actionSheetStyle = ui::ActionSheetStyle::BlackOpaque;
  sheet->showInView(*root->view());
}

// The index follows the order of the titles given in loadActionSheet, so the two must change
// together. Any other index does nothing, and neither does a source the device lacks.
void CameraImageViewController::clickedButtonAtIndex(ui::ActionSheet&, int index) {
  if (index == 0 && isPhotoLibraryAvailable()) presentPicker(sdk::ImagePickerSourceType::PhotoLibrary);
  else if (index == 1 && isCameraAvailable()) presentPicker(sdk::ImagePickerSourceType::Camera);
}

void CameraImageViewController::presentPicker(sdk::ImagePickerSourceType source) {
  auto root = rootVC.lock();
  if (!root) return;
  auto picker = ui::make<sdk::ImagePickerController>();
  picker->sourceType = source;
  // The front camera is asked for just where there is one; otherwise the picker keeps its own
  // default.
  if (source == sdk::ImagePickerSourceType::Camera && isFrontCameraAvailable())
    picker->cameraDevice = sdk::ImagePickerCameraDevice::Front;
  picker->mediaTypes = {sdk::kMediaTypeImage};
  picker->delegate = self<CameraImageViewController>();
  picker->allowsEditing = false;
  sdk::ImagePickerController::present(*root, picker, true);
}

void CameraImageViewController::didFinishPickingMediaWithInfo(sdk::ImagePickerController& picker,
                                                              const fnd::AnyMap& info) {
  std::shared_ptr<ui::Image> picked;
  // Without an original image in the answer `picked` stays null, and without cropping the success
  // block receives that null.
  if (auto image = info.get<std::shared_ptr<ui::Image>>(sdk::kImagePickerOriginalImage)) picked = *image;
  std::weak_ptr<CameraImageViewController> weak = self<CameraImageViewController>();
  // The rest waits for the dismissal, because rootVC cannot present the cropper while it still
  // presents the picker.
  picker.dismiss(false, [weak, picked] {
    auto page = weak.lock();
    if (!page) return;
    if (!page->isCropper) {
      if (page->cameraImageSuccessBlock_) page->cameraImageSuccessBlock_(picked);
      return;
    }
    auto root = page->rootVC.lock();
    if (!root) return;
    const double w = page->view()->bounds().width();
    const double H = ui::Screen::main().bounds().height();
    // The crop frame is a square as wide as this page, centred in the screen's height: 375 wide on
    // a 667-point screen puts it at y 146.
    auto cropper =
        ui::make<sdk::ImageCropper>(imageByScalingToMaxSize(picked), ui::Rect(0, (H - w) / 2, w, w), kZoomLimit);
    cropper->delegate = page;
    sdk::ImageCropper::present(*root, cropper, true);
  });
}

void CameraImageViewController::imagePickerControllerDidCancel(sdk::ImagePickerController& picker) {
  // Leaving the picker calls no block; the cancel block belongs to the cropper.
  picker.dismiss(true);
}

void CameraImageViewController::imageCropperDidFinished(sdk::ImageCropper& cropper, std::shared_ptr<ui::Image> image) {
  std::weak_ptr<CameraImageViewController> weak = self<CameraImageViewController>();
  // The callback holds the image until the cropper has gone, so the success block may present a
  // page of its own.
  cropper.dismiss(true, [weak, image] {
    if (auto page = weak.lock(); page && page->cameraImageSuccessBlock_) page->cameraImageSuccessBlock_(image);
  });
}

void CameraImageViewController::imageCropperDidCancel(sdk::ImageCropper& cropper) {
  std::weak_ptr<CameraImageViewController> weak = self<CameraImageViewController>();
  cropper.dismiss(true, [weak] {
    if (auto page = weak.lock(); page && page->cameraImageCancleBlock_) page->cameraImageCancleBlock_();
  });
}

std::shared_ptr<ui::Image> CameraImageViewController::imageByScalingToMaxSize(const std::shared_ptr<ui::Image>& image) {
  if (!image) return image;
  const double W = ui::Screen::main().bounds().width();
  const ui::Size size = image->size();
  // Just the width is compared: a narrower image is returned as it is, however tall.
  if (size.width < W) return image;
  // The shorter side becomes the screen's width and the proportions stay: with W 375, 4000 × 3000
  // becomes 500 × 375 and 3000 × 4000 becomes 375 × 500. A square takes the second form and
  // becomes W × W.
  const ui::Size target =
      size.width > size.height ? ui::Size{size.width * W / size.height, W} : ui::Size{W, size.height * W / size.width};
  return imageByScalingAndCroppingForSourceImage(image, target);
}

std::shared_ptr<ui::Image> CameraImageViewController::imageByScalingAndCroppingForSourceImage(
    const std::shared_ptr<ui::Image>& image, ui::Size targetSize) {
  // Returning here also keeps the divisions below from meeting a side of 0.
  if (!image || image->isEmpty() || targetSize.isEmpty()) return image;
  const ui::Size size = image->size();
  // Drawn at scale 1: one pixel a point.
  auto upright = image->normalized();
  auto source = ui::Image::fromPixels(upright->pixelWidth(), upright->pixelHeight(), upright->pixels(), 1);
  // Equal sizes still need scaling, since `source` counts pixels as points: an image 100 points
  // wide at scale 2 is 200 wide here.
  if (size == targetSize) return source->scaledTo(size);
  // The larger factor makes the image cover the target on both sides. For 400 × 200 into 100 × 100
  // the factors are 0.25 and 0.5; 0.5 gives 200 × 100, and 50 is cut from the left and from the
  // right.
  const double factor = std::max(targetSize.width / size.width, targetSize.height / size.height);
  const ui::Size scaled{size.width * factor, size.height * factor};
  // Centred: the overflow is cut evenly from both sides.
  const double x = (scaled.width - targetSize.width) / 2, y = (scaled.height - targetSize.height) / 2;
  auto drawn = scaled == size ? source : source->scaledTo(scaled);
  return drawn->cropped(ui::Rect(x, y, targetSize.width, targetSize.height));
}

std::shared_ptr<ui::ImageView> CameraImageViewController::portraitImageView() {
  // Made on the first call and kept, so later calls return the same view, still centred by the
  // bounds of that first call.
  if (portrait_) return portrait_;
  const ui::Rect bounds = view()->bounds();
  portrait_ = ui::make<ui::ImageView>(ui::Rect((bounds.width() - 100) / 2, (bounds.height() - 100) / 2, 100, 100));
  auto& layer = portrait_->layer();
  // Half the side of 100, which makes the square a circle.
  layer.cornerRadius = 50;
  layer.masksToBounds = true;
  layer.shadowColor = ui::Color::blackColor();
  layer.shadowOffset = {4, 4};
  layer.shadowOpacity = 0.5;
  layer.shadowRadius = 2;
  layer.borderColor = ui::Color::blackColor();
  layer.borderWidth = 2;
  portrait_->setContentMode(ui::ContentMode::ScaleAspectFill);
  portrait_->setBackgroundColor(ui::Color::blackColor());
  view()->addSubview(portrait_);
  return portrait_;
}

}  // namespace mall
