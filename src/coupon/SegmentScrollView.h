#pragma once
// A tabbed, paged container: a bar of tags titled "title(count)" with a sliding selection line,
// over a horizontally paged area with one content view per tag. Tapping a tag shows its page;
// swiping to a page selects its tag. Tags and pages are measured by the screen's width.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "ui/controls.h"
#include "ui/font.h"
#include "ui/scroll_view.h"

namespace mall {

class SegmentTagView : public ui::View {
 public:
  static constexpr double kLineWidth = 32, kLineHeight = 4;
  static constexpr std::size_t kMostTagsOnScreen = 5;
  using TapBlock = std::function<void(std::int64_t tagNumber)>;

  // One tag per title, counted from 1, the first selected; counts are shown by their text form.
  static std::shared_ptr<SegmentTagView> initWithFrame(ui::Rect frame, std::vector<std::string> titles,
                                                       const std::vector<fnd::Value>& counts, TapBlock clickBlick);
  using View::View;

  // Each setter stores its value and restyles the bar.
  void setTitleNomalColor(ui::Color color);
  void setTitleSelectColor(ui::Color color);
  void setTitleFont(ui::Font font);
  void setDefaultIndex(std::int64_t index);
  // The style pass: colours and fonts of every tag, the selected one marked with the line under it.
  void updateView();
  // A tag's action (on touch down).
  void btnClick(ui::Button& button);

  ui::Color titleNomalColor, titleSelectColor;
  ui::Font titleFont;
  std::int64_t defaultIndex = 1;
  TapBlock block;
  std::vector<std::shared_ptr<ui::Button>> btns;
  std::vector<std::string> titles;
  std::shared_ptr<ui::Button> selectedBtn;
  std::shared_ptr<ui::ScrollView> bgScrollView;
  std::shared_ptr<ui::View> selectLine;
  double btn_w = 0;
  std::shared_ptr<ui::Label> BottomLine;

 private:
  ui::Rect lineFrameUnder(const ui::Button& button) const;
};

class SegmentScrollView : public ui::View, public ui::ScrollViewDelegate {
 public:
  static constexpr double kTagBarHeight = 40;

  static std::shared_ptr<SegmentScrollView> initWithFrame(ui::Rect frame, std::vector<std::string> titleArray,
                                                          std::vector<std::shared_ptr<ui::View>> contentViewArray,
                                                          const std::vector<fnd::Value>& couponNumArray);
  using View::View;

  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

  std::shared_ptr<ui::ScrollView> bgScrollView;
  std::shared_ptr<SegmentTagView> segmentToolView;
  std::int64_t contentViewNum = 0;
};

}  // namespace mall
