#include "kit/KitHooks.h"

#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "kit/AlertViews.h"
#include "kit/ScreenRegistry.h"
#include "kit/ShellSingletons.h"
#include "kit/WSAlertCenter.h"
#include "network/MessagePresenter.h"
#include "network/TZLoginUser.h"
#include "network/UserManager.h"
#include "services/customer_service_chat.h"

namespace mall {

namespace {
// The session mirror's presenter: the screen from the screen registry, as the root of a new
// navigation controller, presented modally from `from`.
void presentInNavigation(const std::shared_ptr<ui::ViewController>& from, const std::string& className,
                         bool isMember, const UserManager::Complete& complete) {
  auto screen = ScreenRegistry::make(className, isMember ? fnd::AnyMap{{"isMember", true}} : fnd::AnyMap{});
  if (!screen || !from) {
    fnd::log("UserManager: cannot present " + className);
    if (complete) complete(false);
    return;
  }
  from->presentViewController(ui::make<PNavigationController>(screen), true);
}
}  // namespace

void installKitHooks() {
  UserManager::screenPresenter().install(presentInNavigation);
  MessagePresenter::install(
      [](std::string_view message) { WSAlertCenter::defaultCenter().postAlertWithMessage(message); });
  TZLoginUser::installChatMemberLogin(
      [](const std::string& userId, const std::string& userName, const std::string& level) {
        sdk::CustomerServiceChat::loginMember(userId, userName, level);
      });
  installAppSystemFont();
  CustomAlertView::registerNib();
  // Tests put the platform's font back between tests; the app's comes back with the resets.
  static const bool resetRegistered = [] {
    fnd::registerTestReset(installAppSystemFont);
    return true;
  }();
  (void)resetRegistered;
}

}  // namespace mall
