#include "ui/view.h"

#include <functional>
#include <numbers>
#include <thread>

#include "foundation/thread_check.h"
#include "ui/view_controller.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

class CountingView : public View {
 public:
  using View::View;
  int layouts = 0;
  void layoutSubviews() override { ++layouts; }
};

std::vector<long> tags(const View& v) {
  std::vector<long> out;
  for (auto& s : v.subviews()) out.push_back(s->tag());
  return out;
}

std::shared_ptr<View> tagged(long tag, Rect frame = {}) {
  auto v = make<View>(frame);
  v->setTag(tag);
  return v;
}

}  // namespace

using ViewTree = UiTest;

TEST_F(ViewTree, SubviewOrderOperations) {
  auto root = make<View>();
  auto a = tagged(1), b = tagged(2), c = tagged(3), d = tagged(4);
  root->addSubview(a);
  root->addSubview(b);
  root->insertSubview(c, 0);
  EXPECT_EQ(tags(*root), (std::vector<long>{3, 1, 2}));
  root->insertSubviewAbove(d, a.get());
  EXPECT_EQ(tags(*root), (std::vector<long>{3, 1, 4, 2}));
  root->insertSubviewBelow(b, c.get());  // moving a view already there
  EXPECT_EQ(tags(*root), (std::vector<long>{2, 3, 1, 4}));
  root->bringSubviewToFront(b.get());
  root->sendSubviewToBack(d.get());
  EXPECT_EQ(tags(*root), (std::vector<long>{4, 3, 1, 2}));
  root->addSubview(c);  // re-adding moves it to the top
  EXPECT_EQ(tags(*root), (std::vector<long>{4, 1, 2, 3}));

  // A view added elsewhere leaves its old superview; removal clears the back pointer.
  auto other = make<View>();
  other->addSubview(a);
  EXPECT_EQ(tags(*root), (std::vector<long>{4, 2, 3}));
  EXPECT_EQ(a->superview(), other.get());
  a->removeFromSuperview();
  EXPECT_EQ(a->superview(), nullptr);
  // A view cannot become its own ancestor.
  b->addSubview(root);
  EXPECT_EQ(root->superview(), nullptr);
}

TEST_F(ViewTree, ViewWithTagSearchesDepthFirstIncludingItself) {
  auto root = tagged(9);
  auto box = tagged(1);
  auto deep = tagged(5);
  box->addSubview(deep);
  root->addSubview(box);
  root->addSubview(tagged(5));
  EXPECT_EQ(root->viewWithTag(9), root.get());
  EXPECT_EQ(root->viewWithTag(5), deep.get());
  EXPECT_EQ(root->viewWithTag(42), nullptr);
}

TEST_F(ViewTree, SuperviewPointerIsClearedWhenTheSuperviewGoes) {
  auto child = make<View>();
  {
    auto parent = make<View>();
    parent->addSubview(child);
  }
  EXPECT_EQ(child->superview(), nullptr);
}

TEST_F(ViewTree, FrameBoundsCenterAndComponentSetters) {
  auto v = make<View>(Rect{10, 20, 30, 40});
  EXPECT_EQ(v->center(), (Point{25, 40}));
  EXPECT_EQ(v->bounds(), (Rect{0, 0, 30, 40}));
  v->setWidth(50);
  EXPECT_EQ(v->frame(), (Rect{10, 20, 50, 40}));
  v->setY(0);
  EXPECT_EQ(v->frame(), (Rect{10, 0, 50, 40}));
  // A quarter turn swaps the frame's sides about the centre; bounds stay.
  v->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
  EXPECT_EQ(v->frame(), (Rect{15, -5, 40, 50}));
  EXPECT_EQ(v->bounds().size, (Size{50, 40}));
  v->setTransform(AffineTransform::scale(2, 2));
  EXPECT_EQ(v->frame(), (Rect{-15, -20, 100, 80}));
}

