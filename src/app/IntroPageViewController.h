#pragma once
// The first-launch intro: four full-screen pictures ("introduction_1.png" to "_4.png") paged
// sideways with an empty page after the fourth, four dots and a "跳过" button. The skip button,
// a scroll more than 5 points into the empty page or a leftward swipe ends it: the application
// delegate builds the tab root in its place. It ends once; later events do nothing.
#include <memory>

#include "kit/RootViewController.h"
#include "ui/controls.h"
#include "ui/scroll_view.h"

namespace mall {

class IntroPageViewController : public RootViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr int kPictureCount = 4;

  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::PageControl> control;
  std::shared_ptr<ui::Button> skip_btn;

  void viewDidLoad() override;
  void jumpBtnClicked(ui::Control& sender);
  void closeView();
  // The page control's dot: its page in 0.3 s; the skip button as for a page settled on.
  void onPointClick();
  // Nothing left of the first picture; past the fourth by more than 5 points ends the intro.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  // The dot follows the page; the skip button hides on the fourth picture.
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

 private:
  // The dot of `page`, and the skip button on every picture but the last.
  void showPage(int page);
  bool ended_ = false;
};

}  // namespace mall
