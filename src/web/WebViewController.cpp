#include "web/WebViewController.h"

#include "core/NSObject_ABJsonConverter.h"
#include "kit/ScreenRegistry.h"
#include "network/LoginModel.h"
#include "network/UserManager.h"

namespace mall {

void WebViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto& session = UserManager::shareManager();
  if (!session.userInfo && LoginModel::isLogin())
    if (auto member = LoginModel::getLoginUserInfoFromLocal())
      session.saveUserInfo(customClassWithProperties<UserInfoModel>(safeSetObjectToDictionary(*member)));
}

void registerWebScreens() {
  ScreenRegistry::registerScreen("WebViewController", [](const fnd::AnyMap& parameters) {
    auto page = ui::make<WebViewController>();
    if (auto url = parameters.get<std::string>("url")) page->setUrl(*url);
    if (auto title = parameters.get<std::string>("title")) page->setTitle(*title);
    if (auto title = parameters.get<std::string>("originTitle")) page->setOriginTitle(*title);
    if (auto share = parameters.get<bool>("showShare")) page->setShowShare(*share);
    return page;
  });
}

}  // namespace mall
