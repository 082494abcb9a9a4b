#pragma once
// Stand-in for a photo-library asset picker: several assets picked at once, up to a maximum,
// photos only or videos too, presented over a screen and recorded (services/presentation.h,
// logged as "assets"). A test scripts the user's answer with finishPicking or cancel.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "services/presentation.h"
#include "ui/color.h"
#include "ui/image.h"
#include "ui/view.h"

namespace sdk {

// One picked asset: a photo's full-resolution picture, or a video.
struct PickedAsset {
  std::shared_ptr<ui::Image> fullResolutionImage;
  bool isPhoto = true;
};

class AssetPickerController;

class AssetPickerControllerDelegate {
 public:
  virtual ~AssetPickerControllerDelegate() = default;
  virtual void didFinishPickingAssets(AssetPickerController&, const std::vector<PickedAsset>& /*assets*/) {}
  virtual void assetPickerControllerDidCancel(AssetPickerController&) {}
};

class AssetPickerController : public ui::ViewControllerBase {
 public:
  std::size_t maximumNumberOfSelection = 9;
  bool showsVideos = true;
  bool showsEmptyGroups = false;
  std::optional<ui::Color> finishButtonColor;
  std::weak_ptr<AssetPickerControllerDelegate> delegate;

  std::shared_ptr<ui::View> view() override;
  bool isViewLoaded() const override { return view_ != nullptr; }
  std::string screenTitle() const override { return "相册"; }

  using Presentation = Presentations<AssetPickerController>::Entry;
  static void present(ui::ViewControllerBase& presenter, std::shared_ptr<AssetPickerController> picker, bool animated);
  static const std::vector<Presentation>& presented();
  void dismiss(bool animated, const std::function<void()>& completion = {});

  // The user's answer: the assets picked, in pick order (videos only where they are shown, and no
  // more than the maximum).
  void finishPicking(std::vector<PickedAsset> assets);
  void cancel();

 private:
  std::shared_ptr<ui::View> view_;
};

}  // namespace sdk