TEST_F(ViewTree, PointAndRectConversion) {
  auto root = make<View>(Rect{0, 0, 375, 667});
  auto panel = make<View>(Rect{10, 100, 200, 200});
  auto inner = make<View>(Rect{20, 30, 50, 50});
  root->addSubview(panel);
  panel->addSubview(inner);
  EXPECT_EQ(inner->convertPointTo({1, 2}, nullptr), (Point{31, 132}));
  EXPECT_EQ(inner->convertPointTo({1, 2}, panel.get()), (Point{21, 32}));
  EXPECT_EQ(root->convertPointTo({31, 132}, inner.get()), (Point{1, 2}));
  EXPECT_EQ(inner->convertRectTo(inner->bounds(), root.get()), (Rect{30, 130, 50, 50}));

  // A scrolled bounds origin moves the contents.
  panel->setBounds({0, 50, 200, 200});
  EXPECT_EQ(inner->frameInWindow(), (Rect{30, 80, 50, 50}));

  // Through a half turn and a translation.
  panel->setBounds({0, 0, 200, 200});
  panel->setTransform(AffineTransform::rotation(std::numbers::pi).translated(5, 0));
  Point p = inner->convertPointTo({0, 0}, nullptr);
  EXPECT_NEAR(p.x, 185, 1e-9);  // mirrored about the centre (190), the shift applied before the turn: 5 left
  EXPECT_NEAR(p.y, 270, 1e-9);
  Point back = inner->convertPointFrom(p, nullptr);
  EXPECT_NEAR(back.x, 0, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);
  // The window frame is the box of the turned corners.
  EXPECT_EQ(inner->frameInWindow(), (Rect{135, 220, 50, 50}));
}

TEST_F(ViewTree, HitTestTakesTheTopmostInteractiveView) {
  auto root = make<View>(Rect{0, 0, 100, 100});
  auto under = tagged(1, {0, 0, 100, 100});
  auto over = tagged(2, {50, 0, 50, 100});
  auto outside = tagged(3, {90, 90, 40, 40});  // partly outside the root
  root->addSubview(under);
  root->addSubview(over);
  root->addSubview(outside);
  EXPECT_EQ(root->hitTest({60, 10})->tag(), 2);
  EXPECT_EQ(root->hitTest({10, 10})->tag(), 1);
  EXPECT_EQ(root->hitTest({95, 95})->tag(), 3);
  EXPECT_EQ(root->hitTest({120, 120}), nullptr);  // outside the root: nothing, though the subview reaches it
  EXPECT_EQ(root->hitTest({100, 50}), nullptr);   // the right edge is outside
  over->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest({60, 10})->tag(), 1);
  under->setHidden(true);
  EXPECT_EQ(root->hitTest({60, 10})->tag(), 0);
  over->setUserInteractionEnabled(true);
  over->setAlpha(0);
  EXPECT_EQ(root->hitTest({60, 10}), root);
}

TEST_F(ViewTree, ResponderChainFindsTheOwningController) {
  auto window = make<Window>();
  auto vc = std::make_shared<StubController>();
  window->setRootViewController(vc);
  auto button = make<Button>();
  auto box = make<View>();
  box->addSubview(button);
  vc->view()->addSubview(box);
  EXPECT_EQ(button->viewController(), vc.get());
  EXPECT_EQ(button->window(), window.get());
  EXPECT_EQ(vc->view()->nextResponder(), vc.get());
  EXPECT_EQ(vc->nextResponder(), window.get());
  EXPECT_EQ(vc->view()->frame(), window->bounds());
  EXPECT_EQ(button->findResponder<StubController>(), vc.get());
  // The controller is held weakly by its view.
  std::weak_ptr<StubController> weak = vc;
  auto view = vc->view();
  window->setRootViewController(nullptr);
  vc.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(view->ownerController(), nullptr);
}

