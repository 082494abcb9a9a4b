/*
 * Checks navigation stacks, modal presentation and tab switching by comparing the exact order of
 * the life-cycle calls that screens write into one shared log. take() empties that log, so each
 * expectation covers just the steps since the previous take(). Screens also write an entry when
 * destroyed, which makes ownership part of the expected order: a test has to drop its own handles
 * before "gone" can appear. Later tests cover the bar's items, focus, layout passes and the
 * factories.
 */
#include "ui/alert.h"
#include "ui/navigation.h"
#include "ui/scene.h"
#include "ui/tab_bar.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

using Log = std::vector<std::string>;

// A screen that writes its life cycle into a shared log: "A load", "A will appear 1", ...
class Logged : public ViewController {
 public:
  // The title is set from name_, because the parameter has already been moved from. Sharing
  // ownership of the log keeps it alive for the destructor's last entry, whoever releases the
  // screen last.
  Logged(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) { setTitle(name_); }
  ~Logged() override { log_->push_back(name_ + " gone"); }
  void viewDidLoad() override { log_->push_back(name_ + " load"); }
  void viewWillAppear(bool a) override { log_->push_back(name_ + " will appear" + (a ? " animated" : "")); }
  void viewDidAppear(bool) override { log_->push_back(name_ + " did appear"); }
  void viewWillDisappear(bool) override { log_->push_back(name_ + " will disappear"); }
  void viewDidDisappear(bool) override { log_->push_back(name_ + " did disappear"); }

 private:
  std::string name_;
  std::shared_ptr<Log> log_;
};

// Answers each selection request with the value of allow and records the question even when it
// refuses, so a refused tap leaves a "should" without a "did".
class TabDelegate : public TabBarControllerDelegate {
 public:
  bool allow = true;
  std::vector<std::string> calls;
  bool shouldSelectViewController(TabBarController&, ViewController& vc) override {
    calls.push_back("should " + vc.title());
    return allow;
  }
  void didSelectViewController(TabBarController&, ViewController& vc) override { calls.push_back("did " + vc.title()); }
};

}  // namespace

class Controllers : public UiTest {
 protected:
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<Logged> screen(const std::string& name) { return make<Logged>(name, log); }
  // Returns a copy and clears the original in place, since the screens hold pointers to that same
  // vector.
  Log take() {
    Log out = *log;
    log->clear();
    return out;
  }
};

TEST_F(Controllers, ViewLoadsOnceOnFirstAccessAndAgainAfterBeingDiscarded) {
  auto a = screen("A");
  EXPECT_FALSE(a->isViewLoaded());
  auto v = a->view();
  // Both calls give the same view, and the single "A load" below shows that the second one did not
  // load again.
  EXPECT_EQ(a->view(), v);
  EXPECT_EQ(take(), (Log{"A load"}));
  EXPECT_EQ(v->viewController(), a.get());
  EXPECT_EQ(v->ownerController().get(), a.get());
  a->setView(nullptr);
  EXPECT_FALSE(a->isViewLoaded());
  // v still holds the discarded view, so the new one cannot reuse its address and the comparison
  // is meaningful.
  EXPECT_NE(a->view(), v);
  EXPECT_EQ(take(), (Log{"A load"}));
}

