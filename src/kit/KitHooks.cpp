#include "kit/KitHooks.h"

#include "foundation/lifetime.h"
#include "kit/AlertViews.h"
#include "kit/ShellSingletons.h"
#include "kit/WSAlertCenter.h"
#include "network/MessagePresenter.h"
#include "network/TZLoginUser.h"
#include "services/customer_service_chat.h"

namespace mall {

void installKitHooks() {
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