TEST_F(ViewTree, LayoutPassRunsOncePerRequest) {
  auto root = make<CountingView>(Rect{0, 0, 10, 10});
  auto child = make<CountingView>(Rect{0, 0, 5, 5});
  root->addSubview(child);
  root->layoutIfNeeded();
  EXPECT_EQ(root->layouts, 1);
  EXPECT_EQ(child->layouts, 1);
  root->layoutIfNeeded();
  EXPECT_EQ(root->layouts, 1);
  child->setFrame({0, 0, 6, 6});  // a new size asks for layout
  root->layoutIfNeeded();
  EXPECT_EQ(root->layouts, 1);
  EXPECT_EQ(child->layouts, 2);
  child->setFrame({1, 1, 6, 6});  // a move alone does not
  root->setNeedsLayout();
  root->layoutIfNeeded();
  EXPECT_EQ(root->layouts, 2);
  EXPECT_EQ(child->layouts, 2);
  int before = root->displayRequests();
  root->setNeedsDisplay();
  EXPECT_EQ(root->displayRequests(), before + 1);
}

// A layout pass skips the subtrees where nothing asked for layout, so a request deep in the tree
// must reach it however the view came to need it: asked for in place, asked for while its tree
// stood apart and then added, asked for by a view laid out earlier in the same pass (a later
// view: this pass; an earlier one: the next pass), moved under another superview.
TEST_F(ViewTree, LayoutReachesEveryViewThatAsksForIt) {
  struct Poking : CountingView {
    using CountingView::CountingView;
    std::function<void()> onLayout;
    void layoutSubviews() override {
      CountingView::layoutSubviews();
      if (onLayout) onLayout();
    }
  };
  auto root = make<CountingView>(Rect{0, 0, 100, 100});
  auto left = make<Poking>(Rect{0, 0, 50, 100});
  auto right = make<CountingView>(Rect{50, 0, 50, 100});
  auto deep = make<CountingView>(Rect{0, 0, 10, 10});
  auto middle = make<View>(Rect{0, 0, 20, 20});
  middle->addSubview(deep);
  right->addSubview(middle);
  root->addSubview(left);
  root->addSubview(right);
  root->layoutIfNeeded();
  ASSERT_EQ(deep->layouts, 1);

  deep->setNeedsLayout();  // in place, two levels down
  root->layoutIfNeeded();
  EXPECT_EQ(deep->layouts, 2);
  EXPECT_EQ(root->layouts, 1);

  auto apart = make<View>(Rect{0, 0, 20, 20});
  auto inApart = make<CountingView>(Rect{0, 0, 10, 10});
  apart->addSubview(inApart);
  root->layoutIfNeeded();
  inApart->setNeedsLayout();  // while its tree is not in the window's
  middle->addSubview(apart);
  root->layoutIfNeeded();
  EXPECT_EQ(inApart->layouts, 1);

  left->onLayout = [&] { deep->setNeedsLayout(); };  // a view drawn after the one laid out
  left->setNeedsLayout();
  root->layoutIfNeeded();
  EXPECT_EQ(deep->layouts, 3);

  left->onLayout = nullptr;
  auto leftChild = make<CountingView>(Rect{0, 0, 10, 10});
  left->addSubview(leftChild);
  root->layoutIfNeeded();
  const int before = leftChild->layouts;
  auto poker = make<Poking>(Rect{0, 0, 5, 5});
  poker->onLayout = [&] { leftChild->setNeedsLayout(); };  // a view drawn before it, passed already
  right->addSubview(poker);
  root->layoutIfNeeded();
  EXPECT_EQ(leftChild->layouts, before);
  poker->onLayout = nullptr;
  root->layoutIfNeeded();
  EXPECT_EQ(leftChild->layouts, before + 1);

  deep->setNeedsLayout();
  left->addSubview(deep);  // moved: its new superviews lead to it
  root->layoutIfNeeded();
  EXPECT_EQ(deep->layouts, 4);
}

TEST_F(ViewTree, AttachedValuesAndLayerValues) {
  auto v = make<View>();
  v->attached().set("orderId", std::string("A17"));
  EXPECT_EQ(v->attached().get<std::string>("orderId"), "A17");
  EXPECT_FALSE(v->attached().get<int>("orderId"));
  v->layer().cornerRadius = 4;
  v->layer().masksToBounds = true;
  EXPECT_TRUE(v->clipsToBounds());
  v->layer().addSublayer({{0, 0, 100, 1}, {{0, 0}, {100, 0}}, Color::hex("c8c7cc"), std::nullopt, 1, {4, 2}});
  EXPECT_EQ(v->layer().sublayers.at(0).lineDashPattern, (std::vector<double>{4, 2}));
  v->setBackgroundColor(Color::pattern("bg_dots"));
  EXPECT_EQ(v->backgroundColor()->hexText(), "pattern(bg_dots)");
}

