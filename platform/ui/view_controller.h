#pragma once
// View controllers with the platform's life cycle.
//
// The view is made on first access (loadView, then viewDidLoad); setView(nullptr) discards it
// and the next access makes it again. Appearance: will/did appear and disappear run on push,
// pop, present, dismiss, tab switch and when a window shows its root, each once per change,
// parents before the children they show. Transitions complete at once (the animated flag is
// passed on); completions run before the call returns.
//
// Screens are shared_ptr; create them with ui::make<T>(...). A controller registers observers
// and timers through observe() / keepTimer() so that they end with it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "ui/application.h"
#include "ui/bar_item.h"
#include "ui/view.h"

namespace ui {

class NavigationController;
class TabBarController;

namespace RectEdge {
inline constexpr unsigned None = 0, Top = 1, Left = 2, Bottom = 4, Right = 8, All = 15;
}

enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };
enum class ModalPresentationStyle {
  FullScreen,
  PageSheet,
  FormSheet,
  CurrentContext,
  Custom,
  OverFullScreen,
  OverCurrentContext
};

class ViewController : public ViewControllerBase {
 public:
  ViewController() = default;
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // This controller as shared, cast to T (null when not made with make<>).
  template <class T = ViewController>
  std::shared_ptr<T> self() {
    return std::dynamic_pointer_cast<T>(weak_from_this().lock());
  }

  // --- View ---
  std::shared_ptr<View> view() override;
  bool isViewLoaded() const override { return view_ != nullptr; }
  // Sets the view (nullptr discards it: the next access loads again).
  void setView(std::shared_ptr<View> view);
  // Makes the view; the default is a plain view the size of the screen. An override calls
  // setView().
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  // A layout pass when the view needs one: will-layout, the view's layout, did-layout (they
  // also run whenever the view lays out as part of its window).
  void layoutViewIfNeeded();
  void willLayoutView() override { viewWillLayoutSubviews(); }
  void didLayoutView() override { viewDidLayoutSubviews(); }
  // On screen: between did appear and will disappear.
  bool isVisible() const { return appearance_ == Appeared; }
  bool isMovingToParent() const { return movingToParent_; }
  bool isMovingFromParent() const { return movingFromParent_; }

  // --- Title and bars ---
  const std::string& title() const { return title_; }
  // Sets the title and the navigation and tab bar items' titles.
  virtual void setTitle(std::string title);
  NavigationItem& navigationItem() { return navigationItem_; }
  TabBarItem& tabBarItem() { return tabBarItem_; }
  bool hidesBottomBarWhenPushed = false;
  unsigned edgesForExtendedLayout = RectEdge::All;
  bool automaticallyAdjustsScrollViewInsets = true;
  bool extendedLayoutIncludesOpaqueBars = false;
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  virtual bool prefersStatusBarHidden() const { return false; }
  // Applies this controller's status bar wishes to the application.
  void setNeedsStatusBarAppearanceUpdate();
  // The title of what covers the screen: a full-screen presentation's (or one that heads the
  // screen), else contentTitle().
  std::string screenTitle() const final;
  // The title this controller shows (containers: the shown child's): the navigation item's title,
  // else the title, else the text of a label set as the navigation item's title view.
  virtual std::string contentTitle() const;

  // --- Containment ---
  ViewController* parentViewController() const { return parent_; }
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(std::shared_ptr<ViewController> child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
  virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
  // The nearest navigation / tab bar controller above (this one excluded).
  NavigationController* navigationController() const;
  TabBarController* tabBarController() const;

  // --- Modal presentation ---
  ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::CoverVertical;
  ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
  // Presented over the full screen without covering its presenter, it still gives the screen its
  // title (another app's screen in front of the app, whose screens neither disappear nor appear).
  bool headsScreen = false;
  // Shows `vc` over the whole window (over what this controller already presents, if any).
  void presentViewController(std::shared_ptr<ViewController> vc, bool animated, std::function<void()> completion = {});
  // Dismisses what this controller presents, or, when it presents nothing, itself from its
  // presenter; nothing happens (the completion still runs) when there is nothing to dismiss.
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  ViewController* presentingViewController() const { return presenting_; }
  const std::shared_ptr<ViewController>& presentedViewController() const { return presented_; }
  // The topmost controller shown (following presentations, navigation tops and selected tabs).
  ViewController* visibleController();

  // --- Observers and timers that end with the controller ---
  std::uint64_t observe(const std::string& name, fnd::NotificationCenter::Block block);
  void keepTimer(std::shared_ptr<fnd::Timer> timer) { timers_.push_back(std::move(timer)); }
  // Anything that must end with the controller: observations, requests in flight.
  void keep(fnd::Subscription subscription) { kept_.push_back(std::move(subscription)); }

  // --- Appearance (containers and windows call these) ---
  void beginAppearanceTransition(bool appearing, bool animated) override;
  void endAppearanceTransition() override;

  Responder* nextResponder() const override;

 protected:
  // The children that appear with this controller (all children whose views are inside its
  // view; containers answer with the one they show).
  virtual std::vector<ViewController*> appearanceChildren();
  // Places a child's view to fill `container` (the edges of extended layout considered by callers).
  void setParent(ViewController* p) { parent_ = p; }
  // The frame for a child's content in a container of `bounds`, minus the bars it must not
  // run under.
  static Rect contentFrame(const ViewController& child, const Rect& bounds, double topBar, double bottomBar);

 private:
  enum AppearanceState { Disappeared, Appearing, Appeared, Disappearing };
  void dismissPresented(bool animated);

  std::shared_ptr<View> view_;
  std::string title_;
  NavigationItem navigationItem_;
  TabBarItem tabBarItem_;
  ViewController* parent_ = nullptr;  // cleared when the parent lets the child go
  std::vector<std::shared_ptr<ViewController>> children_;
  ViewController* presenting_ = nullptr;
  std::shared_ptr<ViewController> presented_;
  AppearanceState appearance_ = Disappeared;
  bool animatedTransition_ = false;
  bool movingToParent_ = false, movingFromParent_ = false;
  std::vector<std::uint64_t> observers_;
  std::vector<std::shared_ptr<fnd::Timer>> timers_;
  std::vector<fnd::Subscription> kept_;

  friend class NavigationController;
  friend class TabBarController;
};

}  // namespace ui
