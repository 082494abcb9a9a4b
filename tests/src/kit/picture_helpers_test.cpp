// Colours from hex, image orientation and colour helpers, and GlobalUtil's view, picture and HUD helpers.
#include "platform/ui/ui_fixture.h"
#include "services/progress_hud.h"
#include "kit/ColorExtensions.h"
#include "kit/GlobalUtil.h"
#include "kit/ImageExtensions.h"
#include "kit/ImagePickerUtil.h"

using namespace mall;
using O = ui::ImageOrientation;

namespace {

using PictureHelpers = UiTest;

// Width and height count pixels, so 150 × 200 at scale 2 makes an image of 75 × 100 points. The
// red byte holds the pixel's index modulo 251, which lets a comparison of buffers notice pixels
// that moved: with rows of 150, row 1 starts at 150 and row 2 at 300 % 251 = 49.
std::shared_ptr<ui::Image> pixels(int w, int h, double scale, std::uint8_t alpha = 255) {
  // The cast comes first so that the whole product is worked out in size_t and not in int.
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = static_cast<std::uint8_t>(i / 4 % 251);
    px[i + 1] = 20;
    px[i + 2] = 30;
    px[i + 3] = alpha;
  }
  return ui::Image::fromPixels(w, h, std::move(px), scale);
}

TEST_F(PictureHelpers, ColorsFromHex) {
  EXPECT_EQ(colorWithHex("32beff"), colorWithHex("32BEFF"));
  ui::Color c = colorWithHex("32beff");
  // 0x32 is 50 and 0xbe is 190, each divided by 255. The float comparison allows for rounding in
  // the division.
  EXPECT_FLOAT_EQ(static_cast<float>(c.red), 50.0f / 255);
  EXPECT_FLOAT_EQ(static_cast<float>(c.green), 190.0f / 255);
  EXPECT_FLOAT_EQ(static_cast<float>(c.blue), 1.0f);
  EXPECT_EQ(c.alpha, 1);
  // The optional second argument is the alpha; without it the colour is opaque.
  EXPECT_EQ(colorWithHex("efeff4", 0.5), colorWithHex("efeff4").withAlpha(0.5));
}

TEST_F(PictureHelpers, UprightCopyTakesThePixelSizeAtScaleOne) {
  // 100 × 75 points at scale 2, turned a quarter: 150 × 200 pixels stored.
  auto photo = pixels(150, 200, 2)->withOrientation(O::Right);
  // The size is in points and follows the orientation: the quarter turn swaps 150 × 200 pixels to
  // 200 × 150, and scale 2 halves that to 100 × 75.
  ASSERT_EQ(photo->size(), (ui::Size{100, 75}));
  auto up = rotateImageToOrientationUp(*photo);
  EXPECT_EQ(up->orientation(), O::Up);
  EXPECT_EQ(up->scale(), 1);
  EXPECT_EQ(up->size(), (ui::Size{200, 150}));
  // normalized() serves as the reference for the turned pixels, so the two results may differ in
  // scale but not in content.
  EXPECT_EQ(up->pixels(), photo->normalized()->pixels());
}

