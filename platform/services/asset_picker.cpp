#include "services/asset_picker.h"

#include <mutex>

#include "foundation/lifetime.h"

namespace sdk {

namespace {
Presentations<AssetPickerController>& assetPresentations() {
  static std::once_flag once;
  static Presentations<AssetPickerController> list("assets");
  std::call_once(once, [] { fnd::registerTestReset([] { assetPresentations().clear(); }); });
  return list;
}
}  // namespace

std::shared_ptr<ui::View> AssetPickerController::view() {
  if (!view_) {
    view_ = ui::make<ui::View>();
    view_->setViewController(std::static_pointer_cast<ui::ViewControllerBase>(shared_from_this()));
  }
  return view_;
}

void AssetPickerController::present(ui::ViewControllerBase& presenter, std::shared_ptr<AssetPickerController> picker,
                                    bool animated) {
  assetPresentations().present(presenter, std::move(picker), animated);
}

const std::vector<AssetPickerController::Presentation>& AssetPickerController::presented() {
  return assetPresentations().entries();
}

void AssetPickerController::dismiss(bool animated, const std::function<void()>& completion) {
  assetPresentations().dismiss(this, animated, completion);
}

void AssetPickerController::finishPicking(std::vector<PickedAsset> assets) {
  std::vector<PickedAsset> picked;
  for (auto& asset : assets) {
    if (picked.size() >= maximumNumberOfSelection) break;
    if (asset.isPhoto || showsVideos) picked.push_back(std::move(asset));
  }
  if (auto d = delegate.lock()) d->didFinishPickingAssets(*this, picked);
}

void AssetPickerController::cancel() {
  if (auto d = delegate.lock()) d->assetPickerControllerDidCancel(*this);
}

}  // namespace sdk
