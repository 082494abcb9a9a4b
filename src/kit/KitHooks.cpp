#include "kit/KitHooks.h"

#include "kit/WSAlertCenter.h"
#include "network/MessagePresenter.h"

namespace mall {

void installKitHooks() {
  MessagePresenter::install([](std::string_view message) { WSAlertCenter::defaultCenter().postAlertWithMessage(message); });
}

}  // namespace mall
