#pragma once
// A shared full-screen spinner: a faint cover over the key window with a dark 90 × 90 box
// holding a large white spinner and the title under it.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/lifetime.h"
#include "ui/controls.h"

namespace mall {

class PPHudView : public ui::View {
 public:
  PPHudView();

  // The one instance (screen-sized, red, green and blue 240/255 at 30 %), made on first use.
  static PPHudView& sharedHud();
  static void show();
  // show(), leaving `uncovered` (window coordinates: the showing page's navigation bar) to the
  // views under the spinner, so that its page can still be left.
  static void show(ui::Rect uncovered);
  static void dismiss();
  // show(uncovered), for one owner: ending the subscription dismisses the spinner unless it was
  // shown again since (for someone else).
  [[nodiscard]] static fnd::Subscription cover(ui::Rect uncovered = {});

  // Adds the view to the key window and builds a fresh box.
  void showHud();
  // Replaces the box: 90 × 90, black at 50 %, corner radius 5, centred; spinner and title label.
  void makeHudUI();
  // Takes the view off its window and stops the spinner.
  void removeHudUI();

  std::string title;
  std::shared_ptr<ui::View> hudView;
  std::shared_ptr<ui::ActivityIndicatorView> indicatorView;
  std::shared_ptr<ui::Label> hudLabel;

  std::string_view kindName() const override { return "Hud"; }
  bool pointInside(ui::Point p) const override;

 private:
  std::uint64_t showings_ = 0;
  ui::Rect uncovered_;  // of the current showing
};

}  // namespace mall
