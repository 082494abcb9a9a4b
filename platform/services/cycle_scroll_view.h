#pragma once
// Stand-in for the banner cycle view: a row of pictures by address that turns to the next one on
// a repeating timer of the main loop and reports a tap with the index of the picture shown. A
// page-dot row shows where it stands. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/lifetime.h"
#include "foundation/run_loop.h"
#include "ui/color.h"
#include "ui/controls.h"

namespace sdk {

class CycleScrollView;

class CycleScrollViewDelegate {
 public:
  virtual ~CycleScrollViewDelegate() = default;
  virtual void cycleScrollView(CycleScrollView&, int index) = 0;
};

class CycleScrollView : public ui::View {
 public:
  static std::shared_ptr<CycleScrollView> cycleScrollView(ui::Rect frame,
                                                          std::weak_ptr<CycleScrollViewDelegate> delegate,
                                                          std::shared_ptr<ui::Image> placeholder);
  explicit CycleScrollView(ui::Rect frame = {});
  ~CycleScrollView() override;

  // The pictures' addresses; an empty address shows the placeholder. Starts at the first picture.
  void setImageURLStringsGroup(std::vector<std::string> urls);
  const std::vector<std::string>& imageURLStringsGroup() const { return urls_; }
  // Seconds between turns; the turn runs while there are two or more pictures.
  void setAutoScrollTimeInterval(double seconds);
  double autoScrollTimeInterval() const { return interval_; }
  int currentIndex() const { return index_; }

  ui::Color currentPageDotColor = ui::Color::whiteColor();
  ui::Color pageDotColor = ui::Color::whiteColor();
  std::weak_ptr<CycleScrollViewDelegate> delegate;
  std::shared_ptr<ui::Image> placeholderImage;

  // The picture view showing the current picture.
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

  void touchesEnded(const ui::Touches& t) override;
  bool isTappable() const override { return !urls_.empty(); }
  void layoutSubviews() override;
  std::string_view kindName() const override { return "Banner"; }
  std::optional<std::string> renderText() const override;

 private:
  void show(int index);
  void restartTimer();
  std::vector<std::string> urls_;
  double interval_ = 2;
  int index_ = 0;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<fnd::Timer> timer_;
};

}  // namespace sdk