TEST_F(PictureHelpers, OrientationTurnsFollowTheTable) {
  // One row is a source orientation, the helper applied to it and the orientation expected. A
  // plain function pointer is enough because the helpers share one signature.
  struct Row {
    O from;
    std::shared_ptr<ui::Image> (*op)(const ui::Image&);
    O to;
  };
  // Some rows undo each other: DownMirrored turned counter-clockwise gives LeftMirrored, and
  // LeftMirrored turned clockwise gives DownMirrored again. Mirrored sources are listed as well
  // because a turn moves them differently from plain ones: Up goes to Left, but DownMirrored to
  // LeftMirrored.
  const Row rows[] = {
      {O::Up, rotate90CounterClockwise, O::Left},
      {O::Right, rotate90CounterClockwise, O::Up},
      {O::DownMirrored, rotate90CounterClockwise, O::LeftMirrored},
      {O::Up, rotate90Clockwise, O::Right},
      {O::LeftMirrored, rotate90Clockwise, O::DownMirrored},
      {O::Left, rotate180, O::Right},
      {O::UpMirrored, rotate180, O::DownMirrored},
      {O::Left, flipHorizontal, O::RightMirrored},
      {O::RightMirrored, flipHorizontal, O::Left},
      {O::Up, flipVertical, O::DownMirrored},
      {O::LeftMirrored, flipVertical, O::Left},
      {O::Down, flipAll, O::Up},
  };
  // Scale 3 makes the reset to scale 1 visible, and the unequal sides would show a buffer that had
  // really been turned.
  auto base = pixels(4, 2, 3);
  for (const Row& r : rows) {
    auto turned = r.op(*base->withOrientation(r.from));
    // The number printed on failure is the source orientation; Up and others occur in several
    // rows, so the expected value is needed too to find the row.
    EXPECT_EQ(turned->orientation(), r.to) << static_cast<int>(r.from);
    EXPECT_EQ(turned->scale(), 1);
    // The helpers change the orientation tag and leave the stored pixels as they were.
    EXPECT_EQ(turned->pixels(), base->pixels());
  }
  auto dot = createImageWithColor(ui::Color::redColor());
  EXPECT_EQ(dot->size(), (ui::Size{1, 1}));
  EXPECT_EQ(dot->pixels(), (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

TEST_F(PictureHelpers, ScalingAndTinting) {
  auto image = pixels(10, 10, 1);
  // The target size is in points. This helper draws at scale 2, so 20 points become 40 pixels;
  // scaleToSize below stays at scale 1 and gives 20.
  auto scaled = GlobalUtil::scaleImage(*image, {20, 15});
  EXPECT_EQ(scaled->size(), (ui::Size{20, 15}));
  EXPECT_EQ(scaled->scale(), 2);
  EXPECT_EQ(scaled->pixelWidth(), 40);
  auto plain = GlobalUtil::scaleToSize(*image, {20, 15});
  EXPECT_EQ(plain->scale(), 1);
  EXPECT_EQ(plain->pixelWidth(), 20);

  auto icon = pixels(2, 1, 2, 128);
  auto tinted = GlobalUtil::setImage(*icon, ui::Color::rgb255(0, 0, 255));
  EXPECT_EQ(tinted->scale(), 2);
  // The tint replaces red, green and blue but keeps each pixel's alpha. The colour is not
  // multiplied by it: blue stays 255 at alpha 128.
  EXPECT_EQ(tinted->pixels(), (std::vector<std::uint8_t>{0, 0, 255, 128, 0, 0, 255, 128}));
  auto blurred = GlobalUtil::blurryImage(*image, 2);
  // Blurring enlarges the picture; the test leaves open by how much.
  EXPECT_GT(blurred->pixelWidth(), image->pixelWidth());
}

TEST_F(PictureHelpers, BorderButtonFieldAndStackedButton) {
  // The origin (5, 5) tells bounds from frame: the shadow path below must start at (0, 0), in the
  // view's own coordinates.
  auto view = ui::make<ui::View>(ui::Rect(5, 5, 100, 40));
  GlobalUtil::borderView(*view, 6, 1, ui::Color::redColor());
  EXPECT_EQ(view->layer().shadowPath, ui::Rect(0, 0, 100, 40));
  EXPECT_EQ(view->layer().shadowOffset, (ui::Size{-4, 0}));
  EXPECT_EQ(view->layer().shadowOpacity, 0);
  EXPECT_EQ(view->layer().cornerRadius, 6);
  EXPECT_TRUE(view->clipsToBounds());
  EXPECT_EQ(view->layer().borderColor, ui::Color::redColor());

  int taps = 0;
  // The action captures the counter by reference, so the counter is declared before the button and
  // outlives it.
  auto button = GlobalUtil::createButton("提交", {0, 0, 80, 30}, ui::Color::whiteColor(), ui::Color::redColor(),
                                         ui::Font::systemFont(14), 4, this, [&](ui::Control&) { ++taps; });
  button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(button->titleForState(ui::ControlState::Normal), "提交");
  EXPECT_EQ(button->layer().cornerRadius, 4);

  auto field = GlobalUtil::createTextField("密码", {0, 0, 200, 30}, ui::Color::grayColor(), ui::Font::systemFont(15),
                                           ui::Color::redColor(), true);
  EXPECT_TRUE(field->isSecureTextEntry());
  // Neither of the two colours passed in becomes the text colour, which is black.
  EXPECT_EQ(field->textColor, ui::Color::blackColor());
  EXPECT_EQ(field->placeholder(), "密码");

  auto stacked = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, 80, 80));
  stacked->setImage(ui::Image::withColor(ui::Color::redColor(), {24, 24}), ui::ControlState::Normal);
  stacked->setTitle(std::string("客服"), ui::ControlState::Normal);
  GlobalUtil::centerImageAndTitleInButton(*stacked);
  // The title's height depends on the font, so it is read from the laid-out label instead of being
  // written as a number.
  const double titleHeight = stacked->titleLabel().frame().height();
  // The image moves up by the title's height plus a gap of 6, and the title moves down by the
  // image's height of 24 plus the same gap. The title also shifts left by the image's width, which
  // centres both on one axis.
  EXPECT_DOUBLE_EQ(stacked->imageEdgeInsets().top, -(titleHeight + 6));
  EXPECT_DOUBLE_EQ(stacked->titleEdgeInsets().bottom, -(24 + 6));
  EXPECT_DOUBLE_EQ(stacked->titleEdgeInsets().left, -24);
}

TEST_F(PictureHelpers, HudShortcuts) {
  auto view = ui::make<ui::View>(ui::Rect(0, 0, 320, 480));
  auto message = GlobalUtil::HUDShowMessage("已收藏", *view);
  EXPECT_EQ(message->mode(), sdk::ProgressHUDMode::Text);
  EXPECT_DOUBLE_EQ(message->alpha(), 0.8);
  // The message removes itself: the clock passes one second of display and then the fade, with
  // 0.01 s to spare.
  advance(1.01 + sdk::ProgressHUD::kFadeDuration);
  EXPECT_EQ(message->superview(), nullptr);

  auto loading = GlobalUtil::HUDShowLoadingInView(*view);
  EXPECT_EQ(loading->mode(), sdk::ProgressHUDMode::Indeterminate);
  // Hiding without animation takes effect at once, so the clock need not move before the check.
  loading->hide(false);
  EXPECT_TRUE(view->subviews().empty());
}

}  // namespace

