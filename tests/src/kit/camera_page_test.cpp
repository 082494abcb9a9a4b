// The camera and crop page over the picker and cropper stand-ins: the sheet, the sources, the
// scaling before cropping and the callbacks, with what was presented and dismissed, in order.
#include <memory>
#include <vector>

#include "kit/CameraImageViewController.h"
#include "platform/ui/ui_fixture.h"
#include "services/image_cropper.h"
#include "services/image_picker.h"

using namespace mall;
using sdk::ImageCropper;
using sdk::ImagePickerController;
using sdk::PresentationEvent;

namespace {

// Records what the page hands to its callbacks, while the picker and cropper are read from the
// lists of what is currently presented.
class CameraPageTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The page is given this controller to present from, so the tests expect it as the presenter
    // of both the picker and the cropper.
    root = ui_.push<ui::ViewController>();
  }
  // A page with its callbacks recorded.
  std::shared_ptr<CameraImageViewController> open(bool crop) {
    // Creating the page already shows the sheet, so a test can press a choice right after this
    // returns.
    auto page = CameraImageViewController::initWithViewController(root, crop);
    page->configureCameraImageSuccessBlock([this](std::shared_ptr<ui::Image> image) { picked.push_back(image); });
    page->configureCameraImageCancleBlock([this] {
      ++cancelled;
      // Taken inside the callback, because the order of dismissal and callback could not be told
      // apart afterwards.
      croppersWhenCancelled = ImageCropper::presented().size();
    });
    return page;
  }
  // Null once the picker is dismissed, so the same call serves to check that it has gone. The
  // cropper's helper works alike.
  static std::shared_ptr<ImagePickerController> picker() {
    return ImagePickerController::presented().empty() ? nullptr : ImagePickerController::presented().back().controller;
  }
  static std::shared_ptr<ImageCropper> cropper() {
    return ImageCropper::presented().empty() ? nullptr : ImageCropper::presented().back().controller;
  }
  static std::shared_ptr<ui::Image> photo(double w, double h) {
    return ui::Image::withColor(ui::Color::redColor(), {w, h});
  }

  std::shared_ptr<ui::ViewController> root;
  std::vector<std::shared_ptr<ui::Image>> picked;
  int cancelled = 0;
  // Starts at a value no test expects, so that reading 0 proves the callback ran and found no
  // cropper.
  std::size_t croppersWhenCancelled = 99;
};

}  // namespace

TEST_F(CameraPageTest, CameraPictureGoesThroughTheCropperToTheCaller) {
  // The camera choice needs an available source with image support; the next test leaves this out
  // and the choice does nothing.
  ImagePickerController::setSourceType(sdk::ImagePickerSourceType::Camera, true, {sdk::kMediaTypeImage});
  ImagePickerController::setCameraDeviceAvailable(sdk::ImagePickerCameraDevice::Front, true);
  auto page = open(true);

  auto sheet = std::dynamic_pointer_cast<ui::ActionSheet>(ui_.visibleAlert());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"相册", "拍照", "取消"}));
  EXPECT_EQ(sheet->actionSheetStyle, ui::ActionSheetStyle::BlackOpaque);
  ui_.pressAlert("拍照");

  ASSERT_TRUE(picker());
  EXPECT_EQ(ImagePickerController::presented().back().presenter.lock(), root);
  EXPECT_EQ(picker()->sourceType, sdk::ImagePickerSourceType::Camera);
  EXPECT_EQ(picker()->cameraDevice, sdk::ImagePickerCameraDevice::Front);
  EXPECT_EQ(picker()->mediaTypes, std::vector<std::string>{sdk::kMediaTypeImage});
  EXPECT_FALSE(picker()->allowsEditing);

  picker()->finishPicking(photo(750, 1000));
  // The picker must be gone by the time the cropper appears.
  EXPECT_FALSE(picker());
  ASSERT_TRUE(cropper());
  EXPECT_EQ(ImageCropper::presented().back().presenter.lock(), root);
  // The factor is 375 / 750, one half, so 1000 becomes 500.
  EXPECT_EQ(cropper()->originalImage()->size(), (ui::Size{375, 500})) << "scaled to the screen's width first";
  // On the 667 high screen the square starts at (667 - 375) / 2 = 146.
  EXPECT_EQ(cropper()->cropFrame(), ui::Rect(0, (667 - 375) / 2.0, 375, 375)) << "a screen-wide square, centred";
  EXPECT_EQ(cropper()->limitScaleRatio(), 3);
  // Picking alone must not reach the caller when cropping is on; the picture arrives after the
  // crop is finished.
  EXPECT_TRUE(picked.empty());

  cropper()->finish();
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0]->size(), (ui::Size{375, 375}));
  // The log fixes the order: the picker is dismissed before the cropper is presented, and each is
  // closed once.
  EXPECT_EQ(sdk::presentationLog(),
            (std::vector<PresentationEvent>{
                {"picker", true, true}, {"picker", false, false}, {"cropper", true, true}, {"cropper", false, true}}));
  EXPECT_EQ(cancelled, 0);
}

