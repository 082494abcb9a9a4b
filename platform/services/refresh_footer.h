#pragma once
// Stand-in for the automatic load-more footer of a scroll view: it sits below the content and
// starts loading by itself when the end of the content comes into view (checked on every drag
// and whenever the owner reports a scroll with check()). Its no-more-data state shows a title
// and loads nothing until reset. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "ui/controls.h"
#include "ui/scroll_view.h"

namespace sdk {

enum class FooterState { Idle, Refreshing, NoMoreData };

class RefreshFooter : public ui::View {
 public:
  static constexpr double kHeight = 44;
  static constexpr const char* kIdleText = "点击或上拉加载更多";
  static constexpr const char* kRefreshingText = "正在加载更多的数据...";
  static constexpr const char* kNoMoreDataText = "已经全部加载完毕";

  // A footer below `scrollView`'s content whose loading runs `block`.
  static std::shared_ptr<RefreshFooter> attach(ui::ScrollView& scrollView, std::function<void()> block);
  RefreshFooter();

  // Starts loading when idle and the end of the content is in view.
  void check();
  void beginRefreshing();
  void endRefreshing();
  void endRefreshingWithNoMoreData();
  void resetNoMoreData();
  FooterState state() const { return state_; }
  bool isRefreshing() const { return state_ == FooterState::Refreshing; }
  // The title of each state.
  void setTitle(const std::string& title, FooterState state);
  const std::shared_ptr<ui::Label>& stateLabel() const { return label_; }

  std::string kindName() const override { return "LoadMore"; }

 private:
  void setState(FooterState state);
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::function<void()> block_;
  FooterState state_ = FooterState::Idle;
  std::string titles_[3] = {kIdleText, kRefreshingText, kNoMoreDataText};
  std::shared_ptr<ui::Label> label_;
};

}  // namespace sdk
