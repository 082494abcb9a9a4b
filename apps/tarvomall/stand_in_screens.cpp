/*
 * Puts placeholder screens on two hooks: the intro goes into the screen registry under its class
 * name, the tab root is handed to the application delegate as a builder function. The two screens
 * don't refer to each other; the intro's button reaches the tabs only through the current
 * delegate.
 */
#include "stand_in_screens.h"

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "kit/ScreenRegistry.h"
#include "ui/controls.h"
#include "ui/navigation.h"
#include "ui/tab_bar.h"

namespace tarvomall {

namespace {

using namespace ui;

// The intro pages' stand-in: a greeting and the button that leaves for the tab root.
class StandInIntro : public ViewController {
 public:
  StandInIntro() { setTitle("欢迎"); }
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::whiteColor());
    auto greeting = make<Label>(Rect(15, 200, 345, 24));
    greeting->setText("欢迎来到塔沃商城");
    view()->addSubview(greeting);
    auto enter = make<Button>(ButtonType::System, Rect(15, 260, 345, 44));
    enter->setTitle("立即体验", ControlState::Normal);
    // The delegate is looked up at the tap, not when the screen loads; with none, the tap does
    // nothing.
    enter->addTarget(this, [](Control&) {
      if (auto delegate = mall::AppDelegate::current()) delegate->initRootViewCtrlByTabBar();
    }, ControlEvent::TouchUpInside);
    view()->addSubview(enter);
  }
};

// One tab's stand-in root: its title and a note.
class StandInTab : public ViewController {
 public:
  explicit StandInTab(std::string title) { setTitle(std::move(title)); }
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::whiteColor());
    auto note = make<Label>(Rect(15, 84, 345, 24));
    // For the first tab this gives "首页：敬请期待".
    note->setText(title() + "：敬请期待");
    view()->addSubview(note);
  }
};

void buildStandInTabRoot(mall::AppDelegate& delegate) {
  auto tabs = make<TabBarController>();
  std::vector<std::shared_ptr<ViewController>> stacks;
  for (const char* title : {"首页", "分类", "圈子", "购物车", "我的"}) {
    // The title is set on the stack as well as on its root screen, since the tab controller is
    // given the stacks.
    auto stack = make<NavigationController>(make<StandInTab>(title));
    stack->setTitle(title);
    stacks.push_back(stack);
  }
  tabs->setViewControllers(stacks);
  // With no window yet, the tabs just built are not put on show.
  if (delegate.window) delegate.window->setRootViewController(tabs);
}

}  // namespace

void installStandInScreens() {
  // A screen already registered under this name is kept.
  if (!mall::ScreenRegistry::isRegistered("IntroPageViewController"))
    mall::ScreenRegistry::registerScreen<StandInIntro>("IntroPageViewController");
  mall::AppDelegate::installTabRootBuilder(buildStandInTabRoot);
}

}  // namespace tarvomall