// ---- ImagePickerUtil ----

namespace {

class PickingScreen : public StubController, public sdk::ImagePickerControllerDelegate {
 public:
  std::shared_ptr<ui::Image> picked;
  void didFinishPickingMediaWithInfo(sdk::ImagePickerController&, const fnd::AnyMap& info) override {
    // An entry that is missing leaves a null picture instead of failing.
    picked = info.get<std::shared_ptr<ui::Image>>(sdk::kImagePickerOriginalImage).value_or(nullptr);
  }
};

// The picker keeps its availability settings and open pickers in static state, so it is reset on
// both sides of each test to keep one from leaking into the next.
class ImagePickerUtilTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    sdk::ImagePickerController::reset();
  }
  void TearDown() override {
    sdk::ImagePickerController::reset();
    UiTest::TearDown();
  }
};

TEST_F(ImagePickerUtilTest, WithoutACameraTheScreenSaysSo) {
  EXPECT_FALSE(ImagePickerUtil::isCameraAvailable());
  EXPECT_TRUE(ImagePickerUtil::isPhotoLibraryAvailable());
  EXPECT_TRUE(ImagePickerUtil::canUserPickPhotosFromPhotoLibrary());
  EXPECT_FALSE(ImagePickerUtil::canUserPickVideosFromPhotoLibrary());
  // An empty media type is refused even for a source that is available.
  EXPECT_FALSE(ImagePickerUtil::cameraSupportsMedia("", sdk::ImagePickerSourceType::PhotoLibrary));

  auto screen = std::make_shared<PickingScreen>();
  ImagePickerUtil::openCameraPickerImages(*screen);
  EXPECT_TRUE(sdk::ImagePickerController::presented().empty());
  auto huds = sdk::ProgressHUD::HUDsForView(*screen->view());
  // This must stop the test on failure, because the next line indexes the list.
  ASSERT_EQ(huds.size(), 1u);
  EXPECT_EQ(huds[0]->labelText(), "设备不支持摄像头");
}

TEST_F(ImagePickerUtilTest, PickersOpenOverTheScreenAndAnswerIt) {
  sdk::ImagePickerController::setSourceType(sdk::ImagePickerSourceType::Camera, true,
                                            {sdk::kMediaTypeImage, sdk::kMediaTypeMovie});
  // The source and the single camera devices are set separately: the front one stays unavailable
  // although the camera source is on.
  sdk::ImagePickerController::setCameraDeviceAvailable(sdk::ImagePickerCameraDevice::Rear, true);
  EXPECT_TRUE(ImagePickerUtil::doesCameraSupportShootingVideos());
  EXPECT_TRUE(ImagePickerUtil::isRearCameraAvailable());
  EXPECT_FALSE(ImagePickerUtil::isFrontCameraAvailable());

  auto screen = std::make_shared<PickingScreen>();
  ImagePickerUtil::openCameraPickerImages(*screen);
  ASSERT_EQ(sdk::ImagePickerController::presented().size(), 1u);
  auto shown = sdk::ImagePickerController::presented()[0];
  EXPECT_EQ(shown.presenter.lock(), screen);
  EXPECT_TRUE(shown.animated);
  EXPECT_EQ(shown.controller->sourceType, sdk::ImagePickerSourceType::Camera);
  // The camera offers movies too, but this entry asks for still images alone.
  EXPECT_EQ(shown.controller->mediaTypes, std::vector<std::string>{sdk::kMediaTypeImage});
  EXPECT_TRUE(shown.controller->allowsEditing);
  auto photo = ui::Image::withColor(ui::Color::redColor(), {4, 4});
  shown.controller->finishPicking(photo);
  EXPECT_EQ(screen->picked, photo);
  // Delivering a picture does not close the picker; the test dismisses it so that the next count
  // starts from zero.
  shown.controller->dismiss(false);
  EXPECT_TRUE(sdk::ImagePickerController::presented().empty());

  // A screen that takes no answers gets a picker without a delegate.
  auto plain = std::make_shared<StubController>();
  ImagePickerUtil::openPhotoLibraryPickrImages(*plain);
  ASSERT_EQ(sdk::ImagePickerController::presented().size(), 1u);
  // The delegate is held weakly, so an unset one shows as a null lock.
  EXPECT_FALSE(sdk::ImagePickerController::presented()[0].controller->delegate.lock());
  EXPECT_FALSE(sdk::ImagePickerController::presented()[0].controller->allowsEditing);

  sdk::ImagePickerController::setSourceType(sdk::ImagePickerSourceType::PhotoLibrary, false, {});
  ImagePickerUtil::openPhotoLibraryPickrImages(*plain);
  // The one left is the picker opened above, still on show; a second would make the count 2.
  EXPECT_EQ(sdk::ImagePickerController::presented().size(), 1u) << "no library: nothing opens";
}

}  // namespace
