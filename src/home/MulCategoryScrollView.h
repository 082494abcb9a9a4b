#pragma once
// A segment bar of channel titles over a horizontally paged area of one view per channel. A tap
// on a title or a swipe of the pages makes a channel current; a swipe reports the new channel as
// soon as more than half of its page is in view, during the drag. Creating it reports index 0.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/QEV_SegmentView.h"
#include "ui/scroll_view.h"
#include "ui/view.h"

namespace mall {

class MulCategoryScrollView : public ui::View, public ui::ScrollViewDelegate {
 public:
  using IndexBlock = std::function<void(int index)>;
  static constexpr double kBarHeight = 44;
  static constexpr double kTitleTapDuration = 0.25;

  // Builds the bar and the pages and reports index 0 through `block` before it returns.
  static std::shared_ptr<MulCategoryScrollView> initWithFrame(ui::Rect frame,
                                                              std::vector<std::shared_ptr<ui::View>> views,
                                                              std::vector<std::string> titles, IndexBlock block);
  explicit MulCategoryScrollView(ui::Rect frame = {}) : ui::View(frame) {}

  // A tap on title `index`: reports it when it is new, then pages the area to the current channel.
  void clickIndex(int index);
  // The channel of the page more than half in view: highlighted, and reported when new.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  // True when `index` differs from lastIndex, which then takes it.
  bool indexChanged(int index);
  void callBackWithIndex(int index);

  std::vector<std::string> segmentTitleArray;
  std::shared_ptr<QEV_SegmentView> segmentView;
  std::vector<std::shared_ptr<ui::View>> svVeiws;
  std::shared_ptr<ui::ScrollView> viewScroll;
  IndexBlock indexChangeBlock;
  int lastIndex = 0;

 private:
  void build();
};

}  // namespace mall
