#pragma once
// Stand-ins for the photo library: an asset picker (photos of the albums, a cap on the number of
// selections, empty albums hidden or shown) presented over a screen and recorded like the image
// picker (services/presentation.h), and the saved-photos album that camera pictures are written
// to. A test answers a picker with finishPicking or cancel; a person on the picker's own screen
// (services/photo_screens.h): numbered pictures to mark, "完成" and "取消".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/presentation.h"
#include "ui/color.h"
#include "ui/image.h"
#include "ui/view.h"

namespace sdk {

class PhotoStandInScreen;

// One photo of the library.
class Asset {
 public:
  explicit Asset(std::shared_ptr<ui::Image> fullResolution) : full_(std::move(fullResolution)) {}
  std::shared_ptr<ui::Image> fullResolutionImage() const { return full_; }
  // The photo's default representation at screen size: scaled down (never up) to fit the main
  // screen's pixels, at scale 1. Safe on any thread.
  std::shared_ptr<ui::Image> fullScreenImage() const;

 private:
  std::shared_ptr<ui::Image> full_;
};

class AssetPickerController;

class AssetPickerControllerDelegate {
 public:
  virtual ~AssetPickerControllerDelegate() = default;
  virtual void didFinishPickingAssets(AssetPickerController&, const std::vector<std::shared_ptr<Asset>>&) {}
  virtual void assetPickerControllerDidCancel(AssetPickerController&) {}
};

enum class AssetsFilter { AllAssets, AllPhotos, AllVideos };

class AssetPickerController : public ui::ViewControllerBase {
 public:
  AssetsFilter assetsFilter = AssetsFilter::AllAssets;
  bool showEmptyGroups = true;
  std::int64_t maximumNumberOfSelection = 0;  // 0: no cap
  std::optional<ui::Color> finishButtonColor;
  std::weak_ptr<AssetPickerControllerDelegate> delegate;

  std::shared_ptr<ui::View> view() override;
  bool isViewLoaded() const override { return view_ != nullptr; }
  std::string screenTitle() const override { return "相册"; }

  using Presentation = Presentations<AssetPickerController>::Entry;
  static void present(ui::ViewControllerBase& presenter, std::shared_ptr<AssetPickerController> picker,
                      bool animated);
  static const std::vector<Presentation>& presented();
  void dismiss(bool animated, const std::function<void()>& completion = {});
  // Forgets the presentations (tests).
  static void reset();

  // The shopper's answer: the picked photos in pick order, at most the cap (extra ones are not
  // selectable and are left out). The picker goes away, then the delegate hears of them.
  void finishPicking(const std::vector<std::shared_ptr<ui::Image>>& photos);
  void cancel();

 private:
  std::shared_ptr<ui::View> view_;
  std::shared_ptr<PhotoStandInScreen> screen_;  // what a person sees while it is presented
};

// The device's saved-photos album.
class PhotoAlbum {
 public:
  // Writes the picture to the album, then calls the completion on the main loop with the failure
  // text, empty on success. A picture of no size fails.
  static void saveImage(const std::shared_ptr<ui::Image>& image, std::function<void(std::string error)> completion);
  // The pictures saved so far, oldest first.
  static std::vector<std::shared_ptr<ui::Image>> saved();
  static void reset();
};

}  // namespace sdk
