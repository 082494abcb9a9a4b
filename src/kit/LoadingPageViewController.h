#pragma once
// The guide page with a region choice, presented modally: a cover picture chosen by the screen's
// height, the guide pictures stored under "LoadingPage_Info" (all of them on the first run, while
// "firstRun" is missing, else the last one), each showing a placeholder until its picture has
// loaded, and the region choice ("欢迎使用塔沃商城", "所选区域：", "确 定"). The cover fades out in
// 0.3 s once every picture has loaded (or failed); then a 3 s timer closes the page, unless this
// is the first run with several pictures. The "确 定" button, the timer or a scroll beyond the last
// picture by a quarter of the screen's width closes it: "firstRun" becomes "no", the completion
// gets the chosen region and true, and the page dismisses itself. Without pictures it closes at
// once. With a region tree installed, the region choice shows it: the region picked there is the
// one shown and handed to the completion.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/run_loop.h"
#include "foundation/value.h"
#include "ui/controls.h"
#include "ui/scroll_view.h"
#include "ui/view_controller.h"

namespace mall {

class LoadingPageViewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  // The chosen region (the current delivery region's dictionary, or an empty one) and true.
  using SelectionBlock = std::function<void(const fnd::Value& region, bool closed)>;
  static constexpr const char* kPlaceholderImage = "NoImage_horizontal_zaruro";
  static constexpr double kCloseDelay = 3;

  void configureSelectionBlock(SelectionBlock block) { selectionBlock_ = std::move(block); }

  // The region tree shown in the region choice: a view of the given frame that reports each
  // region the shopper picks, with whatever must live as long as the view. The regions feature
  // installs it; without one the page shows the current region's name only.
  struct RegionChooser {
    std::shared_ptr<ui::View> view;
    std::shared_ptr<void> owner;
  };
  using RegionChooserFactory =
      std::function<RegionChooser(const ui::Rect& frame, std::function<void(const fnd::Value& region)> picked)>;
  static void installRegionChooser(RegionChooserFactory factory);
  // The cover picture's name for a screen of that height.
  static std::string coverImageName(double screenHeight);

  std::shared_ptr<ui::ImageView> coverView;
  std::shared_ptr<ui::ScrollView> pageScroll;
  std::vector<std::shared_ptr<ui::ImageView>> guideViews;
  std::shared_ptr<ui::View> regionView;  // the region choice
  std::shared_ptr<ui::Label> regionLabel;
  std::shared_ptr<ui::View> regionTree;  // the installed region chooser, if any
  std::shared_ptr<ui::Button> confirmButton;

  void viewDidLoad() override;
  // Builds the guide pages from the stored pictures (closes the page when there are none).
  void createPageScro();
  // Closes the page with the region shown (once).
  void confirmRegion();
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  void pictureArrived(std::size_t index, const std::string& url, std::shared_ptr<ui::Image> image);
  fnd::Value currentRegion() const;
  void showRegion(const fnd::Value& region);
  SelectionBlock selectionBlock_;
  std::optional<fnd::Value> picked_;  // the region last picked in the tree
  std::shared_ptr<void> chooserOwner_;
  std::size_t loaded_ = 0;
  bool firstRun_ = true;
  bool closed_ = false;
  std::shared_ptr<fnd::Timer> closeTimer_;
  std::vector<fnd::Subscription> pictureLoads_;  // the guide pictures' loads, which end with the page
};

}  // namespace mall
