#pragma once
// The tab bar and the tab bar controller. The delegate is asked only for taps of the user;
// setting the selected index from code asks nobody. Tapping the selected tab again pops a
// navigation controller there to its root. The tab bar takes extra subviews (badges) like any
// view and hides while the selected navigation stack asks for it.

#include <memory>
#include <string>
#include <vector>

#include "ui/view_controller.h"

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool shouldSelectViewController(TabBarController&, ViewController&) { return true; }
  virtual void didSelectViewController(TabBarController&, ViewController&) {}
};

// One tab in the bar: a control showing a tab item.
class TabBarButton : public Control {
 public:
  TabBarButton(TabBarItem* item, int index) : item_(item), index_(index) {}
  TabBarItem* item() const { return item_; }
  int index() const { return index_; }
  std::string_view kindName() const override { return "Tab"; }
  std::optional<std::string> renderText() const override;

 private:
  TabBarItem* item_;
  int index_;
};

class TabBar : public View {
 public:
  static constexpr double height = 49;
  TabBar();
  std::optional<Color> barTintColor;
  std::optional<Color> tintColorOverride;
  std::shared_ptr<Image> backgroundImage, shadowImage, selectionIndicatorImage;
  bool translucent = true;
  // The tab buttons, in order.
  const std::vector<std::shared_ptr<TabBarButton>>& buttons() const { return buttons_; }
  int selectedIndex() const { return selected_; }
  void layoutSubviews() override;
  std::string_view kindName() const override { return "TabBar"; }

 private:
  friend class TabBarController;
  std::vector<std::shared_ptr<TabBarButton>> buttons_;
  int selected_ = -1;
};

class TabBarController : public ViewController {
 public:
  TabBarController() = default;

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return childViewControllers(); }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated = false);
  int selectedIndex() const { return selected_; }
  // From code: no delegate question or call.
  void setSelectedIndex(int index);
  std::shared_ptr<ViewController> selectedViewController() const;
  void setSelectedViewController(const ViewController* vc);
  void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
  // What a user's tap on tab `index` does: asks the delegate, switches (or pops to the root on
  // a second tap), tells the delegate. False when the delegate refused or the index is out of range.
  bool userSelect(int index);

  TabBar& tabBar();
  // Re-reads the selected stack's wish to hide the bar (navigation controllers call it).
  void updateTabBarVisibility();

  std::string contentTitle() const override;
  void loadView() override;

 protected:
  std::vector<ViewController*> appearanceChildren() override;

 private:
  void show(int index, bool animated);
  void rebuildButtons();
  void layoutContent();
  std::shared_ptr<TabBar> bar_;
  int selected_ = -1;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
  class ContainerView;
};

// The tab bar controller at `root` or shown over it, or nullptr.
TabBarController* showingTabBarController(ViewController* root);

}  // namespace ui
