// Where the launch and the intro pages reach the tab root: the tab-root code installs its builder.
#include "app/AppDelegate.h"
#include "foundation/lifetime.h"
#include "foundation/log.h"

namespace mall {

namespace {
// Its own type, so that it is a state of its own.
struct TabRootBuilder {
  std::function<void(AppDelegate&)> build;
};
std::function<void(AppDelegate&)>& tabRootBuilder() { return fnd::processState<TabRootBuilder>().build; }
}  // namespace

void AppDelegate::installTabRootBuilder(std::function<void(AppDelegate&)> builder) { tabRootBuilder() = std::move(builder); }

void AppDelegate::initRootViewCtrlByTabBar() {
  if (auto& build = tabRootBuilder()) build(*this);
  else fnd::log("launch: no tab root to show");
}

}  // namespace mall