// The leaving screen is told first in both phases: its "will" comes before the arriving screen's
// "will", and its "did" before the other's "did".
TEST_F(Controllers, PushAndPopCallAppearanceInPlatformOrderAndAPoppedScreenIsGone) {
  auto nav = make<NavigationController>(screen("A"));
  ui_.show(nav);
  EXPECT_EQ(take(), (Log{"A load", "A will appear", "A did appear"}));

  // B is passed without keeping a handle, so the stack is its owner and the pop below can destroy
  // it.
  nav->pushViewController(screen("B"), true);
  EXPECT_EQ(take(), (Log{"B load", "A will disappear", "B will appear animated", "A did disappear", "B did appear"}));
  EXPECT_EQ(nav->topViewController()->title(), "B");
  EXPECT_EQ(nav->topViewController()->navigationController(), nav.get());
  EXPECT_TRUE(nav->navigationBar().backButton());

  nav->popViewControllerAnimated(true);
  // B is released after both "did" calls, so it is still alive while the transition is being
  // reported.
  EXPECT_EQ(take(), (Log{"B will disappear", "A will appear animated", "B did disappear", "A did appear", "B gone"}));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(Controllers, PopToRootAndSetStackAndBackButton) {
  auto a = screen("A");
  auto nav = make<NavigationController>(a);
  ui_.show(nav);
  auto b = screen("B");
  nav->pushViewController(b, false);
  nav->pushViewController(screen("C"), false);
  // Throws away the entries of the setup pushes, so the next check sees the back button's effect
  // alone.
  take();
  // The back button shows the title below and pops.
  EXPECT_NE(ui_.screen().find("Button \"< B\""), std::string::npos) << ui_.screen();
  ui_.back();
  EXPECT_EQ(take(), (Log{"C will disappear", "B will appear animated", "C did disappear", "B did appear", "C gone"}));

  nav->pushViewController(screen("D"), false);
  take();
  auto popped = nav->popToRootViewControllerAnimated(false);
  // The stack was A, B, D. The popped screens come back in stack order, so B is first and D
  // second.
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(popped[0].get(), b.get());
  // Clearing the list destroys D but not B, which the local handle still holds; resetting b then
  // releases it. That is why "D gone" precedes "B gone" below.
  popped.clear();
  b.reset();
  // Only the top's appearance changes; both popped screens are released.
  EXPECT_EQ(take(), (Log{"D will disappear", "A will appear", "D did disappear", "A did appear", "D gone", "B gone"}));
  // With the root on top there is nothing to go back to, and the press reports false.
  EXPECT_FALSE(nav->navigationBar().pressBack());

  // A stays in the stack as the screen below E, so it disappears without being destroyed or loaded
  // again.
  nav->setViewControllers({a, screen("E")});
  EXPECT_EQ(take(), (Log{"E load", "A will disappear", "E will appear", "A did disappear", "E did appear"}));
  EXPECT_EQ(ui_.screen().substr(0, 8), "== E ==\n");
}

TEST_F(Controllers, PresentAndDismissWithCompletionsAndNothingToDismiss) {
  ui_.show(screen("A"));
  // The screen was handed straight to the window, so the test fetches it back from there to
  // present on it.
  auto a = std::dynamic_pointer_cast<ViewController>(ui_.window()->rootViewController());
  take();
  int done = 0;
  auto m = screen("M");
  m->modalTransitionStyle = ModalTransitionStyle::CrossDissolve;
  a->presentViewController(m, true, [&] { ++done; });
  EXPECT_EQ(take(), (Log{"M load", "A will disappear", "M will appear animated", "A did disappear", "M did appear"}));
  EXPECT_EQ(m->presentingViewController(), a.get());
  EXPECT_EQ(a->presentedViewController(), m);
  EXPECT_EQ(ui_.top(), m.get());
  EXPECT_EQ(ui_.screen().substr(0, 8), "== M ==\n");

  // The presented screen is asked to dismiss itself, and its presenter gets the appearance calls.
  m->dismissViewControllerAnimated(true, [&] { ++done; });
  // Drops the test's own handle, without which "M gone" could not be logged.
  m.reset();
  EXPECT_EQ(take(), (Log{"M will disappear", "A will appear animated", "M did disappear", "A did appear", "M gone"}));
  a->dismissViewControllerAnimated(false, [&] { ++done; });  // nothing presented: only the completion
  // One completion each from the presentation, the dismissal and the dismissal that had nothing to
  // do.
  EXPECT_EQ(done, 3);
  EXPECT_TRUE(take().empty());
}

TEST_F(Controllers, TabSwitchAppearanceAndDelegateOnlyForUserTaps) {
  auto tab = make<TabBarController>();
  auto homeNav = make<NavigationController>(screen("Home"));
  // The delegate receives the navigation controller, not the screen inside it, so the container
  // needs a title of its own for "should Home" to be logged.
  homeNav->setTitle("Home");
  tab->setViewControllers({homeNav, screen("Cart")});
  auto delegate = std::make_shared<TabDelegate>();
  tab->setDelegate(delegate);
  ui_.show(tab);
  // Cart has not loaded yet; a tab's screen loads when the tab is first selected.
  EXPECT_EQ(take(), (Log{"Home load", "Home will appear", "Home did appear"}));

  tab->setSelectedIndex(1);  // from code: no delegate
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_EQ(take(),
            (Log{"Cart load", "Home will disappear", "Cart will appear", "Home did disappear", "Cart did appear"}));

  delegate->allow = false;
  EXPECT_FALSE(ui_.selectTab(0));
  EXPECT_EQ(tab->selectedIndex(), 1);
  delegate->allow = true;
  ui_.tap(ui_.find("Home"));  // the tab button itself
  EXPECT_EQ(tab->selectedIndex(), 0);
  // The first "should Home" is the refused tap, which has no "did" after it; the second one is the
  // allowed tap.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"should Home", "should Home", "did Home"}));
  take();

  // A second tap on the selected tab pops its stack to the root; a pushed screen can hide the bar.
  auto detail = screen("Detail");
  detail->hidesBottomBarWhenPushed = true;
  homeNav->pushViewController(detail, false);
  // Leaves the stack as the owner, so popping to the root destroys the screen and "Detail gone"
  // ends the log.
  detail.reset();
  EXPECT_TRUE(tab->tabBar().isHidden());
  homeNav->tabBarItem().setBadgeValue("3");
  ui_.selectTab(0);
  EXPECT_EQ(homeNav->viewControllers().size(), 1u);
  EXPECT_FALSE(tab->tabBar().isHidden());
  EXPECT_NE(ui_.screen().find("Tab \"Home\" (selected) badge \"3\""), std::string::npos) << ui_.screen();
  EXPECT_EQ(log->back(), "Detail gone");
}

TEST_F(Controllers, ObserversAndTimersEndWithTheScreen) {
  int heard = 0, fired = 0;
  {
    auto a = screen("A");
    a->observe("Ping", [&](const fnd::Notification&) { ++heard; });
    // The timer repeats each second, so it fires once in the 1.5 seconds the screen lives. Had it
    // survived the scope, the 3 seconds after it would add fires at 2, 3 and 4.
    a->keepTimer(fnd::Timer::scheduled(1, true, [&](fnd::Timer&) { ++fired; }));
    fnd::NotificationCenter::defaultCenter().post("Ping");
    advance(1.5);
  }
  fnd::NotificationCenter::defaultCenter().post("Ping");
  advance(3);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(fired, 1);
}

TEST_F(Controllers, NavigationItemsAppearInTheBar) {
  auto a = screen("A");
  int pressed = 0;
  auto nav = make<NavigationController>(a);
  ui_.show(nav);
  auto right = BarButtonItem::withTitle("保存", [&](BarButtonItem&) { ++pressed; });
  a->navigationItem().setRightBarButtonItems({BarButtonItem::fixedSpace(-10), right});
  ui_.tap(ui_.find("保存"));
  EXPECT_EQ(pressed, 1);
  // A negative fixed space moves the item towards the edge.
  EXPECT_GT(ui_.find("保存")->frameInWindow().maxX(), 375 - 8);

  // The back title can be moved off the bar app-wide.
  Appearance::shared().barButtonItem.backButtonTitlePositionAdjustment = {-1000, 0};
  nav->pushViewController(screen("B"), false);
  EXPECT_NE(ui_.screen().find("Button \"<\""), std::string::npos) << ui_.screen();

  // A screen may fade the bar's background (its first subview).
  auto& bar = nav->navigationBar();
  // Screens reach the background by its position, so it has to stay the first subview.
  EXPECT_EQ(bar.subviews().front().get(), &bar.backgroundView());
  bar.subviews().front()->setAlpha(0);
  bar.setBackgroundImage(Image::withColor(Color::whiteColor()));
  // A shadow image of zero size, set along with a background image, hides the hairline once the
  // bar is laid out.
  bar.setShadowImage(Image::withColor(Color::whiteColor(), {0, 0}));
  bar.layoutIfNeeded();
  EXPECT_TRUE(bar.hairline().isHidden());
}

// The header names the title a person sees in the bar: a page with no title of its own that sets a
// label as its title view reads by the label; a search box as the title view names nothing.
TEST_F(Controllers, TheHeaderReadsALabelInTheBarAsThePagesTitle) {
  auto a = make<ViewController>();
  auto nav = make<NavigationController>(a);
  ui_.show(nav);
  auto label = make<Label>(Rect(0, 0, 120, 20));
  label->setText("编辑收货地址");
  a->navigationItem().setTitleView(label);
  // The length is in bytes: 3 for "== ", 18 for six characters of 3 bytes each and 4 for " =="
  // with its newline make 25.
  EXPECT_EQ(ui_.screen().substr(0, 25), "== 编辑收货地址 ==\n") << ui_.screen();
  a->navigationItem().setTitleView(make<TextField>(Rect(0, 0, 200, 30)));
  // Without a title or a label to read, the header line is left out altogether.
  EXPECT_EQ(ui_.screen().find("=="), std::string::npos) << ui_.screen();
}

// A field in the bar keeps the keyboard across the bar's later layouts; an item the screen takes
// away leaves the bar.
TEST_F(Controllers, AFieldInTheBarKeepsItsFocusAcrossLayouts) {
  auto a = screen("A");
  auto nav = make<NavigationController>(a);
  ui_.show(nav);
  auto field = make<TextField>(Rect(0, 0, 200, 30));
  a->navigationItem().setTitleView(field);
  a->navigationItem().setRightBarButtonItem(BarButtonItem::withTitle("取消", [](BarButtonItem&) {}));
  auto& bar = nav->navigationBar();
  bar.layoutIfNeeded();
  ASSERT_TRUE(field->becomeFirstResponder());
  // Marks the bar again so that a second pass really runs; layoutIfNeeded alone would have nothing
  // to do.
  bar.setNeedsLayout();
  bar.layoutIfNeeded();
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(field->superview(), &bar);

  // Taking the button away changes the bar's contents while the field is focused, and the field
  // has to stay untouched.
  a->navigationItem().setRightBarButtonItems({});
  bar.layoutIfNeeded();
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_FALSE(ui_.exists("取消"));
}

// A navigation controller's view may outlive it (another view still holds it); a later layout of
// its bar must not read the navigation item of the released top screen.
TEST_F(Controllers, ABarOutlivingItsControllersShowsNoItems) {
  auto nav = make<NavigationController>(screen("A"));
  nav->pushViewController(screen("B"), false);
  std::dynamic_pointer_cast<ViewController>(nav->topViewController())
      ->navigationItem()
      .setRightBarButtonItems({BarButtonItem::withTitle("保存", [](BarButtonItem&) {})});
  // Keeps the view alive past its controller, and with it the bar that the raw pointer below
  // refers to.
  std::shared_ptr<View> kept = nav->view();
  auto* bar = &nav->navigationBar();
  bar->layoutIfNeeded();
  int saveButtons = 0;
  for (auto& v : bar->subviews())
    if (auto* b = dynamic_cast<Button*>(v.get())) saveButtons += b->currentTitle() == "保存";
  // Proves the button was in the bar beforehand; otherwise its absence at the end would mean
  // nothing.
  ASSERT_EQ(saveButtons, 1);
  nav.reset();
  // Discards the entries written as the controllers went away; this test looks at the bar alone.
  take();
  bar->setNeedsLayout();
  bar->layoutIfNeeded();
  for (auto& v : bar->subviews())
    if (auto* b = dynamic_cast<Button*>(v.get())) {
      EXPECT_NE(b->currentTitle(), "保存");
    }
}

TEST_F(Controllers, StoryboardAndNibFactories) {
  Storyboard::registerController("Main", "Login", [] { return make<ViewController>(); });
  EXPECT_TRUE(Storyboard::instantiate("Main", "Login"));
  EXPECT_FALSE(Storyboard::instantiate("Main", "Nope"));

  struct Awake : View {
    int awoken = 0;
    void awakeFromNib() override { ++awoken; }
  };
  // Filled in by the nib factory when it runs, as a nib fills an outlet of its owner.
  std::shared_ptr<Label> outlet;
  Nib::registerNib("Card", [&] {
    auto root = make<Awake>();
    auto inner = make<Awake>();
    root->addSubview(inner);
    outlet = make<Label>();
    return std::vector<std::shared_ptr<View>>{root, outlet};
  });
  auto views = Nib::loadNibNamed("Card");
  // The result lists the top-level views; the inner view is reached through its parent.
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[1], outlet);
  auto root = std::static_pointer_cast<Awake>(views[0]);
  EXPECT_EQ(root->awoken, 1);
  // Nested views are woken too, and once each.
  EXPECT_EQ(static_cast<Awake&>(*root->subviews()[0]).awoken, 1);
  EXPECT_TRUE(Nib::loadNibNamed("Missing").empty());
  // Both registries are emptied before the test returns. The nib factory captures the local outlet
  // by reference and would be left with a dangling reference.
  Storyboard::reset();
  Nib::reset();
}