TEST_F(CameraPageTest, AlbumPictureWithoutCroppingReachesTheCallerAsPicked) {
  auto page = open(false);
  ui_.pressAlert("拍照");
  EXPECT_FALSE(picker()) << "no camera: the choice does nothing";
  EXPECT_FALSE(ui_.visibleAlert());

  // The first sheet closed with the press, so another page is needed to try the album.
  auto again = open(false);
  ui_.pressAlert("相册");
  ASSERT_TRUE(picker());
  EXPECT_EQ(picker()->sourceType, sdk::ImagePickerSourceType::PhotoLibrary);
  auto original = photo(750, 1000);
  picker()->finishPicking(original);
  // Compares pointers, so the caller must receive the very picture that was picked, although it is
  // wider than the screen.
  EXPECT_EQ(picked, std::vector<std::shared_ptr<ui::Image>>{original}) << "unscaled";
  EXPECT_FALSE(cropper());
}

TEST_F(CameraPageTest, CancellingThePickerEndsSilentlyAndCancellingTheCropperCallsBack) {
  auto page = open(true);
  ui_.pressAlert("相册");
  picker()->cancel();
  EXPECT_FALSE(picker());
  EXPECT_EQ(sdk::presentationLog().back(), (PresentationEvent{"picker", false, true}));
  EXPECT_TRUE(picked.empty());
  // Cancelling in the picker runs neither callback, unlike cancelling in the cropper below.
  EXPECT_EQ(cancelled, 0);

  auto second = open(true);
  ui_.pressAlert("相册");
  auto narrow = photo(300, 400);
  picker()->finishPicking(narrow);
  ASSERT_TRUE(cropper());
  // Pointer equality again: at 300 wide the picture is passed on as it is, not copied at the same
  // size.
  EXPECT_EQ(cropper()->originalImage(), narrow) << "a picture narrower than the screen is not scaled";
  cropper()->cancel();
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(croppersWhenCancelled, 0u) << "the callback runs once the cropper is gone";
  EXPECT_TRUE(picked.empty());

  auto third = open(true);
  ui_.pressAlert("取消");
  // The sheet's own cancel button opens nothing.
  EXPECT_FALSE(picker());
}

TEST_F(CameraPageTest, ScalingMakesTheShorterSideTheScreenWidth) {
  struct Case {
    ui::Size in, out;
  };
  // Landscape scales by its height: 1000 × 750 halves to 500 × 375. A side of exactly 375 stays
  // the same, and the 374 wide picture is left alone although its height is 900.
  for (const Case& c : {Case{{750, 1000}, {375, 500}}, Case{{1000, 750}, {500, 375}}, Case{{375, 375}, {375, 375}},
                        Case{{374, 900}, {374, 900}}}) {
    auto scaled = CameraImageViewController::imageByScalingToMaxSize(photo(c.in.width, c.in.height));
    EXPECT_EQ(scaled->size(), c.out) << c.in.width << "x" << c.in.height;
    EXPECT_EQ(scaled->scale(), 1);
  }
  // Covering a target of another shape keeps the middle.
  auto striped = ui::Image::fromPixels(4, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                              255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255});
  // The columns are red, green, green, blue. Covering 2 × 2 from 4 × 2 takes the larger factor, 2
  // / 2 = 1, so two columns are too many and one is cut from each side.
  auto middle = CameraImageViewController::imageByScalingAndCroppingForSourceImage(striped, {2, 2});
  ASSERT_EQ(middle->size(), (ui::Size{2, 2}));
  // Index 1 is the green channel of the first pixel; a crop starting at the red column would give
  // 0.
  EXPECT_EQ(middle->pixels()[1], 255) << "green, from the middle columns";
}
