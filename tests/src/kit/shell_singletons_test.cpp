// Small shell pieces: the app's system font, the offline flag, the keyboard state, the separator
// cell, the login navigation controller and the session mirror's screen presenters.
#include <string>

#include <gtest/gtest.h>

#include "kit/ScreenRegistry.h"
#include "kit/ShellSingletons.h"
#include "network/UserManager.h"
#include "support/app_test.h"
#include "ui/application.h"
#include "ui/font.h"

namespace {

using mall::PNavigationController;

using ShellTest = AppTest;

// A size alone gives Helvetica. Asking for a weight gives Helvetica-Bold, even for Light, while
// boldSystemFont keeps the platform's own bold face.
TEST_F(ShellTest, SystemFontsAreHelveticaExceptTheBoldOne) {
  EXPECT_EQ(ui::Font::systemFont(14), ui::Font::named("Helvetica", 14));
  EXPECT_EQ(ui::Font::systemFont(14, ui::FontWeight::Light), ui::Font::named("Helvetica-Bold", 14));
  EXPECT_EQ(ui::Font::boldSystemFont(14).fontName, ui::Font::platformBoldName);
  auto label = ui::make<ui::Label>();
  label->setFont(ui::Font::systemFont(13));
  EXPECT_EQ(label->font().fontName, "Helvetica");
}

TEST_F(ShellTest, SmallSingletonsStartClearAndFollowTheirEvents) {
  EXPECT_FALSE(mall::OverallModel::shareInstance().offline);
  // The same object is read after each event, so its flag has to follow the application's keyboard
  // without being fetched again.
  auto& keyboard = mall::KeyboardUtilies::defaultKeyboard();
  EXPECT_FALSE(keyboard.isShow);
  ui::Application::shared().showKeyboard();
  EXPECT_TRUE(keyboard.isShow);
  ui::Application::shared().hideKeyboard();
  EXPECT_FALSE(keyboard.isShow);
}

TEST_F(ShellTest, TheSeparatorCellStartsWithBothLinesHidden) {
  // The cell lives on the stack and is given no size, so the lines' 375 by 0.5 frames come from
  // its construction alone. The superview check compares with its address.
  mall::TableViewCellWithLine cell;
  ASSERT_TRUE(cell.topLine && cell.bottomLine);
  for (const auto& line : {cell.topLine, cell.bottomLine}) {
    EXPECT_TRUE(line->isHidden());
    EXPECT_EQ(line->frame(), ui::Rect(0, 0, 375, 0.5));
    EXPECT_EQ(line->superview(), &cell);
  }
  // Empty content still gives a row of 44 points.
  EXPECT_EQ(mall::TableViewCellWithLine::cellHeightWithContent({}), 44.0f);
}

TEST_F(ShellTest, PushingShowsAHiddenBarAgain) {
  auto nav = ui::make<PNavigationController>(ui::make<ui::ViewController>());
  ui_.show(nav);
  // Both the hidden bar and the black shadow are set before the push, so the checks below show
  // that the push itself undoes each of them.
  nav->setNavigationBarHidden(true);
  nav->navigationBar().setShadowImage(ui::Image::withColor(ui::Color::blackColor()));
  nav->pushViewController(ui::make<ui::ViewController>(), true);
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_EQ(nav->navigationBar().shadowImage(), nullptr);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

// A registration page that only keeps the flag its factory received, so the test can read back
// what the mirror passed.
class FakeRegister : public ui::ViewController {
 public:
  explicit FakeRegister(bool member) : isMember(member) {}
  bool isMember;
};

TEST_F(ShellTest, TheMirrorPresentsTheLoginAndRegistrationScreensInTheirNavigation) {
  auto page = ui::make<ui::ViewController>();
  ui_.show(page);
  auto& session = mall::UserManager::shareManager();
  std::optional<bool> completed;
  // Without a controller the completion runs with false before the call returns, which is why the
  // result can be checked on the next line.
  session.showUserLoginInController(nullptr, [&](bool ok) { completed = ok; });
  EXPECT_EQ(completed, false);  // nothing to present from
  session.showUserLoginInController(page, [&](bool ok) { completed = ok; });
  auto login = std::dynamic_pointer_cast<PNavigationController>(page->presentedViewController());
  ASSERT_TRUE(login);  // the account feature's login page, registered at set-up
  EXPECT_EQ(login->topViewController()->title(), "登录");
  EXPECT_EQ(completed, false);
  // The login page has to go first, since the registration check below reads what the same page
  // presents.
  page->dismissViewControllerAnimated(false);

  // A missing flag becomes false here, so the true found later can only have come from the
  // mirror's parameters.
  mall::ScreenRegistry::registerScreen("RegisterView", [](const fnd::AnyMap& p) {
    return ui::make<FakeRegister>(p.get<bool>("isMember").value_or(false));
  });
  // Emptied again so that the last check tells "not called" from "called with false": it tests
  // whether the optional holds a value.
  completed.reset();
  session.showUserRegisterInController(page, [&](bool ok) { completed = ok; });
  auto nav = std::dynamic_pointer_cast<PNavigationController>(page->presentedViewController());
  ASSERT_TRUE(nav);
  auto screen = std::dynamic_pointer_cast<FakeRegister>(nav->topViewController());
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->isMember);
  EXPECT_FALSE(completed);  // the screen reports nothing back
}

}  // namespace