TEST_F(ViewTree, WindowKeepsOverlaysOnTop) {
  auto window = make<Window>();
  window->makeKeyAndVisible();
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(Application::shared().keyWindow(), window);
  auto toast = tagged(7);
  window->addOverlay(toast);
  window->addSubview(tagged(1));
  window->bringSubviewToFront(window->viewWithTag(1));
  EXPECT_EQ(tags(*window), (std::vector<long>{1, 7}));
  auto alertWindow = make<Window>();
  alertWindow->windowLevel = WindowLevel::Alert;
  alertWindow->makeKeyAndVisible();
  auto wins = Application::shared().windows();
  ASSERT_EQ(wins.size(), 2u);
  EXPECT_EQ(wins.back(), alertWindow);
  EXPECT_EQ(Application::shared().keyWindow(), alertWindow);
}

TEST_F(ViewTree, ApplicationRecordsUrlsAndEndsEditing) {
  auto& app = Application::shared();
  app.setInstalledSchemes({"weixin"});
  EXPECT_TRUE(app.canOpenURL("weixin://pay?x=1"));
  EXPECT_TRUE(app.canOpenURL("HTTPS://example.com"));
  EXPECT_FALSE(app.openURL("alipay://pay"));
  EXPECT_TRUE(app.openURL("weixin://"));
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"alipay://pay", "weixin://"}));
  EXPECT_FALSE(app.canOpenURL("no-scheme"));

  // A field taken off the screen stops editing; the keyboard goes.
  auto window = make<Window>();
  window->makeKeyAndVisible();
  auto box = make<View>(Rect{0, 0, 100, 100});
  auto field = make<TextField>(Rect{0, 0, 100, 30});
  box->addSubview(field);
  window->addSubview(box);
  EXPECT_TRUE(field->becomeFirstResponder());
  box->removeFromSuperview();
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(app.firstResponder(), nullptr);
  EXPECT_FALSE(app.isKeyboardVisible());

  Screen::main().setSize({414, 736});
  Screen::main().setScale(3);
  EXPECT_EQ(Screen::main().pixelSize(), (Size{1242, 2208}));
  EXPECT_EQ(make<Window>()->frame(), (Rect{0, 0, 414, 736}));
}

namespace {

// Views and view controllers are the main thread's: a change from another thread stops the
// program at once, naming the operation, instead of racing the main loop.
TEST(ThreadCheckDeathTest, ChangingViewsOrScreensOffTheMainThreadFailsLoudly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_TRUE(fnd::isMainThread());
  bool offMain = true;
  std::thread([&] { offMain = !fnd::isMainThread(); }).join();
  EXPECT_TRUE(offMain);

  auto view = make<View>();
  auto label = make<Label>();
  auto screen = make<ViewController>();
  const auto offTheMainThread = [](std::function<void()> change) { std::thread(std::move(change)).join(); };
  EXPECT_DEATH(offTheMainThread([&] { view->setHidden(true); }), "View::setHidden.*called off the main thread");
  EXPECT_DEATH(offTheMainThread([&] { view->addSubview(make<View>()); }), "off the main thread");
  EXPECT_DEATH(offTheMainThread([&] { label->setText("x"); }), "off the main thread");
  EXPECT_DEATH(offTheMainThread([&] { screen->setTitle("x"); }), "ViewController::setTitle.*off the main thread");
  // Letting the last hold of a view go elsewhere (a completion dropped there) fails the same way.
  EXPECT_DEATH(offTheMainThread([gone = make<View>()]() mutable { gone.reset(); }), "View::~View.*off the main thread");
  // On the main thread, the same changes go through.
  view->setHidden(true);
  label->setText("x");
  screen->setTitle("x");
  EXPECT_TRUE(view->isHidden());
}

}  // namespace
