#pragma once
// A segment bar (40 points high) over a paged horizontal scroll view with one page per title; the
// pages are views, or screens that become children of a parent screen. Tapping a title pages to
// it, paging moves the bar's highlight, and either way the callback gets the page's index.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/QEV_SegmentView.h"
#include "ui/scroll_view.h"
#include "ui/view_controller.h"

namespace mall {

class ConstantSegMCScrollView : public ui::View, public ui::ScrollViewDelegate {
 public:
  using IndexChangedBlock = std::function<void(int index)>;
  static constexpr double kSegmentHeight = 40;

  static std::shared_ptr<ConstantSegMCScrollView> initWithFrame(ui::Rect frame, std::vector<std::string> titles,
                                                                std::vector<std::shared_ptr<ui::View>> views);
  static std::shared_ptr<ConstantSegMCScrollView> initWithFrame(ui::Rect frame, std::vector<std::string> titles,
                                                                std::vector<std::shared_ptr<ui::ViewController>> ctrs,
                                                                ui::ViewController& parent);
  using View::View;

  // Builds the bar and the pages, then calls the callback with 0.
  void configCompleteWithIndexChangedBlock(IndexChangedBlock block);

  std::shared_ptr<QEV_SegmentView> segmentView;
  std::shared_ptr<ui::ScrollView> scrollView;

  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

 private:
  void changeIndex(int index);
  std::vector<std::string> titles_;
  std::vector<std::shared_ptr<ui::View>> views_;
  std::vector<std::shared_ptr<ui::ViewController>> ctrs_;
  std::weak_ptr<ui::ViewController> parent_;
  IndexChangedBlock block_;
};

}  // namespace mall