TEST_F(Controllers, LayoutPassesRunWhenTheViewNeedsLayoutAndScrollViewsGetBarInsets) {
  struct Counting : ViewController {
    int will = 0, did = 0;
    std::shared_ptr<ScrollView> scroll;
    void viewDidLoad() override {
      scroll = make<ScrollView>(view()->bounds());
      scroll->setContentSize({375, 2000});
      view()->addSubview(scroll);
    }
    void viewWillLayoutSubviews() override { ++will; }
    void viewDidLayoutSubviews() override { ++did; }
  };
  auto vc = make<Counting>();
  vc->setTitle("Counting");
  auto tab = make<TabBarController>();
  tab->setViewControllers({make<NavigationController>(vc)});
  ui_.show(tab);
  // How many passes showing the screen takes is not fixed, so the later checks compare against
  // this count.
  int after = vc->will;
  EXPECT_GE(after, 1);
  ui_.screen();
  ui_.settle();
  // Rendering and settling a view that needs no layout runs no further pass.
  EXPECT_EQ(vc->will, after);
  vc->view()->setNeedsLayout();
  ui_.settle();
  EXPECT_EQ(vc->will, after + 1);
  EXPECT_EQ(vc->did, vc->will);
  // Under the navigation bar and above the tab bar, scrolled to show the top.
  EXPECT_EQ(vc->scroll->contentInset(), (EdgeInsets{64, 0, 49, 0}));
  // The offset is minus the top inset, which puts the content's first row right below the
  // navigation bar.
  EXPECT_EQ(vc->scroll->contentOffset().y, -64);

  // An alert does not take the screen's title.
  auto ac = AlertController::alertControllerWithTitle("提示", "", AlertControllerStyle::Alert);
  ac->addAction({"好", AlertActionStyle::Default, nullptr});
  vc->presentViewController(ac, false);
  EXPECT_EQ(ui_.screen().substr(0, 15), "== Counting ==\n");
  EXPECT_TRUE(ui_.visibleAlert());
}
