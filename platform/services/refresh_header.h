#pragma once
// Stand-in for the pull-to-refresh header of a scroll view. It sits above the content; a user's
// drag that pulls the content down by more than its height and lets go starts refreshing, as
// does beginRefreshing(). While refreshing it shows above the content (the top inset grows by
// its height) and its block has run; endRefreshing() puts it back and notes the time. Main
// thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/controls.h"
#include "ui/scroll_view.h"

namespace sdk {

enum class RefreshState { Idle, Pulling, Refreshing };

class RefreshHeader : public ui::View {
 public:
  static constexpr double kHeight = 54;
  static constexpr const char* kIdleText = "下拉可以刷新";
  static constexpr const char* kPullingText = "松开立即刷新";
  static constexpr const char* kRefreshingText = "正在刷新数据中...";

  // A header on `scrollView` (its top subview) whose refreshing runs `block`.
  static std::shared_ptr<RefreshHeader> attach(ui::ScrollView& scrollView, std::function<void()> block);
  RefreshHeader();

  void beginRefreshing();
  void endRefreshing();
  bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
  RefreshState state() const { return state_; }
  // Loop wall time of the last endRefreshing, if any.
  const std::optional<double>& lastUpdatedTime() const { return lastUpdated_; }

  // The header fades in with the pull.
  bool automaticallyChangeAlpha = false;
  // The state text and the last-update time are shown unless hidden.
  bool stateLabelHidden = false;
  bool lastUpdatedTimeLabelHidden = false;
  const std::shared_ptr<ui::Label>& stateLabel() const { return stateLabel_; }
  const std::shared_ptr<ui::Label>& lastUpdatedTimeLabel() const { return timeLabel_; }

  std::string_view kindName() const override { return "Refresh"; }

 private:
  void setState(RefreshState state);
  void pulled(ui::ScrollView& scrollView);
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::function<void()> block_;
  RefreshState state_ = RefreshState::Idle;
  std::optional<double> lastUpdated_;
  std::shared_ptr<ui::Label> stateLabel_, timeLabel_;
  bool insetAdded_ = false;
};

}  // namespace sdk
