// The photo stand-ins' own screens: what a person taps answers the picker or cropper as the
// tests' calls do, and the screen goes with the stand-in.
#include "services/photo_screens.h"

#include <string>
#include <vector>

#include "services/asset_picker.h"
#include "services/image_cropper.h"
#include "services/image_picker.h"
#include "support/app_test.h"

namespace photo_screens_test {

class Answers : public sdk::ImagePickerControllerDelegate,
                public sdk::AssetPickerControllerDelegate,
                public sdk::ImageCropperDelegate {
 public:
  std::vector<std::string> heard;
  bool dismissPicker = true;
  void didFinishPickingMediaWithInfo(sdk::ImagePickerController& p, const fnd::AnyMap& info) override {
    auto image = info.get<std::shared_ptr<ui::Image>>(sdk::kImagePickerOriginalImage).value_or(nullptr);
    heard.push_back("picked " + (image ? image->name() : std::string("-")));
    if (dismissPicker) p.dismiss(true);
  }
  void imagePickerControllerDidCancel(sdk::ImagePickerController& p) override {
    heard.push_back("cancelled");
    p.dismiss(true);
  }
  void didFinishPickingAssets(sdk::AssetPickerController&, const std::vector<std::shared_ptr<sdk::Asset>>& a) override {
    std::string names;
    for (const auto& asset : a) names += " " + asset->fullResolutionImage()->name();
    heard.push_back("assets" + names);
  }
  void imageCropperDidFinished(sdk::ImageCropper& c, std::shared_ptr<ui::Image> cropped) override {
    heard.push_back("cropped " + std::to_string(cropped ? cropped->pixelWidth() : 0));
    c.dismiss(true);
  }
};

class PhotoScreens : public AppTest {
 protected:
  std::shared_ptr<Answers> answers = std::make_shared<Answers>();
  std::shared_ptr<ui::ViewController> page() {
    if (!page_) {
      page_ = ui::make<ui::ViewController>();
      page_->setTitle("页面");
      ui_.show(page_);
    }
    return page_;
  }
  bool pageShows() { return ui_.screen().rfind("== 页面 ==", 0) == 0 && !ui_.exists("取消"); }

 private:
  std::shared_ptr<ui::ViewController> page_;
};

// The album marks up to the picker's cap in the order tapped; "完成" waits for a mark and answers
// with the marked pictures; the screen goes with the picker.
TEST_F(PhotoScreens, TheAlbumMarksUpToTheCapAndAnswersWithThePicturesInTapOrder) {
  auto picker = ui::make<sdk::AssetPickerController>();
  picker->maximumNumberOfSelection = 2;
  picker->delegate = answers;
  sdk::AssetPickerController::present(*page(), picker, true);
  EXPECT_TRUE(ui_.exists("照片5")) << ui_.screen();
  EXPECT_EQ(ui_.screen().find("[1] Button \"完成\""), std::string::npos) << "nothing marked yet";
  for (const char* row : {"照片4", "照片2", "照片1"}) ui_.tap(row);
  EXPECT_TRUE(ui_.exists("照片4 ✓") && ui_.exists("照片2 ✓") && ui_.exists("照片1")) << ui_.screen();
  ui_.tap("照片4 ✓");
  ui_.tap("照片1");
  ui_.tap("完成");
  EXPECT_EQ(answers->heard, (std::vector<std::string>{"assets sample_photo_2 sample_photo_1"}));
  EXPECT_TRUE(sdk::AssetPickerController::presented().empty());
  EXPECT_TRUE(pageShows()) << ui_.screen();

  // With room for one picture a tap answers at once; "取消" cancels.
  auto one = ui::make<sdk::AssetPickerController>();
  one->maximumNumberOfSelection = 1;
  one->delegate = answers;
  sdk::AssetPickerController::present(*page(), one, true);
  ui_.tap("照片3");
  EXPECT_EQ(answers->heard.back(), "assets sample_photo_3");
  EXPECT_TRUE(pageShows()) << ui_.screen();
}

// The image picker's screen stays until the delegate dismisses the picker, as on the phone; the
// camera's shutter takes the sample pictures in turn.
TEST_F(PhotoScreens, ThePickerScreenAnswersAndGoesWhenTheDelegateDismisses) {
  auto camera = ui::make<sdk::ImagePickerController>();
  camera->sourceType = sdk::ImagePickerSourceType::Camera;
  camera->delegate = answers;
  answers->dismissPicker = false;
  sdk::ImagePickerController::present(*page(), camera, true);
  ui_.tap("拍照");
  ui_.tap("拍照");
  ASSERT_EQ(answers->heard.size(), 2u);
  EXPECT_NE(answers->heard[0], answers->heard[1]);
  EXPECT_EQ(answers->heard[0].rfind("picked sample_photo_", 0), 0u) << answers->heard[0];
  EXPECT_TRUE(ui_.exists("拍照")) << "still shown until dismissed";
  camera->dismiss(true);
  EXPECT_TRUE(pageShows()) << ui_.screen();

  answers->dismissPicker = true;
  for (const char* tapped : {"照片2", "取消"}) {
    auto album = ui::make<sdk::ImagePickerController>();
    album->delegate = answers;
    sdk::ImagePickerController::present(*page(), album, true);
    ui_.tap(tapped);
    EXPECT_TRUE(sdk::ImagePickerController::presented().empty()) << tapped;
    EXPECT_TRUE(pageShows()) << tapped << "\n" << ui_.screen();
  }
  EXPECT_EQ(answers->heard.back(), "cancelled");
  EXPECT_EQ(answers->heard[2], "picked sample_photo_2");

  // A test's own answer still works and takes the screen away with the dismissal.
  auto scripted = ui::make<sdk::ImagePickerController>();
  scripted->delegate = answers;
  sdk::ImagePickerController::present(*page(), scripted, true);
  scripted->finishPicking(ui::Image::withColor(ui::Color::redColor(), {4, 4}));
  EXPECT_TRUE(pageShows()) << ui_.screen();
}

TEST_F(PhotoScreens, TheCropperShowsThePictureAndChoosesTheFramedPart) {
  auto cropper = ui::make<sdk::ImageCropper>(ui::Image::named("sample_photo_1"), ui::Rect(0, 146, 375, 375), 3);
  cropper->delegate = answers;
  sdk::ImageCropper::present(*page(), cropper, true);
  EXPECT_TRUE(ui_.screen().find("Image sample_photo_1") != std::string::npos) << ui_.screen();
  ui_.tap("选取");
  EXPECT_EQ(answers->heard, (std::vector<std::string>{"cropped 360"}));
  EXPECT_TRUE(pageShows()) << ui_.screen();
}

}  // namespace photo_screens_test
