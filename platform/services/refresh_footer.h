#pragma once
// Stand-in for the automatic load-more footer of a scroll view. It sits below the content; when
// content taller than the view is scrolled to within the footer's height of its end, or a
// shorter content is dragged upwards (the owner forwards its did-scroll), it starts refreshing
// and runs its block once, until endRefreshing(). A short list never asks by itself. After
// endRefreshingWithNoMoreData() it shows the no-more-data title and stays put until
// resetNoMoreData(). Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "ui/controls.h"
#include "ui/scroll_view.h"

namespace sdk {

enum class RefreshFooterState { Idle, Refreshing, NoMoreData };

class RefreshAutoFooter : public ui::View {
 public:
  static constexpr double kHeight = 44;
  static constexpr const char* kIdleText = "点击或上拉加载更多";
  static constexpr const char* kRefreshingText = "正在加载更多的数据...";
  static constexpr const char* kNoMoreDataText = "已经全部加载完毕";

  // A footer below `scrollView`'s content whose refreshing runs `block`.
  static std::shared_ptr<RefreshAutoFooter> attach(ui::ScrollView& scrollView, std::function<void()> block);
  RefreshAutoFooter();

  // Starts refreshing by the rules above (and only with content).
  void scrollViewDidScroll(ui::ScrollView& scrollView);
  void beginRefreshing();
  void endRefreshing();
  void endRefreshingWithNoMoreData();
  void resetNoMoreData();
  bool isRefreshing() const { return state_ == RefreshFooterState::Refreshing; }
  RefreshFooterState state() const { return state_; }
  void setTitle(const std::string& title, RefreshFooterState state);
  const std::shared_ptr<ui::Label>& stateLabel() const { return stateLabel_; }

  std::string_view kindName() const override { return "RefreshFooter"; }

 private:
  void setState(RefreshFooterState state);
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::function<void()> block_;
  RefreshFooterState state_ = RefreshFooterState::Idle;
  std::string titles_[3] = {kIdleText, kRefreshingText, kNoMoreDataText};
  std::shared_ptr<ui::Label> stateLabel_;
};

}  // namespace sdk
