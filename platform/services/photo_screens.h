#pragma once
// The screens the photo stand-ins show while they are presented (the album, the camera, the
// cropper), so that a person answers them by tapping, as on the phone: they cover the window
// over the presenting screen until the stand-in is dismissed. The album lists the bundle's
// sample pictures, numbered; the camera's shutter takes them in turn. What a tap does is the
// stand-in's own answer (the same calls a test makes).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/image.h"
#include "ui/view_controller.h"

namespace sdk {

// The album's pictures: the bundle's "sample_photo_1" ... "sample_photo_5".
std::vector<std::shared_ptr<ui::Image>> samplePhotos();
// The picture the camera takes next (the sample pictures in turn).
std::shared_ptr<ui::Image> nextCameraPhoto();

class PhotoStandInScreen : public ui::ViewController {
 public:
  struct Button {
    std::string title;
    std::function<void()> action;
  };
  struct Content {
    std::string title;
    // Shown large above the rest (the cropper's picture), or nothing.
    std::shared_ptr<ui::Image> picture;
    ui::Rect pictureFrame;
    // Numbered rows of pictures. With `choose` set, a tap on a row answers with that picture;
    // with `chooseMany`, taps mark up to `most` rows (0: any number) and "完成" answers.
    std::vector<std::shared_ptr<ui::Image>> rows;
    std::function<void(std::shared_ptr<ui::Image>)> choose;
    std::function<void(std::vector<std::shared_ptr<ui::Image>>)> chooseMany;
    long long most = 0;
    std::vector<Button> buttons;
  };

  explicit PhotoStandInScreen(Content content) : content_(std::move(content)) {}
  void viewDidLoad() override;

  // Shows a screen of `content` over what `presenter` shows (over the key window's root when
  // `presenter` is no screen of the window's kind).
  static std::shared_ptr<PhotoStandInScreen> show(ui::ViewControllerBase& presenter, Content content);
  // Takes the screen away at once, if it is shown.
  void close();

 private:
  void layOutRows();
  Content content_;
  std::vector<std::size_t> marked_;  // rows marked, in the order tapped
  std::shared_ptr<ui::View> rowsHolder_;
  std::vector<std::shared_ptr<ui::View>> rowViews_;
  std::shared_ptr<ui::Button> done_;
};

}  // namespace sdk
